#include "presentation/dialogs/trailer/web_engine_view_backend.h"
#include "support/case_end_deletions.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <clocale>
#include <memory>

// Chromium inside libQt6WebEngineCore frees some objects with a sized delete of another type, which
// AddressSanitizer reports when a web view is destroyed. That check is off in this program alone, where
// nothing of ours is tested that the other programs do not also run with every check on.
extern "C" const char *__asan_default_options() {
    return "new_delete_type_mismatch=0";
}

// The web view needs OpenGL and its own start-up before the application object exists, as in the player.
int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    nimbral::WebEngineViewBackend::prepareApplication();
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    // Registering the engine's QML types warns about three of Qt's own value types; let that happen once
    // here, before any test starts collecting warnings.
    {
        QQmlEngine engine;
        QQmlComponent warmUp(&engine);
        warmUp.setData("import QtWebEngine\nimport QtQml\nQtObject {}", QUrl());
        delete warmUp.create();
    }
    nimbral::testing::deleteLaterAtEveryCaseEnd();
    return RUN_ALL_TESTS();
}
