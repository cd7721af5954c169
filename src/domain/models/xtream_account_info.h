#pragma once

#include "core/json/json.h"
#include "core/time/instant.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace nimbral {

// What an Xtream server reports about the account at login. Immutable; the expiry is held as a local
// date and time.
class XtreamAccountInfo {
public:
    // The stand-in when the login reply cannot be had: "Active", no expiry, not unlimited, no counts,
    // not trial, no formats, no time zone.
    XtreamAccountInfo() = default;
    XtreamAccountInfo(QString status, std::optional<Instant> expirationDate, bool isExpirationUnlimited,
                      std::optional<int64_t> activeConnections, std::optional<int64_t> maxConnections, bool isTrial,
                      QStringList allowedOutputFormats, std::optional<QString> serverTimezone);

    const QString &status() const { return m_status; }
    const std::optional<Instant> &expirationDate() const { return m_expirationDate; }
    bool isExpirationUnlimited() const { return m_isExpirationUnlimited; }
    const std::optional<int64_t> &activeConnections() const { return m_activeConnections; }
    const std::optional<int64_t> &maxConnections() const { return m_maxConnections; }
    bool isTrial() const { return m_isTrial; }
    const QStringList &allowedOutputFormats() const { return m_allowedOutputFormats; }
    const std::optional<QString> &serverTimezone() const { return m_serverTimezone; }

    // "active" or "trial", ignoring case.
    bool isActive() const;
    // "Unlimited", "Not provided", or the local expiry date as year-MM-DD.
    QString expirationDisplayLabel() const;
    // For example "Active • 1/2 conn • Exp: 2026-03-09", the provider's status isolated, so an override in it
    // cannot reorder the rest. Shown only, never stored or compared.
    QString summaryBadge() const;

    json::Json toJson() const;
    // Never fails: missing members and members of the wrong type take their defaults (a connection count
    // that is not a number reads as none, so one odd badge field cannot make a whole cache unreadable).
    static XtreamAccountInfo fromJson(const json::Json &object);

    friend bool operator==(const XtreamAccountInfo &, const XtreamAccountInfo &) = default;

private:
    QString m_status = QStringLiteral("Active");
    std::optional<Instant> m_expirationDate;
    bool m_isExpirationUnlimited = false;
    std::optional<int64_t> m_activeConnections;
    std::optional<int64_t> m_maxConnections;
    bool m_isTrial = false;
    QStringList m_allowedOutputFormats;
    std::optional<QString> m_serverTimezone;
};

} // namespace nimbral
