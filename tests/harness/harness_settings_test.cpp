/*
 * Checks how HarnessSettings turns environment variables into paths and sample origins. The first
 * test sets variables through a scoped helper, the second removes them and expects the defaults.
 */
#include "harness/harness_settings.h"

#include "support/qstring_print.h"

#include <gtest/gtest.h>

namespace nimbral {
namespace {

// Sets the variables for one test and removes them again.
class ScopedVariables {
public:
    // Keeps the name pointers without copying the text, so the names must outlive this object, as
    // string literals do.
    explicit ScopedVariables(std::initializer_list<std::pair<const char *, const char *>> values) {
        for (const auto &[name, value] : values) {
            qputenv(name, value);
            m_names.push_back(name);
        }
    }
    // The environment belongs to the whole process, so a variable left behind would reach the
    // tests that run later.
    ~ScopedVariables() {
        for (const char *name : m_names)
            qunsetenv(name);
    }

private:
    std::vector<const char *> m_names;
};

TEST(HarnessSettingsTest, PathsCountFromTheWorkingDirectoryAndBlanksTakeTheDefaults) {
    // Has to live until the settings are read. Its four values cover a relative path, a blank, an
    // absolute path with a trailing slash, and an origin.
    const ScopedVariables variables{{"NIMBRAL_HARNESS_SCREENSHOTS_DIR", "out/shots"},
                                    {"NIMBRAL_HARNESS_SAMPLE_PLAYLIST", "  "},
                                    {"NIMBRAL_HARNESS_PIP_FRAMES_DIR", "/var/frames/"},
                                    {"NIMBRAL_HARNESS_SAMPLE_ORIGIN", "http://127.0.0.1:4000"}};
    const HarnessSettings settings = HarnessSettings::fromEnvironment(QStringLiteral("/runs/work"));
    // The relative "out/shots" is joined to "/runs/work". The two blanks below count as unset and
    // give the default file, while the absolute "/var/frames/" ignores the working directory and
    // loses its last slash.
    EXPECT_EQ(settings.screenshotsDirectory, "/runs/work/out/shots");
    EXPECT_EQ(settings.samplePlaylistFile, "/runs/work/samples/authorized_public_streams.m3u");
    EXPECT_EQ(settings.pipFramesDirectory, "/var/frames");
    EXPECT_TRUE(settings.testStreamUrl.startsWith("https://"));
    EXPECT_TRUE(settings.testPlaylistUrl.startsWith("https://"));

    // Every public sample moves to the given origin; the one that must never resolve stays.
    const BuiltInSampleSettings samples = settings.builtInSampleSettings();
    const BuiltInSampleSettings defaults;
    EXPECT_EQ(samples.appleExamplesOrigin, "http://127.0.0.1:4000");
    EXPECT_EQ(samples.muxTestStreamsOrigin, "http://127.0.0.1:4000");
    EXPECT_EQ(samples.unifiedStreamingOrigin, "http://127.0.0.1:4000");
    EXPECT_EQ(samples.unreachableOrigin, defaults.unreachableOrigin);
}

TEST(HarnessSettingsTest, WithoutASampleOriginTheSamplesKeepTheirHosts) {
    // Cleared first, because the shell that starts the tests may have set them.
    for (const char *name : {"NIMBRAL_HARNESS_SCREENSHOTS_DIR", "NIMBRAL_HARNESS_SAMPLE_ORIGIN"})
        qunsetenv(name);
    const HarnessSettings settings = HarnessSettings::fromEnvironment(QStringLiteral("/runs/work"));
    EXPECT_EQ(settings.screenshotsDirectory, "/runs/work/runtime_screenshots");
    EXPECT_FALSE(settings.sampleOrigin.has_value());
    EXPECT_EQ(settings.builtInSampleSettings().appleExamplesOrigin, BuiltInSampleSettings().appleExamplesOrigin);
}

} // namespace
} // namespace nimbral
