#include "presentation/nimbral_qml_fixture.h"
#include "presentation/screens/home_screen_state.h"
#include "presentation/widgets/top_bar/top_bar_view_model.h"
#include "presentation/widgets/welcome/welcome_view_model.h"
#include "support/controller/controller_rig.h"
#include "support/controller/document_builder.h"
#include "support/controller/saved_source_fixtures.h"
#include "support/qstring_print.h"
#include "support/run_task.h"

#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>

namespace nimbral {
namespace {

using testing::spinUntil;

class UpperBandQmlTest : public testing::NimbralQmlFixture {
protected:
    void SetUp() override {
        NimbralQmlFixture::SetUp();
        controller = &rig.build();
        topBar = std::make_unique<TopBarViewModel>(*controller, home, services().l10n(), openers);
        welcome = std::make_unique<WelcomeViewModel>(*controller, services().l10n(), openers);
    }
    void TearDown() override {
        NimbralQmlFixture::TearDown();
        welcome.reset();
        topBar.reset();
    }

    QQuickItem *loadBar(QSize size = QSize(1500, 400)) {
        return load(R"(
import QtQuick
import Nimbral
FocusScope {
    id: stage
    required property TopBarViewModel barModel
    required property HomeScreenState homeState
    objectName: "stage"
    focus: true
    LayoutMirroring.enabled: L10n.isRtl
    LayoutMirroring.childrenInherit: true
    TopBar { width: parent.width; viewModel: stage.barModel }
    TextInput { objectName: "field"; y: 200; width: 100; height: 20 }
    Component.onCompleted: homeState.registerStageScope(stage)
})",
                    size, {{"barModel", QVariant::fromValue(topBar.get())}, {"homeState", QVariant::fromValue(&home)}});
    }

    // Repeater delegates and popup contents are visual children only, which findChild does not reach.
    static QQuickItem *named(QQuickItem *from, const QString &name) {
        if (!from) return nullptr;
        if (from->objectName() == name) return from;
        for (QQuickItem *child : from->childItems())
            if (QQuickItem *found = named(child, name)) return found;
        return nullptr;
    }
    QQuickItem *find(const QString &name) { return named(view().contentItem(), name); }
    bool shown(const QString &name) {
        QQuickItem *found = find(name);
        return found && found->isVisible();
    }

    void settle() {
        emit controller->changed();
        ASSERT_TRUE(spinUntil([&] { return !topBar->isRecomputePending() && !welcome->isRecomputePending(); }));
        ASSERT_TRUE(waitForFrame());
    }
    void loadPlaylistWithSource() {
        controller->m_playlist = testing::DocumentBuilder().channel("c1", "News").movie("m1", "Drama").build();
        controller->m_isHomeOpen = false;
        controller->m_savedSourceRecords = {testing::savedRecord("src_1")};
        controller->m_activeSourceId = QStringLiteral("src_1");
        settle();
    }
    void click(QQuickItem *target) {
        ASSERT_TRUE(target);
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(&view(), Qt::LeftButton, {}, centre.toPoint());
    }

    testing::ControllerRig rig;
    testing::PlayerControllerPeer *controller = nullptr;
    HomeScreenState home;
    UpperBandOpeners openers;
    std::unique_ptr<TopBarViewModel> topBar;
    std::unique_ptr<WelcomeViewModel> welcome;
};

TEST_F(UpperBandQmlTest, KeysOfAFreshInstallationAndOfALoadedSavedSource) {
    ASSERT_TRUE(loadBar());
    const QStringList always{"top_bar_companion_reload_button", "top_bar_account_device_button",
                             "top_bar_language_button", "open_playback_settings_button", "nimbral_build_badge"};
    const QStringList withSource{"top_bar_home_button",         "top_bar_tab_liveTv",          "top_bar_tab_movies",
                                 "top_bar_tab_series",          "top_bar_tab_tvGuide",         "top_bar_refresh_button",
                                 "top_bar_sources_menu_button", "top_bar_global_search_button"};
    for (const QString &key : always)
        EXPECT_TRUE(shown(key)) << key.toStdString();
    for (const QString &key : withSource)
        EXPECT_FALSE(shown(key)) << key.toStdString();
    EXPECT_FALSE(shown("top_bar_parental_status_button"));

    loadPlaylistWithSource();
    for (const QString &key : always + withSource)
        EXPECT_TRUE(shown(key)) << key.toStdString();
    EXPECT_FALSE(shown("top_bar_parental_status_button"));
    EXPECT_FALSE(shown("top_bar_return_to_player_button"));
    EXPECT_FALSE(shown("top_bar_stop_playback_button"));
    EXPECT_EQ(find("top_bar_tab_liveTv")->property("count").toString(), "1");
    EXPECT_TRUE(find("top_bar_tab_liveTv")->property("selected").toBool());
}

TEST_F(UpperBandQmlTest, ATabClickFocusesTheStageThenSelects) {
    ASSERT_TRUE(loadBar());
    loadPlaylistWithSource();
    QQuickItem *field = item("field");
    field->forceActiveFocus();
    ASSERT_TRUE(field->hasActiveFocus());
    std::optional<bool> stageFocusedAtSelection;
    QObject::connect(controller, &PlayerController::changed, topBar.get(), [&] {
        if (!stageFocusedAtSelection)
            stageFocusedAtSelection = item("stage")->hasActiveFocus() && !field->hasActiveFocus();
    });
    click(find("top_bar_tab_movies"));
    EXPECT_EQ(controller->selectedSection(), ContentSection::movies);
    EXPECT_EQ(stageFocusedAtSelection, std::optional<bool>(true));
}

TEST_F(UpperBandQmlTest, EscapeOrAClickOutsideTheMenuCloseItAndMoveTheCountTwice) {
    ASSERT_TRUE(loadBar());
    loadPlaylistWithSource();
    for (const bool byEscape : {true, false}) {
        SCOPED_TRACE(byEscape ? "escape" : "click outside");
        const qint64 before = home.interactionCount();
        click(find("top_bar_sources_menu_button"));
        ASSERT_TRUE(spinUntil([&] { return shown("sources_menu_manage_sources"); }));
        EXPECT_TRUE(home.isTrackedDialogOpen());
        EXPECT_TRUE(shown("sources_menu_select:src_1"));
        if (byEscape)
            QTest::keyClick(&view(), Qt::Key_Escape);
        else
            QTest::mouseClick(&view(), Qt::LeftButton, {}, QPoint(40, 300));
        ASSERT_TRUE(spinUntil([&] { return !home.isTrackedDialogOpen(); }));
        EXPECT_EQ(home.interactionCount(), before + 2);
        EXPECT_FALSE(topBar->sourcesMenu()->isOpen());
    }
}

TEST_F(UpperBandQmlTest, WelcomeCardKeepsItsWidthAndShowsTheRestoringPanel) {
    ASSERT_TRUE(load("import QtQuick\nimport Nimbral\nWelcome { required property WelcomeViewModel model; "
                     "viewModel: model }",
                     QSize(1500, 900), {{"model", QVariant::fromValue(welcome.get())}}));
    QQuickItem *card = find("welcome_card");
    ASSERT_TRUE(card);
    EXPECT_EQ(card->width(), 620);
    EXPECT_NEAR(card->x() + card->width() / 2, 750, 1);
    EXPECT_TRUE(shown("welcome_account_device_button"));
    EXPECT_TRUE(shown("welcome_reload_companion_button"));
    EXPECT_FALSE(shown("restoring_saved_library_panel"));
    EXPECT_TRUE(find("welcome_add_xtream_button")->isEnabled());

    controller->m_isRestoringSource = true;
    settle();
    EXPECT_TRUE(shown("restoring_saved_library_panel"));
    for (const char *key : {"welcome_add_xtream_button", "welcome_add_m3u_button", "welcome_account_device_button",
                            "welcome_reload_companion_button"})
        EXPECT_FALSE(find(key)->isEnabled()) << key;

    view().rootObject()->setWidth(500);
    EXPECT_EQ(card->width(), 500 - 48);
}

// At the default window width the strip overflows. It opens at its start in either direction, follows the
// selected tab, draws only whole controls and fades where it continues.
TEST_F(UpperBandQmlTest, AnOverflowingStripStartsAtHomeFollowsTheSelectionAndCutsNoControl) {
    const QStringList controls{"top_bar_home_button",
                               "top_bar_tab_liveTv",
                               "top_bar_tab_movies",
                               "top_bar_tab_series",
                               "top_bar_tab_tvGuide",
                               "top_bar_source_status_chip",
                               "top_bar_companion_reload_button",
                               "top_bar_account_device_button"};
    for (const QLocale::Language language : {QLocale::English, QLocale::Arabic}) {
        const bool rtl = language == QLocale::Arabic;
        SCOPED_TRACE(rtl ? "Arabic" : "English");
        services().l10n().setLocale(QLocale(language));
        controller->m_selectedSection = ContentSection::liveTv;
        ASSERT_TRUE(loadBar(QSize(1280, 400)));
        loadPlaylistWithSource();
        QQuickItem *strip = find("top_bar_middle_strip");
        ASSERT_TRUE(strip);
        ASSERT_GT(strip->property("contentWidth").toReal(), strip->width() + 40) << "the strip overflows";

        auto inView = [&](const QString &name) {
            QQuickItem *control = find(name);
            if (!control || !control->isVisible() || control->opacity() == 0) return false;
            const QRectF r = control->mapRectToItem(strip, QRectF(0, 0, control->width(), control->height()));
            return r.left() >= -0.5 && r.right() <= strip->width() + 0.5;
        };
        auto noneCut = [&] {
            for (const QString &name : controls) {
                QQuickItem *control = find(name);
                if (!control || !control->isVisible() || control->opacity() == 0) continue;
                const QRectF r = control->mapRectToItem(strip, QRectF(0, 0, control->width(), control->height()));
                if (r.right() > 0.5 && r.left() < strip->width() - 0.5 && !inView(name)) return false;
            }
            return true;
        };
        EXPECT_TRUE(spinUntil([&] { return inView("top_bar_home_button") && inView("top_bar_tab_liveTv"); }));
        EXPECT_EQ(find("top_bar_home_button")->mapToScene({}).x() > find("top_bar_tab_liveTv")->mapToScene({}).x(),
                  rtl);
        EXPECT_TRUE(noneCut());
        EXPECT_FALSE(inView("top_bar_account_device_button")) << "the last control lies past the end";
        EXPECT_TRUE(shown(rtl ? "top_bar_strip_fade_left" : "top_bar_strip_fade_right"));
        EXPECT_FALSE(shown(rtl ? "top_bar_strip_fade_right" : "top_bar_strip_fade_left"));

        for (const ContentSection section : {ContentSection::tvGuide, ContentSection::liveTv}) {
            controller->m_selectedSection = section;
            settle();
            const QString tab = QStringLiteral("top_bar_tab_") + kContentSectionTable.name(section);
            EXPECT_TRUE(spinUntil([&] { return inView(tab); })) << tab.toStdString();
            EXPECT_TRUE(noneCut());
        }
    }
}

} // namespace
} // namespace nimbral
