/*
 * Drives the movies pane in a window with synthetic mouse, wheel and key events and checks its
 * geometry, focus and state. Each test loads the fixture's library of "Film n" movies, finds items
 * by object name, acts, and lets the posted work and the frames after it reach the scene before it
 * measures. Typed searches wait on the rig's timers, which a test fires by hand. The literal grid
 * positions assume a window 948 wide, thus 900 of content, five columns and a row stride of 342.4,
 * unless a test sets another width.
 */
#include "l10n/nimbral_localization.h"
#include "presentation/screens/workspace_layout.h"
#include "presentation/text_ink.h"
#include "presentation/theme/theme.h"
#include "presentation/widgets/catalog/catalog_pane_qml_fixture.h"
#include "presentation/widgets/controls/glyph_item.h"
#include "support/qstring_print.h"

#include <QPointer>
#include <QTest>
#include <algorithm>
#include <string>

namespace nimbral {
namespace {

using CatalogPaneQmlTest = testing::CatalogPaneQmlFixture;

TEST_F(CatalogPaneQmlTest, FiveColumnsAt900AndTheTopItemStaysAtTheTopAcrossAResize) {
    QQuickItem *root = loadPane(200, QSize(948, 900));
    ASSERT_TRUE(root);
    ASSERT_TRUE(grid());
    // With no cache buffer the grid builds no rows outside its view, and with reuse on it pools
    // the cards that leave; the count of built cards in the scrolling test rests on both.
    EXPECT_EQ(grid()->property("cacheBuffer").toInt(), 0);
    EXPECT_TRUE(grid()->property("reuseItems").toBool());

    // Content width 900: five columns, item 5 opens the second row.
    ASSERT_TRUE(card(5));
    EXPECT_EQ(cardTop(4), cardTop(0));
    EXPECT_GT(cardTop(5), cardTop(0));
    EXPECT_DOUBLE_EQ(cardLeft(0), 24);
    // Five cards and four gaps of 18 fill the 900 at 165.6 a card, so neighbouring columns start
    // 183.6 apart and card 4 starts at 24 + 734.4 = 758.4.
    EXPECT_NEAR(cardLeft(4), 24 + 4 * 183.6, 1e-6);

    // At 1000 the row at the top is row 2, since (1000 - 18) / 342.4 is 2.87, and that row starts
    // with item 10.
    setOffset(1000);
    settle();
    // A width of 648 leaves 600 for the content, hence three columns with a row stride of 376.
    // Item 10 then falls in row 10 / 3 = 3, whose top lies at 18 + 3 * 376 = 1146; that is the
    // offset the grid has to reach by itself.
    root->setWidth(648);
    ASSERT_TRUE(testing::spinUntil([&] { return std::abs(offset() - 1146) < 0.01; })) << "offset " << offset();
    settle();
    // Within the half pixel that the after-frame correction leaves alone: the grid view places its rows on an
    // origin of its own, which the relayout for the narrower (wrapped) header may nudge by a fraction.
    EXPECT_NEAR(offset(), 1146, 0.5);
    // Item 10's row (items 9 to 11) is at the top of the view.
    ASSERT_TRUE(card(10));
    EXPECT_NEAR(cardTop(10), 0, 0.5);
    EXPECT_EQ(cardTop(9), cardTop(10));
    // Item 12 opens the next row of three, so this difference is the row stride itself and does
    // not depend on where the grid puts its origin.
    ASSERT_TRUE(card(12));
    EXPECT_NEAR(cardTop(12) - cardTop(10), 376, 0.01);
}

// The sort drop-down in the movies pane of a window at its first size: in every language the closed box shows
// each order's whole label, clear of its arrow; its list lies on the raised surface from the box's start edge,
// the chosen order checked in the accent, and a choice there sorts.
TEST_F(CatalogPaneQmlTest, TheSortDropDownShowsEachWholeLabelAndAThemedListInEveryLanguage) {
    WorkspaceLayout::Flags flags;
    flags.hasPlaylist = true;
    flags.section = ContentSection::movies;
    // The pane's width comes from the window layout rather than from a number here, so the labels
    // are tried in the space that layout gives them at 1280 by 800.
    const WorkspaceLayout::Layout layout = WorkspaceLayout::compute(1280, 800, flags, {});
    ASSERT_TRUE(layout.shown.moviesPane);
    ASSERT_TRUE(loadPane(3, QSize(static_cast<int>(layout.movies.width), 700)));
    const QString key = QStringLiteral("movies_sort_dropdown");
    // The list lies in the window's overlay, outside the pane.
    const auto find = [this](const QString &name) { return testing::QmlFixture::visualItem(name); };
    // A missing item gives a null rectangle. `QRectF::contains` refuses one, so the box check
    // below fails for it, whereas the check for no overlap alone would pass.
    const auto sceneRect = [&](const QString &name) {
        QQuickItem *found = find(name);
        return found ? found->mapRectToScene(QRectF(0, 0, found->width(), found->height())) : QRectF();
    };
    const auto colorOf = [&](const QString &name) {
        QQuickItem *found = find(name);
        return found ? found->property("color").value<QColor>() : QColor();
    };
    const auto click = [this](const QRectF &area) {
        QTest::mouseClick(&view(), Qt::LeftButton, Qt::NoModifier, area.center().toPoint());
    };

    for (const NimbralLanguageOption &language : NimbralLocalization::languageOptions()) {
        SCOPED_TRACE(language.code.toStdString());
        services().l10n().setLocale(QLocale(language.code));
        for (const CatalogSortOrder order : {CatalogSortOrder::sourceOrder, CatalogSortOrder::titleAsc,
                                             CatalogSortOrder::ratingDesc, CatalogSortOrder::yearDesc}) {
            SCOPED_TRACE(static_cast<int>(order));
            rig.controller().setMovieSortOrder(order);
            settle();
            ASSERT_TRUE(waitForFrame());
            QQuickItem *label = find(key + u"_label"_qs);
            ASSERT_TRUE(label);
            // The order's number indexes the entries, so the enum and `sortEntries` have to stay
            // in the same sequence.
            EXPECT_EQ(label->property("value").toString(),
                      m_viewModel->texts().sortEntries.at(static_cast<int>(order)));
            EXPECT_FALSE(label->property("truncated").toBool()) << "the label is cut";
            const QRectF box = sceneRect(key);
            const QRectF text = sceneRect(key + u"_label"_qs);
            const QRectF arrow = sceneRect(key + u"_arrow"_qs);
            EXPECT_TRUE(box.contains(text) && box.contains(arrow));
            EXPECT_FALSE(arrow.intersects(text));
            // Left to right, the arrow's centre lies right of the text's and both sides are false;
            // right to left, it lies left of it and both are true.
            EXPECT_EQ(arrow.center().x() < text.center().x(), language.isRtl) << "the arrow sits at the end";
        }

        // The list of the last order chosen.
        click(sceneRect(key));
        ASSERT_TRUE(shownVisualItem(key + u"_option_3"_qs));
        ASSERT_TRUE(waitForFrame());
        EXPECT_EQ(colorOf(key + u"_popup_surface"_qs), Theme::raised());
        const QRectF box = sceneRect(key);
        const QRectF list = sceneRect(key + u"_popup_surface"_qs);
        EXPECT_NEAR(language.isRtl ? list.right() : list.left(), language.isRtl ? box.right() : box.left(), 0.5);
        for (int option = 0; option < 4; ++option) {
            SCOPED_TRACE(option);
            const QString name = key + u"_option_"_qs + QString::number(option);
            // The loop above ended on `yearDesc`, the fourth order, so option 3 is the one to be
            // checked and accented.
            const bool chosen = option == 3;
            EXPECT_EQ(colorOf(name + u"_label"_qs), chosen ? Theme::accent() : Theme::primaryText());
            QQuickItem *check = find(name + u"_check"_qs);
            QQuickItem *label = find(name + u"_label"_qs);
            ASSERT_TRUE(check && label);
            EXPECT_EQ(check->property("glyph").toInt(),
                      static_cast<int>(chosen ? GlyphItem::Glyph::Check : GlyphItem::Glyph::None));
            EXPECT_FALSE(label->property("truncated").toBool());
            EXPECT_EQ(sceneRect(name + u"_check"_qs).center().x() > sceneRect(name + u"_label"_qs).center().x(),
                      language.isRtl)
                << "the check leads the label";
        }
        // Option 0 is not the order in force, so the expectation below holds only if the click
        // reached the controller.
        click(sceneRect(key + u"_option_0"_qs));
        settle();
        EXPECT_EQ(rig.controller().movieSortOrder(), CatalogSortOrder::sourceOrder);
        // The next language has to find the list closed, because it opens it with a click on the
        // box. The popup's items may be gone or merely hidden by then, so either counts as closed.
        ASSERT_TRUE(testing::spinUntil(
            [&] { return !find(key + u"_popup_surface"_qs) || !find(key + u"_popup_surface"_qs)->isVisible(); }));
    }
}

// Reached by Tab from the search field, the sort box wears its focus ring, and keeps it while it keeps the focus:
// after a choice made with Space, Down and Enter, and after a list closed with Escape.
TEST_F(CatalogPaneQmlTest, TheSortBoxKeepsItsFocusRingAfterAKeyboardChoice) {
    ASSERT_TRUE(loadPane(3, QSize(948, 700)));
    QQuickItem *box = visualItem("movies_sort_dropdown");
    QQuickItem *input = visualItem("movies_search_field_input");
    ASSERT_TRUE(box && input);
    auto *popup = box->property("popup").value<QObject *>();
    ASSERT_TRUE(popup);
    // The ring is read off the box's background as a border 2 wide in the accent colour. A missing
    // background or border yields false rather than a crash.
    const auto ringShown = [&] {
        auto *background = box->property("background").value<QQuickItem *>();
        QObject *border = background ? background->property("border").value<QObject *>() : nullptr;
        return border && border->property("width").toDouble() == 2 &&
               border->property("color").value<QColor>() == Theme::accent();
    };
    const QPoint field = input->mapToScene(QPointF(input->width() / 2, input->height() / 2)).toPoint();
    // The click only puts the focus in the field. The Tab after it is what matters, because
    // `visualFocus` stands for focus gained by the keyboard, not by the mouse.
    QTest::mouseClick(&view(), Qt::LeftButton, Qt::NoModifier, field);
    ASSERT_EQ(view().activeFocusItem(), input);
    QTest::keyClick(&view(), Qt::Key_Tab);
    ASSERT_EQ(view().activeFocusItem(), box);
    ASSERT_TRUE(waitForFrame());
    EXPECT_TRUE(ringShown()) << "reached by Tab";

    struct Step {
        const char *name;
        std::vector<Qt::Key> keysInList;
        CatalogSortOrder sorted;
    };
    // Each step builds on the order the last one left. Down and Return move from `sourceOrder` to
    // `titleAsc`; Down and Escape move the highlight but choose nothing; Down and Enter then reach
    // `ratingDesc`, one past `titleAsc`. Had the escaped highlight stuck, the last step would land
    // on `yearDesc`.
    const Step steps[] = {
        {"a choice", {Qt::Key_Down, Qt::Key_Return}, CatalogSortOrder::titleAsc},
        {"a list closed", {Qt::Key_Down, Qt::Key_Escape}, CatalogSortOrder::titleAsc},
        {"another choice", {Qt::Key_Down, Qt::Key_Enter}, CatalogSortOrder::ratingDesc},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        QTest::keyClick(&view(), Qt::Key_Space);
        // `opened` turns true once the popup is fully open, so the keys that follow go to a list
        // that is ready for them.
        ASSERT_TRUE(testing::spinUntil([&] { return popup->property("opened").toBool(); }));
        for (const Qt::Key key : step.keysInList)
            QTest::keyClick(&view(), key);
        ASSERT_TRUE(testing::spinUntil([&] { return !popup->property("visible").toBool(); }));
        settle();
        ASSERT_TRUE(waitForFrame());
        EXPECT_EQ(rig.controller().movieSortOrder(), step.sorted);
        EXPECT_EQ(view().activeFocusItem(), box);
        // Having the focus back is not enough: it must still count as keyboard focus, which a
        // return from a popup could lose.
        EXPECT_TRUE(box->property("visualFocus").toBool());
        EXPECT_TRUE(ringShown());
    }

    // The ring goes with the focus.
    QTest::keyClick(&view(), Qt::Key_Tab);
    ASSERT_NE(view().activeFocusItem(), box);
    ASSERT_TRUE(waitForFrame());
    EXPECT_FALSE(ringShown());
}

// A change between languages of either direction keeps the grid's top row at the top of the view.
TEST_F(CatalogPaneQmlTest, ALanguageChangeKeepsTheGridsPlace) {
    QQuickItem *root = loadPane(200, QSize(948, 900));
    ASSERT_TRUE(root);
    // Row 3 starts with item 15 and lies at 18 + 3 * 342.4 in the content, so at this offset its
    // top is 18 below the edge of the view.
    setOffset(3 * 342.4);
    settle();
    ASSERT_TRUE(card(15));
    const double topBefore = cardTop(15);
    ASSERT_NEAR(topBefore, 18, 0.5);
    // The sequence leaves Arabic for each of the other two languages, comes back into it, and has
    // one change, French to English, without a turn of direction. `topBefore` stays the first
    // value throughout, so small drifts would add up and show.
    for (const QLocale::Language language :
         {QLocale::Arabic, QLocale::French, QLocale::English, QLocale::Arabic, QLocale::English}) {
        SCOPED_TRACE(QLocale::languageToString(language).toStdString());
        services().l10n().setLocale(QLocale(language));
        settle();
        ASSERT_TRUE(waitForFrame());
        ASSERT_TRUE(card(15));
        EXPECT_NEAR(cardTop(15), topBefore, 0.5);
        // The cards still mirror with the language: the row's first card at its start.
        const bool rtl = language == QLocale::Arabic;
        EXPECT_EQ(card(15)->mapToScene(QPointF(0, 0)).x() > card(16)->mapToScene(QPointF(0, 0)).x(), rtl);
        QQuickItem *bar = visualItem("movies_catalog_scroll_bar");
        ASSERT_TRUE(bar && bar->isVisible());
        EXPECT_EQ(bar->mapToScene(QPointF(0, 0)).x() < grid()->width() / 2, rtl) << "the scroll bar at the end side";
        // And the right arrow goes to the card on the right.
        card(16)->forceActiveFocus();
        QTest::keyClick(&view(), Qt::Key_Right);
        ASSERT_TRUE(view().activeFocusItem());
        EXPECT_EQ(view().activeFocusItem()->objectName(), rtl ? u"movie_card_m15"_qs : u"movie_card_m17"_qs);
    }
}

// The header's icon and counter sit on the middle of the title's letters in either script: an Arabic fallback
// font needs a taller line than the Latin one.
TEST_F(CatalogPaneQmlTest, TheHeadersIconAndCounterSitOnTheTitlesLine) {
    ASSERT_TRUE(loadPane(20, QSize(1280, 800)));
    for (const QLocale::Language language : {QLocale::English, QLocale::Arabic}) {
        SCOPED_TRACE(QLocale::languageToString(language).toStdString());
        services().l10n().setLocale(QLocale(language));
        settle();
        ASSERT_TRUE(waitForFrame());
        QQuickItem *title = visualItem("movies_catalog_title");
        QQuickItem *icon = visualItem("movies_catalog_icon");
        QQuickItem *counter = visualItem("movies_catalog_counter");
        ASSERT_TRUE(title && icon && counter);
        // The title's letters, also where they reach past its box.
        const auto [top, bottom] = testing::inkRowsInWindow(view(), title, 16, visualItem("pane"));
        ASSERT_GE(top, 0);
        const double lineMiddle = (top + bottom) / 2.0;
        const auto middleOf = [](QQuickItem *item) { return item->mapToScene(QPointF(0, item->height() / 2)).y(); };
        // The chip is the counter's parent, so the parent's middle and edges are measured here,
        // not those of the text inside it.
        EXPECT_NEAR(middleOf(counter->parentItem()), lineMiddle, 2) << "the counter's chip";
        EXPECT_NEAR(middleOf(icon), lineMiddle, 2) << "the icon";
        const QRectF chip = counter->parentItem()->mapRectToScene(
            QRectF(0, 0, counter->parentItem()->width(), counter->parentItem()->height()));
        const QRectF titleBox = title->mapRectToScene(QRectF(0, 0, title->width(), title->height()));
        // The chip follows the title to its right in one direction and to its left in the other.
        // One of the two distances is the gap and the other spans both items as well, so the
        // smaller is the gap in either script.
        EXPECT_GE(std::min(std::abs(chip.left() - titleBox.right()), std::abs(titleBox.left() - chip.right())), 8)
            << "the chip keeps clear of the title";
    }
}

TEST_F(CatalogPaneQmlTest, ScrollingReusesTheCardsAndEachShowsTheItemOfItsCell) {
    QQuickItem *root = loadPane(200, QSize(948, 900));
    ASSERT_TRUE(root);
    ASSERT_TRUE(testing::spinUntil([&] { return card(0) != nullptr; }));
    const double stride = 342.4; // five columns at 900

    // A `QPointer` turns null when its card is destroyed, so a later card at the same address
    // counts as a new one, and a null found at the end gives away a destroyed card.
    QList<QPointer<QQuickItem>> built;
    auto seen = [&](QQuickItem *item) {
        return std::any_of(built.cbegin(), built.cend(),
                           [item](const QPointer<QQuickItem> &held) { return held == item; });
    };
    // Top to bottom of 40 rows and back, a third of a row at a time.
    QList<double> offsets;
    // 200 items in five columns make 40 rows, 13696 pixels. The way down takes 120 steps from 0 to
    // 13685 and the way back as many from 13696 to 11, so the two passes stop at different
    // offsets.
    for (double at = 0; at < 40 * stride; at += 115)
        offsets << at;
    for (double at = 40 * stride; at > 0; at -= 115)
        offsets << at;
    for (const double at : offsets) {
        setOffset(at);
        QCoreApplication::processEvents();
        QList<QQuickItem *> shown;
        shownCards(grid(), shown);
        ASSERT_FALSE(shown.isEmpty());
        for (QQuickItem *shownCard : shown) {
            if (!seen(shownCard)) built << shownCard;
            // Each card shows the item of its own cell, never a previous item's title.
            const int item = shownCard->property("itemIndex").toInt();
            SCOPED_TRACE(item);
            EXPECT_EQ(shownCard->objectName(), QStringLiteral("movie_card_m%1").arg(item));
            QQuickItem *title = shownItem(shownCard, "poster_card_title");
            ASSERT_TRUE(title);
            EXPECT_EQ(title->property("value").toString(), QStringLiteral("Film %1").arg(item));
            // Item 7 is in row 1 and column 2, so it belongs at 342.4 + 18 less the offset, and at
            // 24 + 367.2 = 391.2 across. The offset is read back from the grid, so the check holds
            // for wherever the grid really stands.
            EXPECT_NEAR(shownCard->mapToItem(grid(), QPointF(0, 0)).y(), (item / 5) * stride + 18 - offset(), 0.01);
            EXPECT_NEAR(shownCard->mapToItem(grid(), QPointF(0, 0)).x(), 24 + (item % 5) * 183.6, 0.01);
        }
    }
    // A grid view would have built a card for each of the 200 items, and dropped the ones scrolled away.
    EXPECT_LE(built.size(), 6 * 5) << "cards are pooled and reused";
    EXPECT_TRUE(
        std::all_of(built.cbegin(), built.cend(), [](const QPointer<QQuickItem> &held) { return !held.isNull(); }));
}

TEST_F(CatalogPaneQmlTest, ArrowKeysMoveTheFocusToTheNeighbouringCardAndScrollItIntoView) {
    QQuickItem *root = loadPane(200, QSize(948, 900));
    ASSERT_TRUE(root);
    ASSERT_TRUE(testing::spinUntil([&] { return card(2) != nullptr; }));
    card(2)->forceActiveFocus();
    // Right and Left move by one, Down and Up by five, a whole row. Item 22 is in row 4, whose top
    // at 1387.6 lies below the first view, so the later steps hold only if the grid scrolls.
    const std::pair<Qt::Key, int> steps[] = {{Qt::Key_Right, 3}, {Qt::Key_Left, 2},  {Qt::Key_Down, 7},
                                             {Qt::Key_Down, 12}, {Qt::Key_Down, 17}, {Qt::Key_Down, 22},
                                             {Qt::Key_Up, 17}};
    for (const auto &[key, target] : steps) {
        SCOPED_TRACE(target);
        QTest::keyClick(&view(), key);
        QQuickItem *focused = view().activeFocusItem();
        ASSERT_TRUE(focused);
        EXPECT_EQ(focused->objectName(), QStringLiteral("movie_card_m%1").arg(target));
        // `cardTop` gives -1 for a card that is not shown, which fails the lower bound of -0.5, so
        // a hidden card cannot pass as one in view.
        const double top = cardTop(target);
        EXPECT_GE(top, -0.5) << "in view";
        EXPECT_LE(top + focused->height(), grid()->height() + 0.5) << "in view";
    }
    EXPECT_GT(offset(), 0) << "the view followed the focus down";
    // At the edge the key passes on and the focus stays.
    setOffset(0);
    QCoreApplication::processEvents();
    card(0)->forceActiveFocus();
    QTest::keyClick(&view(), Qt::Key_Up);
    EXPECT_TRUE(card(0)->hasActiveFocus());
}

TEST_F(CatalogPaneQmlTest, DetailsOverTheCatalogueKeepItsOffsetAndSearchAndTakeItsFocus) {
    QQuickItem *root = loadPane(200, QSize(948, 900));
    ASSERT_TRUE(root);
    QQuickItem *field = visualItem("movies_search_field");
    ASSERT_TRUE(field);
    auto *input = field->property("input").value<QQuickItem *>();
    ASSERT_TRUE(input);
    QQuickItem *stage = visualItem("stage");

    // Each of the 200 titles contains "film" apart from case, so the search changes the query but
    // leaves the rows, and with them the offsets, as they were.
    input->forceActiveFocus();
    for (const char key : std::string("film"))
        QTest::keyClick(&view(), key);
    // Typing only starts the timer; the query reaches the controller when the test fires it.
    EXPECT_TRUE(rig.timers->fire(CatalogPaneViewModel::searchTimerName(CatalogPaneViewModel::Kind::Movies)));
    EXPECT_EQ(rig.controller().movieSearchQuery(), "film");
    settle();
    setOffset(1500);
    settle();

    // The stage has the focus by the time the details open.
    bool stageFocusedWhenOpened = false;
    // The focus is noted inside the signal, because it may have moved on to the details page by
    // the time the click returns. Once true, the flag stays true.
    QObject::connect(&rig.controller(), &PlayerController::changed, root, [&] {
        if (rig.controller().selectedMovie() && !stageFocusedWhenOpened)
            stageFocusedWhenOpened = stage->hasActiveFocus();
    });
    // At offset 1500 item 25, the first of row 5, has its top at 18 + 1712 - 1500 = 230, so the
    // middle of its card is in view and the click lands on it.
    ASSERT_TRUE(card(25));
    QTest::mouseClick(&view(), Qt::LeftButton, Qt::NoModifier,
                      card(25)->mapToScene(QPointF(card(25)->width() / 2, card(25)->height() / 2)).toPoint());
    ASSERT_NE(rig.controller().selectedMovie(), nullptr);
    EXPECT_TRUE(stageFocusedWhenOpened);
    settle();

    QQuickItem *catalogue = visualItem("movies_catalogue_layer");
    ASSERT_TRUE(catalogue);
    EXPECT_FALSE(catalogue->isEnabled());
    EXPECT_FALSE(catalogue->isVisible());
    ASSERT_TRUE(visualItem("movie_details_fade_m25"));
    // An item inside a disabled one cannot take the active focus, so the hidden search field
    // cannot draw keys away from the details.
    input->forceActiveFocus();
    EXPECT_FALSE(input->hasActiveFocus());
    // The hidden catalogue keeps the width its grid was laid out at.
    root->setWidth(700);
    QCoreApplication::processEvents();
    EXPECT_EQ(catalogue->width(), 948);
    // The width goes back before the page closes, since the offset of 1500 can be compared only at
    // the width it was set at.
    root->setWidth(948);

    EXPECT_TRUE(visualItem("movie_details_scroll_view"));
    QQuickItem *back = visualItem("details_back_button");
    ASSERT_TRUE(back);
    QTest::mouseClick(&view(), Qt::LeftButton, Qt::NoModifier, back->mapToScene(QPointF(5, 5)).toPoint());
    settle();
    EXPECT_TRUE(catalogue->isVisible());
    EXPECT_EQ(field->property("text").toString(), "film");
    EXPECT_NEAR(offset(), 1500, 0.01);
}

} // namespace
} // namespace nimbral

namespace nimbral {
namespace {

// A search hides the shelf and its strip goes with it; the strip that comes back opens where it was left,
// counted from its start in either direction.
TEST_F(CatalogPaneQmlTest, TheShelfStripKeepsItsOffsetAcrossASearchThatHidesIt) {
    withShelf = true;
    // Six movies, each 300 of 3600 seconds in, go into the controller before the fixture builds
    // the view models, so the shelf has its entries from the start.
    QQuickItem *root = loadPane(6, QSize(948, 900), [](testing::PlayerControllerPeer &controller) {
        for (int i = 0; i < 6; ++i) {
            ContinueWatchingEntry::Fields fields;
            fields.contentKey = ContinueWatchingEntry::movieKey(QStringLiteral("m%1").arg(i));
            fields.itemId = QStringLiteral("m%1").arg(i);
            fields.title = QStringLiteral("Film %1").arg(i);
            fields.positionSeconds = 300;
            fields.durationSeconds = 3600;
            controller.m_continueWatchingByKey.insertOrAssign(fields.contentKey, ContinueWatchingEntry(fields));
        }
    });
    ASSERT_TRUE(root);
    QQuickItem *input = visualItem("movies_search_field")->property("input").value<QQuickItem *>();
    const QString timer = CatalogPaneViewModel::searchTimerName(CatalogPaneViewModel::Kind::Movies);
    // The strip is looked up anew at each use: it goes with the shelf, and a kept pointer would
    // not survive the search.
    const auto strip = [&] { return shownItem(root, QStringLiteral("continue_watching_strip")); };
    const auto offsetFromStart = [&] {
        QQuickItem *list = strip();
        // `extent` is how far the strip can scroll. With an extent of 500 and 120 hidden on the
        // left, the offset from the start is 120 left to right but 380 right to left.
        const double extent = list->property("contentWidth").toDouble() - list->width();
        const double fromLeft = list->property("contentX").toDouble() - list->property("originX").toDouble();
        return list->property("effectiveLayoutDirection").toInt() == Qt::RightToLeft ? extent - fromLeft : fromLeft;
    };
    const auto wheel = [&](int angle) {
        const QPointF centre = strip()->mapToScene(QPointF(strip()->width() / 2, strip()->height() / 2));
        // The angle goes in negated, as a turn towards the user, and the event goes to the window,
        // which finds the strip by the position given.
        QWheelEvent event(centre, view().mapToGlobal(centre.toPoint()), QPoint(), QPoint(0, -angle), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&view(), &event);
    };
    const auto search = [&](const char *typed) {
        input->forceActiveFocus();
        // Select all and Backspace empty the field first, so a search for "" is the same path with
        // nothing typed after it. A failed `ASSERT` in here leaves the lambda, not the test.
        QTest::keyClick(&view(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&view(), Qt::Key_Backspace);
        for (const char *key = typed; *key; ++key)
            QTest::keyClick(&view(), *key);
        if (rig.timers->isActive(timer)) rig.timers->fire(timer);
        ASSERT_EQ(rig.controller().movieSearchQuery(), typed);
        settle();
    };

    for (const QLocale::Language language : {QLocale::English, QLocale::Arabic}) {
        SCOPED_TRACE(QLocale::languageToString(language).toStdString());
        services().l10n().setLocale(QLocale(language));
        // The strip has to be there, turned to the language's direction and over 400 wider than
        // its view before the wheel turns; with less room two notches might not take it past 200.
        ASSERT_TRUE(testing::spinUntil([&] {
            return strip() && strip()->property("contentWidth").toDouble() - strip()->width() > 400 &&
                   (strip()->property("effectiveLayoutDirection").toInt() == Qt::RightToLeft) ==
                       (language == QLocale::Arabic);
        }));
        wheel(120);
        wheel(120);
        const double left = offsetFromStart();
        ASSERT_GT(left, 200);

        // All six titles match "film", so the shelf goes because of the search and not for want of
        // movies.
        search("film");
        ASSERT_TRUE(testing::spinUntil([&] { return strip() == nullptr; })) << "a search hides the shelf";
        search("");
        ASSERT_TRUE(testing::spinUntil([&] { return strip() != nullptr; }));
        EXPECT_TRUE(testing::spinUntil([&] { return std::abs(offsetFromStart() - left) < 0.5; })) << offsetFromStart();
    }
    // The next test's view must not inherit a right-to-left scene.
    services().l10n().setLocale(QLocale(QLocale::English));
    ASSERT_TRUE(waitForFrame());
}

TEST_F(CatalogPaneQmlTest, ResetSearchEmptiesTheFieldAndReportsAtOnce) {
    QQuickItem *root = loadPane(3, QSize(948, 700));
    ASSERT_TRUE(root);
    QQuickItem *field = visualItem("movies_search_field");
    ASSERT_TRUE(field);
    field->property("input").value<QQuickItem *>()->forceActiveFocus();
    // No "Film n" contains "zzz", so the search leaves nothing to list and brings up the empty
    // state with its button.
    for (const char key : std::string("zzz"))
        QTest::keyClick(&view(), key);
    ASSERT_TRUE(rig.timers->fire(CatalogPaneViewModel::searchTimerName(CatalogPaneViewModel::Kind::Movies)));
    settle();
    ASSERT_TRUE(testing::spinUntil([&] { return shownItem(root, "movies_empty_search_state") != nullptr; }));

    QQuickItem *reset = shownItem(root, "movies_reset_search_button");
    ASSERT_TRUE(reset);
    QTest::mouseClick(&view(), Qt::LeftButton, Qt::NoModifier,
                      reset->mapToScene(QPointF(reset->width() / 2, reset->height() / 2)).toPoint());
    EXPECT_EQ(rig.controller().movieSearchQuery(), ""); // no delay
    // A timer left running could still report the old query after the reset.
    EXPECT_FALSE(rig.timers->isActive(CatalogPaneViewModel::searchTimerName(CatalogPaneViewModel::Kind::Movies)));
    EXPECT_EQ(field->property("text").toString(), "");
    settle();
    // Item 2 is the last of the three movies, so its card shows that the list is back to its end.
    EXPECT_TRUE(testing::spinUntil([&] { return card(2) != nullptr; }));
}

} // namespace
} // namespace nimbral
