/*
 * Drives the search dialog in a window with synthetic keys and clicks, then checks the view model,
 * the recorded callbacks and the visual items. The fixture builds a controller on fakes and a view
 * model whose callbacks append strings to `calls`; recomputes run inline, so the results of a key
 * are there when the next line reads them. A test starts with openOver, which applies a document,
 * loads the QML, opens the dialog and waits for the focus; type, press and click rely on that.
 * Items are found by objectName, so the names set in the QML are part of what is tested.
 */
#include "presentation/dialogs/search/global_search_view_model.h"
#include "presentation/widgets/live/live_pane_qml_fixture.h"
#include "search_test_catalogue.h"
#include "search_test_workers.h"
#include "support/controller/controller_rig.h"
#include "support/file_touch_watch.h"
#include "support/loopback_http_server.h"
#include "support/png_bytes.h"
#include "support/qml/window_activation.h"
#include "support/run_task.h"
#include "support/test_files.h"

#include <QDir>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace nimbral {
namespace {

using testing::catalogue;
using testing::movieItem;
using testing::searchChannel;
using testing::seriesItem;

// Walks childItems, the visual tree, depth first and returns the first match, so items created by
// views and repeaters are reached as well. A null start gives null, which lets a caller pass on
// the result of another lookup unchecked.
QQuickItem *findItem(QQuickItem *from, const QString &objectName) {
    if (!from) return nullptr;
    if (from->objectName() == objectName) return from;
    for (QQuickItem *child : from->childItems())
        if (QQuickItem *found = findItem(child, objectName)) return found;
    return nullptr;
}

// The dialog in a window over a controller on fakes, with the recomputes run inline and the artwork served
// as the player serves it. A window shortcut outside the dialog counts its activations, as the workspace's
// shortcuts would.
class GlobalSearchDialogTest : public testing::LivePaneQmlFixture {
protected:
    void SetUp() override {
        LivePaneQmlFixture::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be tested here
        // before the rig is built.
        if (IsSkipped()) return;
        controller = &rig.build();
        // Each callback records its name and the item's id, as in "openMovie:m0". Comparing the
        // whole list therefore also shows a second or an unexpected call.
        GlobalSearchCallbacks callbacks{
            .onPlayChannel = [this](ChannelPtr item) { calls << u"playChannel:"_qs + item->id(); },
            .onOpenMovie = [this](VodItemPtr item) { calls << u"openMovie:"_qs + item->id(); },
            .onPlayMovie = [this](VodItemPtr item) { calls << u"playMovie:"_qs + item->id(); },
            .onOpenSeries = [this](SeriesItemPtr item) { calls << u"openSeries:"_qs + item->id(); },
        };
        vm = std::make_unique<GlobalSearchViewModel>(*controller, *rig.timers, std::move(callbacks),
                                                     testing::runJobInline, sequentialChunkRunner());
    }

    void TearDown() override {
        // The base goes first because the loaded QML refers to the view model through its `vm`
        // property; the model is released only afterwards.
        LivePaneQmlFixture::TearDown();
        vm.reset();
    }

    // Opens the dialog over `document` and waits until the query field has the focus.
    void openOver(PlaylistDocumentPtr document) {
        // The document is in place before the dialog opens, so the first list it shows is already
        // the one under test.
        controller->applyPlaylistDocument(std::move(document), false);
        root = load(R"(
import QtQuick
import Nimbral
Item {
    id: root
    required property GlobalSearchViewModel vm
    property int shortcutHits: 0
    Shortcut {
        sequence: "Ctrl+K"
        context: Qt.WindowShortcut
        onActivated: root.shortcutHits++
    }
    GlobalSearchDialog {
        viewModel: root.vm
    }
}
)",
                    QSize(1000, 760), {{"vm", QVariant::fromValue(vm.get())}});
        ASSERT_TRUE(root);
        vm->open();
        // The field is tested first because null would equal null: with no field and no focus item
        // yet, the comparison alone would end the wait at once.
        ASSERT_TRUE(QTest::qWaitFor([&] { return field() && view().activeFocusItem() == field(); },
                                    nimbral::testing::kPatientWaitMs));
    }

    // Searches the window's tree afresh on each call, so it sees rows made since the last lookup.
    // The result is null when nothing has that name.
    QQuickItem *find(const QString &name) { return findItem(view().contentItem(), name); }
    QQuickItem *field() { return find(u"global_search_input"_qs); }
    // Needs an existing field, so it is called only after openOver.
    int caret() { return field()->property("cursorPosition").toInt(); }
    bool dialogShown() {
        // A panel that does not exist counts as not shown, so a caller need not know whether
        // closing hides the panel or destroys it.
        QQuickItem *panel = find(u"global_search_panel"_qs);
        return panel && panel->isVisible();
    }

    // Keys reach the focused item of the active window only, and the windows of tests running beside this
    // one on the same display can take the activation away at any moment.
    void keepActive() {
        // Tries up to six times and stops as soon as the window is active and has a focus item.
        // Both are needed: an active window without a focus item has nothing to receive the key.
        for (int attempt = 0; attempt < 6 && !(view().isActive() && view().activeFocusItem()); ++attempt)
            testing::activateWindow(&view(), 5000);
        ASSERT_TRUE(view().isActive());
    }
    void type(const char *text) {
        // Sends one key per character and secures the activation before each, since it can be lost
        // in the middle of a word. The text goes in at the caret, not necessarily at the end of
        // the field.
        for (const char *letter = text; *letter; ++letter) {
            keepActive();
            QTest::keyClick(&view(), *letter);
        }
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        keepActive();
        QTest::keyClick(&view(), key, modifiers);
    }
    // `at` is in the item's own coordinates. The wait for a frame lets new rows reach their places
    // before the point is mapped to the window.
    void click(QQuickItem *item, QPointF at) {
        ASSERT_TRUE(item);
        ASSERT_TRUE(waitForFrame());
        QTest::mouseClick(&view(), Qt::LeftButton, Qt::NoModifier, item->mapToScene(at).toPoint());
    }

    // Declared before `vm`, so it is destroyed after the view model that works on its controller
    // and timers.
    testing::ControllerRig rig;
    // Set in SetUp from the rig; stays null when the base skipped the test.
    testing::PlayerControllerPeer *controller = nullptr;
    std::unique_ptr<GlobalSearchViewModel> vm;
    QQuickItem *root = nullptr;
    QStringList calls;
};

// All four names begin with "mat", so that query gives four rows, while "matilda" leaves the movie
// alone.
PlaylistDocumentPtr dialogDocument() {
    return catalogue({searchChannel(u"c0"_qs, u"Matrix TV"_qs), searchChannel(u"c1"_qs, u"Mat Sport"_qs)},
                     {movieItem(u"m0"_qs, u"Matilda"_qs)}, {seriesItem(u"s0"_qs, u"Mattress Kings"_qs)});
}

TEST_F(GlobalSearchDialogTest, UpAndDownMoveTheSelectionAndNeverTheCaret) {
    openOver(dialogDocument());
    type("mat");
    ASSERT_EQ(vm->queryText(), u"mat");
    ASSERT_EQ(vm->rowCount(), 4);
    // With the caret inside the text, a jump to the start or to the end would both show.
    field()->setProperty("cursorPosition", 2);
    ASSERT_EQ(caret(), 2);

    struct Step {
        Qt::Key key;
        int selected;
    };
    // The selection starts at row 0 of four and wraps at both ends: Down gives 1, Up gives 0, Up
    // again gives 3, and Down returns to 0.
    for (const Step step : {Step{Qt::Key_Down, 1}, Step{Qt::Key_Up, 0}, Step{Qt::Key_Up, 3}, Step{Qt::Key_Down, 0}}) {
        press(step.key);
        EXPECT_EQ(vm->selectedIndex(), step.selected);
        EXPECT_EQ(caret(), 2);
    }

    // On an empty list the arrows are still the dialog's.
    type("zz");
    ASSERT_EQ(vm->rowCount(), 0);
    const int before = caret();
    press(Qt::Key_Up);
    press(Qt::Key_Down);
    EXPECT_EQ(caret(), before);
    // The caret stood at 2 in "mat", so "zz" landed between "ma" and "t". Typing at the end would
    // have given "matzz".
    EXPECT_EQ(field()->property("text").toString(), u"mazzt");

    // Enter reaches the panel through the field too.
    press(Qt::Key_Backspace);
    // The second Backspace removes the other "z" and brings "mat" back with its four rows.
    press(Qt::Key_Backspace);
    ASSERT_EQ(vm->rowCount(), 4);
    // The new list starts at row 0, and Down moves to row 1. Rows of equal score alternate between
    // kinds, so the movie comes right after the first channel.
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    EXPECT_EQ(calls, QStringList{u"openMovie:m0"_qs});
    EXPECT_FALSE(vm->isOpen());
}

TEST_F(GlobalSearchDialogTest, EscapeClosesAndTheWindowShortcutsWaitUntilThen) {
    openOver(dialogDocument());
    // The same keys are pressed again after closing. The count of 1 at the end shows that the
    // shortcut does work, which gives the 0 here its meaning.
    press(Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(root->property("shortcutHits").toInt(), 0);
    EXPECT_TRUE(vm->isOpen());

    press(Qt::Key_Escape);
    EXPECT_FALSE(vm->isOpen());
    // The model closes at once, but the panel may take longer to disappear, so the shortcut is
    // tried only when it is gone.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialogShown(); }, nimbral::testing::kPatientWaitMs));
    press(Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(root->property("shortcutHits").toInt(), 1);
}

TEST_F(GlobalSearchDialogTest, AMovieRowsPlayButtonPlaysAndTheRowOpensTheDetails) {
    openOver(dialogDocument());
    type("matilda");
    QQuickItem *play = find(u"global_search_play_movie_m0"_qs);
    ASSERT_TRUE(play);
    EXPECT_TRUE(play->isVisible());
    // The button lies in a row that reacts to clicks itself. If the click reached both, `calls`
    // would hold an "openMovie" entry too.
    click(play, QPointF(play->width() / 2, play->height() / 2));
    EXPECT_EQ(calls, QStringList{u"playMovie:m0"_qs});
    EXPECT_FALSE(vm->isOpen());

    calls.clear();
    vm->open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view().activeFocusItem() == field(); }, nimbral::testing::kPatientWaitMs));
    EXPECT_EQ(field()->property("text").toString(), u""); // a new opening starts empty
    type("matilda");
    // A point near the left edge, which belongs to the row and not to its play button.
    click(find(u"global_search_result_movie_m0"_qs), QPointF(20, 28));
    EXPECT_EQ(calls, QStringList{u"openMovie:m0"_qs});

    // Channel and series rows have no play button.
    vm->open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view().activeFocusItem() == field(); }, nimbral::testing::kPatientWaitMs));
    type("mat");
    ASSERT_TRUE(waitForFrame());
    int playButtons = 0;
    for (const char *id : {"c0", "c1", "m0", "s0"}) {
        QQuickItem *button = find(u"global_search_play_movie_"_qs + QString::fromLatin1(id));
        // A button that is absent and one that is hidden both add 0, so only a visible button is
        // counted.
        playButtons += button && button->isVisible() ? 1 : 0;
    }
    EXPECT_EQ(playButtons, 1);
}

TEST_F(GlobalSearchDialogTest, ABlankLogoShowsTheMonogram) {
    // The logo address is two spaces: not an empty string, yet it has to be treated as no logo.
    const auto blank = std::make_shared<const Channel>(Channel::Fields{
        .id = u"c9"_qs, .name = u"Nile Drama"_qs, .streamUrl = u"http://127.0.0.1/9"_qs, .logoUrl = u"  "_qs});
    openOver(catalogue({blank}));
    // Nothing is typed: the empty query lists the document, so the row is there once the dialog is
    // open.
    QQuickItem *row = find(u"global_search_result_live_c9"_qs);
    ASSERT_TRUE(row);
    QQuickItem *monogram = findItem(row, u"global_search_monogram"_qs);
    ASSERT_TRUE(monogram);
    EXPECT_TRUE(monogram->isVisible());
    EXPECT_EQ(monogram->property("text").toString(), u"ND");
}

// A row's picture comes the way every artwork comes: a logo shows, and an SVG that names local pictures,
// served as a PNG, leaves the monogram and opens none of them.
TEST_F(GlobalSearchDialogTest, ARowShowsItsLogoAndRefusesAnSvgWithoutOpeningWhatItNames) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString absolute = folder.filePath(u"absolute.png"_qs);
    const QString relative = folder.filePath(u"relative.png"_qs);
    testing::writeFileBytes(absolute, testing::pngBytes(QSize(40, 40), Qt::red));
    testing::writeFileBytes(relative, testing::pngBytes(QSize(40, 40), Qt::blue));
    // The watches start after the files are written, so the test's own writing is not counted.
    testing::FileTouchWatch absoluteWatch(absolute);
    testing::FileTouchWatch relativeWatch(relative);
    // A watch that failed to start would report no touches and let the checks at the end pass
    // without proving anything.
    ASSERT_TRUE(absoluteWatch.isWatching() && relativeWatch.isWatching());
    testing::LoopbackHttpServer server;
    testing::ScriptedResponse png;
    png.body = testing::pngBytes(QSize(64, 64));
    server.route(u"/logo.png"_qs, png);
    // One SVG names its picture by absolute path, the other by a path relative to the process's
    // current directory, so both ways of resolving a local name are covered.
    for (const auto &[path, named] : {std::pair{u"/absolute.png"_qs, absolute},
                                      std::pair{u"/relative.png"_qs, QDir::current().relativeFilePath(relative)}}) {
        testing::ScriptedResponse svg;
        // The header says PNG while the body is SVG text, so the header alone cannot tell the two
        // apart.
        svg.headers = {{"Content-Type", "image/png"}};
        svg.body = QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" )"
                                  R"(xmlns:xlink="http://www.w3.org/1999/xlink" width="40" height="40">)"
                                  R"(<image width="40" height="40" xlink:href="%1"/></svg>)")
                       .arg(named)
                       .toUtf8();
        server.route(path, svg);
    }
    const auto channel = [&](const QString &id, const QString &name, const QString &path) {
        return std::make_shared<const Channel>(Channel::Fields{
            .id = id, .name = name, .streamUrl = u"http://127.0.0.1/"_qs + id, .logoUrl = server.url(path)});
    };
    // The relative case goes through a movie poster, the absolute one through a channel logo, so
    // both kinds of row are tested.
    const auto movie = std::make_shared<const VodItem>(
        VodItem::Fields{.id = u"m0"_qs, .name = u"Matilda"_qs, .posterUrl = server.url(u"/relative.png"_qs)});
    openOver(catalogue(
        {channel(u"c0"_qs, u"Matrix TV"_qs, u"/logo.png"_qs), channel(u"c1"_qs, u"Mat Sport"_qs, u"/absolute.png"_qs)},
        {movie}));

    struct Row {
        const char16_t *key;
        bool pictureShown;
    };
    for (const Row &expected : {Row{u"live_c0", true}, Row{u"live_c1", false}, Row{u"movie_m0", false}}) {
        const QString key = QString::fromUtf16(expected.key);
        SCOPED_TRACE(key.toStdString());
        QQuickItem *row = find(u"global_search_result_"_qs + key);
        ASSERT_TRUE(row);
        QQuickItem *picture = findItem(row, u"global_search_artwork_image"_qs);
        QQuickItem *monogram = findItem(row, u"global_search_monogram"_qs);
        ASSERT_TRUE(picture && monogram);
        // Ready is expected for the refused pictures too, so the status tells only that loading
        // has ended; what was decided shows in the visibility below.
        ASSERT_TRUE(testing::spinUntil([&] { return picture->property("status").toInt() == 1; })); // Image.Ready
        ASSERT_TRUE(waitForFrame());
        EXPECT_EQ(picture->isVisible(), expected.pictureShown);
        EXPECT_EQ(monogram->isVisible(), !expected.pictureShown);
    }
    // One request for each of the three rows; a repeated fetch would raise the number.
    EXPECT_EQ(server.requests().size(), 3);
    EXPECT_EQ(absoluteWatch.touches(), 0);
    EXPECT_EQ(relativeWatch.touches(), 0);
}

} // namespace
} // namespace nimbral
