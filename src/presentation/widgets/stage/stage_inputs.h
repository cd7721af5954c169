#pragma once

#include "core/time/instant.h"
#include "domain/models/epg_program.h"
#include "domain/playback/playback_snapshot.h"

#include <QString>
#include <QStringView>
#include <optional>

namespace nimbral {

class AppLocalizations;
class HomeScreenState;
class PlayerController;
class StageHost;

// Everything the stage is built from, read from the controller, the home screen's state and the host in
// one place. Callbacks are not here: the view model calls the controller and the host itself.
struct StageInputs {
    PlaybackSnapshot snapshot;
    bool hasPlaylist = false;
    bool canSwitchChannels = false;
    bool autoRetryEnabled = true;
    bool isTheaterMode = false;
    bool isFullscreen = false;
    bool isDesktopPipMode = false;
    bool isTopMenuOpen = false;
    qint64 topMenuRevision = 0;
    // Dedicated playback view only, never in picture-in-picture.
    bool hasBackToLibrary = false;
    std::optional<QString> backToLibraryLabel;
    double subtitleFontSize = 24;
    // Movie or episode playback only.
    std::optional<QString> nextEpisodeLabel;
    std::optional<QString> nextEpisodeThumbnailUrl;
    bool hasPlayNextEpisode = false;
    bool isUpNextPromptVisible = false;
    std::optional<int> nextEpisodeCountdownSeconds;
    // Live playback only.
    std::optional<EpgProgram> nowProgram;
    std::optional<EpgProgram> nextProgram;
    bool hasOpenGuide = false;
    bool canMakePipSmaller = false;
    bool canMakePipLarger = false;
};

StageInputs gatherStageInputs(const PlayerController &controller, const HomeScreenState &home, const StageHost &host,
                              const AppLocalizations &l10n);

// The back button's label for where the dedicated view returns to, in the table's language.
QString backToLibraryLabelFor(const PlayerController &controller, const AppLocalizations &l10n);

struct StagePrograms {
    std::optional<EpgProgram> now;
    std::optional<EpgProgram> next;
};
// The playing channel's programmes, each falling back to the guide channel's.
StagePrograms stageProgramsAt(const PlayerController &controller);

} // namespace nimbral
