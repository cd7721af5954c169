/*
 * Reads an XMLTV guide in two forward passes over one text, channels first and programmes second,
 * then sorts, thins and packs what was kept. One template serves both UTF-16 text and raw UTF-8
 * bytes; elements and attributes are handled as offsets into that view. The passes share the
 * channel map, a reused attribute buffer and the record of cuts. Their order matters: the
 * programme pass adds a bare entry for a channel id still unknown, and after a full channel pass
 * this happens only for ids the guide never described. Matching a playlist channel is separate and
 * works on finished maps.
 */
#include "infrastructure/epg/xmltv_parser.h"

#include "core/text/outside_data_bounds.h"
#include "core/text/text.h"
#include "domain/models/epg_timestamp_parser.h"
#include "infrastructure/epg/xmltv_element_scanner.h"
#include "infrastructure/epg/xmltv_guide_text.h"

#include <QSet>
#include <algorithm>
#include <charconv>
#include <unordered_map>
#include <vector>

namespace nimbral {

namespace {

using namespace Qt::StringLiterals;
using xmltv::AttributeRange;
using xmltv::ElementScanner;
using xmltv::ElementTag;

// Opening patterns stop after the element name because attributes may follow; closing patterns
// include the final bracket, so adding their size to a match leads just past the element.
constexpr QLatin1StringView kChannelOpen("<channel");
constexpr QLatin1StringView kChannelClose("</channel>");
constexpr QLatin1StringView kProgrammeOpen("<programme");
constexpr QLatin1StringView kProgrammeClose("</programme>");
constexpr QLatin1StringView kDisplayNameOpen("<display-name");
constexpr QLatin1StringView kDisplayNameClose("</display-name>");
constexpr QLatin1StringView kTitleOpen("<title");
constexpr QLatin1StringView kTitleClose("</title>");
constexpr QLatin1StringView kSubTitleOpen("<sub-title");
constexpr QLatin1StringView kSubTitleClose("</sub-title>");
constexpr QLatin1StringView kDescOpen("<desc");
constexpr QLatin1StringView kDescClose("</desc>");
constexpr QLatin1StringView kCategoryOpen("<category");
constexpr QLatin1StringView kCategoryClose("</category>");

// Describes a channel known only by its id. The id doubles as the single display name, so the list
// of names is not empty here either.
XmltvChannelDescriptor bareDescriptor(const QString &id) {
    return XmltvChannelDescriptor(id, QStringList{id}, std::nullopt);
}

// One run of parseSync over one view of the text.
template <typename Text> class GuideParse {
public:
    // Members are initialised in declaration order, so m_fetchedAtUtc must stay declared before
    // m_windowStart, which is computed from it. With a window of 43200 seconds, a fetch at 18:00
    // UTC puts the window start at 06:00 UTC.
    GuideParse(const Text &text, const Instant &fetchedAt)
        : m_text(text), m_scan(text), m_fetchedAtUtc(fetchedAt.toUtc()),
          m_windowStart(m_fetchedAtUtc - std::chrono::seconds(XmltvParser::kWindowSeconds)),
          m_label(EpgTimestampParser::xmltvAttributeLabel()) {}

    // Runs once per object, because finish moves the collected channels, programmes and cuts out
    // of the members.
    XmltvParsedFeed run() {
        const qsizetype start = m_text.contentStart();
        if (start >= m_text.size()) throw XmltvParseException(XmltvParseException::Kind::emptyFeed);
        checkHead(start);
        readChannels(start);
        readProgrammes(start);
        return finish();
    }

private:
    struct ChannelPrograms {
        QString channelId;
        EpgProgramList programs;
    };

    // Lower-casing the head makes the tests ignore case. The HTML test comes first, so a web page
    // that also mentions a guide element is still reported as HTML.
    void checkHead(qsizetype start) const {
        const QString head = text::toLower(m_text.head(start, XmltvParser::kHeadLength));
        if (head.startsWith("<!doctype html"_L1) || head.startsWith("<html"_L1) || head.contains("<body"_L1))
            throw XmltvParseException(XmltvParseException::Kind::htmlPage);
        if (!head.contains("<tv"_L1) && !head.contains("<channel"_L1) && !head.contains("<programme"_L1))
            throw XmltvParseException(XmltvParseException::Kind::unrecognizedFormat);
    }

    // A missing attribute and a blank one both give an empty string, so callers need one test.
    // Decoding precedes trimming, so whitespace that comes out of an entity is trimmed as well.
    QString decodedAttribute(const AttributeRange *attribute) const {
        if (!attribute) return QString();
        return text::trim(xmltv::decodeXmlEntities(m_scan.attributeValue(*attribute)));
    }

    // Collects channels by id. An element without an id is passed over, content included.
    void readChannels(qsizetype start) {
        const qsizetype size = m_text.size();
        qsizetype at = start;
        bool closingTagsLeft = true;
        ElementTag tag;
        while (m_scan.nextTag(kChannelOpen, at, size, tag) == ElementScanner<Text>::Next::found) {
            m_scan.readAttributes(tag.nameEnd, tag.close, m_attributes);
            const QString id = decodedAttribute(m_scan.findAttribute(m_attributes, "id"_L1));
            // Moving past the opening tag before any branch guarantees progress on every way round
            // the loop.
            at = tag.close + 1;
            if (tag.selfClosing) {
                // A self-closing element carries no names or icon, so it must not replace an entry
                // that may already have them.
                if (!id.isEmpty() && !m_channels.contains(id)) m_channels.insertOrAssign(id, bareDescriptor(id));
                continue;
            }
            // Once a search for the closing tag fails, every later one would fail too.
            const qsizetype end = closingTagsLeft ? m_text.find(kChannelClose, tag.close + 1, size) : -1;
            // With no closing tag the element is dropped and the scan resumes behind its opening
            // tag, so self-closing channels further on are still found.
            if (end < 0) {
                closingTagsLeft = false;
                continue;
            }
            if (!id.isEmpty()) mergeChannel(id, tag.close + 1, end);
            at = end + kChannelClose.size();
        }
    }

    // Joins repeated elements of one id. Names add up, earlier ones first: A, B followed by B, C
    // gives A, B, C. For the icon the newer element wins, and the earlier icon stays if the newer
    // has none.
    void mergeChannel(const QString &id, qsizetype contentBegin, qsizetype contentEnd) {
        // Points into m_channels, so everything needed from it is read before the insertOrAssign
        // at the end replaces the entry.
        const XmltvChannelDescriptor *earlier = m_channels.find(id);
        QStringList candidates = earlier ? earlier->displayNames() : QStringList();
        const qsizetype cutFrom = candidates.size(); // the earlier names were cut when they were read
        candidates += m_scan.childTexts(kDisplayNameOpen, kDisplayNameClose, contentBegin, contentEnd);
        QStringList names;
        QSet<QString> seen;
        for (qsizetype i = 0; i < candidates.size(); ++i) {
            QString name = text::trim(candidates[i]);
            // Cutting comes before the duplicate test, so two long names that become equal once
            // cut are listed once.
            if (i >= cutFrom) name = m_cuts.bounded(std::move(name), text::kShownNameLimit);
            if (name.isEmpty() || seen.contains(name)) continue;
            seen.insert(name);
            names.append(std::move(name));
        }
        if (names.isEmpty()) names.append(id);
        std::optional<QString> icon = m_scan.iconSource(contentBegin, contentEnd, m_attributes);
        // An overlong address is dropped whole, since a shortened one would point elsewhere. This
        // runs before the fallback below, so the earlier icon can then take its place.
        if (icon && icon->size() > text::kKeptAddressLimit) {
            m_cuts.droppedAddress();
            icon.reset();
        }
        if (!icon && earlier) icon = earlier->iconUrl();
        m_channels.insertOrAssign(id, XmltvChannelDescriptor(id, std::move(names), std::move(icon)));
    }

    // Follows the same scan as readChannels, but skips self-closing elements because a programme
    // needs a title child, and reads attributes only once the closing tag is found.
    void readProgrammes(qsizetype start) {
        const qsizetype size = m_text.size();
        qsizetype at = start;
        bool closingTagsLeft = true;
        ElementTag tag;
        while (m_scan.nextTag(kProgrammeOpen, at, size, tag) == ElementScanner<Text>::Next::found) {
            at = tag.close + 1;
            if (tag.selfClosing) continue;
            const qsizetype end = closingTagsLeft ? m_text.find(kProgrammeClose, tag.close + 1, size) : -1;
            if (end < 0) {
                closingTagsLeft = false;
                continue;
            }
            at = end + kProgrammeClose.size();
            readProgramme(tag, end);
        }
    }

    // Runs the checks on attributes and times before extracting child texts. A rejected programme
    // adds neither a list nor a channel, because listIndexFor is called only at the end.
    void readProgramme(const ElementTag &tag, qsizetype contentEnd) {
        m_scan.readAttributes(tag.nameEnd, tag.close, m_attributes);
        const AttributeRange *channelAttribute = m_scan.findAttribute(m_attributes, "channel"_L1);
        const AttributeRange *startAttribute = m_scan.findAttribute(m_attributes, "start"_L1);
        const AttributeRange *stopAttribute = m_scan.findAttribute(m_attributes, "stop"_L1);
        // The attribute "end" is consulted only when "stop" is absent; a "stop" that is present
        // but empty rejects the programme.
        if (!stopAttribute) stopAttribute = m_scan.findAttribute(m_attributes, "end"_L1);
        if (!channelAttribute || !startAttribute || !stopAttribute) return;
        if (startAttribute->valueBegin == startAttribute->valueEnd ||
            stopAttribute->valueBegin == stopAttribute->valueEnd)
            return;
        // The pointer leads to m_lastChannelId and holds only until the next call of channelFor.
        const QString *channelId = channelFor(*channelAttribute);
        if (!channelId) return;

        const QString startText = m_scan.attributeValue(*startAttribute);
        const QString stopText = m_scan.attributeValue(*stopAttribute);
        const std::optional<Instant> startUtc = EpgTimestampParser::parseXmltvTimestampToUtc(startText);
        if (!startUtc) return;
        const std::optional<Instant> stopUtc = EpgTimestampParser::parseXmltvTimestampToUtc(stopText);
        // The stop must lie after both the start and the window start. With a window start of
        // 06:00, a programme from 05:00 to 06:00 is dropped and one from 05:30 to 06:01 is kept.
        // There is no upper limit on future times.
        if (!stopUtc || !(*startUtc < *stopUtc) || !(*stopUtc > m_windowStart)) return;

        const qsizetype contentBegin = tag.close + 1;
        std::optional<QString> title = m_scan.firstChildText(kTitleOpen, kTitleClose, contentBegin, contentEnd);
        if (!title) return;
        // Cut before the repeats are compared, so that two programmes that show alike count as one.
        m_cuts.bound(title, text::kShownNameLimit);

        // Counts accepted programmes over the whole guide, before repeats are removed. Ids
        // therefore stay distinct even for equal channel and start, but may show gaps, and this is
        // not the count reported in the feed.
        ++m_counter;
        EpgProgram::Fields f;
        // Two underscores and two 64-bit numbers of at most 20 characters each need 42 characters,
        // so 48 always suffice and the conversions cannot run out of room.
        char numbers[48];
        char *end = numbers;
        *end++ = '_';
        end = std::to_chars(end, numbers + sizeof numbers, static_cast<long long>(startUtc->millis())).ptr;
        *end++ = '_';
        end = std::to_chars(end, numbers + sizeof numbers, static_cast<long long>(m_counter)).ptr;
        const auto written = static_cast<qsizetype>(end - numbers);
        // The 6 is the length of the prefix. Channel "a.b" starting at 1700000000000 ms as the
        // first accepted programme gets "xmltv_a.b_1700000000000_1".
        f.id.reserve(channelId->size() + 6 + written);
        f.id.append("xmltv_"_L1).append(*channelId).append(QLatin1StringView(numbers, written));
        f.channelId = *channelId;
        f.title = std::move(*title);
        // Child texts come back cleaned, trimmed and non-empty, which is what _nullIfEmpty would leave.
        f.subtitle = m_scan.firstChildText(kSubTitleOpen, kSubTitleClose, contentBegin, contentEnd);
        f.description = m_scan.firstChildText(kDescOpen, kDescClose, contentBegin, contentEnd);
        f.category = m_scan.firstChildText(kCategoryOpen, kCategoryClose, contentBegin, contentEnd);
        m_cuts.bound(f.subtitle, text::kShownNameLimit);
        m_cuts.bound(f.description, text::kShownParagraphLimit);
        m_cuts.bound(f.category, text::kShownNameLimit);
        f.startUtc = *startUtc;
        f.endUtc = *stopUtc;
        f.rawStartText = xmltv::trimmed(startText);
        f.rawEndText = xmltv::trimmed(stopText);
        f.timestampSourceLabel = m_label;
        // A negative index means the channel changed since the last lookup. An index is kept
        // instead of a pointer because m_lists may move its elements when it grows.
        if (m_lastListIndex < 0) m_lastListIndex = static_cast<qsizetype>(listIndexFor(*channelId));
        m_lists[static_cast<std::size_t>(m_lastListIndex)].programs.emplace_back(f);
    }

    // The decoded channel id, or nullptr when it is empty. Neighbouring programmes mostly share a channel,
    // so the last one is remembered by its raw text.
    const QString *channelFor(const AttributeRange &attribute) {
        // Compares the undecoded ranges, so a run of programmes for one channel decodes its id
        // once. An empty id is remembered too and rejected again just as cheaply.
        if (m_lastChannelRaw && m_text.rangesEqual(m_lastChannelRaw->valueBegin, m_lastChannelRaw->valueEnd,
                                                   attribute.valueBegin, attribute.valueEnd)) {
            return m_lastChannelId.isEmpty() ? nullptr : &m_lastChannelId;
        }
        // These three fields must change together: a leftover list index would file the next
        // programme under the previous channel.
        m_lastChannelRaw = attribute;
        m_lastChannelId = decodedAttribute(&attribute);
        m_lastListIndex = -1;
        return m_lastChannelId.isEmpty() ? nullptr : &m_lastChannelId;
    }

    // Finds or creates the list of a channel. Creating it also ensures an entry in m_channels, so
    // each id with programmes appears among the channels.
    std::size_t listIndexFor(const QString &channelId) {
        const auto found = m_listIndex.find(channelId);
        if (found != m_listIndex.end()) return found->second;
        // The size is taken before the push below, so it is the index of the list about to be
        // added.
        m_listIndex.emplace(channelId, m_lists.size());
        m_lists.push_back(ChannelPrograms{channelId, {}});
        if (!m_channels.contains(channelId)) m_channels.insertOrAssign(channelId, bareDescriptor(channelId));
        return m_lists.size() - 1;
    }

    // Sorts each list, drops repeats, applies the limit per channel and moves everything into the
    // feed, leaving the members spent.
    XmltvParsedFeed finish() {
        auto programsByChannel = std::make_shared<EpgProgramsByChannelId>();
        programsByChannel->reserve(m_lists.size());
        int64_t count = 0;
        const auto byStart = [](const EpgProgram &a, const EpgProgram &b) { return a.startUtc() < b.startUtc(); };
        for (ChannelPrograms &list : m_lists) {
            EpgProgramList &programs = list.programs;
            // Lists already in order skip the sort. The sort is stable, so programmes with equal
            // starts stay in guide order and the first of two repeats is the one kept.
            if (!std::is_sorted(programs.begin(), programs.end(), byStart))
                std::stable_sort(programs.begin(), programs.end(), byStart);
            auto kept = std::make_shared<EpgProgramList>();
            kept->reserve(std::min(programs.size(), XmltvParser::kMaxProgramsPerChannel));
            for (EpgProgram &program : programs) {
                // Only the last kept programme is compared. At one start time the titles A, A, B
                // become A, B, while A, B, A stay three entries.
                if (!kept->empty() && kept->back().startUtc() == program.startUtc() &&
                    kept->back().titleView() == program.titleView())
                    continue;
                kept->push_back(std::move(program));
                // The list is sorted by now, so the limit keeps the earliest 250 programmes;
                // repeats were skipped above and do not use up places.
                if (kept->size() == XmltvParser::kMaxProgramsPerChannel) break;
            }
            // Swapping with an empty list frees the storage at once, where clear would hold on to
            // it while the remaining channels are processed.
            EpgProgramList().swap(programs);
            count += static_cast<int64_t>(kept->size());
            programsByChannel->insertOrAssign(list.channelId, std::move(kept));
        }
        XmltvParsedFeed feed;
        feed.channels = std::make_shared<const XmltvChannelMap>(std::move(m_channels));
        feed.programsByChannelId = std::move(programsByChannel);
        feed.fetchedAtUtc = m_fetchedAtUtc;
        feed.programCount = count;
        feed.cuts = std::move(m_cuts);
        return feed;
    }

    // Held by reference, so the view must outlive this object.
    const Text &m_text;
    ElementScanner<Text> m_scan;
    const Instant m_fetchedAtUtc;
    const Instant m_windowStart;
    const QString m_label;

    // Scratch space refilled for each tag. Pointers from findAttribute lead into it and end with
    // the next fill.
    std::vector<AttributeRange> m_attributes;
    text::IntakeCuts m_cuts;
    XmltvChannelMap m_channels;
    // Ordered by each channel's first accepted programme; m_listIndex maps a channel id to its
    // position here.
    std::vector<ChannelPrograms> m_lists;
    std::unordered_map<QString, std::size_t> m_listIndex;
    int64_t m_counter = 0;
    // A copy of the range, not a pointer into m_attributes, so it survives the refill for the next
    // programme.
    std::optional<AttributeRange> m_lastChannelRaw;
    QString m_lastChannelId;
    qsizetype m_lastListIndex = -1; // the list of m_lastChannelId once it has one
};

// Whether text::toLower(key) == lowerId, without building the lower-case key: toLower maps unit by unit,
// keeping the length, except for keys with a surrogate or "İ", which take the whole mapping.
bool lowersTo(QStringView key, QStringView lowerId) {
    const auto special = [](char16_t unit) { return QChar::isSurrogate(unit) || unit == 0x0130; };
    // Without a special unit lower-casing keeps the length, so "BBC1" against "bbc" is rejected
    // without building a string.
    if (key.size() != lowerId.size()) {
        if (std::none_of(key.utf16(), key.utf16() + key.size(), special)) return false;
        return text::toLower(key) == lowerId;
    }
    for (qsizetype i = 0; i < key.size(); ++i) {
        const char16_t unit = key[i].unicode();
        if (special(unit)) return text::toLower(key) == lowerId;
        // ASCII capitals are shifted by 32, so "Q" (0x51) becomes "q" (0x71); other ASCII stays as
        // it is and only the rest needs the Unicode table.
        const char16_t lower = unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit + (u'a' - u'A'))
                               : unit < 0x80                ? unit
                                                            : static_cast<char16_t>(QChar::toLower(char32_t{unit}));
        if (lower != lowerId[i].unicode()) return false;
    }
    return true;
}

// The first key of `map` equal to `lowerId` after lower-casing.
template <typename Map> std::optional<QString> firstKeyIgnoringCase(const Map &map, const QString &lowerId) {
    // Goes through the keys in the map's own order, so of two keys differing only in case the one
    // met first wins.
    for (const auto &entry : map)
        if (lowersTo(entry.first, lowerId)) return entry.first;
    return std::nullopt;
}

} // namespace

// The view is a named local because GuideParse keeps a reference to it until run returns;
// parseUtf8Sync does the same.
XmltvParsedFeed XmltvParser::parseSync(QStringView text, const Instant &fetchedAt) {
    const xmltv::Utf16GuideText guide(text);
    return GuideParse<xmltv::Utf16GuideText>(guide, fetchedAt).run();
}

XmltvParsedFeed XmltvParser::parseUtf8Sync(QByteArrayView utf8, const Instant &fetchedAt) {
    const xmltv::Utf8GuideBytes guide(utf8);
    return GuideParse<xmltv::Utf8GuideBytes>(guide, fetchedAt).run();
}

XmltvChannelMatchResult XmltvParser::matchChannel(const XmltvChannelMap &channels, const Channel &channel,
                                                  const OrderedMap<QString, QString> &manualMappings,
                                                  const EpgProgramsByChannelId &programsByChannelId) {
    if (const QString *mapped = manualMappings.find(channel.id())) {
        const QString guideId = text::trim(*mapped);
        // A mapping wins without a check that the guide holds that id. A blank one is ignored, and
        // the tvg id decides.
        if (!guideId.isEmpty()) return {guideId, EpgMatchMethod::manualMapping};
    }
    const QString tvgId = channel.tvgId() ? text::trim(*channel.tvgId()) : QString();
    if (tvgId.isEmpty()) return XmltvChannelMatchResult::noMatch();
    if (channels.contains(tvgId) || programsByChannelId.contains(tvgId)) return {tvgId, EpgMatchMethod::tvgIdExact};
    const QString lowerId = text::toLower(tvgId);
    // The result carries the guide's own spelling, so it can serve as a key: tvg id "News.TV"
    // against guide id "news.tv" returns "news.tv". The method is still reported as tvgIdExact.
    if (std::optional<QString> key = firstKeyIgnoringCase(channels, lowerId))
        return {std::move(key), EpgMatchMethod::tvgIdExact};
    if (std::optional<QString> key = firstKeyIgnoringCase(programsByChannelId, lowerId))
        return {std::move(key), EpgMatchMethod::tvgIdExact};
    return XmltvChannelMatchResult::noMatch();
}

OrderedMap<QString, QString> XmltvParser::_parseXmlAttributes(QStringView tagText) {
    const xmltv::Utf16GuideText text(tagText);
    const ElementScanner<xmltv::Utf16GuideText> scan(text);
    std::vector<AttributeRange> attributes;
    scan.readAttributes(0, text.size(), attributes);
    OrderedMap<QString, QString> out;
    for (const AttributeRange &attribute : attributes)
        out.insertOrAssign(text::toLower(text.decode(attribute.nameBegin, attribute.nameEnd)),
                           scan.attributeValue(attribute));
    return out;
}

std::optional<QString> XmltvParser::_extractFirstChildTagText(QStringView content, QStringView tag) {
    // Both byte arrays need names of their own, because the Latin-1 views made below only point at
    // their bytes.
    const QByteArray open = "<" + tag.toLatin1();
    const QByteArray close = "</" + tag.toLatin1() + ">";
    const xmltv::Utf16GuideText text(content);
    return ElementScanner<xmltv::Utf16GuideText>(text).firstChildText(QLatin1StringView(open), QLatin1StringView(close),
                                                                      0, text.size());
}

QStringList XmltvParser::_extractAllChildTagTexts(QStringView content) {
    const xmltv::Utf16GuideText text(content);
    return ElementScanner<xmltv::Utf16GuideText>(text).childTexts(kDisplayNameOpen, kDisplayNameClose, 0, text.size());
}

std::optional<QString> XmltvParser::_extractChildTagAttribute(QStringView content) {
    const xmltv::Utf16GuideText text(content);
    std::vector<AttributeRange> scratch;
    return ElementScanner<xmltv::Utf16GuideText>(text).iconSource(0, text.size(), scratch);
}

QString XmltvParser::_cleanXmlElementText(QStringView text) {
    return xmltv::cleanXmlElementText(text.toString());
}

QString XmltvParser::_decodeXmlEntities(QString text) {
    return xmltv::decodeXmlEntities(std::move(text));
}

// Missing and blank text both give no value; anything else comes back trimmed, so "  News "
// becomes "News".
std::optional<QString> XmltvParser::_nullIfEmpty(const std::optional<QString> &text) {
    if (!text) return std::nullopt;
    QString trimmed = text::trim(*text);
    if (trimmed.isEmpty()) return std::nullopt;
    return trimmed;
}

} // namespace nimbral
