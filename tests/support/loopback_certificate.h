#pragma once

#include "core/net/curl_transfer.h"

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>

namespace nimbral::testing {

// A test-only certificate for 127.0.0.1 and localhost, valid from 2000 to 2199, and its key.
constexpr char kLoopbackCertificate[] = R"(-----BEGIN CERTIFICATE-----
MIIBizCCATKgAwIBAgIBATAKBggqhkjOPQQDAjAUMRIwEAYDVQQDDAkxMjcuMC4w
LjEwIBcNMDAwMTAxMDAwMDAwWhgPMjE5OTEyMzEwMDAwMDBaMBQxEjAQBgNVBAMM
CTEyNy4wLjAuMTBZMBMGByqGSM49AgEGCCqGSM49AwEHA0IABMKmi9VM3Znhxa1y
zy0wz7QBYKPINU98OSH/IEK157eBL6YF82uSLyu2TWhHuEzVPQ0X9CuRoIMc88eq
gpi0Ls2jczBxMBoGA1UdEQQTMBGHBH8AAAGCCWxvY2FsaG9zdDAPBgNVHRMBAf8E
BTADAQH/MA4GA1UdDwEB/wQEAwICpDATBgNVHSUEDDAKBggrBgEFBQcDATAdBgNV
HQ4EFgQURVV63nO42m9zaTLIGPzyk+z3GiUwCgYIKoZIzj0EAwIDRwAwRAIgfc1A
irSPBO9FbcRNrhHHs1uI6gS1DIlj6U9LydRPMaUCIEAB9REglWwJBpRu99kvpX7z
Q4E1WzcJ2UFSPnI81QBb
-----END CERTIFICATE-----
)";
constexpr char kLoopbackKey[] = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgUMYPuKerYxcVmWAw
DMtHnw5zG8tc+5YoMIu1Aaq+zy2hRANCAATCpovVTN2Z4cWtcs8tMM+0AWCjyDVP
fDkh/yBCtee3gS+mBfNrki8rtk1oR7hM1T0NF/QrkaCDHPPHqoKYtC7N
-----END PRIVATE KEY-----
)";

// A server configuration that presents the certificate above.
inline QSslConfiguration loopbackTls() {
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate(QByteArray(kLoopbackCertificate)));
    tls.setPrivateKey(QSslKey(QByteArray(kLoopbackKey), QSsl::Ec));
    return tls;
}

// Adds a certificate to the trust of every connection made while it lives.
class ScopedTrust {
public:
    explicit ScopedTrust(const QSslCertificate &certificate = QSslCertificate(QByteArray(kLoopbackCertificate))) {
        net::detail::setAdditionalTrust(certificate.toPem());
    }
    ~ScopedTrust() { net::detail::setAdditionalTrust({}); }
    ScopedTrust(const ScopedTrust &) = delete;
    ScopedTrust &operator=(const ScopedTrust &) = delete;
};

} // namespace nimbral::testing
