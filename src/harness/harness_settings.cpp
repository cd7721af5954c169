/*
 * Turns environment variables into the paths and stream addresses of the verification runs.
 * fromEnvironment gives each setting but the sample origin a default, and builtInSampleSettings
 * then maps that origin onto the built-in samples.
 */
#include "harness/harness_settings.h"

#include <QDir>

namespace nimbral {

namespace {

// A value made of spaces only trims to empty and counts as unset.
std::optional<QString> variable(const char *name) {
    const QString value = qEnvironmentVariable(name).trimmed();
    if (value.isEmpty()) return std::nullopt;
    return value;
}

QString pathVariable(const char *name, const QString &workingDirectory, const QString &fallback) {
    const QString path = variable(name).value_or(fallback);
    // An absolute path stays absolute. With the working directory /work, "../shots" is joined to
    // /work/../shots and cleaned to /shots.
    return QDir::cleanPath(QDir(workingDirectory).absoluteFilePath(path));
}

} // namespace

HarnessSettings HarnessSettings::fromEnvironment(const QString &workingDirectory) {
    HarnessSettings settings;
    settings.screenshotsDirectory =
        pathVariable("NIMBRAL_HARNESS_SCREENSHOTS_DIR", workingDirectory, QStringLiteral("runtime_screenshots"));
    settings.samplePlaylistFile = pathVariable("NIMBRAL_HARNESS_SAMPLE_PLAYLIST", workingDirectory,
                                               QStringLiteral("samples/authorized_public_streams.m3u"));
    settings.pipFramesDirectory =
        pathVariable("NIMBRAL_HARNESS_PIP_FRAMES_DIR", workingDirectory, QStringLiteral("pip_frames"));
    settings.testStreamUrl = variable("NIMBRAL_HARNESS_TEST_STREAM_URL")
                                 .value_or(QStringLiteral("https://test-streams.mux.dev/x36xhzz/x36xhzz.m3u8"));
    settings.testPlaylistUrl =
        variable("NIMBRAL_HARNESS_TEST_PLAYLIST_URL")
            .value_or(QStringLiteral(
                "https://devstreaming-cdn.apple.com/videos/streaming/examples/bipbop_16x9/bipbop_16x9_variant.m3u8"));
    settings.sampleOrigin = variable("NIMBRAL_HARNESS_SAMPLE_ORIGIN");
    return settings;
}

BuiltInSampleSettings HarnessSettings::builtInSampleSettings() const {
    BuiltInSampleSettings samples;
    // Without an override the defaults are returned untouched.
    if (!sampleOrigin) return samples;
    // One origin replaces all three hosts, so the server behind it must answer for the paths of
    // each.
    samples.appleExamplesOrigin = *sampleOrigin;
    samples.muxTestStreamsOrigin = *sampleOrigin;
    samples.unifiedStreamingOrigin = *sampleOrigin;
    return samples;
}

} // namespace nimbral
