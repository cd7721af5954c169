#pragma once

#include "presentation/widgets/home/home_dashboard_inputs.h"

#include <QAbstractListModel>
#include <QString>
#include <QtQmlIntegration>
#include <vector>

namespace nimbral {

class AppLocalizations;

// One line of the source switcher's menu: an entry with the value it answers, or a divider.
struct SourceSwitcherEntry {
    QString value{}; // empty for a divider
    QString label{};
    QString kindLabel{}; // saved sources only
    bool isSource = false;
    bool isActive = false;
    bool isAccent = false;
    int glyph = 0; // a GlyphItem::Glyph

    bool isDivider() const { return value.isEmpty(); }
    bool operator==(const SourceSwitcherEntry &) const = default;
};

// Cloud reload and account entries, the saved sources (when there are any), the two add entries and
// manage, with dividers between the groups.
std::vector<SourceSwitcherEntry> sourceSwitcherEntries(const HomeDashboardInputs &inputs, const AppLocalizations &l10n);

// The menu's lines for QML; reset whenever they change, which only happens while the menu is closed or
// with a source change. UI thread only.
class SourceSwitcherModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The dashboard's view model owns its source switcher.")

public:
    enum Role {
        ValueRole = Qt::UserRole + 1,
        LabelRole,
        KindLabelRole,
        IsDividerRole,
        IsSourceRole,
        IsActiveRole,
        IsAccentRole,
        GlyphRole,
    };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setEntries(std::vector<SourceSwitcherEntry> entries);
    const std::vector<SourceSwitcherEntry> &entries() const { return m_entries; }

private:
    std::vector<SourceSwitcherEntry> m_entries;
};

} // namespace nimbral
