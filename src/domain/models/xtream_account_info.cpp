/*
 * Holds an account's state, turns it into short labels and carries it to and from JSON. The
 * constructor brings the expiry to local time, and fromJson() goes through it too, so the labels
 * and toJson() work from the local form. summaryBadge() builds on expirationDisplayLabel(), except
 * for unlimited accounts, which it words itself.
 */
#include "domain/models/xtream_account_info.h"

#include "core/text/bidi_isolate.h"
#include "core/text/number_text.h"
#include "core/text/text.h"

namespace nimbral {

namespace {

json::Json fromOptionalCount(const std::optional<int64_t> &count) {
    // Null keeps an unknown count apart from a real 0.
    return count ? json::Json(*count) : json::Json(nullptr);
}

} // namespace

XtreamAccountInfo::XtreamAccountInfo(QString status, std::optional<Instant> expirationDate, bool isExpirationUnlimited,
                                     std::optional<int64_t> activeConnections, std::optional<int64_t> maxConnections,
                                     bool isTrial, QStringList allowedOutputFormats,
                                     std::optional<QString> serverTimezone)
    : m_status(std::move(status)), m_isExpirationUnlimited(isExpirationUnlimited),
      m_activeConnections(activeConnections), m_maxConnections(maxConnections), m_isTrial(isTrial),
      m_allowedOutputFormats(std::move(allowedOutputFormats)), m_serverTimezone(std::move(serverTimezone)) {
    if (expirationDate) m_expirationDate = expirationDate->toLocal();
}

bool XtreamAccountInfo::isActive() const {
    // Just the status text decides; the trial flag and the expiry date are not consulted. The text
    // is not trimmed, so "Active" passes but "active " with a blank does not.
    const QString lower = text::toLower(m_status);
    return lower == u"active" || lower == u"trial";
}

QString XtreamAccountInfo::expirationDisplayLabel() const {
    // The unlimited flag wins even when a date is present.
    if (m_isExpirationUnlimited) return QStringLiteral("Unlimited");
    if (!m_expirationDate) return QStringLiteral("Not provided");
    const DateTimeFields fields = m_expirationDate->fields();
    // Month and day are padded to two digits, the year is not: 2026, 3, 9 gives "2026-03-09".
    return QString::number(fields.year) + u'-' + text::twoDigits(fields.month) + u'-' + text::twoDigits(fields.day);
}

QString XtreamAccountInfo::summaryBadge() const {
    QStringList parts{text::isolateBidi(m_status)};
    // Both counts must be known, since half a ratio says nothing. The test is for presence, not
    // value, so 0 of 1 shows as "0/1 conn".
    if (m_activeConnections && m_maxConnections) {
        parts.append(QString::number(*m_activeConnections) + u'/' + QString::number(*m_maxConnections) +
                     QStringLiteral(" conn"));
    }
    // Handled apart so the badge does not read "Exp: Unlimited". An account with neither flag nor
    // date reads "Exp: Not provided".
    if (m_isExpirationUnlimited) {
        parts.append(QStringLiteral("Unlimited"));
    } else {
        parts.append(QStringLiteral("Exp: ") + expirationDisplayLabel());
    }
    return parts.join(QStringLiteral(" \u2022 "));
}

json::Json XtreamAccountInfo::toJson() const {
    json::Json formats = json::Json::array();
    for (const QString &format : m_allowedOutputFormats)
        formats.push_back(json::fromText(format));

    json::Json object = json::Json::object();
    object["status"] = json::fromText(m_status);
    object["expirationDate"] = m_expirationDate ? json::fromText(m_expirationDate->toIso()) : json::Json(nullptr);
    object["isExpirationUnlimited"] = m_isExpirationUnlimited;
    object["activeConnections"] = fromOptionalCount(m_activeConnections);
    object["maxConnections"] = fromOptionalCount(m_maxConnections);
    object["isTrial"] = m_isTrial;
    object["allowedOutputFormats"] = std::move(formats);
    object["serverTimezone"] = json::fromOptionalText(m_serverTimezone);
    return object;
}

XtreamAccountInfo XtreamAccountInfo::fromJson(const json::Json &object) {
    std::optional<Instant> expirationDate;
    if (const std::optional<QString> stamp = json::textForm(object, "expirationDate")) {
        expirationDate = Instant::parseIso(*stamp);
    }

    QStringList formats;
    // Anything but an array leaves the format list empty.
    if (const json::Json *list = json::readArray(object, "allowedOutputFormats")) {
        for (const json::Json &element : *list) {
            // Elements without a text form (null, lists, objects) carry no format name.
            if (std::optional<QString> format = json::textForm(element)) formats.append(*format);
        }
    }

    // A missing status reads as "Active", the same default the class gives itself, so isActive()
    // is then true. The counts have no fallback value and stay none.
    return XtreamAccountInfo(
        json::textForm(object, "status").value_or(QStringLiteral("Active")), expirationDate,
        json::readBool(object, "isExpirationUnlimited").value_or(false),
        json::readInt64Truncated(object, "activeConnections"), json::readInt64Truncated(object, "maxConnections"),
        json::readBool(object, "isTrial").value_or(false), formats, json::textForm(object, "serverTimezone"));
}

} // namespace nimbral
