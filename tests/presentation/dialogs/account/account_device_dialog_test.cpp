/*
 * Shows the account device dialog in a QML view, backed by a view model and a rig-built
 * controller, then clicks and reads its items by key. Each test starts with `open`, which sets the
 * language, plants a pairing session, builds the view model and returns once the popup is open and
 * no detached task is left. From there a test either acts on items and checks the clipboard, the
 * controller's seams or the view model, or writes controller state directly and emits `changed()`.
 * `closes` counts the calls of the view model's closing callback.
 */
#include "presentation/dialogs/account/account_device_view_model.h"

#include "core/async/run_detached.h"
#include "presentation/nimbral_qml_fixture.h"
#include "presentation/theme/l10n_bridge.h"
#include "support/controller/controller_rig.h"
#include "support/fake_clipboard_service.h"
#include "support/qml/item_keys.h"
#include "support/run_task.h"

#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace nimbral {
namespace {

// The view model enters as a required property, so it is there before the dialog's bindings run.
// The alias is needed because a QML id cannot be read from C++ through `property("dialog")`.
const QByteArray kAccountDevicePage = R"(
import QtQuick
import Nimbral
Item {
    id: page
    required property AccountDeviceViewModel dialogModel
    property alias dialog: dialog
    AccountDeviceDialog {
        id: dialog
        model: page.dialogModel
    }
}
)";

class AccountDeviceDialogTest : public testing::NimbralQmlFixture {
protected:
    // The page holds a plain pointer to the view model, so the QML fixture is torn down before the
    // view model is freed, and detached tasks get the chance to end before either.
    void TearDown() override {
        testing::spinUntil([] { return async::runningDetachedTasks() == 0; });
        testing::QmlFixture::TearDown();
        m_viewModel.reset();
        NimbralQmlFixture::TearDown();
    }

    // An ASSERT leaves only this function, not the calling test, hence the ASSERT_NO_FATAL_FAILURE
    // around each call.
    void open(const QString &language) {
        controller = &rig.build();
        testing::runTask(controller->setUiLanguage(language));
        // The bridge follows the locale the controller settled on, not the raw argument.
        services().l10n().setLocale(controller->uiLocale());
        // Planted before the view model is built, so the dialog opens with a code to show and
        // without its generate button.
        controller->m_pairingSession = testing::pairingSession(QStringLiteral("s1"));
        m_viewModel = std::make_unique<AccountDeviceViewModel>(
            *controller, QStringLiteral("playlists"), clipboard, [](QUrl) -> QCoro::Task<bool> { co_return false; },
            [this] { ++closes; });
        QQuickItem *root =
            load(kAccountDevicePage, QSize(1000, 800), {{"dialogModel", QVariant::fromValue(m_viewModel.get())}});
        ASSERT_TRUE(root);
        dialog = root->property("dialog").value<QObject *>();
        QMetaObject::invokeMethod(dialog, "open");
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return dialog->property("opened").toBool(); }, nimbral::testing::kPatientWaitMs));
        ASSERT_TRUE(testing::spinUntil([] { return async::runningDetachedTasks() == 0; }));
    }

    // Null stands for both a missing and a hidden item, so EXPECT_FALSE on the result accepts
    // either.
    QQuickItem *shown(const QString &key) {
        QQuickItem *item = visualItem(key);
        return item && item->isVisible() ? item : nullptr;
    }

    testing::ControllerRig rig;
    testing::PlayerControllerPeer *controller = nullptr;
    std::shared_ptr<testing::FakeClipboardService> clipboard = std::make_shared<testing::FakeClipboardService>();
    QObject *dialog = nullptr;
    int closes = 0;
    std::unique_ptr<AccountDeviceViewModel> m_viewModel;
};

TEST_F(AccountDeviceDialogTest, TheSessionShowsAs176QrBesideItsCodeAndTheCopyLineFollows) {
    ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("en")));
    EXPECT_FALSE(shown(QStringLiteral("account_device_generate_button")));
    QQuickItem *qr = shown(QStringLiteral("account_device_qr"));
    ASSERT_TRUE(qr);
    EXPECT_EQ(qr->size(), QSizeF(176, 176));
    EXPECT_EQ(qr->property("data").toString(), u"https://portal.example.test/pair/s1");
    EXPECT_GT(qr->property("moduleCount").toInt(), 0);
    QQuickItem *code = shown(QStringLiteral("account_device_code"));
    ASSERT_TRUE(code);
    EXPECT_EQ(code->property("text").toString(), u"42");
    EXPECT_FALSE(shown(QStringLiteral("account_device_status")));

    QQuickItem *copy = shown(QStringLiteral("account_device_copy_code_button"));
    ASSERT_TRUE(copy);
    // Emits the button's signal without a mouse event. The status line is read straight after,
    // with no wait, so the copy has to be confirmed synchronously.
    QMetaObject::invokeMethod(copy, "clicked");
    QQuickItem *status = shown(QStringLiteral("account_device_status"));
    ASSERT_TRUE(status);
    EXPECT_EQ(status->property("text").toString(), u"Pairing code copied to clipboard");
    EXPECT_EQ(clipboard->texts, QStringList{"42"});
}

TEST_F(AccountDeviceDialogTest, TheReloadButtonIsAStyledPushButtonThatStartsAReload) {
    ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("en")));
    QQuickItem *reload = shown(QStringLiteral("dialog_reload_companion_button"));
    ASSERT_TRUE(reload);
    EXPECT_TRUE(reload->property("styledPushButton").toBool());
    EXPECT_TRUE(reload->isEnabled());
    // Held before the click and released after the check, since tear-down waits for the count of
    // detached tasks to reach zero. Comparing the whole list also proves that one click makes
    // exactly one call.
    controller->seams.hold(QStringLiteral("reloadCompanionAndPlaylists"));
    QMetaObject::invokeMethod(reload, "clicked");
    EXPECT_EQ(controller->seams.callsOf(QStringLiteral("reloadCompanionAndPlaylists")),
              QStringList{"reloadCompanionAndPlaylists(false)"});
    controller->seams.release(QStringLiteral("reloadCompanionAndPlaylists"));
}

TEST_F(AccountDeviceDialogTest, ThePortalToggleShowsTheEditorWhoseTextReachesTheViewModel) {
    ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("en")));
    EXPECT_FALSE(shown(QStringLiteral("account_device_portal_field")));
    QMetaObject::invokeMethod(visualItem(QStringLiteral("account_device_portal_toggle")), "clicked");
    QQuickItem *field = shown(QStringLiteral("account_device_portal_field"));
    ASSERT_TRUE(field);
    field->forceActiveFocus();
    // Typing then replaces whatever address the field already holds; otherwise the new text would
    // be joined to it and the exact comparison below would fail.
    QMetaObject::invokeMethod(field, "selectAll");
    testing::typeInto(field, QStringLiteral("https://p.example.test"));
    EXPECT_EQ(m_viewModel->portalUrl(), u"https://p.example.test");
}

// The portal's words are shown as written: a tag is no markup and an image in it is never fetched.
TEST_F(AccountDeviceDialogTest, ThePortalsTextsShowAsPlainText) {
    ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("en")));
    const QString stranger = u"<b>Linked</b><img src=\"http://127.0.0.1:9/portal.png\">"_qs;
    CompanionDeviceState::Fields fields;
    fields.lastSyncMessage = stranger;
    fields.lastSyncError = stranger;
    controller->m_companionState = CompanionDeviceState(fields);
    controller->m_pairingSessionError = stranger;
    // The fields above were written directly, so the change signal has to be sent by hand for the
    // view model and its bindings to follow.
    emit controller->changed();
    ASSERT_TRUE(waitForFrame());

    QStringList shownAsMarkup;
    int strangerTexts = 0;
    // A std::function because the lambda calls itself for each child, which a plain `auto` lambda
    // cannot do by name.
    std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
        if (item->inherits("QQuickText") && item->property("text").toString().contains(u"<img")) {
            ++strangerTexts;
            if (item->property("textFormat").toInt() != Qt::PlainText) shownAsMarkup << item->objectName();
        }
        for (QQuickItem *child : item->childItems())
            walk(child);
    };
    walk(dialog->property("contentItem").value<QQuickItem *>());
    // One text each for the sync message, the sync error and the session error. Without this count
    // the next check would also pass when no such text was found at all.
    EXPECT_EQ(strangerTexts, 3);
    EXPECT_EQ(shownAsMarkup, QStringList());
}

TEST_F(AccountDeviceDialogTest, InArabicTheDialogStaysEnglishAndLeftToRight) {
    ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("ar")));
    QQuickItem *close = shown(QStringLiteral("account_device_close_button"));
    QQuickItem *reload = shown(QStringLiteral("dialog_reload_companion_button"));
    ASSERT_TRUE(close && reload);
    // Compares the left edge of the close button with the right edge of the reload button, in
    // scene coordinates. A mirrored layout would swap the two and fail here.
    EXPECT_GT(close->mapToScene(QPointF(0, 0)).x(), reload->mapToScene(QPointF(reload->width(), 0)).x());
    EXPECT_EQ(reload->property("text").toString(), u"Reload Cloud Playlists");
}

TEST_F(AccountDeviceDialogTest, TheCloseButtonClosesOnce) {
    ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("en")));
    QMetaObject::invokeMethod(visualItem(QStringLiteral("account_device_close_button")), "clicked");
    EXPECT_EQ(closes, 1);
    // The popup may still be in the item tree after the first click, so a repeated click must not
    // run the callback again.
    QMetaObject::invokeMethod(visualItem(QStringLiteral("account_device_close_button")), "clicked");
    EXPECT_EQ(closes, 1) << "closed once";
}

TEST_F(AccountDeviceDialogTest, APopupClosedFromOutsideEndsTheViewModel) {
    ASSERT_NO_FATAL_FAILURE(open(QStringLiteral("en")));
    QMetaObject::invokeMethod(dialog, "close");
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !dialog->property("visible").toBool(); }, nimbral::testing::kPatientWaitMs));
    EXPECT_FALSE(m_viewModel->isOpen());
    // Closing the popup itself marks the view model as closed but does not run the callback,
    // unlike the close button, which brings `closes` to 1.
    EXPECT_EQ(closes, 0);
}

} // namespace
} // namespace nimbral
