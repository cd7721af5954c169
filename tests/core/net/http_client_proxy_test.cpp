#include <gtest/gtest.h>

#include <QUrl>

#include "core/net/http_client.h"
#include "support/loopback_certificate.h"
#include "support/loopback_http_server.h"
#include "support/loopback_proxy.h"
#include "support/run_task.h"
#include "support/scoped_proxy_environment.h"

using nimbral::testing::closedPort;
using nimbral::testing::LoopbackHttpServer;
using nimbral::testing::LoopbackProxy;
using nimbral::testing::loopbackTls;
using nimbral::testing::runTask;
using nimbral::testing::ScopedProxyEnvironment;
using nimbral::testing::ScopedTrust;
using nimbral::testing::ScriptedResponse;

namespace nimbral::net {
namespace {

// The proxy reaches every host on loopback; a host no lookup knows shows a request that went through it.
constexpr char kUnknownHost[] = "portal.invalid";

HttpRequest requestFor(const QString &address) {
    HttpRequest request;
    request.url = Uri::parse(address).value();
    return request;
}

QString address(const char *scheme, const char *userInfo, const char *host, quint16 port, const char *path) {
    return QStringLiteral("%1://%2%3:%4%5")
        .arg(QLatin1String(scheme), QLatin1String(userInfo), QLatin1String(host))
        .arg(port)
        .arg(QLatin1String(path));
}

ScriptedResponse answeredByServer() {
    ScriptedResponse answer;
    answer.status = 203; // not the proxy's 200
    answer.headers = {{"X-Answered-By", "server"}};
    answer.body = "from the server";
    return answer;
}

std::optional<HttpTransportException> transportFailureOf(HttpClient &client, HttpRequest request) {
    try {
        runTask(client.send(std::move(request)));
    } catch (const HttpTransportException &e) {
        return e;
    }
    return std::nullopt;
}

TEST(HttpClientProxyTest, PlainRequestsGoThroughTheProxyUnlessTheHostIsExempt) {
    LoopbackHttpServer server;
    server.route("/via", answeredByServer());
    server.route("/direct", answeredByServer());
    LoopbackProxy proxy;
    const ScopedProxyEnvironment environment{{"http_proxy", proxy.url().toStdString()}, {"no_proxy", "localhost"}};
    HttpClient client;

    const HttpResponse via = runTask(client.send(requestFor(address("http", "", kUnknownHost, server.port(), "/via"))));
    EXPECT_EQ(via.status, 203);
    EXPECT_EQ(via.body, "from the server");
    ASSERT_EQ(proxy.heads().size(), 1);
    EXPECT_TRUE(proxy.heads().first().startsWith(
        QStringLiteral("GET http://%1:%2/via HTTP/1.1\r\n").arg(kUnknownHost).arg(server.port()).toLatin1()))
        << proxy.heads().first().toStdString();

    const HttpResponse direct =
        runTask(client.send(requestFor(address("http", "", "localhost", server.port(), "/direct"))));
    EXPECT_EQ(direct.status, 203);
    EXPECT_EQ(proxy.heads().size(), 1);
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(server.requests()[0].target, "/via");
    EXPECT_EQ(server.requests()[1].target, "/direct");
}

// The tunnel ends at the target, so the certificate must name the target's host, not the proxy's: the proxy is
// 127.0.0.1, which the certificate names, the unknown host is not.
TEST(HttpClientProxyTest, HttpsTunnelsThroughConnectAndVerifiesTheTargetsCertificate) {
    LoopbackHttpServer server(loopbackTls());
    server.route("/secure", answeredByServer());
    const ScopedTrust trust;
    LoopbackProxy proxy;
    const ScopedProxyEnvironment environment{{"https_proxy", proxy.url().toStdString()}};
    HttpClient client;

    const HttpResponse response =
        runTask(client.send(requestFor(address("https", "", "localhost", server.port(), "/secure"))));
    EXPECT_EQ(response.status, 203);
    EXPECT_EQ(response.header("X-Answered-By"), "server");
    EXPECT_EQ(response.body, "from the server");

    const std::optional<HttpTransportException> wrongHost =
        transportFailureOf(client, requestFor(address("https", "", kUnknownHost, server.port(), "/secure")));
    ASSERT_TRUE(wrongHost.has_value());
    EXPECT_EQ(wrongHost->kind(), HttpFailureKind::Tls) << wrongHost->detail().toStdString();

    ASSERT_EQ(proxy.heads().size(), 2);
    const QByteArray port = QByteArray::number(server.port());
    EXPECT_TRUE(proxy.heads()[0].startsWith("CONNECT localhost:" + port + " HTTP/1.1\r\n"));
    EXPECT_TRUE(proxy.heads()[1].startsWith("CONNECT " + QByteArray(kUnknownHost) + ':' + port + " HTTP/1.1\r\n"));
    EXPECT_EQ(server.requests().size(), 1);
}

// user:pass@ of an address is never sent; a caller's credential headers go inside the tunnel; the texts a
// failure carries, which callers log, name neither the target's nor the proxy's password.
TEST(HttpClientProxyTest, CredentialsNeverReachTheProxyInTheClear) {
    LoopbackHttpServer plain;
    plain.route("/plain", answeredByServer());
    LoopbackHttpServer secure(loopbackTls());
    secure.route("/secure", answeredByServer());
    const ScopedTrust trust;
    LoopbackProxy proxy;
    const std::string proxyWithPassword =
        QStringLiteral("http://agent:pr0xyword@127.0.0.1:%1").arg(QUrl(proxy.url()).port()).toStdString();
    const ScopedProxyEnvironment environment{{"http_proxy", proxyWithPassword}, {"https_proxy", proxyWithPassword}};
    HttpClient client;

    EXPECT_EQ(
        runTask(client.send(requestFor(address("http", "user:s3cret@", kUnknownHost, plain.port(), "/plain")))).status,
        203);
    HttpRequest withHeaders = requestFor(address("https", "user:s3cret@", "localhost", secure.port(), "/secure"));
    withHeaders.headers = {{"Authorization", "Bearer t0ken"}, {"Cookie", "session=c00kie"}};
    EXPECT_EQ(runTask(client.send(withHeaders)).status, 203);
    const std::optional<HttpTransportException> unreachable =
        transportFailureOf(client, requestFor(address("https", "user:s3cret@", "localhost", closedPort(), "/secure")));
    ASSERT_TRUE(unreachable.has_value());
    EXPECT_EQ(unreachable->kind(), HttpFailureKind::Socket) << unreachable->detail().toStdString();

    ASSERT_EQ(proxy.heads().size(), 3);
    // The proxy's own credentials are for the proxy.
    for (const QByteArray &head : proxy.heads())
        EXPECT_TRUE(head.contains("Proxy-Authorization: Basic " + QByteArray("agent:pr0xyword").toBase64()));
    for (const QByteArray &secret :
         {QByteArray("s3cret"), QByteArray("user:s3cret").toBase64(), QByteArray("t0ken"), QByteArray("c00kie")}) {
        SCOPED_TRACE(secret.toStdString());
        EXPECT_FALSE(proxy.received().contains(secret));
        EXPECT_FALSE(unreachable->detail().contains(QString::fromLatin1(secret)));
        EXPECT_FALSE(QByteArray(unreachable->what()).contains(secret));
    }
    EXPECT_FALSE(unreachable->detail().contains(u"pr0xyword"));
    EXPECT_FALSE(QByteArray(unreachable->what()).contains("pr0xyword"));
    ASSERT_EQ(plain.requests().size(), 1);
    EXPECT_TRUE(plain.requests().first().header("Authorization").isEmpty());
    EXPECT_TRUE(plain.requests().first().header("Proxy-Authorization").isEmpty());
}

} // namespace
} // namespace nimbral::net
