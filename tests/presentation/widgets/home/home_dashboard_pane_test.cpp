#include "core/async/run_detached.h"
#include "presentation/dialogs/dialog_router.h"
#include "presentation/screens/home_screen_dialogs.h"
#include "presentation/screens/home_screen_panes.h"
#include "presentation/screens/home_screen_state.h"
#include "presentation/theme/l10n_bridge.h"
#include "presentation/widgets/live/live_pane_qml_fixture.h"
#include "support/controller/controller_rig.h"
#include "support/controller/document_builder.h"
#include "support/controller/saved_source_fixtures.h"
#include "support/loopback_http_server.h"
#include "support/png_bytes.h"
#include "support/qml/lit_entries.h"
#include "support/qstring_print.h"
#include "support/run_task.h"

#include <QKeyEvent>
#include <QMetaProperty>
#include <QTest>
#include <functional>

namespace nimbral {
namespace {

using testing::ControllerRig;
using testing::PlayerControllerPeer;

const QByteArray kDashboardPaneSnippet = R"(
HomeDashboard {
    required property HomeScreenPanes panes
    viewModel: panes.homeDashboard
    LayoutMirroring.enabled: L10n.isRtl
    LayoutMirroring.childrenInherit: true
}
)";

// The dashboard with the host that shows the dialogs its buttons and menu open.
const QByteArray kDashboardWithDialogsSnippet = R"(
Item {
    id: root
    required property HomeScreenPanes panes
    required property DialogRouter router
    LayoutMirroring.enabled: L10n.isRtl
    LayoutMirroring.childrenInherit: true
    HomeDashboard {
        anchors.fill: parent
        viewModel: root.panes.homeDashboard
    }
    DialogHost { router: root.router }
}
)";

ContinueWatchingEntry movieEntry(const QString &id, std::optional<QString> poster = std::nullopt) {
    ContinueWatchingEntry::Fields fields;
    fields.contentKey = ContinueWatchingEntry::movieKey(id);
    fields.itemId = id;
    fields.title = QStringLiteral("Movie ") + id;
    fields.positionSeconds = 300;
    fields.durationSeconds = 3600;
    fields.posterUrl = std::move(poster);
    return ContinueWatchingEntry(std::move(fields));
}

ContinueWatchingEntry episodeEntry(const QString &id, std::optional<QString> poster) {
    ContinueWatchingEntry::Fields fields;
    fields.contentKey = ContinueWatchingEntry::episodeKey(u"s1", id);
    fields.kind = ContinueWatchingKind::episode;
    fields.seriesId = QStringLiteral("s1");
    fields.seriesName = QStringLiteral("The Show");
    fields.title = QStringLiteral("Episode ") + id;
    fields.episodeNumber = 1;
    fields.positionSeconds = 120;
    fields.posterUrl = std::move(poster);
    return ContinueWatchingEntry(std::move(fields));
}

// The dashboard as the home screen wires it: dialogs through the router, actions to the controller.
class HomeDashboardPaneTest : public testing::LivePaneQmlFixture {
protected:
    QQuickItem *loadPane(const std::vector<ContinueWatchingEntry> &entries = {}, QSize size = QSize(1280, 900),
                         bool withDialogHost = false) {
        PlayerControllerPeer &controller = rig.build();
        // Without movies or series in the document every resume point stays listed.
        controller.applyPlaylistDocument(testing::DocumentBuilder().channel("a", "News").build(), false);
        for (const ContinueWatchingEntry &entry : entries)
            controller.m_continueWatchingByKey.insertOrAssign(entry.contentKey(), entry);
        m_dialogs = std::make_unique<HomeScreenDialogs>(controller, homeState, router, l10n, *rig.timers);
        m_panes = std::make_unique<HomeScreenPanes>(controller, homeState, l10n, *m_dialogs, rig.clock, *rig.timers);
        QQuickItem *root =
            withDialogHost
                ? load("import QtQuick\nimport Nimbral\n" + kDashboardWithDialogsSnippet, size,
                       {{"panes", QVariant::fromValue(m_panes.get())}, {"router", QVariant::fromValue(&router)}})
                : load("import QtQuick\nimport Nimbral\n" + kDashboardPaneSnippet, size,
                       {{"panes", QVariant::fromValue(m_panes.get())}});
        if (root) waitForFrame();
        return root;
    }

    void click(QQuickItem *target) {
        ASSERT_TRUE(target);
        const QPoint centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
        QTest::mouseClick(&view(), Qt::LeftButton, Qt::NoModifier, centre);
    }

    void sendKey(Qt::Key key, bool autoRepeat) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_Space ? QStringLiteral(" ") : QString(),
                        autoRepeat);
        QCoreApplication::sendEvent(&view(), &press);
    }

    QString scrollBarPolicy() {
        QQuickItem *bar = visualItem("continue_watching_scrollbar");
        if (!bar) return QStringLiteral("no bar");
        const QMetaProperty policy = bar->metaObject()->property(bar->metaObject()->indexOfProperty("policy"));
        return QString::fromLatin1(policy.enumerator().valueToKey(policy.read(bar).toInt()));
    }

    void TearDown() override {
        while (router.isAnyOpen())
            router.closeTop();
        testing::spinUntil([] { return async::runningDetachedTasks() == 0; });
        LivePaneQmlFixture::TearDown();
        m_panes.reset();
        m_dialogs.reset();
    }

    ControllerRig rig;
    // The view models' own: the fixture's goes with the view, before they do.
    L10nBridge l10n{QLocale(QLocale::English)};
    HomeScreenState homeState;
    DialogRouter router{homeState};

private:
    std::unique_ptr<HomeScreenDialogs> m_dialogs;
    std::unique_ptr<HomeScreenPanes> m_panes;
};

TEST_F(HomeDashboardPaneTest, CloudReloadButtonReloadsTheCompanionAndPlaylists) {
    ASSERT_TRUE(loadPane());
    QQuickItem *button = item("home_cloud_reload_button");
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->property("styledPushButton").toBool());
    click(button);
    EXPECT_TRUE(testing::spinUntil([&] { return rig.controller().seams.count("reloadCompanionAndPlaylists") == 1; }));
}

TEST_F(HomeDashboardPaneTest, EnterAndSpaceOnAFocusedCardOpenItsSection) {
    ASSERT_TRUE(loadPane());
    PlayerControllerPeer &controller = rig.controller();
    const struct {
        const char *card;
        Qt::Key key;
        bool autoRepeat;
        ContentSection section;
    } cases[] = {
        {"home_card_movies", Qt::Key_Return, false, ContentSection::movies},
        {"home_card_series", Qt::Key_Space, false, ContentSection::series},
        {"home_card_movies", Qt::Key_Space, true, ContentSection::movies},
        {"home_card_series", Qt::Key_Enter, true, ContentSection::series},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.card) + (c.autoRepeat ? " repeat" : ""));
        controller.selectSection(ContentSection::liveTv);
        QQuickItem *card = item(QString::fromLatin1(c.card));
        ASSERT_TRUE(card);
        card->forceActiveFocus(Qt::TabFocusReason);
        ASSERT_TRUE(card->hasActiveFocus());
        sendKey(c.key, c.autoRepeat);
        EXPECT_EQ(controller.selectedSection(), c.section);
    }
}

// Opened with the pointer or with Space on its button, the switcher lights the active source and takes the keys:
// the arrows walk every entry down to "manage" at its end, Enter does what a click does, Escape closes. The focus
// is back on the button, unless the choice opened a dialog, which keeps it.
TEST_F(HomeDashboardPaneTest, TheSourceSwitcherAnswersTheKeysHoweverItOpened) {
    ASSERT_TRUE(loadPane({}, QSize(1280, 900), true));
    PlayerControllerPeer &controller = rig.controller();
    controller.m_savedSourceRecords = {testing::savedRecord("src_1"), testing::savedRecord("src_2")};
    controller.m_activeSourceId = QStringLiteral("src_2");
    emit controller.changed();
    QQuickItem *button = item("home_source_switcher_button");
    ASSERT_TRUE(button);
    ASSERT_TRUE(testing::spinUntil([&] { return button->property("text").toString().contains(u'2'); }));
    ASSERT_TRUE(waitForFrame());
    const auto lit = [&] { return testing::litEntries(view().contentItem()); };
    const auto shownEntry = [&](const char *value) {
        // In the window's overlay, which the pane's own walk does not reach.
        QQuickItem *entry =
            testing::QmlFixture::visualItem(QStringLiteral("home_source_switcher_entry_") + QLatin1String(value));
        return entry && entry->isVisible();
    };
    const auto open = [&](bool byPointer) {
        if (byPointer)
            click(button);
        else
            QTest::keyClick(&view(), Qt::Key_Space);
        return testing::spinUntil([&] { return shownEntry("manage"); });
    };
    const auto closedWithFocusOnButton = [&] {
        return testing::spinUntil([&] { return !shownEntry("manage"); }) && view().activeFocusItem() == button;
    };

    ASSERT_FALSE(button->hasActiveFocus());
    ASSERT_TRUE(open(true));
    EXPECT_EQ(lit(), QStringList{"home_source_switcher_entry_select:src_2"});
    QTest::keyClick(&view(), Qt::Key_Down);
    QTest::keyClick(&view(), Qt::Key_Escape);
    EXPECT_TRUE(closedWithFocusOnButton());

    ASSERT_TRUE(open(false));
    EXPECT_EQ(lit(), QStringList{"home_source_switcher_entry_select:src_2"});
    QStringList walked;
    for (int i = 0; i < 8; ++i) {
        QTest::keyClick(&view(), Qt::Key_Down);
        const QStringList now = lit();
        ASSERT_EQ(now.size(), 1);
        if (walked.isEmpty() || walked.back() != now.front()) walked << now.front();
    }
    EXPECT_EQ(walked, (QStringList{"home_source_switcher_entry_add_xtream", "home_source_switcher_entry_add_m3u",
                                   "home_source_switcher_entry_manage"}));
    QTest::keyClick(&view(), Qt::Key_Return);
    ASSERT_TRUE(testing::spinUntil([&] {
        const std::vector<int> ids = router.openDialogIds();
        return ids.size() == 1 && router.request(ids.back())->component == QStringLiteral("ManageSourcesDialog");
    }));
    EXPECT_TRUE(testing::spinUntil([&] { return !shownEntry("manage"); }));
    EXPECT_NE(view().activeFocusItem(), button) << "the dialog keeps the focus";
    router.closeTop();
    ASSERT_TRUE(testing::spinUntil([&] { return !router.isAnyOpen(); }));

    ASSERT_TRUE(open(true));
    EXPECT_EQ(lit(), QStringList{"home_source_switcher_entry_select:src_2"});
    QTest::keyClick(&view(), Qt::Key_Up);
    EXPECT_EQ(lit(), QStringList{"home_source_switcher_entry_select:src_1"});
    QTest::keyClick(&view(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(testing::spinUntil([&] { return controller.activeSourceId() == std::optional<QString>("src_1"); }));
    EXPECT_TRUE(closedWithFocusOnButton());
}

TEST_F(HomeDashboardPaneTest, ScrollBarIsPinnedFromThreeEntries) {
    ASSERT_TRUE(loadPane({movieEntry("1"), movieEntry("2")}));
    EXPECT_EQ(scrollBarPolicy(), "AsNeeded");

    PlayerControllerPeer &controller = rig.controller();
    const ContinueWatchingEntry third = movieEntry("3");
    controller.m_continueWatchingByKey.insertOrAssign(third.contentKey(), third);
    controller._invalidateContinueWatchingCache();
    emit controller.changed();
    ASSERT_TRUE(testing::spinUntil([&] { return visualItem("cw_card_movie:3") != nullptr; }));
    EXPECT_EQ(scrollBarPolicy(), "AlwaysOn");
}

TEST_F(HomeDashboardPaneTest, AWheelOverTheStripMovesItSideways) {
    ASSERT_TRUE(loadPane({movieEntry("1"), movieEntry("2"), movieEntry("3")}, QSize(900, 1400)));
    QQuickItem *strip = visualItem("continue_watching_strip");
    ASSERT_TRUE(strip);
    // The strip takes its width once the pane has its own: 900 less the margins, the frame and the padding.
    ASSERT_TRUE(testing::spinUntil([&] { return strip->width() == 900 - 2 * 24 - 2 - 40; }));
    // The list lays its cards out for that width, and learns its content width, only before the next frame.
    ASSERT_TRUE(waitForFrame());
    // Read each time: a card's width may still settle by a fraction of a pixel after the first frames.
    const auto extent = [&] { return strip->property("contentWidth").toDouble() - strip->width(); };
    ASSERT_GT(extent(), 150);
    const auto wheel = [&](QPoint angleDelta) {
        const QPointF centre = strip->mapToScene(QPointF(strip->width() / 2, strip->height() / 2));
        QWheelEvent event(centre, view().mapToGlobal(centre.toPoint()), QPoint(), angleDelta, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&view(), &event);
        return strip->property("contentX").toDouble() - strip->property("originX").toDouble();
    };
    // A wheel turned towards the user scrolls on, as it would scroll a page down.
    EXPECT_EQ(wheel(QPoint(0, -120)), 120);
    EXPECT_EQ(wheel(QPoint(30, -10)), 90);
    // The end may lie between two pixels, and the list stops on one. A card first made near the end corrects the
    // list's estimate of its width by a fraction of a pixel, and the list settles on the corrected end.
    wheel(QPoint(0, -1200));
    const auto position = [&] {
        return strip->property("contentX").toDouble() - strip->property("originX").toDouble();
    };
    EXPECT_TRUE(testing::spinUntil([&] { return std::abs(position() - extent()) <= 0.5; }))
        << position() << " against the end at " << extent();

    // Right to left, the list starts at the right and the same wheel moves it leftwards.
    services().l10n().setLocale(QLocale(QLocale::Arabic));
    ASSERT_TRUE(
        testing::spinUntil([&] { return strip->property("effectiveLayoutDirection").toInt() == Qt::RightToLeft; }));
    ASSERT_TRUE(waitForFrame()); // the list's start moves to the right with its layout
    strip->setProperty("contentX", strip->property("originX").toDouble() + extent());
    EXPECT_NEAR(wheel(QPoint(0, -120)), extent() - 120, 0.5);
    // The next test's view must not inherit a right-to-left scene.
    services().l10n().setLocale(QLocale(QLocale::English));
    ASSERT_TRUE(waitForFrame());
}

TEST_F(HomeDashboardPaneTest, RemoveButtonRemovesThatEntry) {
    ASSERT_TRUE(loadPane({movieEntry("1"), movieEntry("2")}));
    click(visualItem("cw_remove_movie:1"));
    ASSERT_TRUE(testing::spinUntil([&] { return visualItem("cw_card_movie:1") == nullptr; }));
    QStringList left;
    for (const ContinueWatchingEntry &entry : *rig.controller().continueWatchingEntries())
        left << entry.contentKey();
    EXPECT_EQ(left, QStringList{"movie:2"});
}

TEST_F(HomeDashboardPaneTest, PostersThatFailShowTheFallbackOfTheirKind) {
    testing::LoopbackHttpServer server;
    testing::ScriptedResponse poster;
    poster.body = testing::pngBytes(QSize(260, 390));
    server.route(QStringLiteral("/good.png"), poster);
    ASSERT_TRUE(loadPane({movieEntry("good", server.url("/good.png")), movieEntry("bad", server.url("/missing.png")),
                          episodeEntry("e1", server.url("/missing-too.png"))}));
    ASSERT_TRUE(testing::spinUntil([&] { return server.requests().size() >= 3; }));
    ASSERT_TRUE(testing::spinUntil([&] { return !visualItem("cw_fallback_movie:good")->isVisible(); }));

    const struct {
        QString key;
        int glyph;
    } failing[] = {{"movie:bad", static_cast<int>(GlyphItem::Glyph::Film)},
                   {"episode:s1:e1", static_cast<int>(GlyphItem::Glyph::VideoCollection)}};
    for (const auto &f : failing) {
        SCOPED_TRACE(f.key.toStdString());
        EXPECT_TRUE(visualItem("cw_fallback_" + f.key)->isVisible());
        EXPECT_EQ(visualItem("cw_fallback_icon_" + f.key)->property("glyph").toInt(), f.glyph);
    }
}

// At the window's default size a card is 392 wide: its buttons stay inside it and every label inside its button,
// in each of the nine languages, whether the language changes under the cards or the cards come while it is shown
// (as the saved list does after start-up, once the pane is laid out); both labels show whole.
TEST_F(HomeDashboardPaneTest, EveryCardButtonHoldsItsLabelInEveryLanguage) {
    ASSERT_TRUE(loadPane({}, QSize(1040, 760)));
    PlayerControllerPeer &controller = rig.controller();
    const std::vector<ContinueWatchingEntry> entries{movieEntry("1"), episodeEntry("e1", std::nullopt)};
    const auto showCards = [&](bool shown) {
        for (const ContinueWatchingEntry &entry : entries) {
            if (shown)
                controller.m_continueWatchingByKey.insertOrAssign(entry.contentKey(), entry);
            else
                controller.m_continueWatchingByKey.erase(entry.contentKey());
        }
        controller._invalidateContinueWatchingCache();
        emit controller.changed();
        return testing::spinUntil([&] { return (visualItem("cw_card_episode:s1:e1") != nullptr) == shown; }) &&
               waitForFrame();
    };
    const auto sceneRect = [](const QQuickItem *of) {
        return of->mapRectToScene(QRectF(0, 0, of->width(), of->height()));
    };
    // The drawn label: the first shown text among the button's items (a tooltip is no item of the button).
    const std::function<QQuickItem *(QQuickItem *)> labelOf = [&](QQuickItem *from) -> QQuickItem * {
        for (QQuickItem *child : from->childItems()) {
            if (!child->isVisible() || child->opacity() == 0) continue;
            if (child->inherits("QQuickText")) return child;
            if (QQuickItem *found = labelOf(child)) return found;
        }
        return nullptr;
    };
    const auto expectLabelsInside = [&] {
        for (const QString &key : {QStringLiteral("movie:1"), QStringLiteral("episode:s1:e1")}) {
            SCOPED_TRACE(key.toStdString());
            QQuickItem *resume = visualItem("cw_resume_" + key);
            QQuickItem *restart = visualItem("cw_restart_" + key);
            QQuickItem *card = visualItem("cw_card_" + key);
            ASSERT_TRUE(resume && restart && card);
            for (QQuickItem *button : {resume, restart}) {
                SCOPED_TRACE(button->objectName().toStdString());
                EXPECT_TRUE(sceneRect(card).contains(sceneRect(button))) << "the card cuts its button";
                QQuickItem *label = labelOf(button);
                ASSERT_TRUE(label);
                const QRectF box = sceneRect(button);
                const QRectF text = sceneRect(label);
                EXPECT_LE(label->property("contentWidth").toDouble(), label->width() + 0.5) << "painted past its box";
                EXPECT_GE(text.left(), box.left() - 0.5) << text.left() << " in " << box.left() << ".." << box.right();
                EXPECT_LE(text.right(), box.right() + 0.5)
                    << text.right() << " in " << box.left() << ".." << box.right();
            }
            EXPECT_FALSE(sceneRect(resume).intersects(sceneRect(restart)));
            // At this width each language's words fit whole, Start over's perhaps a little smaller.
            EXPECT_FALSE(labelOf(resume)->property("truncated").toBool()) << "Resume's label is cut";
            EXPECT_FALSE(labelOf(restart)->property("truncated").toBool()) << "Start over's label is cut";
        }
    };
    QString resumeLabel;
    for (const QLocale::Language language :
         {QLocale::English, QLocale::German, QLocale::Spanish, QLocale::French, QLocale::Italian, QLocale::Dutch,
          QLocale::Portuguese, QLocale::Turkish, QLocale::Arabic}) {
        SCOPED_TRACE(QLocale::languageToString(language).toStdString());
        l10n.setLocale(QLocale(language));
        services().l10n().setLocale(QLocale(language));
        if (!resumeLabel.isEmpty()) {
            SCOPED_TRACE("the language changed under the cards");
            // Each language names Resume its own way.
            ASSERT_TRUE(testing::spinUntil(
                [&] { return visualItem("cw_resume_movie:1")->property("text").toString() != resumeLabel; }));
            ASSERT_TRUE(waitForFrame());
            expectLabelsInside();
            ASSERT_TRUE(showCards(false));
        }
        SCOPED_TRACE("the cards came in the language");
        ASSERT_TRUE(showCards(true));
        expectLabelsInside();
        resumeLabel = visualItem("cw_resume_movie:1")->property("text").toString();
    }
}

} // namespace
} // namespace nimbral
