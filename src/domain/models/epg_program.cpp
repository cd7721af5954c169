/*
 * Packs a programme's eight texts into one byte buffer at construction and cuts them out again
 * through stored end offsets, whose top bits double as flags. The text accessors and the JSON
 * writer all read a slot through the same view function. Reading JSON runs one template over two
 * JSON forms, with small overloads hiding how each yields a text or an instant. Times are kept as
 * microsecond counts and travel through JSON as ISO texts in UTC.
 */
#include "domain/models/epg_program.h"

#include "core/text/number_text.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace nimbral {

namespace {

using namespace Qt::StringLiterals;
using std::chrono::microseconds;

constexpr int64_t kMicrosPerSecond = 1'000'000;
constexpr microseconds kDefaultJsonDuration = std::chrono::seconds(1800);

// Merges all code units with OR, so one comparison at the end decides: a unit above 0xFF leaves a
// high bit set. An empty text counts as Latin-1.
bool isLatin1(const QString &text) {
    const auto *units = reinterpret_cast<const char16_t *>(text.utf16());
    char16_t any = 0;
    for (qsizetype i = 0, n = text.size(); i < n; ++i)
        any |= units[i];
    return any <= 0xFF;
}

// A JSON string straight from a packed slot, without an intermediate QString.
json::Json jsonText(QAnyStringView text) {
    return text.visit([](auto view) {
        if constexpr (std::is_same_v<decltype(view), QLatin1StringView>) {
            std::string utf8;
            utf8.reserve(static_cast<std::size_t>(view.size()));
            for (const char c : view) {
                const auto unit = static_cast<unsigned char>(c);
                // A Latin-1 unit is its own code point, so from 0x80 on it takes exactly two UTF-8
                // bytes: 0xE9 becomes 0xC3 0xA9.
                if (unit < 0x80) {
                    utf8.push_back(c);
                } else {
                    utf8.push_back(static_cast<char>(0xC0 | (unit >> 6)));
                    utf8.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
                }
            }
            return json::Json(std::move(utf8));
        } else if constexpr (std::is_same_v<decltype(view), QStringView>) {
            return json::fromText(view);
        } else {
            return json::fromText(view.toString()); // never packed as UTF-8
        }
    });
}

// Start + 30 minutes, held at the latest representable instant.
Instant defaultEnd(const Instant &start) {
    // The start is compared with the limit before adding, so the sum cannot pass the latest
    // instant: a start ten minutes before it ends exactly there.
    const int64_t limit = Instant::kMaxMicros - kDefaultJsonDuration.count();
    return start.micros() > limit ? Instant::fromMicros(Instant::kMaxMicros, true) : start + kDefaultJsonDuration;
}

} // namespace

// The other channel field is used only when channelId is absent; a channelId that is present but
// empty is kept.
EpgProgram::EpgProgram(const Fields &fields)
    : m_channelId(fields.channelId ? *fields.channelId : fields.epgChannelId.value_or(QString())),
      m_timestampSourceLabel(fields.timestampSourceLabel ? *fields.timestampSourceLabel : QString()),
      m_startMicros(fields.startUtc.micros()), m_endMicros(fields.endUtc.micros()) {
    // The order must match the Slot enumeration, because the position here becomes the slot's
    // number. A null pointer marks an absent text.
    const std::array<const QString *, kSlotCount> texts{
        &fields.id,
        &fields.title,
        fields.subtitle ? &*fields.subtitle : nullptr,
        fields.description ? &*fields.description : nullptr,
        fields.category ? &*fields.category : nullptr,
        fields.language ? &*fields.language : nullptr,
        fields.rawStartText ? &*fields.rawStartText : nullptr,
        fields.rawEndText ? &*fields.rawEndText : nullptr,
    };
    qsizetype total = 0;
    bool latin1 = true;
    for (const QString *text : texts) {
        if (!text) continue;
        total += text->size();
        latin1 = latin1 && isLatin1(*text);
    }
    // An end offset shares its 32 bits with a flag, so the total must stay below the flag bit or
    // offsets would be read as flags.
    if (total >= qsizetype{kFlagBit}) throw std::length_error("guide programme texts too long");
    // One text outside Latin-1 makes the whole buffer two bytes per unit, as the slots share a
    // single width flag.
    const bool wide = !latin1;
    m_packed = QByteArray(wide ? total * 2 : total, Qt::Uninitialized);
    char *out = m_packed.data();
    std::uint32_t end = 0;
    for (std::size_t i = 0; i < kSlotCount; ++i) {
        if (texts[i]) {
            const QString &text = *texts[i];
            if (wide) {
                std::memcpy(out + qsizetype(end) * 2, text.utf16(), text.size() * sizeof(char16_t));
            } else {
                char *slot = out + end;
                const auto *units = reinterpret_cast<const char16_t *>(text.utf16());
                for (qsizetype k = 0, n = text.size(); k < n; ++k)
                    slot[k] = static_cast<char>(units[k]);
            }
            // Ends count code units in both layouts, and only the byte position is doubled. With
            // id "a1", title "News", no subtitle and description "Hi", the ends are 2, 6, 6 and 8.
            end += static_cast<std::uint32_t>(text.size());
        }
        // An absent slot repeats the previous end and has no length, so the flag is what tells it
        // from a present but empty text. The first two slots are left out because their top bits
        // carry the width and label flags set below.
        m_ends[i] = end | (texts[i] && i > 1 ? kFlagBit : 0u);
    }
    if (wide) m_ends[0] |= kFlagBit;
    if (fields.timestampSourceLabel) m_ends[1] |= kFlagBit;
}

// The view points into m_packed, so it must not outlive the programme.
QAnyStringView EpgProgram::_view(Slot slot) const {
    const auto index = static_cast<std::size_t>(slot);
    // A slot begins where the one before it ends: with ends 2 and 6 the title starts at unit 2 and
    // is 4 units long.
    const std::uint32_t begin = index == 0 ? 0 : _end(index - 1);
    const qsizetype length = _end(index) - begin;
    if (_isWide()) {
        // The buffer is our own allocation, so it is aligned for UTF-16 units.
        const auto *units = reinterpret_cast<const char16_t *>(m_packed.constData());
        return QStringView(units + begin, length);
    }
    return QLatin1StringView(m_packed.constData() + begin, length);
}

std::optional<QString> EpgProgram::_optionalText(Slot slot) const {
    // Valid from the subtitle slot on; for id and title this bit means something else.
    if (!(m_ends[static_cast<std::size_t>(slot)] & kFlagBit)) return std::nullopt;
    return _text(slot);
}

std::optional<QString> EpgProgram::timestampSourceLabel() const {
    if (!(m_ends[1] & kFlagBit)) return std::nullopt;
    return m_timestampSourceLabel;
}

bool EpgProgram::isAiringAt(const Instant &t) const {
    return m_startMicros <= t.micros() && t.micros() < m_endMicros;
}

bool EpgProgram::hasEndedAt(const Instant &t) const {
    return t.micros() >= m_endMicros;
}

double EpgProgram::progressFractionAt(const Instant &t) const {
    if (t.micros() < m_startMicros) return 0.0;
    if (t.micros() >= m_endMicros) return 1.0;
    // Differences of bounded instants fit int64_t microseconds; whole seconds are truncated.
    const int64_t durationSeconds = (m_endMicros - m_startMicros) / kMicrosPerSecond;
    // Reached by a programme shorter than one second, whose whole-second duration is 0; returning
    // here avoids dividing by it.
    if (durationSeconds <= 0) return 0.0;
    // For a 30-minute programme, 600.9 s after the start counts as 600 of 1800 seconds, a third.
    const int64_t elapsedSeconds = (t.micros() - m_startMicros) / kMicrosPerSecond;
    const double fraction = static_cast<double>(elapsedSeconds) / static_cast<double>(durationSeconds);
    return std::clamp(fraction, 0.0, 1.0);
}

microseconds EpgProgram::duration() const {
    // Negative when the end lies before the start, since the constructor stores both as given.
    return endUtc() - startUtc();
}

QString EpgProgram::formattedLocalTimeRange() const {
    return formatLocalClock(startLocal()) + u" \u2013 "_s + formatLocalClock(endLocal());
}

QString EpgProgram::formatLocalClock(const Instant &time) {
    const DateTimeFields f = time.fields();
    return text::twoDigits(f.hour) + u':' + text::twoDigits(f.minute);
}

namespace {

// This pair of overloads, and the programInstant pair after it, are chosen by the type of the
// object, which lets programFrom be written once for both JSON forms.
std::optional<QString> programText(const json::Json &object, std::string_view key) {
    return json::textForm(object, key);
}

std::optional<QString> programText(const json::FlatJson::Value &object, std::string_view key) {
    const std::optional<json::FlatJson::Value> value = object.member(key);
    return value ? value->textForm() : std::nullopt;
}

std::optional<Instant> programInstant(const json::Json &object, std::string_view key) {
    return epg_json::readUtcInstant(object, key);
}

std::optional<Instant> programInstant(const json::FlatJson::Value &object, std::string_view key) {
    const std::optional<QString> text = programText(object, key);
    return text ? epg_json::parseUtcInstant(*text) : std::nullopt;
}

// `text`, or the held copy when it is equal, which then is what the programmes share.
std::optional<QString> sharedText(std::optional<QString> text, QString *held) {
    // Without a holder the text passes through unshared.
    if (!text || !held) return text;
    // Returning the held QString instead of the equal new one makes the programmes share one
    // character buffer, as QString is implicitly shared. Only the latest text is held, so sharing
    // works for runs of programmes with the same text.
    if (*text == *held) return *held;
    *held = *text;
    return text;
}

template <typename Object> EpgProgram programFrom(const Object &object, EpgProgram::SharedTexts *shared) {
    EpgProgram::Fields f;
    f.id = programText(object, "id").value_or(QString());
    f.channelId =
        sharedText(programText(object, "channelId"), shared ? &shared->channelId : nullptr).value_or(QString());
    f.title = programText(object, "title").value_or(u"Untitled Program"_s);
    f.subtitle = programText(object, "subtitle");
    f.description = programText(object, "description");
    f.category = programText(object, "category");
    f.language = programText(object, "language");
    f.startUtc = programInstant(object, "startUtc").value_or(Instant());
    const std::optional<Instant> end = programInstant(object, "endUtc");
    // The start has to be read before this, because a missing or unreadable end is derived from
    // it: a start at 20:00 gives 20:30.
    f.endUtc = end ? *end : defaultEnd(f.startUtc);
    f.rawStartText = programText(object, "rawStartText");
    f.rawEndText = programText(object, "rawEndText");
    f.timestampSourceLabel =
        sharedText(programText(object, "timestampSourceLabel"), shared ? &shared->timestampSourceLabel : nullptr);
    return EpgProgram(f);
}

} // namespace

EpgProgram EpgProgram::fromJson(const json::Json &object) {
    return programFrom(object, nullptr);
}

// Each new text overwrites the one in `shared`, so two threads must not read with the same object
// at once.
EpgProgram EpgProgram::fromJson(const json::FlatJson::Value &object, SharedTexts &shared) {
    return programFrom(object, &shared);
}

json::Json EpgProgram::toJson() const {
    json::Json object = json::Json::object();
    // Growing the member vector would copy every key again (they are const); a guide holds many programmes.
    object.get_ref<json::Json::object_t &>().reserve(12);
    const auto optionalText = [this](Slot slot) {
        // The same presence test as _optionalText, but the view is written directly without
        // building a QString. An absent text becomes JSON null.
        return m_ends[static_cast<std::size_t>(slot)] & kFlagBit ? jsonText(_view(slot)) : json::Json();
    };
    // The keys written from here on are the ones programFrom reads, and their number is the one
    // reserved above, so a new key has to be added in all these places.
    object["id"] = jsonText(_view(Slot::id));
    object["channelId"] = json::fromText(m_channelId);
    object["title"] = jsonText(_view(Slot::title));
    object["subtitle"] = optionalText(Slot::subtitle);
    object["description"] = optionalText(Slot::description);
    object["category"] = optionalText(Slot::category);
    object["language"] = optionalText(Slot::language);
    object["startUtc"] = epg_json::writeUtcInstant(startUtc());
    object["endUtc"] = epg_json::writeUtcInstant(endUtc());
    object["rawStartText"] = optionalText(Slot::rawStart);
    object["rawEndText"] = optionalText(Slot::rawEnd);
    object["timestampSourceLabel"] = json::fromOptionalText(timestampSourceLabel());
    return object;
}

namespace epg_json {

std::optional<Instant> readUtcInstant(const json::Json &object, std::string_view key) {
    const std::optional<QString> text = json::textForm(object, key);
    if (!text) return std::nullopt;
    return parseUtcInstant(*text);
}

std::optional<Instant> parseUtcInstant(QStringView text) {
    const std::optional<Instant> parsed = Instant::parseIso(text);
    if (!parsed) return std::nullopt;
    return parsed->toUtc();
}

json::Json writeUtcInstant(const Instant &instant) {
    return json::fromText(instant.toUtc().toIso());
}

} // namespace epg_json

} // namespace nimbral
