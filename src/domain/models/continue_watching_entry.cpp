/*
 * Converts a resume point to and from JSON and builds the texts shown for it. Reading goes through
 * TypedReader, which remembers a type error while the fields are being filled, so one check at the
 * end keeps or drops the entry. Of the display methods, progressSummary combines formatClock,
 * formattedDuration and remainingMinutes, and displaySubtitle puts episodeBadge before the title.
 */
#include "domain/models/continue_watching_entry.h"

#include "core/text/number_text.h"
#include "core/text/text.h"
#include "domain/models/user_activity_json.h"

#include <algorithm>

namespace nimbral {

namespace {

// Reads members whose JSON type is fixed: absent or null gives none, another type marks the entry
// unreadable.
class TypedReader {
public:
    explicit TypedReader(const json::Json &object) : m_object(object) {}

    // Stays true once set, so it is only meaningful after the last read.
    bool wrongType() const { return m_wrongType; }

    std::optional<QString> text(std::string_view key) {
        const json::Json *value = present(key);
        if (!value) return std::nullopt;
        if (!value->is_string()) return fail<QString>();
        return json::readText(*value);
    }

    // A number truncated toward zero; a number beyond 64 bits is as unreadable as a wrong type.
    std::optional<int64_t> wholeNumber(std::string_view key) {
        const json::Json *value = present(key);
        if (!value) return std::nullopt;
        if (!value->is_number()) return fail<int64_t>();
        // 12.9 reads as 12 and -12.9 as -12.
        std::optional<int64_t> number = json::readInt64Truncated(*value);
        if (!number) return fail<int64_t>();
        return number;
    }

private:
    // Treats null like a missing member, which lets the nulls written by toJson read back as none.
    const json::Json *present(std::string_view key) const {
        const json::Json *value = json::member(m_object, key);
        return value && !value->is_null() ? value : nullptr;
    }
    // T appears only in the return type, so callers have to name it.
    template <typename T> std::optional<T> fail() {
        m_wrongType = true;
        return std::nullopt;
    }

    // Held by reference: the JSON object must outlive the reader.
    const json::Json &m_object;
    bool m_wrongType = false;
};

} // namespace

std::optional<ContinueWatchingEntry> ContinueWatchingEntry::fromJson(const json::Json &object) {
    if (!object.is_object()) return std::nullopt;
    TypedReader read(object);
    Fields f;
    // A kind that is text but not in the table falls back to movie, while a kind that is not text
    // rejects the entry.
    f.kind = kContinueWatchingKindTable.fromName(read.text("kind").value_or(u"movie"_qs), ContinueWatchingKind::movie);
    // Headers do not go through the reader, so a value that is not an object leaves the map empty
    // without setting wrongType.
    if (const json::Json *headers = json::readObject(object, "httpHeaders"); headers && headers->is_object()) {
        for (const auto &[name, value] : headers->items()) {
            f.httpHeaders.insertOrAssign(json::keyText(name), user_activity_json::elementText(value));
        }
    }
    f.contentKey = read.text("contentKey").value_or(QString());
    f.itemId = read.text("itemId").value_or(QString());
    f.category = read.text("category").value_or(QString());
    f.streamUrl = read.text("streamUrl").value_or(QString());
    f.title = read.text("title").value_or(u"Untitled"_qs);
    f.seriesId = read.text("seriesId");
    f.seriesName = read.text("seriesName");
    f.posterUrl = read.text("posterUrl");
    f.containerExtension = read.text("containerExtension");
    f.seasonNumber = read.wholeNumber("seasonNumber");
    f.episodeNumber = read.wholeNumber("episodeNumber");
    f.positionSeconds = read.wholeNumber("positionSeconds").value_or(0);
    f.durationSeconds = read.wholeNumber("durationSeconds").value_or(0);
    // Text that is no valid time only falls back to the epoch; a value that is not text rejects
    // the entry.
    const std::optional<QString> updatedAt = read.text("updatedAt");
    // The epoch as a local value, so it is written back without a zone designator.
    f.updatedAt = (updatedAt ? Instant::parseIso(*updatedAt) : std::nullopt).value_or(Instant().toLocal());
    // Must follow every read above, since any of them can set the flag.
    if (read.wrongType()) return std::nullopt;
    return ContinueWatchingEntry(std::move(f));
}

json::Json ContinueWatchingEntry::toJson() const {
    // An unknown number is written as null, not 0, so it stays distinct from a real season or
    // episode 0.
    auto optionalNumber = [](const std::optional<int64_t> &value) { return value ? json::Json(*value) : json::Json(); };
    json::Json headers = json::Json::object();
    for (const auto &[name, value] : m_fields.httpHeaders)
        headers[json::keyOf(name)] = json::fromText(value);

    json::Json object = json::Json::object();
    object["contentKey"] = json::fromText(m_fields.contentKey);
    object["kind"] = json::fromText(kContinueWatchingKindTable.name(m_fields.kind));
    object["itemId"] = json::fromText(m_fields.itemId);
    object["seriesId"] = json::fromOptionalText(m_fields.seriesId);
    object["seriesName"] = json::fromOptionalText(m_fields.seriesName);
    object["seasonNumber"] = optionalNumber(m_fields.seasonNumber);
    object["episodeNumber"] = optionalNumber(m_fields.episodeNumber);
    object["title"] = json::fromText(m_fields.title);
    object["category"] = json::fromText(m_fields.category);
    object["streamUrl"] = json::fromText(m_fields.streamUrl);
    object["posterUrl"] = json::fromOptionalText(m_fields.posterUrl);
    object["containerExtension"] = json::fromOptionalText(m_fields.containerExtension);
    object["httpHeaders"] = std::move(headers);
    object["positionSeconds"] = m_fields.positionSeconds;
    object["durationSeconds"] = m_fields.durationSeconds;
    object["updatedAt"] = json::fromText(m_fields.updatedAt.toIso());
    return object;
}

// The prefix keeps a movie and an episode with equal ids apart: "42" gives "movie:42".
QString ContinueWatchingEntry::movieKey(QStringView movieId) {
    return QStringLiteral("movie:") + movieId.toString();
}

// Series "7" and episode "12" give "episode:7:12".
QString ContinueWatchingEntry::episodeKey(QStringView seriesId, QStringView episodeId) {
    return QStringLiteral("episode:") + seriesId.toString() + u':' + episodeId.toString();
}

double ContinueWatchingEntry::progressFraction() const {
    if (m_fields.durationSeconds <= 0) return 0.0;
    const double fraction =
        static_cast<double>(m_fields.positionSeconds) / static_cast<double>(m_fields.durationSeconds);
    // 10 s of 7200 s is about 0.001 and is raised to 0.02; a position past the end is held at
    // 0.99.
    return num::clamp(fraction, 0.02, 0.99);
}

QString ContinueWatchingEntry::formatClock(int64_t seconds) {
    const int64_t total = seconds < 0 ? 0 : seconds;
    const int64_t hours = total / 3600;
    // For 3723 s, the 123 s left after the full hour give "02" and 3723 % 60 gives "03", so the
    // result is "1:02:03".
    const QString minutesAndSeconds = text::twoDigits(total % 3600 / 60) + u':' + text::twoDigits(total % 60);
    if (hours == 0) return minutesAndSeconds;
    return QString::number(hours) + u':' + minutesAndSeconds;
}

QString ContinueWatchingEntry::formattedPosition() const {
    return formatClock(m_fields.positionSeconds);
}

QString ContinueWatchingEntry::formattedDuration() const {
    if (m_fields.durationSeconds < 1) return QStringLiteral("--:--");
    return formatClock(m_fields.durationSeconds);
}

int64_t ContinueWatchingEntry::remainingMinutes() const {
    // A negative duration becomes 0, which leaves 0 minutes.
    const int64_t duration = std::max<int64_t>(m_fields.durationSeconds, 0);
    const int64_t position = m_fields.positionSeconds;
    // Clamped to 0..duration without forming duration - position for extreme positions.
    const int64_t remaining = position <= 0 ? duration : (position >= duration ? 0 : duration - position);
    // Rounds up without adding 59 first, which could overflow near the 64-bit limit: 1677 s is 27
    // full minutes and 57 s, so 28.
    return remaining / 60 + (remaining % 60 != 0 ? 1 : 0);
}

QString ContinueWatchingEntry::progressSummary() const {
    if (m_fields.durationSeconds < 1) return QStringLiteral("At ") + formatClock(m_fields.positionSeconds);
    return formatClock(m_fields.positionSeconds) + QStringLiteral(" / ") + formattedDuration() + QStringLiteral(" (") +
           QString::number(remainingMinutes()) + QStringLiteral("m left)");
}

std::optional<QString> ContinueWatchingEntry::episodeBadge() const {
    if (m_fields.kind != ContinueWatchingKind::episode || !m_fields.episodeNumber) return std::nullopt;
    if (m_fields.seasonNumber) {
        return u'S' + text::twoDigits(*m_fields.seasonNumber) + u'E' + text::twoDigits(*m_fields.episodeNumber);
    }
    // Without a season the number is not padded: episode 5 gives "Ep 5", not "Ep 05".
    return QStringLiteral("Ep ") + QString::number(*m_fields.episodeNumber);
}

QString ContinueWatchingEntry::displayHeading() const {
    // A series name of nothing but blanks counts as missing, so the heading is not left empty.
    if (m_fields.kind == ContinueWatchingKind::episode && m_fields.seriesName && !text::isBlank(*m_fields.seriesName)) {
        return *m_fields.seriesName;
    }
    return m_fields.title;
}

QString ContinueWatchingEntry::displaySubtitle() const {
    if (m_fields.kind == ContinueWatchingKind::movie) return m_fields.category;
    // Without an episode number there is no badge, and the title stands alone.
    if (const std::optional<QString> badge = episodeBadge())
        return *badge + QStringLiteral(" \u00B7 ") + m_fields.title;
    return m_fields.title;
}

} // namespace nimbral
