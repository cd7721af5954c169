#include "presentation/dialogs/dialog_router.h"
#include "presentation/dialogs/trailer/trailer_dialog_view_model.h"
#include "presentation/dialogs/trailer/trailer_modal_dialog.h"
#include "presentation/dialogs/trailer/web_engine_view_backend.h"
#include "presentation/nimbral_qml_fixture.h"
#include "presentation/screens/home_screen_state.h"
#include "support/fake_web_view_backend.h"
#include "support/manual_timer_source.h"
#include "support/run_task.h"
#include "trailer_web/guard_library.h"

#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>
#include <unistd.h>

namespace nimbral {
namespace {

using testing::spinUntil;

const char *const kChildCase = "TrailerStartFailureChild.DISABLED_OpensATrailerAndSaysWhatTheDialogShows";

class TrailerStartFailureChild : public testing::NimbralQmlFixture {
protected:
    QQuickItem *find(const QString &name) { return view().contentItem()->findChild<QQuickItem *>(name); }

    testing::ManualTimerSource timers;
    QTemporaryDir folder;
    HomeScreenState home;
    DialogRouter router{home};
};

// The child: opens a trailer with the web engine as its environment leaves it, prints what the dialog shows,
// closes it and ends as the player would go on; run only by the cases below.
TEST_F(TrailerStartFailureChild, DISABLED_OpensATrailerAndSaysWhatTheDialogShows) {
    ASSERT_TRUE(load("import QtQuick\nimport Nimbral\nItem { required property DialogRouter router\n"
                     "DialogHost { anchors.fill: parent; router: parent.router } }",
                     QSize(1280, 720), {{"router", QVariant::fromValue(&router)}}));
    TrailerModalSettings settings;
    settings.hostDirectory = folder.path() + QStringLiteral("/host");
    // Nothing is meant to be fetched: the engine never gets that far.
    settings.playerScriptAddress = QUrl(QStringLiteral("http://127.0.0.1:1/iframe_api"));
    TrailerModalDialog modal(
        router, timers, std::make_shared<testing::FakeBrowserLauncher>(), services().l10n(),
        [] {
            return std::make_unique<WebEngineViewBackend>(WebEngineViewBackend::defaultWrapperQml(),
                                                          testing::guardLibraryOfThisBuild());
        },
        settings);
    QCoro::Task<> showing = modal.show({}, QStringLiteral("Arrival"), QStringLiteral("dQw4w9WgXcQ"));

    const QStringList bodies = {QStringLiteral("trailer_modal_missing_webview2_state"),
                                QStringLiteral("trailer_modal_unavailable_state"),
                                QStringLiteral("trailer_modal_blocked_state")};
    QQuickItem *panel = nullptr;
    ASSERT_TRUE(spinUntil(
        [&] {
            for (const QString &body : bodies)
                if ((panel = find(body)) && panel->isVisible()) return true;
            return false;
        },
        nimbral::testing::kPatientWait));
    auto *dialog = qobject_cast<TrailerDialogViewModel *>(panel->property("model").value<QObject *>());
    ASSERT_TRUE(dialog);
    std::printf("panel: %s\ntitle: %s\nmessage: %s\n", qPrintable(panel->objectName()),
                qPrintable(dialog->panelTitle()), qPrintable(dialog->panelMessage()));
    dialog->requestClose();
    testing::runTask(std::move(showing), nimbral::testing::kPatientWait);
    std::printf("closed: %s\n", router.isAnyOpen() ? "no" : "yes");
}

struct ChildOutcome {
    bool endedNormally = false;
    int exitCode = -1;
    QString output;
};

ChildOutcome runChild(const std::function<void(QProcessEnvironment &)> &prepare) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The child's one case must not be sharded away.
    for (const char *name : {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX"})
        environment.remove(name);
    prepare(environment);
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=") + kChildCase, QStringLiteral("--gtest_also_run_disabled_tests")});
    ChildOutcome outcome;
    // Only so that a child that never ends fails the case instead of the run.
    if (!child.waitForFinished(int(nimbral::testing::kPatientWait.count()))) {
        child.kill();
        child.waitForFinished();
        outcome.output = QStringLiteral("<did not end> ") + QString::fromUtf8(child.readAll());
        return outcome;
    }
    outcome.endedNormally = child.exitStatus() == QProcess::NormalExit;
    outcome.exitCode = child.exitCode();
    outcome.output = QString::fromUtf8(child.readAll());
    return outcome;
}

// The dialog's failure panel with its title and the start of its message, and the player going on after it.
void expectPanelAndThePlayerGoingOn(const ChildOutcome &child, const QString &panel, const QString &title,
                                    const QString &messageStart) {
    EXPECT_TRUE(child.endedNormally) << qPrintable(child.output);
    EXPECT_EQ(child.exitCode, 0) << qPrintable(child.output);
    EXPECT_TRUE(child.output.contains(QStringLiteral("panel: ") + panel + QStringLiteral("\ntitle: ") + title +
                                      QStringLiteral("\nmessage: ") + messageStart))
        << qPrintable(child.output);
    EXPECT_TRUE(child.output.contains(QStringLiteral("closed: yes\n"))) << qPrintable(child.output);
}

// Chromium refuses its sandbox to root by ending the process; the player never turns the sandbox off itself.
TEST(TrailerStartFailureTest, AsRootWithTheSandboxOnTheDialogSaysWhyAndThePlayerGoesOn) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, where the web engine's sandbox refuses to start";
    const ChildOutcome child = runChild(
        [](QProcessEnvironment &environment) { environment.remove(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX")); });
    // Installing anything would not help, so nothing says to.
    expectPanelAndThePlayerGoingOn(
        child, QStringLiteral("trailer_modal_unavailable_state"), QStringLiteral("Trailer Player Cannot Start"),
        QStringLiteral("DarezaZuruvo is running as root, and the web engine that plays trailers refuses to start with "
                       "those rights. Start DarezaZuruvo as a regular user"));
    EXPECT_FALSE(child.output.contains(QStringLiteral("qml6-module-qtwebengine"))) << qPrintable(child.output);
}

TEST(TrailerStartFailureTest, APageProcessThatCannotRunEndsTheStartWithItsExitCode) {
    const ChildOutcome child = runChild([](QProcessEnvironment &environment) {
        // Where the sandbox could run, the process would still be the one that fails.
        environment.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
        environment.insert(QStringLiteral("QTWEBENGINEPROCESS_PATH"), QStringLiteral("/bin/false"));
    });
    expectPanelAndThePlayerGoingOn(child, QStringLiteral("trailer_modal_missing_webview2_state"),
                                   QStringLiteral("Qt WebEngine Initialization Failed"),
                                   QStringLiteral("Could not initialize the Qt WebEngine environment (the web engine's "
                                                  "page process ended as soon as it started (exit code "));
}

} // namespace
} // namespace nimbral
