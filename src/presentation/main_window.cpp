/*
 * Sets the window's title, dark background and starting size, but does not show it.
 */
#include "presentation/main_window.h"

namespace nimbral {

MainWindow::MainWindow(QWindow *parent) : QQuickWindow(parent) {
    setTitle(QStringLiteral("DarezaZuruvo"));
    setColor(QColor(QStringLiteral("#0b0f17")));
    resize(1280, 800);
}

} // namespace nimbral
