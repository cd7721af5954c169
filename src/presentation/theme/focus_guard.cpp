/*
 * Answers questions about keyboard focus by walking from the focused item up through its visual
 * parents. The window variants fetch the active focus item and hand it to the item variants.
 */
#include "presentation/theme/focus_guard.h"

#include <QQuickItem>
#include <QQuickWindow>

namespace nimbral {
namespace {

template <typename Predicate> bool selfOrAncestor(const QQuickItem *item, Predicate matches) {
    // A null item skips the loop and gives false, so callers need no check of their own.
    for (; item; item = item->parentItem())
        if (matches(item)) return true;
    return false;
}

const QQuickItem *activeFocus(const QQuickWindow *window) {
    return window ? window->activeFocusItem() : nullptr;
}

} // namespace

bool FocusGuard::isEditableText(const QQuickItem *focused) {
    return selfOrAncestor(focused, [](const QQuickItem *item) {
        // inherits() also matches subclasses by name, which covers controls derived from these two
        // types.
        return item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit");
    });
}

bool FocusGuard::isInteractiveButton(const QQuickItem *focused) {
    // Controls carry the focus-scope flag too, so the test is on the class of a plain FocusScope.
    if (!focused || focused->inherits("QQuickFocusScope")) return false;
    // An item without this property yields an invalid variant, which reads as false, and the walk
    // goes on.
    return selfOrAncestor(focused, [](const QQuickItem *item) { return item->property("themeButton").toBool(); });
}

bool FocusGuard::isEditableTextFocused(const QQuickWindow *window) {
    return isEditableText(activeFocus(window));
}

bool FocusGuard::isInteractiveButtonFocused(const QQuickWindow *window) {
    return isInteractiveButton(activeFocus(window));
}

} // namespace nimbral
