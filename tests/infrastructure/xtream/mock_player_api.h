#pragma once

#include "core/uri/uri.h"
#include "support/loopback_http_server.h"
#include "support/qstring_print.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <optional>

namespace nimbral::testing {

// A scripted Xtream player API on loopback. Each action ("" is the account check) answers from its own
// script in turn, the last reply repeating; an action without a script answers 200 "[]", and the account
// check answers an active login.
class MockPlayerApi {
public:
    explicit MockPlayerApi(QString pathPrefix = {}, std::optional<QSslConfiguration> tls = std::nullopt)
        : server(std::move(tls)), m_prefix(std::move(pathPrefix)) {
        server.route(m_prefix + QStringLiteral("/player_api.php"),
                     [this](const RecordedRequest &request) { return answer(request); });
    }

    static QByteArray activeLogin() {
        return R"({"user_info":{"auth":1,"status":"Active","exp_date":"1767225600","active_cons":"0",)"
               R"("max_connections":"2","is_trial":"0","allowed_output_formats":["m3u8","ts"]},)"
               R"("server_info":{"timezone":"Europe/Berlin"}})";
    }

    static ScriptedResponse json(QByteArray body, int status = 200) {
        ScriptedResponse response;
        response.status = status;
        response.headers = {{"Content-Type", "application/json"}};
        response.body = std::move(body);
        return response;
    }
    static ScriptedResponse silent() {
        ScriptedResponse response;
        response.neverAnswer = true;
        return response;
    }

    void script(const QString &action, QList<ScriptedResponse> replies) { m_scripts.insert(action, replies); }
    void reply(const QString &action, QByteArray body) { script(action, {json(std::move(body))}); }

    // "http://127.0.0.1:<port>" followed by the path prefix.
    QString serverUrl() const { return server.baseUrl() + m_prefix; }

    // The action of every request so far, in order ("" for the account check).
    QStringList actions() const {
        QStringList seen;
        for (const RecordedRequest &request : server.requests())
            seen << actionOf(request);
        return seen;
    }
    qsizetype count(const QString &action) const { return actions().count(action); }
    bool received(const QString &action) const { return count(action) > 0; }

    static QString actionOf(const RecordedRequest &request) {
        const auto target = Uri::parse(QString::fromLatin1(request.target));
        return target ? target->queryValue(u"action").value_or(QString()) : QString();
    }

    LoopbackHttpServer server;
    // Added to the head delay of every reply, so requests the client overlaps overlap at the server too.
    std::chrono::milliseconds replyDelay{0};

private:
    ScriptedResponse answer(const RecordedRequest &request) {
        ScriptedResponse response = scripted(request);
        response.headDelay += replyDelay;
        return response;
    }
    ScriptedResponse scripted(const RecordedRequest &request) {
        const QString action = actionOf(request);
        const auto script = m_scripts.constFind(action);
        if (script == m_scripts.constEnd() || script->isEmpty())
            return json(action.isEmpty() ? activeLogin() : QByteArray("[]"));
        const qsizetype served = m_served[action]++;
        return script->at(std::min(served, script->size() - 1));
    }

    QString m_prefix;
    QHash<QString, QList<ScriptedResponse>> m_scripts;
    QHash<QString, qsizetype> m_served;
};

} // namespace nimbral::testing
