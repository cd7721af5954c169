#include "presentation/dialogs/trailer/web_view_guard/web_view_guard.h"

#include "presentation/dialogs/trailer/web_view_guard_protocol.h"

#include <QQuickWebEngineProfile>
#include <QVariant>
#include <QWebEngineUrlRequestInfo>

namespace nimbral {

namespace {

// The schemes a web page loads from. Everything else (qrc:, file:, schemes Qt or the program register) is the
// program's or the machine's.
bool isWebScheme(const QString &scheme) {
    static const QSet<QString> schemes{QStringLiteral("https"), QStringLiteral("http"), QStringLiteral("wss"),
                                       QStringLiteral("ws"),    QStringLiteral("data"), QStringLiteral("blob")};
    return schemes.contains(scheme);
}

bool isOriginOf(const QUrl &origin, const QString &host) {
    return origin.scheme() == QLatin1String("https") && origin.host() == host && origin.port() == -1;
}

} // namespace

WebViewGuard::WebViewGuard(QObject *messageReceiver, QObject *parent)
    : QWebEngineUrlRequestInterceptor(parent), m_receiver(messageReceiver) {}

void WebViewGuard::acceptMessagesFrom(const QString &host) {
    m_pageHosts.insert(host.toLower());
}

void WebViewGuard::interceptRequest(QWebEngineUrlRequestInfo &info) {
    const QUrl address = info.requestUrl();
    if (!isWebScheme(address.scheme())) {
        info.block(true);
        return;
    }
    const QString host = address.host();
    if (!m_pageHosts.contains(host)) return;
    // A host page's name is the view's alone and never reaches the network.
    info.block(true);
    if (!isOriginOf(address, host) || address.path() != QString::fromUtf16(web_view_guard::kMessagePath)) return;
    if (!isOriginOf(info.initiator(), host) || !m_receiver) return;
    // Queued: the page's message may close the view, which must not happen inside the engine's own call.
    QMetaObject::invokeMethod(m_receiver, web_view_guard::kPageMessage, Qt::QueuedConnection,
                              Q_ARG(QString, QUrl::fromPercentEncoding(address.query(QUrl::FullyEncoded).toLatin1())));
}

} // namespace nimbral

extern "C" Q_DECL_EXPORT QObject *nimbral_guard_web_view(QObject *webEngineView, QObject *messageReceiver) {
    auto *profile = webEngineView
                        ? qobject_cast<QQuickWebEngineProfile *>(webEngineView->property("profile").value<QObject *>())
                        : nullptr;
    // Only a profile of the view's own: on a shared one the filter and the messages would be every view's.
    if (!profile || profile->parent() != webEngineView || !messageReceiver) return nullptr;
    auto *guard = new nimbral::WebViewGuard(messageReceiver, profile);
    profile->setUrlRequestInterceptor(guard);
    return guard;
}
