#include "presentation/dialogs/dialog_router.h"
#include "presentation/dialogs/settings/license_paragraphs_model.h"
#include "presentation/dialogs/settings/licenses_page_view_model.h"
#include "presentation/nimbral_qml_fixture.h"
#include "presentation/screens/home_screen_dialogs.h"
#include "presentation/screens/home_screen_state.h"
#include "presentation/theme/bundled_font_licenses.h"
#include "presentation/theme/component_licenses.h"
#include "support/controller/controller_rig.h"
#include "support/controller/parental_arrangement.h"
#include "support/controller/player_controller_peer.h"
#include "support/controller/saved_source_fixtures.h"
#include "support/qml/item_keys.h"
#include "support/run_task.h"

#include <QQuickWindow>
#include <QTest>
#include <QWheelEvent>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace nimbral {
namespace {

using testing::spinUntil;

// The Sources, Audio & Subtitles, Appearance and About pages inside the settings window, opened by the home
// screen's openers over a dialog host.
class SettingsPagesQmlTest : public testing::NimbralQmlFixture {
protected:
    void SetUp() override {
        NimbralQmlFixture::SetUp();
        rig.build();
    }

    bool openWindowOn(SettingsSection section, QSize size = QSize(1280, 900)) {
        openers.emplace(rig.controller(), home, router, services().l10n(), *rig.timers);
        if (!load("import QtQuick\nimport Nimbral\nItem { required property DialogRouter router\n"
                  "DialogHost { router: parent.router } }",
                  size, {{"router", QVariant::fromValue(&router)}}))
            return false;
        openers->openPlaybackSettingsDialog(section);
        return true;
    }

    // The licences page over the open settings window, as the About page's button opens it.
    QCoro::Task<QVariant> openLicencesPage(QList<LicenseEntry> licenses) {
        DialogRequest request;
        request.component = QStringLiteral("LicensesPage");
        request.source = QUrl(QStringLiteral("qrc:/Nimbral/dialogs/settings/RoutedLicensesPage.qml"));
        request.viewModel = std::make_unique<LicensesPageViewModel>(
            std::move(licenses), [] {}, services().l10n().localizations());
        request.tracked = false;
        return router.open(std::move(request));
    }

    void TearDown() override {
        while (router.isAnyOpen())
            router.closeTop();
        testing::QmlFixture::TearDown();
        openers.reset();
        NimbralQmlFixture::TearDown();
    }

    QQuickItem *visual(const QString &objectName) { return testing::QmlFixture::visualItem(objectName); }

    // To the focused control, whatever window the display counts as active.
    void press(Qt::Key key, const QString &text = {}) { testing::sendKeyTo(view().activeFocusItem(), key, text); }

    static QQuickItem *childNamed(QQuickItem *from, const QString &name) {
        for (QQuickItem *child : from->childItems()) {
            if (child->objectName() == name) return child;
            if (QQuickItem *found = childNamed(child, name)) return found;
        }
        return nullptr;
    }

    static QString shownText(QQuickItem *item) { return item ? item->property("text").toString() : QString(); }

    testing::ControllerRig rig;
    HomeScreenState home;
    DialogRouter router{home};
    std::optional<HomeScreenDialogs> openers;
};

TEST_F(SettingsPagesQmlTest, AChipReachedByTabShowsTheWideFrameAndSpaceAppliesIt) {
    ASSERT_TRUE(openWindowOn(SettingsSection::audioSubtitles));
    QQuickItem *dropdown = shownVisualItem(QStringLiteral("pref_subtitle_language_dropdown"));
    ASSERT_NE(dropdown, nullptr);
    ASSERT_TRUE(waitForFrame());
    dropdown->forceActiveFocus(Qt::TabFocusReason);

    QStringList reached;
    for (int i = 0; i < 3; ++i) {
        press(Qt::Key_Tab);
        QQuickItem *chip = view().activeFocusItem();
        ASSERT_NE(chip, nullptr);
        reached << chip->property("label").toString();
        QQuickItem *frame = childNamed(chip, QStringLiteral("chip_frame"));
        ASSERT_NE(frame, nullptr);
        EXPECT_DOUBLE_EQ(frame->property("border").value<QObject *>()->property("width").toDouble(), 1.8);
    }
    EXPECT_EQ(reached, (QStringList{QStringLiteral("Small"), QStringLiteral("Normal"), QStringLiteral("Large")}));
    QQuickItem *normal = view().activeFocusItem()->parentItem()->childItems().at(1);
    EXPECT_DOUBLE_EQ(childNamed(normal, QStringLiteral("chip_frame"))
                         ->property("border")
                         .value<QObject *>()
                         ->property("width")
                         .toDouble(),
                     1)
        << "a chip without focus keeps the thin frame";

    press(Qt::Key_Space, QStringLiteral(" "));
    ASSERT_TRUE(spinUntil([&] { return rig.controller().playbackPreferences().subtitleFontSize() == 32; }));
    EXPECT_TRUE(spinUntil([&] { return shownText(visual(QStringLiteral("settings_subtitle_size_text"))) == "32 px"; }));
}

// In a short window every page scrolls: each control that Tab or Shift+Tab reaches on it comes whole into view,
// in both directions of writing.
TEST_F(SettingsPagesQmlTest, EachControlTabReachesOnAPageComesWholeIntoView) {
    std::vector<SavedSourceRecord> records;
    for (int n = 0; n < 6; ++n)
        records.push_back(testing::savedRecord(QStringLiteral("src_%1").arg(n)));
    rig.controller().m_savedSourceRecords = records;
    testing::arrangeParental(rig.controller(), {});
    ASSERT_TRUE(openWindowOn(SettingsSection::sourcesAccounts, QSize(1280, 560)));
    const struct {
        SettingsSection section;
        const char *nav;
        const char *page;
    } pages[] = {{SettingsSection::sourcesAccounts, "settings_nav_sources", "settings_section_sources"},
                 {SettingsSection::playback, "settings_nav_playback", "settings_section_playback"},
                 {SettingsSection::audioSubtitles, "settings_nav_audio_subtitles", "settings_section_audio_subtitles"},
                 {SettingsSection::appearance, "settings_nav_appearance", "settings_section_appearance"},
                 {SettingsSection::about, "settings_nav_about", "settings_section_about"},
                 {SettingsSection::advanced, "settings_nav_advanced", "settings_section_advanced"}};
    for (const QLocale &locale : {QLocale(QLocale::English), QLocale(QLocale::Arabic)}) {
        services().l10n().setLocale(locale);
        for (const auto &page : pages) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(locale.name(), QLatin1String(page.page)).toStdString());
            while (router.isAnyOpen())
                router.closeTop();
            ASSERT_TRUE(spinUntil([&] { return !visual(QStringLiteral("settings_page_scroller")); }));
            openers->openPlaybackSettingsDialog(page.section);
            ASSERT_NE(shownVisualItem(QLatin1String(page.page)), nullptr);
            ASSERT_TRUE(waitForFrame());
            auto *scroller = visual(QStringLiteral("settings_page_scroller"));
            ASSERT_NE(scroller, nullptr);
            auto *content = scroller->property("contentItem").value<QQuickItem *>();
            ASSERT_NE(content, nullptr);
            ASSERT_GT(scroller->property("contentHeight").toDouble(), scroller->height() + 40) << "the page scrolls";
            const auto onPage = [&](QQuickItem *item) {
                for (QQuickItem *up = item; up; up = up->parentItem())
                    if (up == content) return true;
                return false;
            };
            QQuickItem *nav = visual(QLatin1String(page.nav));
            QQuickItem *done = visual(QStringLiteral("done_settings_dialog_button"));
            ASSERT_NE(nav, nullptr);
            nav->forceActiveFocus(Qt::TabFocusReason);
            double lowest = 0;
            int reached = 0;
            // Down the page with Tab to the Done button, then back up with Shift+Tab to the sidebar.
            for (const bool back : {false, true}) {
                QQuickItem *end = back ? nav : done;
                for (int step = 0; step < 80 && view().activeFocusItem() != end; ++step) {
                    QTest::keyClick(&view(), Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
                    QQuickItem *focused = view().activeFocusItem();
                    ASSERT_NE(focused, nullptr);
                    if (!onPage(focused)) continue;
                    ++reached;
                    const QRectF shown = focused->mapRectToItem(scroller, focused->boundingRect());
                    EXPECT_GE(shown.top(), -0.5) << focused->objectName().toStdString() << " above the view";
                    EXPECT_LE(shown.bottom(), scroller->height() + 0.5)
                        << focused->objectName().toStdString() << " below the view";
                    lowest = std::max(lowest, scroller->property("contentY").toDouble());
                }
                ASSERT_EQ(view().activeFocusItem(), end);
            }
            EXPECT_GT(reached, 0);
            EXPECT_GT(lowest, 0) << "the page scrolled to follow the focus";
        }
    }
}

TEST_F(SettingsPagesQmlTest, InArabicTheHeaderMirrorsWhileKeysAndVersionStayLeftToRight) {
    services().l10n().setLocale(QLocale(QLocale::Arabic));
    ASSERT_TRUE(openWindowOn(SettingsSection::about));
    QQuickItem *close = shownVisualItem(QStringLiteral("close_settings_dialog_button"));
    QQuickItem *done = shownVisualItem(QStringLiteral("done_settings_dialog_button"));
    ASSERT_NE(shownVisualItem(QStringLiteral("settings_section_about")), nullptr);
    ASSERT_TRUE(waitForFrame());
    ASSERT_NE(close, nullptr);
    ASSERT_NE(done, nullptr);
    // Centred in the window: in a left-to-right window the close button sits right of the middle.
    EXPECT_LT(close->mapToScene(QPointF()).x(), view().width() / 2.0) << "the close button sits at the left";
    EXPECT_LT(done->mapToScene(QPointF()).x(), view().width() / 2.0);

    QQuickItem *keys = visual(QStringLiteral("about_shortcut_keys_6"));
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(shownText(keys), QStringLiteral("\u200E\u2190 / \u2192 (J / L)"));
    QQuickItem *version = visual(QStringLiteral("about_app_version_text"));
    ASSERT_NE(version, nullptr);
    const QString versionText = shownText(version->childItems().value(0));
    EXPECT_TRUE(versionText.startsWith(QChar(0x200E))) << versionText.toStdString();
    EXPECT_TRUE(versionText.endsWith(QStringLiteral("v0.6.0-preview)")));
    const QString label = shownText(keys->parentItem()->childItems().value(1));
    EXPECT_TRUE(label.startsWith(QChar(0x200F))) << "labels keep the right-to-left paragraph";
}

// A mirrored page keeps every control where it was, counted from the start edge (or from the end edge for what
// sits at the end): the inset an English page shows on the left, an Arabic one shows on the right.
TEST_F(SettingsPagesQmlTest, InArabicEachControlKeepsItsDistanceFromItsEdge) {
    enum class Edge { start, end };
    struct Case {
        SettingsSection section;
        const char *key;
        Edge edge;
    };
    const Case cases[] = {
        {SettingsSection::about, "about_open_licenses_button", Edge::start},
        {SettingsSection::about, "about_keyboard_shortcuts_title", Edge::start},
        {SettingsSection::sourcesAccounts, "settings_configure_xmltv_button", Edge::start},
        {SettingsSection::playback, "settings_reset_pip_bounds_button", Edge::start},
        {SettingsSection::appearance, "appearance_theme_default_pill", Edge::start},
        {SettingsSection::appearance, "poster_preview_rating_badge", Edge::end},
        {SettingsSection::advanced, "diagnostics_copy_external_stream_button", Edge::start},
    };
    // Every page with everything it can show: an active source, a saved picture-in-picture place, diagnostics.
    testing::PlayerControllerPeer &controller = rig.controller();
    controller.m_savedSourceRecords = {testing::savedRecord(QStringLiteral("src_home"))};
    controller.m_activeSourceId = QStringLiteral("src_home");
    PlaybackPreferences::Changes pip;
    pip.savedPipLeft = 40;
    pip.savedPipTop = 40;
    pip.savedPipWidth = 480;
    pip.savedPipHeight = 270;
    controller.m_playbackPreferences = controller.playbackPreferences().copyWith(pip);
    controller.setDiagnosticsEnabled(true);

    openers.emplace(rig.controller(), home, router, services().l10n(), *rig.timers);
    ASSERT_TRUE(load("import QtQuick\nimport Nimbral\nItem { required property DialogRouter router\n"
                     "DialogHost { router: parent.router } }",
                     QSize(1280, 900), {{"router", QVariant::fromValue(&router)}}));
    // The item's distance from its edge of the page it is on, in the page's own direction.
    const auto insetOnPage = [&](const Case &c, bool rightToLeft) -> std::optional<double> {
        openers->openPlaybackSettingsDialog(c.section);
        QQuickItem *item = shownVisualItem(QString::fromLatin1(c.key));
        QQuickItem *page = item ? item->parentItem() : nullptr;
        while (page && !page->objectName().startsWith(QStringLiteral("settings_section_")))
            page = page->parentItem();
        std::optional<double> inset;
        if (page && waitForFrame()) {
            const QRectF box = item->mapRectToItem(page, QRectF(0, 0, item->width(), item->height()));
            const double left = box.left();
            const double right = page->width() - box.right();
            inset = (c.edge == Edge::start) != rightToLeft ? left : right;
        }
        while (router.isAnyOpen())
            router.closeTop();
        spinUntil([&] { return !visual(QString::fromLatin1(c.key)); });
        return inset;
    };
    std::vector<std::optional<double>> english;
    for (const Case &c : cases)
        english.push_back(insetOnPage(c, false));
    services().l10n().setLocale(QLocale(QLocale::Arabic));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].key);
        ASSERT_TRUE(english[i].has_value());
        const std::optional<double> arabic = insetOnPage(cases[i], true);
        ASSERT_TRUE(arabic.has_value());
        EXPECT_NEAR(*arabic, *english[i], 0.5);
    }
}

// A source's name may come from a companion playlist, hundreds of wide letters long: it is cut on one line inside its
// card, the card keeps its buttons in view, and its pills go to the next line. In Arabic as in English.
TEST_F(SettingsPagesQmlTest, ALongSourceNameIsCutInsideItsCard) {
    SavedSourceRecord::Changes named;
    named.playlistName = QString(300, u'W');
    rig.controller().m_savedSourceRecords = {testing::savedRecord(QStringLiteral("src_long")).copyWith(named),
                                             testing::savedRecord(QStringLiteral("src_short"))};
    ASSERT_TRUE(openWindowOn(SettingsSection::sourcesAccounts));
    for (const QLocale::Language language : {QLocale::English, QLocale::Arabic}) {
        SCOPED_TRACE(QLocale::languageToString(language).toStdString());
        services().l10n().setLocale(QLocale(language));
        QQuickItem *card = shownVisualItem(QStringLiteral("settings_source_card_src_long"));
        QQuickItem *name = shownVisualItem(QStringLiteral("settings_source_name_src_long"));
        QQuickItem *remove = shownVisualItem(QStringLiteral("settings_remove_source_src_long"));
        QQuickItem *shortName = shownVisualItem(QStringLiteral("settings_source_name_src_short"));
        ASSERT_TRUE(card && name && remove && shortName);
        ASSERT_TRUE(waitForFrame());
        const auto rectOf = [](QQuickItem *item) {
            return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        };
        EXPECT_TRUE(rectOf(card).contains(rectOf(name))) << "the name stays inside its card";
        EXPECT_TRUE(name->property("truncated").toBool());
        EXPECT_FALSE(rectOf(name).intersects(rectOf(remove))) << "the buttons stay clear of the name";
        EXPECT_TRUE(rectOf(card).contains(rectOf(remove)));
        EXPECT_FALSE(shortName->property("truncated").toBool()) << "a real name reads whole";
        EXPECT_LE(rectOf(card).height(),
                  rectOf(shownVisualItem(QStringLiteral("settings_source_card_src_short"))).height() + 40)
            << "one line, then the pills";
    }
}

// Fixed English paragraphs on an Arabic page read left to right, so their full stops and bullets stay where
// English puts them, and still start at the page's start edge.
TEST_F(SettingsPagesQmlTest, InArabicEnglishParagraphsRunLeftToRightFromTheStartEdge) {
    struct Case {
        SettingsSection section;
        const char *container;
        const char *opening;
    };
    const Case cases[] = {
        {SettingsSection::advanced, "advanced_technical_details_card", "\u2022 Playback Engine:"},
        {SettingsSection::advanced, "advanced_diagnostics_section", "Off by default."},
        {SettingsSection::sourcesAccounts, "settings_guide_feed_card", "Connect an XMLTV guide URL for"},
    };
    testing::PlayerControllerPeer &controller = rig.controller();
    controller.m_savedSourceRecords = {testing::savedRecord(QStringLiteral("src_list"), SavedSourceKind::m3uUrl)};
    controller.m_activeSourceId = QStringLiteral("src_list");
    services().l10n().setLocale(QLocale(QLocale::Arabic));
    openers.emplace(rig.controller(), home, router, services().l10n(), *rig.timers);
    ASSERT_TRUE(load("import QtQuick\nimport Nimbral\nItem { required property DialogRouter router\n"
                     "DialogHost { router: parent.router } }",
                     QSize(1280, 900), {{"router", QVariant::fromValue(&router)}}));
    // The shown text whose plain value begins as the case says.
    const std::function<QQuickItem *(QQuickItem *, const QString &)> textOpening = [&](QQuickItem *from,
                                                                                       const QString &opening) {
        for (QQuickItem *child : from->childItems()) {
            if (child->property("value").toString().startsWith(opening)) return child;
            if (QQuickItem *found = textOpening(child, opening)) return found;
        }
        return static_cast<QQuickItem *>(nullptr);
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.opening);
        openers->openPlaybackSettingsDialog(c.section);
        QQuickItem *container = shownVisualItem(QString::fromLatin1(c.container));
        ASSERT_NE(container, nullptr);
        ASSERT_TRUE(waitForFrame());
        QQuickItem *paragraph = textOpening(container, QString::fromUtf8(c.opening));
        ASSERT_NE(paragraph, nullptr);
        // No right-to-left mark ahead of it: its own first letter, a Latin one, sets its direction.
        EXPECT_EQ(shownText(paragraph), paragraph->property("value").toString()) << "a left-to-right paragraph";
        EXPECT_EQ(paragraph->property("effectiveHorizontalAlignment").toInt(), int(Qt::AlignRight))
            << "set at the start edge";
        while (router.isAnyOpen())
            router.closeTop();
        spinUntil([&] { return !visual(QString::fromLatin1(c.container)); });
    }
}

// The licences page's identity line and each licence's version line start where its title starts.
TEST_F(SettingsPagesQmlTest, InArabicTheLicenceLinesStartAtTheRightEdge) {
    services().l10n().setLocale(QLocale(QLocale::Arabic));
    ASSERT_TRUE(openWindowOn(SettingsSection::about));
    ASSERT_NE(shownVisualItem(QStringLiteral("settings_section_about")), nullptr);
    QCoro::Task<QVariant> opened = openLicencesPage(
        {{QStringLiteral("Inter"), QStringLiteral("Copyright"), QStringLiteral("4.0"), QStringLiteral("OFL-1.1"), {}}});
    QQuickItem *identity = shownVisualItem(QStringLiteral("licenses_app_identity"));
    QQuickItem *details = shownVisualItem(QStringLiteral("license_details_0"));
    ASSERT_NE(identity, nullptr);
    ASSERT_NE(details, nullptr);
    ASSERT_TRUE(waitForFrame());
    // The title above the identity line spans the header: both end on the right at the same place.
    QQuickItem *title = identity->parentItem()->childItems().at(0);
    const auto rightOf = [](QQuickItem *item) { return item->mapToScene(QPointF(item->width(), 0)).x(); };
    EXPECT_NEAR(rightOf(identity), rightOf(title), 0.5);
    EXPECT_EQ(details->property("effectiveHorizontalAlignment").toInt(), int(Qt::AlignRight))
        << "the left-to-right version line sits at the start edge, as its heading does";
    router.closeTop();
    testing::runTask(std::move(opened));
}

TEST_F(SettingsPagesQmlTest, TheLicencesPageOpensOverTheWindowAndClosesBackToAbout) {
    registerBundledFontLicenses();
    ASSERT_TRUE(openWindowOn(SettingsSection::about));
    QQuickItem *button = shownVisualItem(QStringLiteral("about_open_licenses_button"));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(waitForFrame());
    QMetaObject::invokeMethod(button, "clicked");

    QQuickItem *first = shownVisualItem(QStringLiteral("license_entry_0"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->childItems().at(0)->property("value").toString(), QStringLiteral("Inter"));
    // Name, then version and licence name, then the licence text in the rows below.
    EXPECT_TRUE(first->childItems().at(1)->property("value").toString().contains(QStringLiteral("OFL")));
    QQuickItem *text = shownVisualItem(QStringLiteral("license_paragraph_1"));
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->childItems().at(2)->property("value").toString().startsWith(QStringLiteral("Copyright")));

    press(Qt::Key_Escape);
    EXPECT_TRUE(spinUntil([&] {
        QQuickItem *page = visual(QStringLiteral("licenses_scroller"));
        return !page || !page->isVisible();
    }));
    EXPECT_TRUE(router.isAnyOpen()) << "the settings window stays";
    QQuickItem *about = visual(QStringLiteral("settings_section_about"));
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isVisible());

    QMetaObject::invokeMethod(shownVisualItem(QStringLiteral("about_open_licenses_button")), "clicked");
    QQuickItem *closeButton = shownVisualItem(QStringLiteral("close_licenses_page_button"));
    ASSERT_NE(closeButton, nullptr);
    QMetaObject::invokeMethod(closeButton, "clicked");
    EXPECT_TRUE(spinUntil([&] {
        QQuickItem *page = visual(QStringLiteral("licenses_scroller"));
        return !page || !page->isVisible();
    }));
    EXPECT_TRUE(visual(QStringLiteral("settings_section_about"))->isVisible());
}

// Every registered text, about half a megabyte: the page lays out only the paragraphs near the view, and the wheel
// and the keys scroll it.
TEST_F(SettingsPagesQmlTest, TheLicencesPageScrollsByWheelAndKeysAndLaysOutOnlyWhatIsNearTheView) {
    // Every text the program carries, on the page the About page opens, over the settings window.
    QList<LicenseEntry> licenses = bundledFontLicenseSource(QStringLiteral(":/"))();
    licenses.append(componentLicenseSource()());
    qsizetype registeredText = 0;
    for (const LicenseEntry &entry : licenses)
        registeredText += entry.text.size();
    ASSERT_GT(registeredText, 100000);
    ASSERT_TRUE(openWindowOn(SettingsSection::about));
    ASSERT_NE(shownVisualItem(QStringLiteral("settings_section_about")), nullptr);
    QCoro::Task<QVariant> opened = openLicencesPage(licenses);
    QQuickItem *list = shownVisualItem(QStringLiteral("licenses_scroller"));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(waitForFrame());

    const auto contentY = [&] { return list->property("contentY").toReal(); };
    const auto settled = [&] { return !list->property("moving").toBool() && !list->property("flicking").toBool(); };
    // The characters held by text items under the list, shown or kept for reuse.
    const auto textHeld = [&] {
        qsizetype held = 0;
        QList<QQuickItem *> pending{list};
        while (!pending.isEmpty()) {
            QQuickItem *item = pending.takeLast();
            if (item->inherits("QQuickText")) held += item->property("text").toString().size();
            pending.append(item->childItems());
        }
        return held;
    };
    EXPECT_LT(textHeld(), registeredText / 20) << "at the top";

    const qreal top = contentY();
    const QPointF centre = list->mapToScene(QPointF(list->width() / 2, list->height() / 2));
    for (int step = 0; step < 10; ++step) {
        QWheelEvent event(centre, view().mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&view(), &event);
    }
    EXPECT_TRUE(spinUntil([&] { return contentY() > top + 40 && settled(); })) << contentY();

    QQuickItem *focused = view().activeFocusItem();
    EXPECT_TRUE(focused == list || list->isAncestorOf(focused)) << "the list takes the keys when the page opens";
    struct KeyCase {
        Qt::Key key;
        qreal least;
    };
    // Down moves a few lines, Page Down most of the view.
    for (const KeyCase &c : {KeyCase{Qt::Key_Down, 30.0}, KeyCase{Qt::Key_PageDown, list->height() / 2}}) {
        SCOPED_TRACE(c.key);
        const qreal before = contentY();
        press(c.key);
        EXPECT_TRUE(spinUntil([&] { return contentY() >= before + c.least && settled(); }))
            << before << " to " << contentY();
    }

    press(Qt::Key_End);
    EXPECT_TRUE(spinUntil([&] { return list->property("atYEnd").toBool(); }));
    ASSERT_TRUE(waitForFrame());
    EXPECT_LT(textHeld(), registeredText / 20) << "at the end";
    press(Qt::Key_Home);
    EXPECT_TRUE(spinUntil([&] { return list->property("atYBeginning").toBool(); }));
    router.closeTop();
    testing::runTask(std::move(opened));
}

// A paragraph longer than one row of the list goes on in the next row without a gap, so it reads as the one text it
// is; a blank line in the text still shows as the gap between paragraphs.
TEST_F(SettingsPagesQmlTest, ALongLicenceParagraphReadsOnAcrossItsRowsWithoutAGap) {
    QString text;
    for (int line = 1; line <= 2 * LicenseParagraphsModel::kMaxParagraphLines + 5; ++line)
        text += QStringLiteral("Copyright %1 Someone\n").arg(line);
    text += QStringLiteral("\nLicense: MIT\n");
    ASSERT_TRUE(openWindowOn(SettingsSection::about));
    ASSERT_NE(shownVisualItem(QStringLiteral("settings_section_about")), nullptr);
    QCoro::Task<QVariant> opened =
        openLicencesPage({{QStringLiteral("Long"), text, QStringLiteral("1.0"), QStringLiteral("MIT"), {}}});
    QQuickItem *list = shownVisualItem(QStringLiteral("licenses_scroller"));
    ASSERT_NE(list, nullptr);
    // The heading, the paragraph in three rows, then the licence's own paragraph; the list makes a row when it
    // comes near the view, so each pair is looked at with the first of them at the top.
    const auto row = [&](int index) { return shownVisualItem(QStringLiteral("license_paragraph_%1").arg(index)); };
    // From the last line of a row's text to the first line of the next row's text.
    const auto gapAfter = [&](int index) {
        QQuickItem *above = row(index);
        if (!above) return -1.0;
        list->setProperty("contentY", above->y());
        QQuickItem *below = row(index + 1);
        if (!below) return -1.0;
        // A paragraph row shows its text in its third child.
        const QQuickItem *upper = above->childItems().at(2);
        const QQuickItem *lower = below->childItems().at(2);
        return lower->mapToScene(QPointF()).y() - upper->mapToScene(QPointF(0, upper->height())).y();
    };
    EXPECT_NEAR(gapAfter(1), 0, 0.01) << "no gap inside the paragraph";
    EXPECT_NEAR(gapAfter(2), 0, 0.01);
    EXPECT_GT(gapAfter(3), 0) << "the blank line shows";
    router.closeTop();
    testing::runTask(std::move(opened));
}

} // namespace
} // namespace nimbral
