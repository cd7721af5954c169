#pragma once

#include "core/text/text.h"

#include <QLatin1StringView>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The forward element scan of XMLTV guides, written once for both guide text views (xmltv_guide_text.h).
//
// An opening tag of element x is "<x" followed by a character of code 32 or less, "/" or ">"; it ends at
// the first ">" after it and is self-closing when "/" stands before that ">". Its content runs to the first
// "</x>" after the tag. Nested elements of one name are not supported.
namespace nimbral::xmltv {

// text::trim without a copy when there is nothing to trim.
QString trimmed(QString text);
// Entity decoding: the named references and "&#39;"/"&#039;" one after the other ("&amp;" first, so
// "&amp;lt;" becomes "<"), then decimal and lower-case-x hexadecimal references of 1..U+10FFFF.
QString decodeXmlEntities(QString text);
// Trimmed, CDATA unwrapped (or its markers removed), entities decoded, trimmed again.
QString cleanXmlElementText(QString text);

struct ElementTag {
    qsizetype open = -1;    // the "<"
    qsizetype nameEnd = -1; // first position after the element name
    qsizetype close = -1;   // the ">"
    bool selfClosing = false;
};

// One attribute: name="value" or name='value'; positions in the text, the value unquoted and undecoded.
struct AttributeRange {
    qsizetype nameBegin = 0, nameEnd = 0, valueBegin = 0, valueEnd = 0;
};

template <typename Text> class ElementScanner {
public:
    explicit ElementScanner(const Text &text) : m_text(text) {}

    enum class Next { found, none, unterminated };

    // The next opening tag of the element whose "<name" is `open` inside [from, to).
    Next nextTag(QLatin1StringView open, qsizetype from, qsizetype to, ElementTag &tag) const {
        qsizetype at = from;
        while (true) {
            const qsizetype lt = m_text.find(open, at, to);
            if (lt < 0) return Next::none;
            const qsizetype after = lt + open.size();
            if (after < to && isNameBoundary(m_text.at(after))) {
                const qsizetype gt = m_text.findChar('>', after, to);
                if (gt < 0) return Next::unterminated;
                tag = ElementTag{lt, after, gt, m_text.at(gt - 1) == u'/'};
                return Next::found;
            }
            at = lt + 1;
        }
    }

    // Every match of ([a-zA-Z0-9_:-]+)\s*=\s*(?:"([^"]*)"|'([^']*)') in [from, to), left to right.
    void readAttributes(qsizetype from, qsizetype to, std::vector<AttributeRange> &out) const {
        out.clear();
        qsizetype at = from;
        while (at < to) {
            if (!isAttributeNameChar(m_text.at(at))) {
                ++at;
                continue;
            }
            AttributeRange attribute;
            attribute.nameBegin = at;
            while (at < to && isAttributeNameChar(m_text.at(at)))
                ++at;
            attribute.nameEnd = at;
            // A shorter name cannot match either: the next character would be a name character.
            qsizetype cursor = skipRegexSpaces(at, to);
            if (cursor >= to || m_text.at(cursor) != u'=') continue;
            cursor = skipRegexSpaces(cursor + 1, to);
            if (cursor >= to) continue;
            const char16_t quote = m_text.at(cursor);
            if (quote != u'"' && quote != u'\'') continue;
            const qsizetype closing = m_text.findChar(static_cast<char>(quote), cursor + 1, to);
            if (closing < 0) continue;
            attribute.valueBegin = cursor + 1;
            attribute.valueEnd = closing;
            out.push_back(attribute);
            at = closing + 1;
        }
    }

    // The last attribute whose lower-cased name is `lowerName`.
    const AttributeRange *findAttribute(const std::vector<AttributeRange> &attributes,
                                        QLatin1StringView lowerName) const {
        for (auto it = attributes.rbegin(); it != attributes.rend(); ++it)
            if (nameEquals(*it, lowerName)) return &*it;
        return nullptr;
    }

    QString attributeValue(const AttributeRange &attribute) const {
        return m_text.decode(attribute.valueBegin, attribute.valueEnd);
    }

    // The cleaned texts of the non-self-closing `open` elements in [from, to), in order, while each has a
    // ">" and a `close` after it; empty texts are left out.
    QStringList childTexts(QLatin1StringView open, QLatin1StringView close, qsizetype from, qsizetype to) const {
        QStringList texts;
        walkChildTexts(open, close, from, to, [&texts](QString text) {
            texts.append(std::move(text));
            return true;
        });
        return texts;
    }

    // The first of those texts.
    std::optional<QString> firstChildText(QLatin1StringView open, QLatin1StringView close, qsizetype from,
                                          qsizetype to) const {
        std::optional<QString> first;
        walkChildTexts(open, close, from, to, [&first](QString text) {
            first = std::move(text);
            return false;
        });
        return first;
    }

    // The "src" of the first "<icon" in [from, to) (no boundary test), decoded and trimmed; none when it is
    // absent or empty or no ">" follows.
    std::optional<QString> iconSource(qsizetype from, qsizetype to, std::vector<AttributeRange> &scratch) const;

    const Text &text() const { return m_text; }

private:
    static bool isNameBoundary(char16_t c) { return c <= 32 || c == u'/' || c == u'>'; }
    static bool isAttributeNameChar(char16_t c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' ||
               c == u':' || c == u'-';
    }

    // Calls `take` with each non-empty cleaned text until it returns false.
    template <typename Take>
    void walkChildTexts(QLatin1StringView open, QLatin1StringView close, qsizetype from, qsizetype to,
                        Take take) const {
        qsizetype at = from;
        ElementTag tag;
        while (nextTag(open, at, to, tag) == Next::found) {
            if (tag.selfClosing) {
                at = tag.close + 1;
                continue;
            }
            const qsizetype end = m_text.find(close, tag.close + 1, to);
            if (end < 0) return;
            QString cleaned = cleanXmlElementText(m_text.decode(tag.close + 1, end));
            if (!cleaned.isEmpty() && !take(std::move(cleaned))) return;
            at = end + close.size();
        }
    }

    qsizetype skipRegexSpaces(qsizetype at, qsizetype to) const {
        while (qsizetype length = m_text.regexSpaceLengthAt(at, to))
            at += length;
        return at;
    }

    bool nameEquals(const AttributeRange &attribute, QLatin1StringView lowerName) const {
        if (attribute.nameEnd - attribute.nameBegin != lowerName.size()) return false;
        for (qsizetype i = 0; i < lowerName.size(); ++i) {
            char16_t c = m_text.at(attribute.nameBegin + i);
            if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
            if (c != char16_t(lowerName[i].unicode())) return false;
        }
        return true;
    }

    const Text &m_text;
};

template <typename Text>
std::optional<QString> ElementScanner<Text>::iconSource(qsizetype from, qsizetype to,
                                                        std::vector<AttributeRange> &scratch) const {
    static constexpr QLatin1StringView kIcon("<icon");
    const qsizetype open = m_text.find(kIcon, from, to);
    if (open < 0) return std::nullopt;
    const qsizetype gt = m_text.findChar('>', open + kIcon.size(), to);
    if (gt < 0) return std::nullopt;
    readAttributes(open + kIcon.size(), gt, scratch);
    const AttributeRange *src = findAttribute(scratch, QLatin1StringView("src"));
    if (!src) return std::nullopt;
    QString value = text::trim(decodeXmlEntities(attributeValue(*src)));
    if (value.isEmpty()) return std::nullopt;
    return value;
}

} // namespace nimbral::xmltv
