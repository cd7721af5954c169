#include "support/qml/qml_fixture.h"
#include "support/run_task.h"

#include <QQuickWindow>
#include <QTest>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>

namespace nimbral {
namespace {

class QmlFixtureTest : public testing::QmlFixture {};

// Tests read positions once a frame has shown, and layouts are made just before a frame takes the scene. The
// render thread announces a drawn frame later, so a frame that took the scene before a change may report itself
// after it; the wait must not take that frame for one that shows the change.
TEST_F(QmlFixtureTest, AFrameDrawnBeforeAChangeDoesNotEndTheWaitForOneThatShowsIt) {
    QQuickItem *root = load("import QtQuick\nColumn { Rectangle { objectName: \"first\"; width: 10; height: 10; "
                            "visible: false }\nRectangle { objectName: \"second\"; width: 10; height: 10 } }");
    ASSERT_NE(root, nullptr);
    QQuickItem *first = item(QStringLiteral("first"));
    QQuickItem *second = item(QStringLiteral("second"));
    ASSERT_TRUE(first && second);
    ASSERT_EQ(second->y(), 0);

    // A frame takes the scene; it is drawn and announced while the event loop stands still, so its announcement
    // waits in the queue when the scene changes.
    std::atomic<bool> synced = false;
    std::atomic<bool> swapped = false;
    const QMetaObject::Connection syncs = QObject::connect(
        &view(), &QQuickWindow::afterSynchronizing, &view(), [&] { synced = true; }, Qt::DirectConnection);
    const QMetaObject::Connection swaps = QObject::connect(
        &view(), &QQuickWindow::frameSwapped, &view(), [&] { swapped = true; }, Qt::DirectConnection);
    view().update();
    ASSERT_TRUE(QTest::qWaitFor([&] { return synced.load(); }, testing::kPatientWaitMs));
    while (!swapped)
        QThread::yieldCurrentThread();
    QObject::disconnect(syncs);
    QObject::disconnect(swaps);

    first->setVisible(true);
    ASSERT_TRUE(waitForFrame());
    EXPECT_EQ(second->y(), 10) << "the wait ended before the column was laid out again";
}

} // namespace
} // namespace nimbral
