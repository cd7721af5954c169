/*
 * Turns saved sources into display rows and serves them to QML by role. computeSourceRows() is a
 * pure step from inputs and language to a list of rows in the order of the records, with badges
 * and account lines already worded. data() then only reads a row's fields, so a change of language
 * or state shows once new rows have been computed and set.
 */
#include "presentation/dialogs/sources/source_rows_model.h"

#include "core/text/bidi_isolate.h"
#include "core/text/text.h"
#include "domain/models/cloud_synced_playlist.h"
#include "l10n/app_localizations.h"
#include "l10n/nimbral_localized_domain_formatting.h"
#include "presentation/widgets/xtream_account_texts.h"

#include <QVariantList>
#include <QVariantMap>

namespace nimbral {
namespace {

// The order here is the order on screen. The kind and exactly one of saved or session-only are
// always present, the others depend on the record. A remembered cloud source that was not
// auto-detected and shows its cached library gets four: kind, Cloud Synced, saved, cached.
QList<SourceBadge> badgesOf(const SavedSourceRecord &record, bool showsCachedLibrary, const AppLocalizations &l10n) {
    QList<SourceBadge> badges{{localizeSavedSourceKind(l10n, record.kind()), QStringLiteral("accent")}};
    if (record.sourceId().startsWith(kCloudSourcePrefix))
        badges.append({QStringLiteral("Cloud Synced"), QStringLiteral("accent")});
    if (record.wasAutoDetectedXtream()) badges.append({l10n.sourceAutoDetectedXtream(), QStringLiteral("success")});
    if (record.rememberOnDevice())
        badges.append({l10n.sourceSavedDpapi(), QStringLiteral("success")});
    else
        badges.append({l10n.sourceSessionOnly(), QStringLiteral("muted")});
    if (showsCachedLibrary) badges.append({l10n.sourceCachedLibrary(), QStringLiteral("warning")});
    return badges;
}

void fillAccount(SourceRow &row, const XtreamAccountInfo &account, const AppLocalizations &l10n) {
    // A status of blanks only trims to empty and reads as unknown.
    const QString status = text::trim(account.status());
    row.hasAccount = true;
    row.accountStatus = l10n.homeSubStatus() + QStringLiteral(": ") +
                        (status.isEmpty() ? l10n.homeSubUnknown() : text::isolateBidi(status));
    row.accountExpiration =
        l10n.homeSubExpiration() + QStringLiteral(": ") + XtreamAccountTexts::expiration(account, l10n);
    // Both counts are needed for the line; with just one known, the row keeps its default.
    if (account.activeConnections() && account.maxConnections())
        row.accountConnections = l10n.sourceConnectionsActive(*account.activeConnections(), *account.maxConnections());
}

} // namespace

std::vector<SourceRow> computeSourceRows(const SourceRowsInputs &inputs, const AppLocalizations &l10n) {
    std::vector<SourceRow> rows;
    rows.reserve(inputs.records.size());
    for (const SavedSourceRecord &record : inputs.records) {
        SourceRow row;
        row.id = record.sourceId();
        row.name = record.playlistName();
        row.isXtream = record.kind() == SavedSourceKind::xtream;
        row.isActive = inputs.activeSourceId == record.sourceId();
        // The cached, refreshing and account inputs describe the active source alone, so each is
        // tied to isActive. With A and B saved and B active and refreshing, A shows no refresh, no
        // cached badge and no account.
        row.badges = badgesOf(record, row.isActive && inputs.showsCachedLibrary, l10n);
        row.originLine = l10n.sourceServerAddress(record.sanitizedOriginSummary());
        row.isRefreshing = row.isActive && inputs.isRefreshing;
        if (row.isActive && inputs.activeAccount) fillAccount(row, *inputs.activeAccount, l10n);
        rows.push_back(std::move(row));
    }
    return rows;
}

QVariant SourceRowsModel::data(const QModelIndex &index, int role) const {
    const SourceRow *found = _rowAt(index);
    // An index without a row gives an invalid variant instead of reading out of range.
    if (!found) return {};
    const SourceRow &row = *found;
    switch (role) {
    case SourceIdRole: return row.id;
    case NameRole: return row.name;
    case IsXtreamRole: return row.isXtream;
    case IsActiveRole: return row.isActive;
    case BadgesRole: {
        // Each badge becomes a map, so a delegate can read its text and tone by key.
        QVariantList badges;
        for (const SourceBadge &badge : row.badges)
            badges.append(QVariantMap{{QStringLiteral("text"), badge.text}, {QStringLiteral("tone"), badge.tone}});
        return badges;
    }
    case OriginLineRole: return row.originLine;
    case IsRefreshingRole: return row.isRefreshing;
    case HasAccountRole: return row.hasAccount;
    case AccountStatusRole: return row.accountStatus;
    case AccountExpirationRole: return row.accountExpiration;
    case AccountConnectionsRole: return row.accountConnections;
    default: return {};
    }
}

QHash<int, QByteArray> SourceRowsModel::roleNames() const {
    // QML delegates bind to these names, so renaming one breaks them. A new role needs an entry
    // here and a case in data(), or it reads as an invalid variant.
    return {{SourceIdRole, "sourceId"},
            {NameRole, "name"},
            {IsXtreamRole, "isXtream"},
            {IsActiveRole, "isActive"},
            {BadgesRole, "badges"},
            {OriginLineRole, "originLine"},
            {IsRefreshingRole, "isRefreshing"},
            {HasAccountRole, "hasAccount"},
            {AccountStatusRole, "accountStatus"},
            {AccountExpirationRole, "accountExpiration"},
            {AccountConnectionsRole, "accountConnections"}};
}

} // namespace nimbral
