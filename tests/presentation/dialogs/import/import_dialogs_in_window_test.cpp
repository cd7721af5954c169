#include "presentation/screens/shell.h"

#include "presentation/qml_services.h"
#include "support/controller/controller_rig.h"
#include "support/qml/keep_gl_drivers_loaded.h"
#include "support/qml/qml_warning_collector.h"
#include "support/qstring_print.h"
#include "support/run_task.h"

#include <QGuiApplication>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>

namespace nimbral {
namespace {

using testing::spinUntil;

// The source dialogs in the main window as start-up builds it, opened by the calls the window's buttons make.
class ImportDialogsInWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
        qputenv("QT_QUICK_CONTROLS_STYLE", "Basic");
    }

    void SetUp() override {
        if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            GTEST_SKIP() << "needs a display: run under xvfb-run";
        m_warnings = std::make_unique<testing::QmlWarningCollector>();
        controller = &rig.build();
        services.emplace(controller->uiLocale(), DisplayPreferences{});
        engine = std::make_unique<QQmlEngine>();
        QmlServices::prepareEngine(*engine);
        shell = std::make_unique<Shell>(
            *controller, services->l10n(),
            UiServices{rig.clock, rig.timers, std::make_shared<ArtworkCache>(), nullptr, nullptr, nullptr});
        window = shell->createMainWindow(*engine);
        ASSERT_TRUE(window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window, 30000));
    }

    void TearDown() override {
        if (!m_warnings) return;
        while (shell->dialogRouter()->isAnyOpen())
            shell->dialogRouter()->closeTop();
        testing::keepGlDriversLoaded();
        shell.reset();
        engine.reset();
        services.reset();
        EXPECT_TRUE(m_warnings->warnings().isEmpty()) << m_warnings->warnings().join(QLatin1Char('\n')).toStdString();
        m_warnings.reset();
    }

    // Popups sit in the window's overlay, outside the object tree of the root.
    QQuickItem *visual(const QString &name, QQuickItem *from = nullptr) {
        if (!from) from = window->contentItem();
        if (from->objectName() == name && from->isVisible()) return from;
        for (QQuickItem *child : from->childItems())
            if (QQuickItem *found = visual(name, child)) return found;
        return nullptr;
    }

    testing::ControllerRig rig;
    testing::PlayerControllerPeer *controller = nullptr;
    std::optional<QmlServices> services;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<Shell> shell;
    QQuickWindow *window = nullptr;

private:
    std::unique_ptr<testing::QmlWarningCollector> m_warnings;
};

TEST_F(ImportDialogsInWindowTest, EachOpenerShowsItsDialogAndAnImportFromItLoadsThePlaylist) {
    const struct {
        void (HomeScreenDialogs::*open)();
        const char *dialog;
        const char *firstField;
    } openers[] = {
        {&HomeScreenDialogs::openXtreamLogin, "sign-in", "xtream_playlist_name_field"},
        {&HomeScreenDialogs::openDirectStreamDialog, "direct stream", "direct_stream_url_field"},
        {&HomeScreenDialogs::openImport, "import", "m3u_playlist_name_field"},
    };
    for (const auto &opener : openers) {
        SCOPED_TRACE(opener.dialog);
        (shell->dialogs()->*opener.open)();
        QQuickItem *first = nullptr;
        ASSERT_TRUE(spinUntil([&] { return (first = visual(QString::fromLatin1(opener.firstField))) != nullptr; }));
        EXPECT_TRUE(spinUntil([&] { return first->hasActiveFocus(); })) << "the first field takes the focus";
        EXPECT_TRUE(shell->homeScreen()->isTrackedDialogOpen());
        if (std::string_view(opener.dialog) != "import") shell->dialogRouter()->closeTop();
    }

    for (QChar character : QStringLiteral("Home"))
        QTest::keyClick(window, character.toLatin1());
    QQuickItem *path = visual(QStringLiteral("m3u_local_file_field"));
    ASSERT_NE(path, nullptr);
    path->forceActiveFocus();
    for (QChar character : QStringLiteral("/media/list.m3u"))
        QTest::keyClick(window, character.toLatin1());
    QMetaObject::invokeMethod(visual(QStringLiteral("m3u_import_file_button")), "clicked");
    ASSERT_TRUE(spinUntil([&] { return !shell->dialogRouter()->isAnyOpen(); }));
    EXPECT_EQ(rig.playlistLoader->script.callsOf(QStringLiteral("loadFromFile")).size(), 1);
    EXPECT_NE(controller->playlist(), nullptr);
    EXPECT_FALSE(shell->homeScreen()->isTrackedDialogOpen());
}

} // namespace
} // namespace nimbral
