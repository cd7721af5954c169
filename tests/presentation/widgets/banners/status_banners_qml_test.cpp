/*
 * Measures the playlist error banner as QML really lays it out, with short and very long messages,
 * in English and Arabic. The fixture builds a view model over a real controller and loads
 * StatusBanners bound to it. Each case then sets an error, waits until the banner shows that
 * message, and measures lines, height and the place of the dismiss button. The view model has to
 * exist before the QML is loaded and outlive it.
 */
#include "presentation/theme/l10n_bridge.h"
#include "presentation/widgets/banners/banners_view_model.h"
#include "presentation/widgets/live/live_pane_qml_fixture.h"
#include "support/controller/controller_rig.h"
#include "support/controller/document_builder.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

namespace nimbral {
namespace {

// The banners as the shell shows them, over the real controller, in the default 1280 px window.
class StatusBannersQmlTest : public testing::LivePaneQmlFixture {
protected:
    // The scene holds a raw pointer to the view model, so the base teardown runs first and the
    // model is released after it.
    void TearDown() override {
        LivePaneQmlFixture::TearDown();
        m_banners.reset();
    }

    QQuickItem *loadBanners() {
        m_banners = std::make_unique<BannersViewModel>(controller, l10n);
        QQuickItem *root = load(R"(
import QtQuick
import Nimbral
Item {
    required property BannersViewModel banners
    LayoutMirroring.enabled: L10n.isRtl
    LayoutMirroring.childrenInherit: true
    StatusBanners { width: parent.width; viewModel: banners }
})",
                                QSize(1280, 800), {{"banners", QVariant::fromValue(m_banners.get())}});
        // Item sizes are meaningful only after a layout pass. A failed load returns null, which
        // the caller asserts on.
        if (root) waitForFrame();
        return root;
    }

    void failImport(const QString &message) {
        controller._setPlaylistError(QStringLiteral("Invalid Xtream Credentials"), message);
        emit controller.changed();
    }

    testing::ControllerRig rig;
    testing::PlayerControllerPeer &controller = rig.build();
    L10nBridge l10n{QLocale(QLocale::English)};

private:
    // Declared after the controller and l10n that it was built with, so it would also be destroyed
    // before them.
    std::unique_ptr<BannersViewModel> m_banners;
};

// A provider's sign-in refusal can run to a thousand characters (the dialog shows it whole): the red banner cuts it
// after a few lines and keeps its buttons, where it used to fill a quarter of the window; a short message reads
// whole on one line. In either direction.
TEST_F(StatusBannersQmlTest, ALongErrorStaysAFewLinesAndAShortOneReadsWhole) {
    controller.m_playlist = testing::DocumentBuilder().channel("c1", "News").build();
    controller.m_isHomeOpen = false;
    ASSERT_TRUE(loadBanners());
    const QString refusal =
        QStringLiteral("Your subscription could not be verified because the reseller panel rejected the request. ")
            .repeated(11);

    const struct {
        QLocale::Language language;
        QString message;
        bool cut;
    } cases[] = {
        {QLocale::English, QStringLiteral("Bad password"), false},
        {QLocale::English, refusal, true},
        {QLocale::Arabic, QStringLiteral("Bad password"), false},
        {QLocale::Arabic, refusal, true},
    };
    // The scene is loaded once and reused, so each case replaces the message and locale of the one
    // before.
    for (const auto &c : cases) {
        SCOPED_TRACE(QLocale::languageToString(c.language).toStdString() + (c.cut ? " long" : " short"));
        services().l10n().setLocale(QLocale(c.language));
        failImport(c.message);
        QQuickItem *banner = nullptr;
        QQuickItem *text = nullptr;
        // The banner of the previous case is still visible, so visibility alone would let the test
        // measure the old text. Matching the first 40 characters proves that the new message has
        // arrived; a shorter one such as "Bad password" is compared whole.
        ASSERT_TRUE(testing::spinUntil([&] {
            banner = visualItem(QStringLiteral("playlist_error_banner"));
            text = visualItem(QStringLiteral("playlist_error_banner_message"));
            return banner && text && banner->isVisible() &&
                   text->property("value").toString().contains(c.message.left(40));
        }));
        ASSERT_TRUE(waitForFrame());

        const int lines = text->property("lineCount").toInt();
        EXPECT_EQ(text->property("truncated").toBool(), c.cut);
        EXPECT_EQ(lines, c.cut ? 3 : 1);
        // The divisor is at least 1, so a line count of zero can't cause a division by zero.
        const double lineHeight = text->height() / std::max(lines, 1);
        EXPECT_LE(banner->height(), 3 * lineHeight + 24) << "the banner grew past a few lines";
        QQuickItem *dismiss = visualItem(QStringLiteral("playlist_error_banner_dismiss_button"));
        ASSERT_TRUE(dismiss && dismiss->isVisible());
        // Both rectangles are mapped to scene coordinates, so the check holds wherever the button
        // sits, including in the mirrored Arabic layout.
        const QRectF shown = banner->mapRectToScene(QRectF(0, 0, banner->width(), banner->height()));
        EXPECT_TRUE(shown.contains(dismiss->mapRectToScene(QRectF(0, 0, dismiss->width(), dismiss->height()))));
    }
}

} // namespace
} // namespace nimbral
