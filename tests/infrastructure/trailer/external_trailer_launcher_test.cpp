/*
 * Checks which trailer addresses may leave for a browser, first through the static helper that
 * turns a raw trailer field into an address for a recording fake launcher, then on the real
 * launcher called directly, where the same limit to http and https must hold without the helper.
 */
#include "infrastructure/trailer/external_trailer_launcher.h"

#include "support/fake_web_view_backend.h"
#include "support/qstring_print.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

namespace nimbral {
namespace {

TEST(ExternalTrailerLauncherTest, OnlyHttpAddressesReachTheLauncher) {
    struct Case {
        const char *field;
        // Empty when nothing may be opened. A bare video ID does open, as its https watch page.
        std::optional<QString> opened;
    };
    const Case cases[] = {
        {"file:///etc/passwd", std::nullopt},
        {"mailto:someone@example.com", std::nullopt},
        {"javascript:alert(1)", std::nullopt},
        {"n/a", std::nullopt},
        {"dQw4w9WgXcQ", QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ")},
        {"http://trailers.example.com/a.mp4", QStringLiteral("http://trailers.example.com/a.mp4")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        testing::FakeBrowserLauncher launcher;
        const bool result =
            testing::runTask(ExternalTrailerLauncher::openInDefaultBrowser(launcher, QString::fromUtf8(c.field)));
        EXPECT_EQ(result, c.opened.has_value());
        // Asserted rather than expected, because front() below needs an element.
        ASSERT_EQ(launcher.opened.size(), c.opened ? 1u : 0u);
        if (c.opened) {
            EXPECT_EQ(launcher.opened.front().toString(), *c.opened);
        }
    }
}

TEST(ExternalTrailerLauncherTest, TheLaunchersAnswerIsPassedOn) {
    testing::FakeBrowserLauncher launcher;
    // The address is still handed over once, so the false comes from the launcher and not from the
    // address check.
    launcher.result = false;
    EXPECT_FALSE(testing::runTask(
        ExternalTrailerLauncher::openInDefaultBrowser(launcher, QStringLiteral("https://example.com/t"))));
    EXPECT_EQ(launcher.opened.size(), 1u);
}

TEST(XdgBrowserLauncherTest, RefusesEverythingButHttpWithoutStartingAProcess) {
    XdgBrowserLauncher launcher;
    // The empty string makes an empty QUrl, which has no scheme and is refused like the rest.
    for (const char *address : {"file:///etc/passwd", "mailto:a@example.com", "javascript:alert(1)", ""}) {
        SCOPED_TRACE(address);
        EXPECT_FALSE(testing::runTask(launcher.open(QUrl(QString::fromUtf8(address)))));
    }
}

} // namespace
} // namespace nimbral
