#include <QGuiApplication>
#include <QQuickWindow>
#include <clocale>

#include "infrastructure/desktop/desktop_pip_window_controller.h"
#include "infrastructure/desktop/desktop_window_host.h"
#include "presentation/main_window.h"

int main(int argc, char **argv) {
    // libmpv renders through OpenGL only, so the scene graph must use it too.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    // libmpv refuses to start under a numeric locale other than "C".
    std::setlocale(LC_NUMERIC, "C");
    QGuiApplication::setApplicationName(QStringLiteral("DarezaZuruvo"));

    nimbral::MainWindow window;
    nimbral::DesktopWindowHost::registerMainWindow(&window);
    nimbral::DesktopPipWindowController::setNativeWindowTitle();
    // Some window managers reset the caption when the window maps; set it again after the first frame.
    QObject::connect(
        &window, &QQuickWindow::frameSwapped, &window, [] { nimbral::DesktopPipWindowController::setNativeWindowTitle(); },
        Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    window.show();
    return QGuiApplication::exec();
}
