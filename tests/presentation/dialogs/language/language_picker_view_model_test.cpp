/*
 * Tests the language picker's view model over a controller from the test rig, with no window.
 * `open` sets the controller's language before it builds the bridge and the view model, so a test
 * starts with a picker already in that language. The tests then act as the tiles and keys would,
 * and read back the options, the focus and centre signals, the results given to the close
 * callback, and the controller's locale and store writes. Asynchronous calls are run to their end
 * by `runTask` before anything is checked.
 */
#include "presentation/dialogs/language/language_picker_view_model.h"

#include "application/preference_keys.h"
#include "presentation/theme/l10n_bridge.h"
#include "support/controller/controller_rig.h"
#include "support/run_task.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace nimbral {
namespace {

using TileLook = LanguagePickerViewModel::TileLook;

// The picker over a controller in `language`, with the bridge following the controller as the shell has it.
class LanguagePickerViewModelTest : public ::testing::Test {
protected:
    void open(const QString &language) {
        controller = &rig.build();
        // Done before the bridge and the view model exist, so both start from this language and
        // the opening change itself is not seen as a change made while the picker is shown.
        testing::runTask(controller->setUiLanguage(language));
        bridge = std::make_unique<L10nBridge>(controller->uiLocale());
        // The bridge is the context object, so the connection ends with it and the lambda cannot
        // run on a destroyed bridge.
        QObject::connect(&controller->localeNotifier(), &LocaleNotifier::valueChanged, bridge.get(),
                         [this] { bridge->setLocale(controller->uiLocale()); });
        viewModel = std::make_unique<LanguagePickerViewModel>(*controller, *bridge,
                                                              [this](QVariant result) { closes << result; });
        // Attached after construction: the spies count only requests made from here on.
        focusRequests = std::make_unique<QSignalSpy>(viewModel.get(), &LanguagePickerViewModel::focusRequested);
        centreRequests = std::make_unique<QSignalSpy>(viewModel.get(), &LanguagePickerViewModel::centreRequested);
    }

    // -1 means no request so far, since tile indices start at 0. Only the latest request is given;
    // a test that cares how many there were reads the spy's size.
    int lastFocusRequest() const { return focusRequests->isEmpty() ? -1 : focusRequests->last().at(0).toInt(); }
    // Reads the mark out of the option maps rather than from the controller, and is empty when no
    // option is marked.
    QString selectedCode() const {
        for (const QVariant &option : viewModel->options())
            if (option.toMap().value(QStringLiteral("selected")).toBool())
                return option.toMap().value(QStringLiteral("code")).toString();
        return {};
    }
    // Opening sets the language too, so tests take this count after `open` and compare with it
    // instead of expecting a fixed number.
    int languageWrites() const { return static_cast<int>(rig.store->writes().count(preference_keys::uiLanguageCode)); }

    // Members are destroyed in reverse order: the spies go before the view model, the view model
    // before the bridge, and the rig that built the controller after them. Keep the rig first.
    testing::ControllerRig rig;
    testing::PlayerControllerPeer *controller = nullptr;
    std::unique_ptr<L10nBridge> bridge;
    std::unique_ptr<LanguagePickerViewModel> viewModel;
    std::unique_ptr<QSignalSpy> focusRequests;
    std::unique_ptr<QSignalSpy> centreRequests;
    // One entry for each closing. A closing without a result still adds an invalid QVariant, so
    // the size counts closings either way.
    QVariantList closes;
};

TEST_F(LanguagePickerViewModelTest, OpeningInArabicFocusesCentresAndChecksTheNinthTile) {
    open(QStringLiteral("ar"));
    EXPECT_EQ(viewModel->focusedIndex(), 8);
    EXPECT_EQ(selectedCode(), "ar");
    EXPECT_EQ(viewModel->options().size(), 9);
    EXPECT_EQ(viewModel->options().at(8).toMap().value(QStringLiteral("name")).toString(), "العربية");
    EXPECT_TRUE(viewModel->options().at(8).toMap().value(QStringLiteral("rightToLeft")).toBool());
    // The focused index was already 8 before this call; the requests to focus and centre that tile
    // are checked after it.
    viewModel->shown();
    EXPECT_EQ(lastFocusRequest(), 8);
    ASSERT_EQ(centreRequests->size(), 1);
    EXPECT_EQ(centreRequests->first().at(0).toInt(), 8);
}

TEST_F(LanguagePickerViewModelTest, KeysMoveFromTheLastFocusedTileWithWrapAround) {
    open(QStringLiteral("ar"));
    struct Case {
        int focused;
        Qt::Key key;
        int requested;
    };
    // The tiles run from 0 to 8, so Down from 8 wraps to 0 and Up from 0 wraps to 8. Home and End
    // give 0 and 8 whatever tile had the focus.
    const Case cases[] = {
        {8, Qt::Key_Down, 0}, {0, Qt::Key_Up, 8},   {4, Qt::Key_Down, 5},
        {4, Qt::Key_Up, 3},   {5, Qt::Key_Home, 0}, {2, Qt::Key_End, 8},
    };
    for (const Case &c : cases) {
        // A key press only asks for a focus move; this call reports that a tile has gained it.
        // Without it each row would start from the tile of the row before.
        viewModel->optionFocused(c.focused);
        EXPECT_TRUE(viewModel->handleKeyPress(c.key));
        EXPECT_EQ(lastFocusRequest(), c.requested) << "from " << c.focused << " key " << c.key;
    }
    // The focus moves only when a tile gains it: an arrow with the close button focused still starts
    // from the tile that had it last.
    viewModel->optionFocused(3);
    viewModel->handleKeyPress(Qt::Key_Down);
    // No tile reported focus after the first Down, so both presses start from 3 and ask for 4, not
    // 4 and then 5.
    viewModel->handleKeyPress(Qt::Key_Down);
    EXPECT_EQ(lastFocusRequest(), 4);
    EXPECT_EQ(viewModel->focusedIndex(), 3);

    // The count is compared, not the last index, because a repeated request for tile 4 would leave
    // the last index unchanged.
    const qsizetype before = focusRequests->size();
    EXPECT_FALSE(viewModel->handleKeyPress(Qt::Key_A));
    EXPECT_FALSE(viewModel->handleKeyPress(Qt::Key_Return)) << "a tile's activation is the tile's, not the dialog's";
    EXPECT_EQ(focusRequests->size(), before);
    EXPECT_TRUE(closes.isEmpty());
}

TEST_F(LanguagePickerViewModelTest, EscapeAndTheCloseButtonLeaveWithoutAResultOrALanguageChange) {
    open(QStringLiteral("de"));
    const int writes = languageWrites();
    // Escape closes first and the close button's `dismiss` comes second; the callback must still
    // have run only once.
    EXPECT_TRUE(viewModel->handleKeyPress(Qt::Key_Escape));
    viewModel->dismiss();
    ASSERT_EQ(closes.size(), 1) << "closed once";
    // An invalid QVariant is the result for leaving without a choice, where a choice gives the
    // language code as a string.
    EXPECT_FALSE(closes.front().isValid());
    EXPECT_EQ(languageWrites(), writes);
    EXPECT_EQ(controller->uiLocale().language(), QLocale::German);
    viewModel->shown();
    EXPECT_TRUE(focusRequests->isEmpty()) << "a closed dialog asks for no focus";
}

TEST_F(LanguagePickerViewModelTest, AChoiceSwitchesAndSavesTheLanguageThenClosesWithItsCode) {
    open(QStringLiteral("en"));
    EXPECT_EQ(viewModel->title(), "Select Language");
    // Tile 1 is French. The task is run to its end, so both the switch and the closing have
    // happened when the checks begin.
    testing::runTask(viewModel->select(1));
    EXPECT_EQ(controller->uiLocale().language(), QLocale::French);
    ASSERT_EQ(closes.size(), 1);
    EXPECT_EQ(closes.front(), QVariant(QStringLiteral("fr")));
    EXPECT_EQ(selectedCode(), "fr") << "the mark and texts follow the new language while the dialog is shown";
    // The new locale reaches the title by way of the notifier connection made in `open`, which
    // passes it on to the bridge.
    EXPECT_EQ(viewModel->title(), "Choisir la langue");
}

TEST_F(LanguagePickerViewModelTest, TheLanguageInUseIsStillSwitchedToSavedAndReturned) {
    open(QStringLiteral("ar"));
    const int writes = languageWrites();
    // Tile 8 is Arabic, already in use, yet choosing it is no shortcut: it adds one write and
    // closes with "ar" like any other choice.
    testing::runTask(viewModel->select(8));
    EXPECT_EQ(languageWrites(), writes + 1);
    EXPECT_EQ(closes, QVariantList{QVariant(QStringLiteral("ar"))});
}

TEST_F(LanguagePickerViewModelTest, AChangeOfLanguageFromElsewhereMovesTheMarkNotTheFocus) {
    open(QStringLiteral("en"));
    viewModel->optionFocused(2);
    // The change goes straight to the controller, past the view model, so nothing was chosen in
    // the dialog and it must stay open. The mark goes to Italian while the focus stays on tile 2.
    testing::runTask(controller->setUiLanguage(QStringLiteral("it")));
    EXPECT_EQ(selectedCode(), "it");
    EXPECT_EQ(viewModel->focusedIndex(), 2);
    EXPECT_TRUE(closes.isEmpty());
}

TEST_F(LanguagePickerViewModelTest, LeavingATileClearsOnlyItsOwnHover) {
    open(QStringLiteral("en"));
    viewModel->optionHovered(2, true);
    viewModel->optionHovered(3, true);
    // When the pointer crosses from one tile to the next, the new tile's enter can come before the
    // old tile's leave. The late leave of tile 2 must not wipe the hover of tile 3; only tile 3's
    // own leave brings the index back to -1, for no tile.
    viewModel->optionHovered(2, false);
    EXPECT_EQ(viewModel->hoveredIndex(), 3);
    viewModel->optionHovered(3, false);
    EXPECT_EQ(viewModel->hoveredIndex(), -1);
}

TEST_F(LanguagePickerViewModelTest, TileActivationKeysAndLooks) {
    open(QStringLiteral("en"));
    struct Key {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool activates;
    };
    // Qt sets the keypad modifier on the numeric keypad's Enter, so that one must not stop the
    // activation. Shift and Control do stop it, even with a key that activates a tile when pressed
    // alone.
    const Key keys[] = {
        {Qt::Key_Return, Qt::NoModifier, true},       {Qt::Key_Enter, Qt::KeypadModifier, true},
        {Qt::Key_Space, Qt::NoModifier, true},        {Qt::Key_Space, Qt::ShiftModifier, false},
        {Qt::Key_Return, Qt::ControlModifier, false}, {Qt::Key_A, Qt::NoModifier, false},
    };
    for (const Key &k : keys)
        EXPECT_EQ(viewModel->activatesTile(k.key, static_cast<int>(k.modifiers)), k.activates) << k.key;

    struct Look {
        bool selected, focused, hovered;
        TileLook look;
    };
    // Selection outranks focus and focus outranks hover. A hovered tile that is selected but not
    // focused looks Selected, and one that is only focused looks Focused; hover shows only when
    // both others are false.
    const Look looks[] = {
        {true, true, true, TileLook::SelectedFocused}, {true, false, true, TileLook::Selected},
        {false, true, true, TileLook::Focused},        {false, false, true, TileLook::Hovered},
        {false, false, false, TileLook::Plain},
    };
    for (const Look &l : looks)
        EXPECT_EQ(viewModel->tileLook(l.selected, l.focused, l.hovered), l.look)
            << l.selected << l.focused << l.hovered;
}

} // namespace
} // namespace nimbral
