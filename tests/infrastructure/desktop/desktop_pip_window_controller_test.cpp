/*
 * Checks that an environment variable marking a test run decides which window delegate is handed
 * out and whether the native title is written. The marker is looked up again on each call, so the
 * tests switch it back and forth within one process and compare delegate addresses. Both the
 * marker and the registered main window outlive a single test, so each test has to put them back.
 */
#include "infrastructure/desktop/desktop_pip_window_controller.h"

#include "support/qstring_print.h"
#include "infrastructure/desktop/desktop_window_host.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>
#include <optional>

namespace nimbral {
namespace {

// Sets or removes the test-runner marker for one test and puts back what was there.
class ScopedMarker {
public:
    // The old value is saved before the new one is written; the other order would save the test's
    // own value.
    explicit ScopedMarker(std::optional<QByteArray> value) {
        const char *name = DesktopPipWindowController::testRunnerMarkerVariable;
        if (qEnvironmentVariableIsSet(name)) _saved = qgetenv(name);
        set(value);
    }
    ~ScopedMarker() { set(_saved); }
    ScopedMarker(const ScopedMarker &) = delete;
    ScopedMarker &operator=(const ScopedMarker &) = delete;

    // Static, so a test can switch the marker midway while the guard still restores the value from
    // before the test.
    static void set(const std::optional<QByteArray> &value) {
        const char *name = DesktopPipWindowController::testRunnerMarkerVariable;
        if (value) {
            qputenv(name, *value);
        } else {
            // Removing is not the same as setting an empty value, since an empty marker still
            // counts as set.
            qunsetenv(name);
        }
    }

private:
    // None records that the variable was unset, so the destructor removes it again.
    std::optional<QByteArray> _saved;
};

TEST(DesktopPipWindowControllerTest, MarkerIsReadOnEveryCallAndAnEmptyValueCounts) {
    ScopedMarker marker(std::nullopt);
    DesktopPipWindowDelegate &native = DesktopPipWindowController::instance();
    EXPECT_NE(&native, &DesktopPipWindowController::simulatedDelegate());
    EXPECT_EQ(&DesktopPipWindowController::instance(), &native);

    ScopedMarker::set(QByteArray(""));
    EXPECT_TRUE(DesktopPipWindowController::isUnderTestRunner());
    EXPECT_EQ(&DesktopPipWindowController::instance(), &DesktopPipWindowController::simulatedDelegate());

    ScopedMarker::set(std::nullopt);
    EXPECT_EQ(&DesktopPipWindowController::instance(), &native);
}

TEST(DesktopPipWindowControllerTest, NativeTitleIsSetOnlyOutsideTheTestRunner) {
    // A QWindow needs a QGuiApplication, so a run with a plain core application skips this test.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) GTEST_SKIP() << "needs a display";
    QWindow window;
    window.setTitle(QStringLiteral("before"));
    DesktopWindowHost::registerMainWindow(&window);

    {
        ScopedMarker marker(QByteArray("1"));
        DesktopPipWindowController::setNativeWindowTitle();
        EXPECT_EQ(window.title(), QStringLiteral("before"));
    }
    {
        ScopedMarker marker(std::nullopt);
        DesktopPipWindowController::setNativeWindowTitle();
        EXPECT_EQ(window.title(), QString::fromUtf8("DarezaZuruvo \xE2\x80\x94 v0.6.0-preview (Build 20261028.8)"));
    }
    // The window is a local variable, so it is unregistered before it is destroyed. The EXPECT
    // checks above don't end the test on failure, so this line is still reached.
    DesktopWindowHost::registerMainWindow(nullptr);
}

} // namespace
} // namespace nimbral
