/*
 * Feeds fixed playback states through the same compute functions for the transport bar and the "up
 * next" cards, and adds a track selector. Two StageInputs, one live and one for a movie, are
 * reused at several sizes, so differences between the bars or cards of one input come from layout
 * and position alone. Every view model is a child of the page owner, and the clock is a constant,
 * so the result does not depend on when the gallery runs.
 */
#include "gallery_transport_fixture.h"

#include "presentation/dialogs/track_selector/track_selector_view_model.h"
#include "presentation/widgets/controls/glyph_item.h"
#include "presentation/widgets/stage/transport_bar_view_model.h"
#include "presentation/widgets/stage/up_next_view_model.h"
#include "support/controller/playback_fixtures.h"

#include <QObject>

namespace nimbral {
namespace {

using namespace std::chrono_literals;

// Hours are local time on one fixed day, converted to UTC for the fields, so the shown hours stay
// the same in any time zone. The title doubles as the id, so programmes need different titles.
EpgProgram program(const QString &title, int startHour, int endHour) {
    EpgProgram::Fields fields;
    fields.id = title;
    fields.title = title;
    fields.startUtc = Instant::fromLocalFields(2026, 12, 15, startHour).toUtc();
    fields.endUtc = Instant::fromLocalFields(2026, 12, 15, endHour).toUtc();
    return EpgProgram(fields);
}

// State and position are computed apart: the state from the inputs and the width less 24, the
// position from the playback time and the programme on air.
TransportBarViewModel *bar(QObject *owner, const StageInputs &in, bool liveStrip, double width,
                           const AppLocalizations &l10n, std::chrono::milliseconds position = {}) {
    auto *vm = new TransportBarViewModel({}, owner);
    vm->setState(computeTransportBar({in, liveStrip, width - 24, 1}, l10n));
    StagePosition at;
    at.positionMs = position.count();
    // Dividing by 1ms turns the duration into a plain count: 2 h 5 min becomes 7,500,000.
    at.durationMs = in.snapshot.duration() / 1ms;
    // "Now" is fixed at 20:40, so a programme from 20 to 21 is 40 of its 60 minutes in, two thirds
    // of the way.
    vm->setPosition(
        computeTransportBarPosition(at, in.nowProgram, Instant::fromLocalFields(2026, 12, 15, 20, 40).toLocal()));
    return vm;
}

UpNextViewModel *cards(QObject *owner, const StageInputs &in, double width, double height,
                       const AppLocalizations &l10n) {
    auto *vm = new UpNextViewModel({}, owner);
    vm->setState(computeUpNext({in, width, height, 1, false}, l10n));
    return vm;
}

} // namespace

QVariantMap transportPage(const AppLocalizations &l10n, QObject &pageOwner) {
    QObject *const owner = &pageOwner;

    StageInputs live;
    live.snapshot = testing::snapshotOf(
        testing::liveChannel(QStringLiteral("c1"), QStringLiteral("Nimbral News HD")), PlaybackStatus::playing,
        {.volume = 64,
         .audioTracks =
             QList<MediaTrackInfo>{MediaTrackInfo(QStringLiteral("1"), std::nullopt, QStringLiteral("en"))}});
    live.canSwitchChannels = true;
    live.hasOpenGuide = true;
    // The two programmes meet at 21, so the next one starts exactly when the current one ends.
    live.nowProgram = program(QStringLiteral("Evening Headlines"), 20, 21);
    live.nextProgram = program(QStringLiteral("World Business Report"), 21, 22);

    // The third track has no title and the language code for "undetermined", so it must be
    // labelled without either. The list serves both the movie and the track selector.
    const QList<MediaTrackInfo> audio{
        MediaTrackInfo(QStringLiteral("1"), QStringLiteral("Main"), QStringLiteral("en"), QStringLiteral("aac"), 2),
        MediaTrackInfo(QStringLiteral("2"), QStringLiteral("Commentary"), QStringLiteral("fr"), QStringLiteral("ac3"),
                       6),
        MediaTrackInfo(QStringLiteral("3"), std::nullopt, QStringLiteral("und"))};
    StageInputs movie;
    movie.snapshot = testing::snapshotOf(
        testing::liveChannel(QStringLiteral("e1"), QStringLiteral("Night Train")), PlaybackStatus::playing,
        {.isLiveStream = false,
         .isMuted = true,
         .duration = 2h + 5min,
         .audioTracks = audio,
         .subtitleTracks =
             QList<MediaTrackInfo>{MediaTrackInfo::subtitlesOff(),
                                   MediaTrackInfo(QStringLiteral("s1"), std::nullopt, QStringLiteral("ar"))}});
    movie.hasPlayNextEpisode = true;
    movie.nextEpisodeLabel = QStringLiteral("S1 E2 · The Long Way North");
    movie.nextEpisodeCountdownSeconds = 7;

    // The count in the subtitle is plain text and has to be kept in step with the audio list. The
    // selected track is the first of that list, so it matches an entry.
    TrackSelectorRequest request{QStringLiteral("Select Audio Track"),
                                 QStringLiteral("Tracks reported by the active stream demuxer (3 available)"),
                                 static_cast<int>(GlyphItem::Glyph::AudioTrack),
                                 audio,
                                 audio.front(),
                                 {}};
    auto *tracks = new TrackSelectorViewModel(std::move(request), {}, l10n, owner);

    // The movie positions fall on both sides of an hour: 65 s is 1:05 and 3725 s is 1:02:05, so
    // the narrow bar also has the longer time to fit.
    return {{"liveBar", QVariant::fromValue(bar(owner, live, true, 1264, l10n))},
            {"movieBar", QVariant::fromValue(bar(owner, movie, false, 1264, l10n, 65s))},
            {"narrowBar", QVariant::fromValue(bar(owner, movie, false, 420, l10n, 3725s))},
            {"fullCards", QVariant::fromValue(cards(owner, movie, 760, 330, l10n))},
            {"miniCards", QVariant::fromValue(cards(owner, movie, 420, 240, l10n))},
            {"tracks", QVariant::fromValue(tracks)}};
}

} // namespace nimbral
