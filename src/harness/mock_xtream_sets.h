#pragma once

#include "core/time/instant.h"
#include "domain/models/xtream_credentials.h"
#include "domain/models/xtream_stream_format.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QUrlQuery>
#include <QtGlobal>
#include <array>
#include <cstdint>

namespace nimbral {

// The host the mock server binds and names in its replies.
inline constexpr QStringView kMockXtreamHost = u"127.0.0.1";

// The account of one fixture set. The server never checks it; the harness signs in with it.
struct MockXtreamAccount {
    QString username;
    QString password;
    XtreamStreamFormat streamFormat = XtreamStreamFormat::mpegTs;
    QString expDate; // epoch seconds as text
    QString maxConnections;
    QStringList allowedOutputFormats;

    XtreamCredentials credentials(const QString &serverAddress) const {
        return {serverAddress, username, password, streamFormat};
    }
};

// One answer of the server: compact JSON with status 200, or a redirect without a body.
struct MockXtreamReply {
    static constexpr int kFound = 302;

    int status = 200;
    QByteArray body;  // empty for a redirect
    QString location; // the redirect target

    bool isRedirect() const { return status == kFound; }
};

// The replies of one imitated provider account. Pure: an answer depends only on the request, the bound
// port and what the set was built with.
class MockXtreamFixtureSet {
public:
    enum class Kind { runtime, uiUpgrades, home, guide, settings };

    static MockXtreamFixtureSet runtime();
    static MockXtreamFixtureSet uiUpgrades();
    static MockXtreamFixtureSet home();
    // The first listing of every listed channel has been on air for 22 minutes at `now`; every request for a
    // "/live/" stream is redirected to `testStreamAddress`.
    static MockXtreamFixtureSet guide(Instant now, QString testStreamAddress);
    static MockXtreamFixtureSet settings();

    Kind kind() const { return m_kind; }
    const MockXtreamAccount &account() const;
    // What the server bound to `port` answers for `path` (no query) with `query`.
    MockXtreamReply answer(quint16 port, QStringView path, const QUrlQuery &query) const;

private:
    explicit MockXtreamFixtureSet(Kind kind) : m_kind(kind) {}

    Kind m_kind;
    std::array<int64_t, 5> m_guideBoundaries{}; // epoch seconds of the five listing boundaries
    QString m_testStreamAddress;
};

} // namespace nimbral
