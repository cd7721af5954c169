#pragma once

#include "presentation/qml_services.h"
#include "support/qml/qml_fixture.h"

#include <QLocale>
#include <memory>

namespace nimbral::testing {

// The QML fixture with the Nimbral module and its singletons: English, text scale 1, motion on.
class NimbralQmlFixture : public QmlFixture {
protected:
    void prepareEngine(QQmlEngine &engine) override {
        m_services = std::make_unique<QmlServices>(QLocale(QLocale::English), DisplayPreferences{});
        QmlServices::prepareEngine(engine);
    }

    void TearDown() override {
        QmlFixture::TearDown();
        m_services.reset();
    }

    QQuickItem *loadNimbral(const QByteArray &body, QSize size = QSize(400, 300)) {
        return load("import QtQuick\nimport Nimbral\n" + body, size);
    }

    QmlServices &services() { return *m_services; }

private:
    std::unique_ptr<QmlServices> m_services;
};

} // namespace nimbral::testing
