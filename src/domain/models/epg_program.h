#pragma once

#include "core/json/flat_json.h"
#include "core/json/json.h"
#include "core/time/instant.h"
#include "domain/models/ordered_map.h"

#include <QAnyStringView>
#include <QByteArray>
#include <QString>
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace nimbral {

// One broadcast on one guide channel. Immutable, so any thread may read it; the local views are the UTC
// instants with the local flag, so they need no lazy state. A week's guide holds hundreds of thousands of
// programmes, so the texts live in one packed buffer (one byte per code unit while they are all Latin-1)
// and the accessors hand out copies; the *View accessors read in place for hot loops.
class EpgProgram {
public:
    struct Fields {
        QString id{};
        std::optional<QString> channelId{};
        std::optional<QString> epgChannelId{}; // the same field under its other name, used when channelId is absent
        QString title{};
        std::optional<QString> subtitle{};
        std::optional<QString> description{};
        std::optional<QString> category{};
        std::optional<QString> language{};
        Instant startUtc{};
        Instant endUtc{};
        std::optional<QString> rawStartText{};
        std::optional<QString> rawEndText{};
        std::optional<QString> timestampSourceLabel{};
    };

    // Instants are converted to UTC.
    explicit EpgProgram(const Fields &fields);

    // Texts that the programmes of a guide repeat (the guide channel's id, the timestamp label), kept once by a
    // reader of many programmes: a text equal to the one held here takes its copy.
    struct SharedTexts {
        QString channelId;
        QString timestampSourceLabel;
    };

    // Never fails on content: missing, null or unreadable values take their defaults ("Untitled Program",
    // the Unix epoch, start + 30 minutes).
    static EpgProgram fromJson(const json::Json &object);
    // The same rules for a programme read into a flat value, as a large guide is read.
    static EpgProgram fromJson(const json::FlatJson::Value &object, SharedTexts &shared);
    json::Json toJson() const;

    QString id() const { return _text(Slot::id); }
    const QString &channelId() const { return m_channelId; }
    QString title() const { return _text(Slot::title); }
    std::optional<QString> subtitle() const { return _optionalText(Slot::subtitle); }
    std::optional<QString> description() const { return _optionalText(Slot::description); }
    std::optional<QString> category() const { return _optionalText(Slot::category); }
    std::optional<QString> language() const { return _optionalText(Slot::language); }
    Instant startUtc() const { return Instant::fromMicros(m_startMicros, true); }
    Instant endUtc() const { return Instant::fromMicros(m_endMicros, true); }
    std::optional<QString> rawStartText() const { return _optionalText(Slot::rawStart); }
    std::optional<QString> rawEndText() const { return _optionalText(Slot::rawEnd); }
    std::optional<QString> timestampSourceLabel() const;
    Instant startLocal() const { return Instant::fromMicros(m_startMicros, false); }
    Instant endLocal() const { return Instant::fromMicros(m_endMicros, false); }

    QAnyStringView idView() const { return _view(Slot::id); }
    QAnyStringView titleView() const { return _view(Slot::title); }

    // start <= t < end; t may be local or UTC.
    bool isAiringAt(const Instant &t) const;
    bool hasEndedAt(const Instant &t) const;
    // 0 before the start, 1 from the end on; in between whole elapsed seconds over whole duration seconds.
    double progressFractionAt(const Instant &t) const;
    std::chrono::microseconds duration() const;

    // "HH:MM – HH:MM" in local time.
    QString formattedLocalTimeRange() const;
    // "HH:MM" from the value's own fields; callers pass local times.
    static QString formatLocalClock(const Instant &time);

private:
    enum class Slot : std::uint8_t { id, title, subtitle, description, category, language, rawStart, rawEnd };
    static constexpr std::size_t kSlotCount = 8;

    // Each slot's end in code units, with its presence in the top bit; the always present id and title
    // slots carry the width flag and the label's presence there instead.
    static constexpr std::uint32_t kFlagBit = 0x8000'0000u;

    QAnyStringView _view(Slot slot) const;
    QString _text(Slot slot) const { return _view(slot).toString(); }
    std::optional<QString> _optionalText(Slot slot) const;
    bool _isWide() const { return m_ends[0] & kFlagBit; }
    std::uint32_t _end(std::size_t index) const { return m_ends[index] & ~kFlagBit; }

    QByteArray m_packed;            // every slot's code units, back to back: Latin-1 bytes, or UTF-16 when wide
    QString m_channelId;            // shared by every programme of a channel
    QString m_timestampSourceLabel; // shared
    std::int64_t m_startMicros = 0;
    std::int64_t m_endMicros = 0;
    std::array<std::uint32_t, kSlotCount> m_ends{};
};

using EpgProgramList = std::vector<EpgProgram>;
using EpgProgramListPtr = std::shared_ptr<const EpgProgramList>;
// Guide channel id -> that channel's programmes, ascending by start, in the order the channels were met.
using EpgProgramsByChannelId = OrderedMap<QString, EpgProgramListPtr>;
using EpgProgramsByChannelIdPtr = std::shared_ptr<const EpgProgramsByChannelId>;

// Reading rules shared by the guide records' JSON forms.
namespace epg_json {
// An ISO 8601 text (a scalar's text form) converted to UTC; none when missing, null or unparsable.
std::optional<Instant> readUtcInstant(const json::Json &object, std::string_view key);
// The same for a text already read.
std::optional<Instant> parseUtcInstant(QStringView text);
// ISO 8601 text of the UTC value, three fraction digits (six with microseconds), ending in "Z".
json::Json writeUtcInstant(const Instant &instant);
} // namespace epg_json

} // namespace nimbral
