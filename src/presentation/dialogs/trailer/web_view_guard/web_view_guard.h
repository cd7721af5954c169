#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWebEngineUrlRequestInterceptor>

namespace nimbral {

// The request filter of the trailer views' profile. Every request passes here before it is made, and the
// engine names the origin that made it, which no page can choose: so only a host page itself can post to the
// player, and no page reaches the program's built-in resources or local files. The profile outlives each
// view, so what a page sends as it is torn down still goes out.
class WebViewGuard final : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT

public:
    explicit WebViewGuard(QObject *parent);

    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

    // The trailer is modal: one view at a time receives its host page's messages.
    void serve(QObject *messageReceiver) { m_receiver = messageReceiver; }
    // `host` names a page of the player's own, served inside the views.
    Q_INVOKABLE void acceptMessagesFrom(const QString &host);
    Q_INVOKABLE void release(QObject *messageReceiver);

private:
    QPointer<QObject> m_receiver;
    QSet<QString> m_pageHosts;
};

} // namespace nimbral
