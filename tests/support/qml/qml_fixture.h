#pragma once

#include "support/qml/qml_warning_collector.h"

#include <QByteArray>
#include <QQuickItem>
#include <QQuickView>
#include <QSize>
#include <QVariantMap>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>

namespace nimbral::testing {

// QML in a real window under Xvfb with OpenGL forced: load a snippet, find items by objectName, drive them
// with QTest events. Any warning while the test runs fails it.
class QmlFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Called before the view exists, for singletons and engine set-up.
    virtual void prepareEngine(QQmlEngine &) {}

    // Creates the snippet as the view's root item at the given size and shows it; null (with the
    // errors reported as failures) when it cannot be created.
    QQuickItem *load(const QByteArray &qml, QSize size = QSize(400, 300), const QVariantMap &properties = {});
    // Spins the event loop until the window has shown a frame that took the scene after this call, so every
    // layout the scene waited for is made.
    bool waitForFrame();

    QQuickView &view() { return *m_view; }
    template <typename T = QQuickItem> T *item(const QString &objectName) const {
        QQuickItem *root = m_view ? m_view->rootObject() : nullptr;
        if (!root) return nullptr;
        if (root->objectName() == objectName) return qobject_cast<T *>(root);
        return root->findChild<T *>(objectName);
    }
    // The first item of that name among the window's visual items, the overlay's popups and list delegates
    // included (they are no QObject children of the items that show them).
    QQuickItem *visualItem(const QString &objectName) const;
    // That item once it is shown with a width, as a dialog or page opened a moment ago comes to be; null when
    // it is not within the patient wait.
    QQuickItem *shownVisualItem(const QString &objectName) const;
    const QmlWarningCollector &warnings() const { return *m_warnings; }

private:
    static void waitForImagesToSettle(QQuickItem *root);

    std::unique_ptr<QmlWarningCollector> m_warnings;
    std::unique_ptr<QQuickView> m_view;
    std::atomic<int> m_syncsStarted = 0;
    std::atomic<int> m_syncOfLastFrame = 0;
};

} // namespace nimbral::testing
