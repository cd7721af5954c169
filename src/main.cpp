#include <QGuiApplication>
#include <QQuickWindow>
#include <clocale>

#include "presentation/main_window.h"

int main(int argc, char **argv) {
    // libmpv renders through OpenGL only, so the scene graph must use it too.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    // libmpv refuses to start under a numeric locale other than "C".
    std::setlocale(LC_NUMERIC, "C");
    QGuiApplication::setApplicationName(QStringLiteral("DarezaZuruvo"));

    nimbral::MainWindow window;
    window.show();
    return QGuiApplication::exec();
}
