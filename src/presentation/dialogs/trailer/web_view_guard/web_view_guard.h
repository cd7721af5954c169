#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWebEngineUrlRequestInterceptor>

namespace nimbral {

// The request filter of one trailer web view's own profile. Every request passes here before it is made, and
// the engine names the origin that made it, which no page can choose: so only the host page itself can post
// to the player, and no page reaches the program's built-in resources or local files.
class WebViewGuard final : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT

public:
    WebViewGuard(QObject *messageReceiver, QObject *parent);

    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

    // `host` names a page of the player's own, served to this view alone.
    Q_INVOKABLE void acceptMessagesFrom(const QString &host);

private:
    QPointer<QObject> m_receiver;
    QSet<QString> m_pageHosts;
};

} // namespace nimbral
