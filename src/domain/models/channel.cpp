/*
 * Builds channel records and the texts derived from them. Both constructors end in the one taking
 * Parts, which copies the channel's own texts into one allocation and moves seldom used fields
 * into a separate object. The search text, normalized name and monogram are left to derived(), so
 * a channel that is never searched or shown does not pay for them. buildMonogram() works on any
 * text and needs no channel.
 */
#include "domain/models/channel.h"

#include "core/text/text.h"
#include "core/text/text_block.h"
#include "domain/models/no_text.h"

#include <algorithm>
#include <utility>

namespace nimbral {

namespace {

// The word separators of a monogram, "[\s\-_:|]".
bool isMonogramSeparator(char16_t unit) {
    return unit == '-' || unit == '_' || unit == ':' || unit == '|' || text::isRegexSpace(unit);
}

// With true this passes over a run of separators, with false over a run of word characters. It
// returns the end of the text when nothing stops it, so calls can be chained without a bounds
// check.
qsizetype skipSeparators(QStringView text, qsizetype at, bool separators) {
    while (at < text.size() && isMonogramSeparator(text[at].unicode()) == separators)
        ++at;
    return at;
}

// The first letter or digit in [at, end), a surrogate pair whole; empty when there is none. Symbols,
// brackets and emoji read as nothing on a tile, so they are passed over.
QStringView firstLetterOrDigit(QStringView text, qsizetype at, qsizetype end) {
    while (at < end) {
        const char16_t unit = text[at].unicode();
        if (unit < 0x80) {
            // Setting bit 0x20 turns an ASCII capital into its small letter ('A' 0x41 becomes 'a'
            // 0x61), so one range covers both cases.
            if ((unit >= '0' && unit <= '9') || ((unit | 0x20) >= 'a' && (unit | 0x20) <= 'z'))
                return text.sliced(at, 1);
            ++at;
            continue;
        }
        const bool pair = QChar::isHighSurrogate(unit) && at + 1 < end && text[at + 1].isLowSurrogate();
        const char32_t point = pair ? QChar::surrogateToUcs4(unit, text[at + 1].unicode()) : unit;
        const qsizetype length = pair ? 2 : 1;
        if (QChar::isLetter(point) || QChar::isDigit(point)) return text.sliced(at, length);
        at += length;
    }
    return {};
}

// Upper-cased without a temporary for ASCII; initials repeat across a catalogue, so they are shared.
QString upperCaseInitials(QStringView initials) {
    // Four units hold two initials even when both are surrogate pairs; longer input would overrun
    // the buffer.
    char16_t upper[4] = {};
    for (qsizetype i = 0; i < initials.size(); ++i) {
        const char16_t unit = initials[i].unicode();
        if (unit >= 0x80) return text::sharedShortText(text::toUpper(initials));
        upper[i] = unit >= 'a' && unit <= 'z' ? static_cast<char16_t>(unit - ('a' - 'A')) : unit;
    }
    return text::sharedShortText(QStringView(upper, initials.size()));
}

const HttpHeaders &noHeaders() {
    static const HttpHeaders none;
    return none;
}

// The views point into fields, so the result must be used while that object lives. The delegating
// constructor does so, as its parameter lasts until construction ends. Group and headers are moved
// out instead.
Channel::Parts partsOf(Channel::Fields &fields) {
    return Channel::Parts{
        .id = fields.id,
        .number = fields.number,
        .name = fields.name,
        .streamUrl = fields.streamUrl,
        .group = std::move(fields.group),
        .logoUrl = text::optionalView(fields.logoUrl),
        .tvgId = text::optionalView(fields.tvgId),
        .tvgName = text::optionalView(fields.tvgName),
        .language = text::optionalView(fields.language),
        .country = text::optionalView(fields.country),
        .httpHeaders =
            fields.httpHeaders.empty() ? nullptr : std::make_shared<const HttpHeaders>(std::move(fields.httpHeaders)),
        .isSynthetic = fields.isSynthetic,
    };
}

} // namespace

Channel::Channel(Fields fields) : Channel(partsOf(fields)) {}

Channel::Channel(const Parts &parts) : m_group(parts.group), m_httpHeaders(parts.httpHeaders), m_number(parts.number) {
    // Every text of the channel that is its own goes into one allocation.
    text::TextBlock texts;
    // Each add gives an index that is turned into a string after finish(); -1 marks an absent
    // field, so an empty but present one stays distinct.
    const int id = texts.add(parts.id);
    const int name = texts.add(parts.name);
    const int streamUrl = texts.add(parts.streamUrl);
    const int logoUrl = parts.logoUrl ? texts.add(*parts.logoUrl) : -1;
    const int tvgId = parts.tvgId ? texts.add(*parts.tvgId) : -1;
    // Most playlists repeat the name as tvg-name.
    const int tvgName = !parts.tvgName ? -1 : *parts.tvgName == parts.name ? name : texts.add(*parts.tvgName);
    const int language = parts.language ? texts.add(*parts.language) : -1;
    const int country = parts.country ? texts.add(*parts.country) : -1;
    texts.finish();

    m_id = texts.text(id);
    m_name = texts.text(name);
    m_streamUrl = texts.text(streamUrl);
    if (logoUrl >= 0) m_logoUrl = texts.text(logoUrl);
    if (tvgId >= 0) m_tvgId = texts.text(tvgId);
    if (tvgName >= 0) m_tvgName = texts.text(tvgName);
    if (language >= 0 || country >= 0 || parts.isSynthetic) {
        // Filled through a pointer to a mutable object first, because m_rare gives only const
        // access.
        QExplicitlySharedDataPointer<Rare> rare(new Rare);
        if (language >= 0) rare->language = texts.text(language);
        if (country >= 0) rare->country = texts.text(country);
        rare->isSynthetic = parts.isSynthetic;
        m_rare = rare;
    }
}

const Channel::Derived &Channel::derived() const {
    return m_derived.get([this] {
        text::TextBlock texts;
        const int normalizedName = texts.addLowerCaseOf(-1, m_name);
        texts.appendLowerCase(m_name).append(u" ").appendLowerCase(m_group);
        // A channel "News 24" in the group "World" with the tvg-id "n24" is searched as "news 24
        // world n24".
        if (m_tvgId && !m_tvgId->isEmpty()) texts.append(u" ").appendLowerCase(*m_tvgId);
        const int searchText = texts.endText();
        texts.finish();
        return Derived{
            .normalizedName = normalizedName < 0 ? m_name : texts.text(normalizedName),
            .searchText = texts.text(searchText),
            .monogram = buildMonogram(m_name),
        };
    });
}

const std::optional<QString> &Channel::language() const {
    return m_rare ? m_rare->language : noText();
}

const std::optional<QString> &Channel::country() const {
    return m_rare ? m_rare->country : noText();
}

const HttpHeaders &Channel::httpHeaders() const {
    return m_httpHeaders ? *m_httpHeaders : noHeaders();
}

QString Channel::buildMonogram(QStringView text) {
    const QStringView trimmed = text::trimmedView(text);
    if (trimmed.isEmpty()) return QStringLiteral("TV");

    // The first letter or digit of each of the first two words, words being what remains between runs of
    // separators; a single word gives its first two.
    const qsizetype first = skipSeparators(trimmed, 0, true);
    const qsizetype firstEnd = skipSeparators(trimmed, first, false);
    const qsizetype second = skipSeparators(trimmed, firstEnd, true);
    const QStringView lead = firstLetterOrDigit(trimmed, first, firstEnd);
    QStringView next;
    // In "Alpha-Beta" the second word supplies the B, giving AB. In "Sport" there is no second
    // word, so the search goes on right behind the S and gives SP. An empty lead means the only
    // word was already searched in vain.
    if (second < trimmed.size())
        next = firstLetterOrDigit(trimmed, second, skipSeparators(trimmed, second, false));
    else if (!lead.isEmpty())
        next = firstLetterOrDigit(trimmed, lead.data() - trimmed.data() + lead.size(), firstEnd);
    // Text made only of separators or symbols, such as "--", ends here; the fixed text keeps the
    // result from being empty.
    if (lead.isEmpty() && next.isEmpty()) return QStringLiteral("TV");
    char16_t initials[4] = {};
    std::copy(lead.utf16(), lead.utf16() + lead.size(), initials);
    std::copy(next.utf16(), next.utf16() + next.size(), initials + lead.size());
    return upperCaseInitials(QStringView(initials, lead.size() + next.size()));
}

} // namespace nimbral
