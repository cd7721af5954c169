/*
 * Puts text on the regular clipboard, not X11's primary selection, and does nothing without a
 * clipboard object.
 */
#include "infrastructure/desktop/system_clipboard_service.h"

#include <QClipboard>
#include <QGuiApplication>

namespace nimbral {

void SystemClipboardService::setText(const QString &text) {
    if (QClipboard *clipboard = QGuiApplication::clipboard()) clipboard->setText(text, QClipboard::Clipboard);
}

} // namespace nimbral
