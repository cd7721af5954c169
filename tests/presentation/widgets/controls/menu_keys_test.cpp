/*
 * Checks where the keyboard focus ends up after a popup menu closes, depending on whether the
 * keyboard or the pointer was used. The fixture builds a real application window from the QML
 * below, and the tests send it key presses and clicks, wait for the menu to appear or vanish, and
 * then read the window's active focus item and its "chosen" property. That property starts at -1
 * and is written only by a clicked entry, after the entry has asked the popup to close.
 */
#include "presentation/nimbral_qml_fixture.h"
#include "support/qml/lit_entries.h"
#include "support/qml/window_activation.h"
#include "support/qstring_print.h"
#include "support/run_task.h"

#include <QQmlComponent>
#include <QQuickWindow>
#include <QTest>
#include <memory>

namespace nimbral {
namespace {

// A field that holds the focus and a button whose menu of three entries lights the middle one as the current
// choice, in an application window as the player's own: its popups hand the focus back to the window's content,
// to the item that had it within it, before they report that they closed.
const QByteArray kWindow = R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Nimbral

ApplicationWindow {
    id: window
    property int chosen: -1
    width: 400
    height: 300

    Column {
        spacing: 10
        padding: 10

        TextInput {
            objectName: "field"
            width: 200
            height: 24
            focus: true
        }
        OutlinedButton {
            id: button
            objectName: "menu_button"
            text: "Menu"
            onClicked: popup.open()

            T.Popup {
                id: popup
                y: button.height
                width: 200
                implicitHeight: column.implicitHeight
                focus: true
                closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside

                contentItem: Item {
                    Column {
                        id: column
                        width: parent.width

                        Repeater {
                            id: rows
                            model: ["first", "current", "last"]

                            ThemeButton {
                                id: entry
                                required property int index
                                required property string modelData
                                readonly property Item menuEntry: entry
                                readonly property bool menuCurrent: index === 1
                                readonly property bool lit: keys.litIndex === index
                                objectName: "entry_" + modelData
                                width: column.width
                                text: modelData
                                focusPolicy: Qt.NoFocus
                                hoverShown: lit
                                onClicked: {
                                    popup.close()
                                    window.chosen = index
                                }
                            }
                        }
                    }
                    MenuKeys {
                        id: keys
                        width: column.width
                        height: column.height
                        popup: popup
                        rows: rows
                    }
                }
            }
        }
    }
}
)";

class MenuKeysTest : public testing::NimbralQmlFixture {
protected:
    void SetUp() override {
        NimbralQmlFixture::SetUp();
        // A skip in the base SetUp only returns from that function, so without this check the
        // window would be built in a test already marked as skipped.
        if (IsSkipped()) return;
        QQmlComponent component(view().engine());
        // The source comes from memory; the URL only gives the component a base address and a name
        // for its error messages.
        component.setData(kWindow, QUrl(QStringLiteral("qrc:/fixture/MenuWindow.qml")));
        ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
        // The caller owns what create() returns, hence the unique_ptr. The window lives in the
        // engine of the fixture's own view.
        window.reset(qobject_cast<QQuickWindow *>(component.create()));
        ASSERT_TRUE(window);
        window->show();
        // Key events and active focus depend on the window being active, so no test starts before
        // it is.
        ASSERT_TRUE(testing::activateWindow(window.get()));
    }
    void TearDown() override {
        // The window goes before the base class tears down, because it was created in the engine
        // of that fixture's view. After a skip the pointer is empty and this does nothing.
        window.reset();
        NimbralQmlFixture::TearDown();
    }

    // Searches the visual tree depth first, from the window's root item unless told otherwise, and
    // returns null when no item has the name. Popup entries are reached this way too once they are
    // in the window's tree.
    QQuickItem *named(const QString &name, QQuickItem *from = nullptr) const {
        if (!from) from = window->contentItem();
        if (from->objectName() == name) return from;
        for (QQuickItem *child : from->childItems())
            if (QQuickItem *found = named(name, child)) return found;
        return nullptr;
    }
    // An entry that is not in the tree yet counts as a closed menu, just as a hidden one does, so
    // this can be polled before the first opening.
    bool menuShown() {
        QQuickItem *entry = named(QStringLiteral("entry_last"));
        return entry && entry->isVisible();
    }
    // The click goes to the item's centre in scene coordinates, which are what the window expects;
    // the target must not be null.
    void click(QQuickItem *target) {
        QTest::mouseClick(window.get(), Qt::LeftButton, {},
                          target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
    }

    std::unique_ptr<QQuickWindow> window;
};

// Closed from the keyboard, with a choice or without one, the menu leaves the keyboard's focus on its button with
// the ring shown, though the window had given the button its focus back already.
TEST_F(MenuKeysTest, ClosedFromTheKeyboardTheMenuLeavesItsButtonFocusedWithItsRing) {
    QQuickItem *button = named(QStringLiteral("menu_button"));
    ASSERT_TRUE(button);
    // The Tab reason matters: focus given for it counts as visual focus, which the ring check
    // below reads.
    button->forceActiveFocus(Qt::TabFocusReason);
    // Escape has to come first: "chosen" is not reset between the cases, so -1 can be expected
    // only before Enter has picked entry 1.
    const struct {
        const char *name;
        Qt::Key key;
        int chosen;
    } cases[] = {{"Escape", Qt::Key_Escape, -1}, {"Enter on the lit entry", Qt::Key_Return, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Space presses whichever item has the focus, so the second case also relies on the first
        // having left it on the button.
        QTest::keyClick(window.get(), Qt::Key_Space);
        ASSERT_TRUE(testing::spinUntil([&] { return menuShown(); }));
        // No arrow key is sent, so the entry lit on opening is the current one, index 1, and that
        // is what Enter chooses.
        EXPECT_EQ(testing::litEntries(window->contentItem()), QStringList{"entry_current"});
        QTest::keyClick(window.get(), c.key);
        ASSERT_TRUE(testing::spinUntil([&] { return !menuShown(); }));
        EXPECT_EQ(window->property("chosen").toInt(), c.chosen);
        EXPECT_EQ(window->activeFocusItem(), button);
        EXPECT_TRUE(button->property("visualFocus").toBool());
    }
}

// Used with the pointer alone, the menu leaves the focus with the field that had it.
TEST_F(MenuKeysTest, UsedWithThePointerAloneTheMenuLeavesTheFocusWhereItWas) {
    QQuickItem *field = named(QStringLiteral("field"));
    ASSERT_TRUE(field);
    // Waits until the field really has the focus; otherwise the last check would not show that the
    // menu left it alone.
    ASSERT_TRUE(testing::spinUntil([&] { return window->activeFocusItem() == field; }));
    click(named(QStringLiteral("menu_button")));
    ASSERT_TRUE(testing::spinUntil([&] { return menuShown(); }));
    click(named(QStringLiteral("entry_first")));
    ASSERT_TRUE(testing::spinUntil([&] { return !menuShown(); }));
    // Index 0 differs from the initial -1, so this proves that the click reached the first entry
    // and did not merely close the menu.
    EXPECT_EQ(window->property("chosen").toInt(), 0);
    EXPECT_EQ(window->activeFocusItem(), field);
}

} // namespace
} // namespace nimbral
