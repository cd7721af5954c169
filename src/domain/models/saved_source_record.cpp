/*
 * Builds saved source records from JSON, writes them back, copies them with changes and makes
 * their ids. Reading gives each field its own fallback, so one missing value does not affect the
 * others. The overloads without a clock pass the system clock to those that take one, which keeps
 * a single implementation and a single id counter. Both JSON directions use the same keys and must
 * change together.
 */
#include "domain/models/saved_source_record.h"

#include "core/text/text.h"

#include <QRandomGenerator>
#include <atomic>
#include <cstdint>

namespace nimbral {

namespace {

const Clock &systemClock() {
    static const SystemClock clock;
    return clock;
}

// None for a missing value, leaving the fallback to the caller: createdAt takes the current time,
// lastRefreshAt stays none.
std::optional<Instant> readInstant(const json::Json &object, std::string_view key) {
    const std::optional<QString> text = json::textForm(object, key);
    if (!text) return std::nullopt;
    return Instant::parseIso(*text);
}

// The hex is not padded, so its length varies from one to eight digits: 255 gives "ff".
QString randomHexPart() {
    // Uniform over 0 .. 2,147,483,646.
    return QString::number(QRandomGenerator::system()->bounded(2147483647u), 16);
}

} // namespace

SavedSourceRecord SavedSourceRecord::fromJson(const json::Json &object) {
    return fromJson(object, systemClock());
}

SavedSourceRecord SavedSourceRecord::fromJson(const json::Json &object, const Clock &clock) {
    Fields f;
    const std::optional<QString> sourceId = json::textForm(object, "sourceId");
    // A stored id is kept as it is, even an empty one; only a missing one is replaced, so such a
    // record gets a different id on each read.
    f.sourceId = sourceId ? *sourceId : generateSourceId(clock);

    const QString name = text::trim(json::textForm(object, "playlistName").value_or(QString()));
    f.playlistName = name.isEmpty() ? QStringLiteral("Saved Playlist") : name;
    f.kind = savedSourceKindFromName(json::textForm(object, "kind"));
    f.sanitizedOriginSummary = json::textForm(object, "sanitizedOriginSummary").value_or(u"Saved Source"_qs);
    f.preferredFormat = xtreamStreamFormatFromExtension(json::textForm(object, "preferredFormat").value_or(QString()));
    f.localFilePath = json::textForm(object, "localFilePath");
    f.sanitizedXmltvSummary = json::textForm(object, "sanitizedXmltvSummary");
    // Only the JSON literals count: the text "false" leaves a source remembered.
    f.rememberOnDevice = json::readBool(object, "rememberOnDevice") != false;
    // A missing value equals neither literal, so it gives false here but true for rememberOnDevice
    // above.
    f.wasAutoDetectedXtream = json::readBool(object, "wasAutoDetectedXtream") == true;
    f.createdAt = readInstant(object, "createdAt").value_or(clock.now().toLocal());
    f.lastRefreshAt = readInstant(object, "lastRefreshAt");
    return SavedSourceRecord(std::move(f));
}

json::Json SavedSourceRecord::toJson() const {
    json::Json object = json::Json::object();
    object["sourceId"] = json::fromText(m_fields.sourceId);
    object["playlistName"] = json::fromText(m_fields.playlistName);
    object["kind"] = json::fromText(kSavedSourceKindTable.name(m_fields.kind));
    object["sanitizedOriginSummary"] = json::fromText(m_fields.sanitizedOriginSummary);
    object["preferredFormat"] = json::fromText(xtreamStreamFormatExtension(m_fields.preferredFormat));
    object["localFilePath"] = json::fromOptionalText(m_fields.localFilePath);
    object["sanitizedXmltvSummary"] = json::fromOptionalText(m_fields.sanitizedXmltvSummary);
    object["rememberOnDevice"] = m_fields.rememberOnDevice;
    object["wasAutoDetectedXtream"] = m_fields.wasAutoDetectedXtream;
    object["createdAt"] = json::fromText(m_fields.createdAt.toIso());
    // A source never refreshed still gets its key, with a JSON null as the value.
    object["lastRefreshAt"] = m_fields.lastRefreshAt ? json::fromText(m_fields.lastRefreshAt->toIso()) : json::Json();
    return object;
}

SavedSourceRecord SavedSourceRecord::copyWith(const Changes &changes) const {
    Fields f = m_fields;
    if (changes.playlistName) f.playlistName = *changes.playlistName;
    // An empty optional in the changes means "keep", so removing the summary needs this separate
    // flag.
    if (changes.clearSanitizedXmltvSummary) {
        f.sanitizedXmltvSummary.reset();
    } else if (changes.sanitizedXmltvSummary) {
        f.sanitizedXmltvSummary = changes.sanitizedXmltvSummary;
    }
    return SavedSourceRecord(std::move(f));
}

QString SavedSourceRecord::generateSourceId() {
    return generateSourceId(systemClock());
}

QString SavedSourceRecord::generateSourceId(const Clock &clock) {
    static std::atomic<int64_t> counter{0};
    // The atomic increment hands concurrent callers different numbers, starting at 1. The count
    // restarts with the process, so across runs the time and the random parts keep ids apart.
    const int64_t sequence = ++counter;
    const int64_t millis = clock.now().millis();
    return QStringLiteral("src_") + QString::number(millis) + u'_' + QString::number(sequence) + u'_' +
           randomHexPart() + u'_' + randomHexPart();
}

// The result is the error itself: none means the name passed.
std::optional<QString> SavedSourceRecord::validatePlaylistName(QStringView name) {
    if (text::isBlank(name)) return QStringLiteral("Enter a Playlist Name (e.g. Home IPTV or Family).");
    return std::nullopt;
}

} // namespace nimbral
