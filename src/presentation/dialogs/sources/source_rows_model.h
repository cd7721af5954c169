#pragma once

#include "domain/models/saved_source_record.h"
#include "domain/models/xtream_account_info.h"

#include "presentation/dialogs/keyed_rows_model.h"

#include <QList>
#include <QString>
#include <QtQmlIntegration>
#include <optional>
#include <vector>

namespace nimbral {

class AppLocalizations;

// A small badge after a source's name; `tone` names the theme colour ("accent", "success", "muted", "warning").
struct SourceBadge {
    QString text;
    QString tone;
    friend bool operator==(const SourceBadge &, const SourceBadge &) = default;
};

// One saved source as the manage dialog shows it.
struct SourceRow {
    // The source's id.
    QString id;
    QString name;
    bool isXtream = false;
    bool isActive = false;
    QList<SourceBadge> badges;
    QString originLine;
    bool isRefreshing = false;
    // The provider account block; shown only when `hasAccount`.
    bool hasAccount = false;
    QString accountStatus;
    QString accountExpiration;
    // Empty unless both counts are known.
    QString accountConnections;
    friend bool operator==(const SourceRow &, const SourceRow &) = default;
};

// What the rows are made of, read from the controller at each recompute.
struct SourceRowsInputs {
    std::vector<SavedSourceRecord> records{};
    std::optional<QString> activeSourceId{};
    // The loaded document's account information.
    std::optional<XtreamAccountInfo> activeAccount{};
    bool showsCachedLibrary = false;
    bool isRefreshing = false;
};

// The rows in the records' order; only the active row carries the cached badge, the refreshing state and
// the account block.
std::vector<SourceRow> computeSourceRows(const SourceRowsInputs &inputs, const AppLocalizations &l10n);

// The manage dialog's rows.
class SourceRowsModel : public KeyedRowsModel<SourceRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The manage dialog's view model owns its rows.")

public:
    enum Role {
        SourceIdRole = Qt::UserRole + 1,
        NameRole,
        IsXtreamRole,
        IsActiveRole,
        BadgesRole,
        OriginLineRole,
        IsRefreshingRole,
        HasAccountRole,
        AccountStatusRole,
        AccountExpirationRole,
        AccountConnectionsRole,
    };

    using KeyedRowsModel::KeyedRowsModel;

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
};

} // namespace nimbral
