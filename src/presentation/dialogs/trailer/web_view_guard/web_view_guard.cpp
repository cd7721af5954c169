#include "presentation/dialogs/trailer/web_view_guard/web_view_guard.h"

#include "presentation/dialogs/trailer/web_view_guard_protocol.h"

#include <QQuickWebEngineProfile>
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

WebViewGuard::WebViewGuard(QObject *parent) : QWebEngineUrlRequestInterceptor(parent) {
    setObjectName(QString::fromLatin1(web_view_guard::kGuardObjectName));
}

void WebViewGuard::acceptMessagesFrom(const QString &host) {
    m_pageHosts.insert(host.toLower());
}

void WebViewGuard::release(QObject *messageReceiver) {
    if (m_receiver == messageReceiver) m_receiver.clear();
}

void WebViewGuard::interceptRequest(QWebEngineUrlRequestInfo &info) {
    const QUrl address = info.requestUrl();
    if (!isWebScheme(address.scheme())) {
        info.block(true);
        return;
    }
    const QString host = address.host();
    if (!m_pageHosts.contains(host)) return;
    // A host page's name is the views' alone and never reaches the network.
    info.block(true);
    if (!isOriginOf(address, host) || address.path() != QString::fromUtf16(web_view_guard::kMessagePath)) return;
    if (!isOriginOf(info.initiator(), host) || !m_receiver) return;
    // Queued: the page's message may close the view, which must not happen inside the engine's own call.
    QMetaObject::invokeMethod(m_receiver, web_view_guard::kPageMessage, Qt::QueuedConnection,
                              Q_ARG(QString, QUrl::fromPercentEncoding(address.query(QUrl::FullyEncoded).toLatin1())));
}

} // namespace nimbral

extern "C" Q_DECL_EXPORT QObject *nimbral_trailer_profile(QObject *owner, QObject *messageReceiver) {
    if (!owner || !messageReceiver) return nullptr;
    auto *profile = owner->findChild<QQuickWebEngineProfile *>(
        QString::fromLatin1(nimbral::web_view_guard::kEntryPoint), Qt::FindDirectChildrenOnly);
    nimbral::WebViewGuard *guard = profile ? profile->findChild<nimbral::WebViewGuard *>() : nullptr;
    if (!profile) {
        // Off the record: nothing a trailer page stores outlives the player.
        profile = new QQuickWebEngineProfile(owner);
        profile->setObjectName(QString::fromLatin1(nimbral::web_view_guard::kEntryPoint));
        guard = new nimbral::WebViewGuard(profile);
        profile->setUrlRequestInterceptor(guard);
    }
    if (!guard) return nullptr;
    guard->serve(messageReceiver);
    return profile;
}
