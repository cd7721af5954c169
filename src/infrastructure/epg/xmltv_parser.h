#pragma once

#include "core/time/instant.h"
#include "domain/models/channel.h"
#include "domain/models/epg_program.h"
#include "domain/models/ordered_map.h"
#include "domain/models/xmltv_channel_descriptor.h"
#include "domain/models/xmltv_channel_match_result.h"
#include "infrastructure/epg/xmltv_parse_exception.h"
#include "infrastructure/epg/xmltv_parsed_feed.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <optional>

namespace nimbral {

// Reads XMLTV guides with a forward scan for the few elements the player needs (channels, their display
// names and icons, programmes and their texts), not as general XML, and matches playlist channels to guide
// channels. Stateless: any number of parses may run at once on any threads.
class XmltvParser {
public:
    static constexpr int64_t kWindowSeconds = 43200; // programmes that ended longer ago are dropped
    static constexpr qsizetype kHeadLength = 1200;   // units examined by the format test
    static constexpr std::size_t kMaxProgramsPerChannel = 250;

    // Throws XmltvParseException; nothing else, whatever the text holds.
    static XmltvParsedFeed parseSync(QStringView text, const Instant &fetchedAt);
    // The same result as parseSync(text::decodeUtf8Lenient(utf8), fetchedAt), read from the bytes: only the
    // extracted pieces are decoded, so a large guide is never held as UTF-16 text.
    static XmltvParsedFeed parseUtf8Sync(QByteArrayView utf8, const Instant &fetchedAt);

    // Manual mapping, then the exact tvg id, then the tvg id ignoring case (guide channels first, then the
    // programme map). Display names are not used.
    static XmltvChannelMatchResult matchChannel(const XmltvChannelMap &channels, const Channel &channel,
                                                const OrderedMap<QString, QString> &manualMappings,
                                                const EpgProgramsByChannelId &programsByChannelId);

    // The steps, on UTF-16 text.
    // Lower-cased names to values (undecoded); a later attribute of one name replaces an earlier one.
    static OrderedMap<QString, QString> _parseXmlAttributes(QStringView tagText);
    static std::optional<QString> _extractFirstChildTagText(QStringView content, QStringView tag);
    static QStringList _extractAllChildTagTexts(QStringView content);
    static std::optional<QString> _extractChildTagAttribute(QStringView content);
    static QString _cleanXmlElementText(QStringView text);
    static QString _decodeXmlEntities(QString text);
    static std::optional<QString> _nullIfEmpty(const std::optional<QString> &text);
};

} // namespace nimbral
