#pragma once

#include "infrastructure/playlist/built_in_samples.h"

#include <QString>
#include <optional>

namespace nimbral {

// Where the verification runs read and write, and the streams they point the player at. Read from the
// environment; a relative path counts from the working directory.
struct HarnessSettings {
    // Every screenshot and report goes here; made with its missing parents when first written.
    QString screenshotsDirectory;
    // The local M3U file the runtime verification imports.
    QString samplePlaylistFile;
    // The picture-in-picture frames and their telemetry.
    QString pipFramesDirectory;
    // A playable HLS stream, the target of the guide set's "/live/" redirect.
    QString testStreamUrl;
    // A multi-variant HLS playlist that the remote M3U import downloads.
    QString testPlaylistUrl;
    // Serves the built-in samples' public streams instead of their real hosts, when set.
    std::optional<QString> sampleOrigin;

    // NIMBRAL_HARNESS_SCREENSHOTS_DIR, NIMBRAL_HARNESS_SAMPLE_PLAYLIST, NIMBRAL_HARNESS_PIP_FRAMES_DIR,
    // NIMBRAL_HARNESS_TEST_STREAM_URL, NIMBRAL_HARNESS_TEST_PLAYLIST_URL and NIMBRAL_HARNESS_SAMPLE_ORIGIN;
    // an unset or blank variable takes its default.
    static HarnessSettings fromEnvironment(const QString &workingDirectory);

    // The built-in samples with every public origin replaced by `sampleOrigin`; the unreachable one stays.
    BuiltInSampleSettings builtInSampleSettings() const;
};

} // namespace nimbral
