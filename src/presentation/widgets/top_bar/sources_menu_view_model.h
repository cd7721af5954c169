#pragma once

#include "domain/models/saved_source_record.h"
#include "presentation/widgets/top_bar/sources_menu_entries.h"
#include "presentation/widgets/top_bar/upper_band_actions.h"

#include <QObject>
#include <QVariantList>
#include <QtQmlIntegration>
#include <optional>
#include <vector>

namespace nimbral {

class HomeScreenState;
class L10nBridge;
class PlayerController;

// The drop-down behind the top bar's "Sources" button. The saved sources and the active record are the
// ones the bar captured at its last recompute; the rows are built when the menu opens. Opening sets the
// screen's overlay flag, closing clears it, and a choice closes the menu before its action runs.
// UI thread only.
class SourcesMenuViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The top bar builds the sources menu.")
    Q_PROPERTY(QVariantList entries READ entries NOTIFY entriesChanged)
    Q_PROPERTY(bool isOpen READ isOpen NOTIFY isOpenChanged)

public:
    // All four must outlive the menu.
    SourcesMenuViewModel(PlayerController &controller, HomeScreenState &home, L10nBridge &l10n,
                         const UpperBandOpeners &openers, QObject *parent = nullptr);

    void capture(std::vector<SavedSourceRecord> records, std::optional<SavedSourceRecord> activeRecord);

    const std::vector<SourcesMenuEntry> &rows() const { return m_rows; }
    QVariantList entries() const;
    bool isOpen() const { return m_isOpen; }

    Q_INVOKABLE void open();
    // Closed without a choice; nothing when the menu is not open (a choice has closed it already).
    Q_INVOKABLE void cancel();
    Q_INVOKABLE void choose(const QString &value);

signals:
    void entriesChanged();
    void isOpenChanged();

private:
    void _setOpen(bool open);
    bool _refreshAllowed() const;
    void _handleSelection(const QString &value);

    PlayerController &m_controller;
    HomeScreenState &m_home;
    L10nBridge &m_l10n;
    const UpperBandOpeners &m_openers;
    std::vector<SavedSourceRecord> m_records;
    std::optional<SavedSourceRecord> m_activeRecord;
    std::vector<SourcesMenuEntry> m_rows;
    bool m_isOpen = false;
};

} // namespace nimbral
