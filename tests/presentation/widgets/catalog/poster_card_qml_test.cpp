/*
 * Drives the movies pane with synthetic keyboard and mouse events and checks what its poster cards
 * do in response: what they open, which of them is lit, where badges and bars sit in a mirrored
 * layout, and what a recycled card still shows. The dialog test builds its own window from inline
 * QML, while the others load the pane through the shared fixture. Items are found by object name,
 * and results are read from their QML properties or from the controller. Some effects arrive only
 * after further events, so the tests spin or settle before they read them.
 */
#include "presentation/text_ink.h"
#include "presentation/widgets/catalog/catalog_pane_qml_fixture.h"
#include "support/controller/vod_fixtures.h"
#include "support/qml/window_activation.h"
#include "support/qstring_print.h"

#include <QPointer>
#include <QQmlComponent>
#include <QTest>
#include <QUrl>
#include <algorithm>
#include <memory>
#include <string>

namespace nimbral {
namespace {

using testing::PlayerControllerPeer;
using Kind = CatalogPaneViewModel::Kind;

class PosterCardQmlTest : public testing::CatalogPaneQmlFixture {
protected:
    // Closes the details through the controller, not through the user interface, then waits until
    // the first card exists and is enabled again, because a disabled card could not take the focus
    // for the next key. A failed assertion here leaves only this helper, so the caller still has
    // to check its card.
    void closeDetails() {
        rig.controller().closeSelectedMovie();
        settle();
        ASSERT_TRUE(testing::spinUntil([&] { return card(0) != nullptr && card(0)->isEnabled(); }));
    }
};

// Sends each key's release before its press. A lone release, such as one whose press went to
// another item, must not open a card, and checking again before the second release shows that the
// press alone opened it.
TEST_F(PosterCardQmlTest, AFocusedCardOpensOnEnterNumpadEnterAndSpaceKeyDownNotKeyUp) {
    ASSERT_TRUE(loadPane(3, QSize(948, 700)));
    // The numpad Enter is a key of its own in Qt and arrives with the keypad modifier, so a
    // handler that accepts only Key_Return, or only events without modifiers, would miss it.
    const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {
        {Qt::Key_Return, Qt::NoModifier}, {Qt::Key_Enter, Qt::KeypadModifier}, {Qt::Key_Space, Qt::NoModifier}};
    for (const auto &[key, modifiers] : keys) {
        SCOPED_TRACE(static_cast<int>(key));
        // The card is looked up again in each round, as the previous round opened and closed the
        // details.
        ASSERT_TRUE(card(0));
        card(0)->forceActiveFocus();
        ASSERT_TRUE(card(0)->hasActiveFocus());
        QTest::keyRelease(&view(), key, modifiers);
        // Gives anything the release might have queued a chance to run, so that the null check
        // below is not merely too early.
        QCoreApplication::processEvents();
        EXPECT_EQ(rig.controller().selectedMovie(), nullptr) << "a key-up opens nothing";

        QTest::keyPress(&view(), key, modifiers);
        ASSERT_NE(rig.controller().selectedMovie(), nullptr);
        EXPECT_EQ(rig.controller().selectedMovie()->id(), "m0");
        QTest::keyRelease(&view(), key, modifiers);
        closeDetails();
    }
    // Other keys pass on.
    card(0)->forceActiveFocus();
    // The last round has closed its details, so a selected movie here could only come from this
    // key.
    QTest::keyClick(&view(), Qt::Key_A);
    EXPECT_EQ(rig.controller().selectedMovie(), nullptr);
}

// Follows one card through unlit, hovered, favourite and unlit again, and clicks each control
// inside it. The card itself opens the details on a click, so a control that let its click through
// would show up as a selected movie.
TEST_F(PosterCardQmlTest, TheStarAndTheOverlayButtonsHandleTheirOwnClicks) {
    ASSERT_TRUE(loadPane(3, QSize(948, 700)));
    ASSERT_TRUE(card(1));
    EXPECT_EQ(shownItem(card(1), "movie_fav_m1"), nullptr) << "a plain movie's star shows only when lit";
    // Hovering lights the card. The star and the overlay appear after that, hence the spin before
    // they are looked up.
    QTest::mouseMove(&view(), centreOf(card(1)));
    ASSERT_TRUE(testing::spinUntil([&] { return shownItem(card(1), "movie_fav_m1") != nullptr; }));
    QQuickItem *star = shownItem(card(1), "movie_fav_m1");
    ASSERT_TRUE(shownItem(card(1), "movie_hover_play_m1"));
    // The star stays out of the tab order, so tabbing goes from card to card without a stop inside
    // each one.
    EXPECT_FALSE(star->property("activeFocusOnTab").toBool());

    QTest::mouseClick(&view(), Qt::LeftButton, Qt::NoModifier, centreOf(star));
    EXPECT_TRUE(rig.controller().favoriteMovieIds().contains(QStringLiteral("m1")));
    EXPECT_EQ(rig.controller().selectedMovie(), nullptr);
    settle();
    // Moves the pointer off the cards, so that what is left on this one comes from its favourite
    // mark and not from hover.
    QTest::mouseMove(&view(), QPoint(5, 5));
    ASSERT_TRUE(testing::spinUntil([&] { return shownItem(card(1), "movie_hover_play_m1") == nullptr; }));
    EXPECT_TRUE(shownItem(card(1), "movie_fav_m1")) << "a favourite keeps its star unlit";
    QTest::mouseMove(&view(), centreOf(card(1)));
    ASSERT_TRUE(testing::spinUntil([&] { return shownItem(card(1), "movie_hover_play_m1") != nullptr; }));

    // Play plays without opening the details; Details opens them.
    QQuickItem *play = shownItem(card(1), "movie_hover_play_m1");
    ASSERT_TRUE(play);
    // Without a focus policy, a click on Play leaves the keyboard focus where it was.
    EXPECT_EQ(play->property("focusPolicy").toInt(), Qt::NoFocus);
    QTest::mouseClick(&view(), Qt::LeftButton, Qt::NoModifier, centreOf(play));
    EXPECT_EQ(rig.controller().selectedMovie(), nullptr);
    QQuickItem *details = shownItem(card(1), "movie_hover_details_m1");
    ASSERT_TRUE(details);
    QTest::mouseClick(&view(), Qt::LeftButton, Qt::NoModifier, centreOf(details));
    ASSERT_NE(rig.controller().selectedMovie(), nullptr);
    EXPECT_EQ(rig.controller().selectedMovie()->id(), "m1");
}

// The movies pane in an application window, as the player shows it, with the sources menu and a routed dialog
// as the top bar and the dialog host show them: the menu takes the focus and its entry opens the modal dialog
// before the menu closes; the dialog's Done button lies over `dialogAt` and closes and destroys it. A popup
// that closes hands the focus back to the window's content, where the pane's items keep theirs.
const QByteArray kPaneWindowWithMenuAndDialog = R"(
import QtQuick
import QtQuick.Controls
import Nimbral

ApplicationWindow {
    id: window
    required property CatalogPaneViewModel viewModel
    required property MovieDetailsViewModel detailsViewModel
    property point dialogAt
    property Popup dialog: null
    function openMenu(x, y) {
        menu.x = x
        menu.y = y
        menu.open()
    }

    width: 948
    height: 900

    MoviesPane {
        anchors.fill: parent
        viewModel: window.viewModel
        detailsViewModel: window.detailsViewModel
    }
    Popup {
        id: menu
        focus: true
        padding: 0
        width: 200
        height: 48
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

        FilledButton {
            objectName: "menu_entry_button"
            anchors.fill: parent
            text: "Manage"
            onClicked: {
                window.dialog = dialogComponent.createObject(window.contentItem, {x: window.dialogAt.x - 120,
                                                                                  y: window.dialogAt.y - 80})
                window.dialog.open()
                menu.close()
            }
        }
    }
    Component {
        id: dialogComponent

        Popup {
            id: popup
            modal: true
            dim: true
            focus: true
            padding: 0
            width: 240
            height: 160
            closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
            onClosed: popup.destroy()

            FilledButton {
                objectName: "dialog_done_button"
                anchors.centerIn: parent
                text: "Done"
                onClicked: popup.close()
            }
        }
    }
}
)";

// A dialog opened from a menu and closed with the pointer over another card: once the pointer moves, only the
// card under it is lit, whether the pointer or the keyboard lit a card before, and whether Done or Escape
// closed the dialog. The focus a closing popup hands back to a card is no keyboard focus of the user's.
TEST_F(PosterCardQmlTest, AfterADialogClosesOnlyTheCardUnderThePointerIsLit) {
    // Only the models come from the fixture. The pane itself is created in the window below,
    // because popups need an ApplicationWindow's overlay and focus handling to behave as they do
    // in the player.
    ASSERT_TRUE(buildPaneModels(12));
    QQmlComponent component(view().engine());
    component.setData(kPaneWindowWithMenuAndDialog, QUrl(QStringLiteral("qrc:/fixture/PaneWindow.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    // An object created by a component without a parent belongs to the caller, so the unique_ptr
    // destroys the window, and the pane in it, when the test returns.
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(
        component.createWithInitialProperties({{"viewModel", QVariant::fromValue(m_viewModel.get())},
                                               {"detailsViewModel", QVariant::fromValue(m_details.get())}})));
    ASSERT_TRUE(window);
    window->show();
    // Active focus and key events need an active window, so nothing below would be reliable before
    // this.
    ASSERT_TRUE(testing::activateWindow(window.get()));
    QQuickItem *content = window->contentItem();
    const auto cardAt = [&](int index) { return shownItem(content, QStringLiteral("movie_card_m%1").arg(index)); };
    // Waits for an item to become visible and returns it, or null when the wait runs out, so each
    // caller asserts the result.
    const auto shown = [&](const char *name) {
        QQuickItem *found = nullptr;
        testing::spinUntil([&] { return (found = shownItem(content, QString::fromLatin1(name))) != nullptr; });
        return found;
    };
    ASSERT_TRUE(testing::spinUntil([&] { return cardAt(0) && cardAt(7); }));
    // The QML places the dialog 120 left of and 80 above this point, which is half its 240 by 160
    // size. The dialog is therefore centred on card 7, and so is its Done button.
    window->setProperty("dialogAt", QPointF(centreOf(cardAt(7))));
    // A spot in the pane away from the cards used here. It parks the pointer between rounds and is
    // also where the menu opens.
    const QPoint aside(700, 30);

    struct Case {
        const char *name;
        bool keyboardFirst;
        bool byEscape;
    };
    // Crosses both ways of lighting the first card with both ways of closing the dialog. The
    // keyboard rounds matter because the focus then returns to a card that was lit by focus.
    const Case cases[] = {
        {"the pointer lit a card, Done", false, false},
        {"the pointer lit a card, Escape", false, true},
        {"the keyboard lit a card, Done", true, false},
        {"the keyboard lit a card, Escape", true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.keyboardFirst) {
            // The pointer has to leave the cards first, or hover could light one and hide whether
            // the keyboard did.
            QTest::mouseMove(window.get(), aside);
            // Focus is given with the Tab reason, as real keyboard navigation gives it, and Left
            // then moves it from card 1 to card 0. Both ways of starting a round thus end with
            // card 0 lit.
            cardAt(1)->forceActiveFocus(Qt::TabFocusReason);
            QTest::keyClick(window.get(), Qt::Key_Left);
        } else {
            QTest::mouseMove(window.get(), centreOf(cardAt(0)));
        }
        ASSERT_TRUE(testing::spinUntil([&] { return cardAt(0)->property("lit").toBool(); }));

        QMetaObject::invokeMethod(window.get(), "openMenu", Q_ARG(QVariant, QVariant(aside.x())),
                                  Q_ARG(QVariant, QVariant(aside.y())));
        QQuickItem *entry = shown("menu_entry_button");
        ASSERT_TRUE(entry);
        QTest::mouseMove(window.get(), centreOf(entry));
        QTest::mouseClick(window.get(), Qt::LeftButton, Qt::NoModifier, centreOf(entry));
        // The dialog destroys itself once closed, so a guarded pointer is needed: it turns null on
        // destruction, where a raw pointer would dangle.
        QPointer<QObject> dialog = window->property("dialog").value<QObject *>();
        ASSERT_TRUE(dialog);
        QQuickItem *done = shown("dialog_done_button");
        ASSERT_TRUE(done);

        // The pointer crosses the dialog to its button, over the other card.
        QTest::mouseMove(window.get(), centreOf(done) - QPoint(40, 0));
        QTest::mouseMove(window.get(), centreOf(done));
        if (c.byEscape)
            QTest::keyClick(window.get(), Qt::Key_Escape);
        else
            QTest::mouseClick(window.get(), Qt::LeftButton, Qt::NoModifier, centreOf(done));
        // QML's destroy() deletes the object later, from the event loop, so the test has to spin
        // until the dialog is really gone.
        ASSERT_TRUE(testing::spinUntil([&] { return dialog.isNull(); }));
        // Done was centred on card 7, so the pointer is already over it. The offset of one pixel
        // makes this a real change of position, which is what should light the card.
        QTest::mouseMove(window.get(), centreOf(cardAt(7)) + QPoint(1, 1));

        EXPECT_TRUE(testing::spinUntil([&] { return cardAt(7)->property("lit").toBool(); }));
        // Lets remaining changes run first, so that a card lit or unlit late is seen by the loop
        // below.
        QCoreApplication::processEvents();
        QList<QQuickItem *> cards;
        // Checks every card on show and not just cards 0 and 7, since the returned focus could
        // light a card that the test never touched.
        shownCards(shownItem(content, QStringLiteral("movies_catalog_grid_view")), cards);
        for (QQuickItem *other : cards)
            EXPECT_EQ(other->property("lit").toBool(), other == cardAt(7)) << other->objectName().toStdString();

        // Unlights card 7, so the next round starts without a lit card left over from this one.
        QTest::mouseMove(window.get(), aside);
        ASSERT_TRUE(testing::spinUntil([&] { return !cardAt(7)->property("lit").toBool(); }));
    }
    // Lets running poster loads end while the window still exists.
    testing::spinUntil([&] { return !anyPosterLoading(content); });
}

// Leaves an edit waiting on the search timer before clicking the button, so the test covers both
// the report at once and the cancelling of the delayed one.
TEST_F(PosterCardQmlTest, TheClearButtonEmptiesTheFieldAndReportsAtOnce) {
    QQuickItem *root = loadPane(3, QSize(948, 700));
    ASSERT_TRUE(root);
    QQuickItem *field = visualItem("movies_search_field");
    ASSERT_TRUE(field);
    // The search field wraps an inner input item, and typed keys reach the text only when that one
    // has the focus.
    field->property("input").value<QQuickItem *>()->forceActiveFocus();
    for (const char key : std::string("film 1"))
        QTest::keyClick(&view(), key);
    // Fires the debounce timer by hand, so the query is reported without any real waiting.
    ASSERT_TRUE(rig.timers->fire(CatalogPaneViewModel::searchTimerName(Kind::Movies)));
    ASSERT_EQ(rig.controller().movieSearchQuery(), "film 1");
    QTest::keyClick(&view(), 'x'); // an edit still waiting to be reported
    ASSERT_TRUE(rig.timers->isActive(CatalogPaneViewModel::searchTimerName(Kind::Movies)));

    // The button is found by its themeButton property and its visibility among the field's direct
    // children.
    QQuickItem *clear = nullptr;
    for (QQuickItem *child : field->childItems())
        if (child->property("themeButton").toBool() && child->isVisible()) clear = child;
    ASSERT_TRUE(clear) << "the clear button shows while there is text";
    QTest::mouseClick(&view(), Qt::LeftButton, Qt::NoModifier, centreOf(clear));
    EXPECT_EQ(rig.controller().movieSearchQuery(), "");
    // A timer still running would report a second time after the field was cleared.
    EXPECT_FALSE(rig.timers->isActive(CatalogPaneViewModel::searchTimerName(Kind::Movies)));
    EXPECT_EQ(field->property("text").toString(), "");
    EXPECT_FALSE(clear->isVisible());
}

// Mirroring should move the badge to the other corner and reverse the grid, yet the badge's text
// and the bar's filling keep their direction. Each position is therefore compared in scene or card
// coordinates.
TEST_F(PosterCardQmlTest, InArabicTheRatingBadgeAndTheResumeBarStayLeftToRight) {
    services().l10n().setLocale(QLocale(QLocale::Arabic));
    // The callback puts the entry straight into the controller's map, so it also has to invalidate
    // the cached list, or the pane could be given the list from before the insertion.
    ASSERT_TRUE(loadPane(3, QSize(948, 700), [](PlayerControllerPeer &controller) {
        controller.m_continueWatchingByKey.insertOrAssign(
            ContinueWatchingEntry::movieKey(u"m0"),
            testing::movieEntry("m0", 1500, Instant::fromMillis(1'760'000'000'000, false))); // a quarter
        controller._invalidateContinueWatchingCache();
    }));
    settle();
    QQuickItem *movie = card(0);
    ASSERT_TRUE(movie);
    // The first card sits at the right in a mirrored grid.
    EXPECT_GT(movie->mapToScene(QPointF(0, 0)).x(), card(1)->mapToScene(QPointF(0, 0)).x());

    QQuickItem *rating = shownItem(movie, "poster_card_rating_text");
    ASSERT_TRUE(rating);
    // U+200E is the left-to-right mark. Put first, it fixes the direction of a text that starts
    // with a star, which has no direction of its own. The value property below is the same text
    // without the mark.
    EXPECT_TRUE(rating->property("text").toString().startsWith(QChar(0x200E))) << "runs left to right";
    EXPECT_EQ(rating->property("value").toString(), "★ 7.3");
    // At the trailing corner: the left one in Arabic.
    EXPECT_LT(rating->mapToItem(movie, QPointF(0, 0)).x(), movie->width() / 2);

    QQuickItem *track = shownItem(movie, "poster_card_progress_track");
    QQuickItem *fill = shownItem(movie, "poster_card_progress_fill");
    ASSERT_TRUE(track && fill);
    // Only equal left edges show the direction. A quarter-wide fill that started at the right
    // would have its left edge three quarters of the track's width further in.
    EXPECT_NEAR(fill->mapToScene(QPointF(0, 0)).x(), track->mapToScene(QPointF(0, 0)).x(), 0.01)
        << "fills from the left";
    EXPECT_NEAR(fill->width(), track->width() * 0.25, 0.01);
    // The second card has neither progress nor rating, so both items must be absent and not just
    // empty.
    EXPECT_EQ(shownItem(card(1), "poster_card_progress_track"), nullptr);
    EXPECT_EQ(shownItem(card(1), "poster_card_rating_text"), nullptr);
}

// A Latin title or category too long for its card is cut at its own end in Arabic too, where the grid mirrors.
TEST_F(PosterCardQmlTest, ALatinTitleAndCategoryAreCutAtTheirEndInEitherDirection) {
    // Set before the pane is loaded, since it shapes the items while they are made. Only the first
    // movie gets the long texts.
    shapeMovie = [](int index, VodItem::Fields &fields) {
        if (index != 0) return;
        fields.name = u"The Midnight Kingdom of the Northern Lights and the Sea"_qs;
        fields.category = u"Documentaries from the Far North"_qs;
    };
    ASSERT_TRUE(loadPane(3, QSize(948, 700)));
    for (const QLocale::Language language : {QLocale::Arabic, QLocale::English}) {
        SCOPED_TRACE(QLocale::languageToString(language).toStdString());
        // The language changes on the loaded pane, so this also covers cards that are already laid
        // out and have to turn round.
        services().l10n().setLocale(QLocale(language));
        settle();
        ASSERT_TRUE(waitForFrame());
        ASSERT_TRUE(card(0));
        for (const char *name : {"poster_card_title", "poster_card_subtitle"}) {
            SCOPED_TRACE(name);
            QQuickItem *text = shownItem(card(0), QString::fromLatin1(name));
            ASSERT_TRUE(text);
            // Without this check a text that fits would have no ellipsis, and the side tested next
            // would mean nothing.
            ASSERT_TRUE(text->property("truncated").toBool());
            // Latin text ends at its right in both layouts. An ellipsis on the left would mean
            // that the mirrored alignment had also cut the beginning of the text.
            EXPECT_EQ(testing::ellipsisSide(text), testing::EllipsisSide::Right);
        }
    }
}

// Jumps through a long grid and compares each card object before and after. An object that now has
// another item's id was reused, and must already have dropped the old poster and the old hover
// light.
TEST_F(PosterCardQmlTest, AfterAFlingNoReusedCardShowsAnotherItemsPosterOrHover) {
    // Every poster is already decoded, so a card shows its image as soon as it asks.
    QQuickItem *root = loadPane(200, QSize(948, 900));
    ASSERT_TRUE(root);
    auto posterOf = [](QQuickItem *card) { return shownItem(card, QStringLiteral("poster_card_artwork")); };
    // Reads the source of the image now in front, or an empty URL when there is none, which counts
    // as showing nothing.
    auto frontSource = [&](QQuickItem *card) {
        QObject *front = posterOf(card)->property("front").value<QObject *>();
        return front ? front->property("source").toUrl() : QUrl();
    };
    ASSERT_TRUE(testing::spinUntil([&] { return card(0) && posterOf(card(0))->property("imageShown").toBool(); }));
    // Stays the same point of the view for the whole test, whichever card scrolls beneath it.
    const QPoint pointer = centreOf(card(0));

    int reused = 0;
    for (const double offset : {4000.0, 9000.0, 2000.0}) {
        SCOPED_TRACE(offset);
        // The card under the pointer is lit, and every card shows its poster.
        QTest::mouseMove(&view(), pointer + QPoint(1, 0));
        QTest::mouseMove(&view(), pointer);
        QList<QQuickItem *> before;
        shownCards(grid(), before);
        ASSERT_TRUE(testing::spinUntil([&] {
            return std::any_of(before.cbegin(), before.cend(),
                               [](QQuickItem *shown) { return shown->property("lit").toBool(); });
        }));
        // Keyed by the card object, because that is what survives reuse while its itemId changes.
        QHash<QQuickItem *, QString> itemOf;
        for (QQuickItem *shown : before)
            itemOf.insert(shown, shown->property("itemId").toString());

        // The grid's origin can shift as it lays out rows, so the offset counts from originY and
        // not from zero. The three offsets go down, further down and back up.
        grid()->setProperty("contentY", grid()->property("originY").toDouble() + offset);
        // Checked before any event: what a reused card shows now it kept from its previous item.
        QList<QQuickItem *> after;
        shownCards(grid(), after);
        for (QQuickItem *shown : after) {
            // Skips newly created cards and those that kept their item, as neither can show
            // anything left over.
            if (!itemOf.contains(shown) || itemOf.value(shown) == shown->property("itemId").toString()) continue;
            ++reused;
            SCOPED_TRACE(shown->objectName().toStdString());
            const QUrl source = frontSource(shown);
            // An empty front is allowed while the new poster is on its way; only a foreign one is
            // wrong.
            EXPECT_TRUE(source.isEmpty() || source == QUrl(shown->property("posterSource").toString()))
                << source.toString().toStdString();
            const QRectF area = shown->mapRectToScene(QRectF(0, 0, shown->width(), shown->height()));
            // The card that landed under the pointer may rightly be lit, so just the others are
            // checked.
            if (!area.contains(pointer)) {
                EXPECT_FALSE(shown->property("lit").toBool()) << "only under the pointer";
            }
        }
        after.clear();
        // The list is collected anew on each poll, as the set of visible cards can still change
        // while the grid settles.
        ASSERT_TRUE(testing::spinUntil([&] {
            after.clear();
            shownCards(grid(), after);
            return std::all_of(after.cbegin(), after.cend(),
                               [&](QQuickItem *shown) { return posterOf(shown)->property("imageShown").toBool(); });
        }));
        for (QQuickItem *shown : after)
            EXPECT_EQ(frontSource(shown), QUrl(shown->property("posterSource").toString()));
    }
    // Had no card been reused, the checks on reused cards would have been skipped and the test
    // would pass without proving anything.
    EXPECT_GT(reused, 0) << "the grid reuses its cards";
}

} // namespace
} // namespace nimbral
