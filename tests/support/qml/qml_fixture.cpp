#include "support/qml/qml_fixture.h"

#include "support/qml/keep_gl_drivers_loaded.h"
#include "support/qml/window_activation.h"
#include "support/run_task.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>

namespace nimbral::testing {

void QmlFixture::SetUpTestSuite() {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
}

void QmlFixture::SetUp() {
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        GTEST_SKIP() << "needs a display: run under xvfb-run";
    m_warnings = std::make_unique<QmlWarningCollector>();
    m_view = std::make_unique<QQuickView>();
    m_view->setResizeMode(QQuickView::SizeRootObjectToView);
    // Both on the render thread, which takes the scene (after the layouts are made) in the synchronisation and
    // announces the frame later: a frame counts for a wait only when it took the scene after the wait began.
    QObject::connect(
        m_view.get(), &QQuickWindow::beforeSynchronizing, m_view.get(), [this] { ++m_syncsStarted; },
        Qt::DirectConnection);
    QObject::connect(
        m_view.get(), &QQuickWindow::frameSwapped, m_view.get(), [this] { m_syncOfLastFrame = m_syncsStarted.load(); },
        Qt::DirectConnection);
    prepareEngine(*m_view->engine());
}

void QmlFixture::TearDown() {
    keepGlDriversLoaded();
    if (m_view) waitForImagesToSettle(m_view->contentItem());
    m_view.reset();
    if (!m_warnings) return;
    EXPECT_TRUE(m_warnings->warnings().isEmpty()) << "warnings while the test ran:\n"
                                                  << m_warnings->warnings().join(QLatin1Char('\n')).toStdString();
    m_warnings.reset();
}

QQuickItem *QmlFixture::load(const QByteArray &qml, QSize size, const QVariantMap &properties) {
    QQmlComponent component(m_view->engine());
    component.setData(qml, QUrl(QStringLiteral("qrc:/fixture/Snippet.qml")));
    // Creating from a component with errors crashes in this Qt instead of returning null.
    if (!component.isReady()) {
        ADD_FAILURE() << "the snippet did not load:\n" << component.errorString().toStdString();
        return nullptr;
    }
    QObject *object = component.createWithInitialProperties(properties);
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item) {
        delete object;
        ADD_FAILURE() << "the snippet did not load:\n" << component.errorString().toStdString();
        return nullptr;
    }
    m_view->setContent(component.url(), nullptr, item);
    m_view->resize(size);
    m_view->show();
    // Items take active focus only in the active window.
    // A loaded machine (parallel tests on two cores) can take seconds to activate a window.
    if (!activateWindow(m_view.get())) ADD_FAILURE() << "the window did not become active";
    if (!waitForFrame()) ADD_FAILURE() << "the window showed no frame";
    return item;
}

namespace {

constexpr int kImageLoading = 2; // QQuickImageBase::Loading

// Web views hold items of a library built without type information, which the vptr check cannot follow.
__attribute__((no_sanitize("vptr"))) bool isImage(const QQuickItem *item) {
    for (const QMetaObject *type = item->metaObject(); type != nullptr; type = type->superClass())
        if (qstrcmp(type->className(), "QQuickImageBase") == 0) return true;
    return false;
}

bool isLoadingImage(const QQuickItem *item) {
    return isImage(item) && item->property("status").toInt() == kImageLoading;
}

// The first item of the visual tree under `from`, `from` included, that `matches`.
template <typename Matches> QQuickItem *findVisual(QQuickItem *from, const Matches &matches) {
    if (matches(from)) return from;
    for (QQuickItem *child : from->childItems())
        if (QQuickItem *found = findVisual(child, matches)) return found;
    return nullptr;
}

} // namespace

QQuickItem *QmlFixture::visualItem(const QString &objectName) const {
    return m_view ? findVisual(m_view->contentItem(),
                               [&](const QQuickItem *item) { return item->objectName() == objectName; })
                  : nullptr;
}

QQuickItem *QmlFixture::shownVisualItem(const QString &objectName) const {
    QQuickItem *found = nullptr;
    spinUntil([&] {
        found = visualItem(objectName);
        return found && found->isVisible() && found->width() > 0;
    });
    return found;
}

// Qt's image reader leaks an asynchronous response that is still out when the engine goes, so a test
// that ends while artwork loads would leak at random. Once no image is loading, the reader has queued the
// deletion of every response in its own thread, ahead of its shutdown.
void QmlFixture::waitForImagesToSettle(QQuickItem *root) {
    if (!QTest::qWaitFor([root] { return findVisual(root, isLoadingImage) == nullptr; },
                         nimbral::testing::kPatientWaitMs))
        ADD_FAILURE() << "an image was still loading when the test ended";
}

bool QmlFixture::waitForFrame() {
    const int before = m_syncsStarted;
    m_view->update();
    return QTest::qWaitFor([&] { return m_syncOfLastFrame > before; }, nimbral::testing::kPatientWaitMs);
}

} // namespace nimbral::testing
