#pragma once

class QQuickItem;
class QQuickWindow;

namespace nimbral {

// What keyboard handling asks before it acts on a key: is text being typed, is a button about to take the
// key. Both read the window's active focus item; no window or no focus answers false.
class FocusGuard {
public:
    // The focus is a text input or text edit, or lies inside one.
    static bool isEditableTextFocused(const QQuickWindow *window);
    // The focus is one of the theme's buttons or lies inside one; a focus scope in focus is no button.
    static bool isInteractiveButtonFocused(const QQuickWindow *window);

    static bool isEditableText(const QQuickItem *focused);
    static bool isInteractiveButton(const QQuickItem *focused);
};

} // namespace nimbral
