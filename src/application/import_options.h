#pragma once

#include "application/services/import_progress.h"

#include <QString>
#include <optional>

// The named arguments of the three imports; a member left out takes the default shown.
namespace nimbral {

struct UrlImportOptions {
    bool allowXtreamAutoDetect = true;
    std::optional<QString> existingSourceId{};
    bool fallbackToM3uOnXtreamFailure = false;
    ImportProgress onProgress{};
    bool openHomeOnSuccess = true;
    std::optional<QString> playlistName{};
    bool rememberOnDevice = false;
    // A background refresh: no loading state, and while a catalogue shows a failure only reaches the banner.
    bool silentBackground = false;
    std::optional<QString> xmltvUrl{};
};

struct FileImportOptions {
    std::optional<QString> existingSourceId{};
    ImportProgress onProgress{};
    bool openHomeOnSuccess = true;
    std::optional<QString> playlistName{};
    bool rememberOnDevice = false;
    bool silentBackground = false;
    std::optional<QString> xmltvUrl{};
};

struct XtreamConnectOptions {
    std::optional<QString> existingSourceId{};
    ImportProgress onPhaseProgress{};
    bool openHomeOnSuccess = true;
    std::optional<QString> playlistName{};
    bool rememberOnDevice = false;
    bool silentBackground = false;
    bool wasAutoDetectedXtream = false;
};

} // namespace nimbral
