/*
 * Opens dialogs through the router with the QML host as its presenter and checks what appears in
 * the window. `loadHost` has to come first, since it connects the two; after that `router.open`
 * shows a popup and returns a task that ends with the value given to `closeTop`.
 */
#include "presentation/dialogs/dialog_router.h"

#include "presentation/nimbral_qml_fixture.h"
#include "presentation/screens/home_screen_state.h"
#include "presentation/theme/display.h"
#include "support/run_task.h"

#include <QQmlEngine>
#include <QQuickWindow>
#include <gtest/gtest.h>
#include <optional>

namespace nimbral {
namespace {

// The router over DialogHost.qml in a window.
class DialogHostQmlTest : public testing::NimbralQmlFixture {
protected:
    QQuickItem *loadHost() {
        return load("import QtQuick\nimport Nimbral\nItem { required property DialogRouter router\n"
                    "DialogHost { router: parent.router } }",
                    QSize(600, 400), {{"router", QVariant::fromValue(&router)}});
    }

    // Searches by object name and gives null once the popup is gone, which the test uses to wait
    // for its removal.
    QObject *popup(const QString &name) { return view().contentItem()->findChild<QObject *>(name); }

    HomeScreenState home;
    DialogRouter router{home};
};

TEST_F(DialogHostQmlTest, ADialogTakesItsDisplayOverridesAndAMissingComponentFailsToShow) {
    ASSERT_NE(loadHost(), nullptr);
    ASSERT_TRUE(router.hasPresenter());

    for (const bool overridden : {false, true}) {
        SCOPED_TRACE(overridden ? "overridden" : "the window's");
        DialogRequest request;
        request.component = QStringLiteral("AccountDeviceDialog");
        if (overridden) {
            request.textScale = 1.3;
            request.reduceMotion = true;
        }
        // Not awaited yet, because the task ends only when the dialog closes; the popup is already
        // there when the call returns.
        QCoro::Task<QVariant> opened = router.open(std::move(request));
        QObject *shown = popup(QStringLiteral("AccountDeviceDialog"));
        ASSERT_NE(shown, nullptr);
        auto *label = shown->findChild<QQuickItem *>(QStringLiteral("stub_dialog_component"));
        ASSERT_NE(label, nullptr);
        // Read from an item inside the dialog, so the overrides must have reached the content and
        // not just the popup.
        auto *display = qobject_cast<Display *>(qmlAttachedPropertiesObject<Display>(label, true));
        EXPECT_EQ(display->textScale(), overridden ? 1.3 : 1.0);
        EXPECT_EQ(display->reduceMotion(), overridden);
        const int id = router.openDialogIds().back();
        QQuickItem *content = router.shownContent(id);
        ASSERT_NE(content, nullptr);
        EXPECT_TRUE(content->isAncestorOf(label));
        router.closeTop(QStringLiteral("done"));
        EXPECT_EQ(router.shownContent(id), nullptr);
        EXPECT_EQ(testing::runTask(std::move(opened)), QVariant(QStringLiteral("done")));
        // The router forgets the content at once, but the popup leaves later through the event
        // loop. Without this wait the next round could find the old popup under the same name.
        ASSERT_TRUE(testing::spinUntil([&] { return popup(QStringLiteral("AccountDeviceDialog")) == nullptr; }));
    }

    DialogRequest missing;
    missing.component = QStringLiteral("XmltvConfigDialog");
    missing.source = QUrl(QStringLiteral("qrc:/Nimbral/dialogs/NoSuchDialog.qml"));
    EXPECT_THROW(testing::runTask(router.open(std::move(missing))), DialogShowError);
    // A failed show must leave no trace: neither the home state nor the router may still count the
    // dialog as open.
    EXPECT_FALSE(home.isTrackedDialogOpen());
    EXPECT_FALSE(router.isAnyOpen());
}

} // namespace
} // namespace nimbral
