#pragma once

#include "presentation/dialogs/dialog_inputs.h"
#include "presentation/dialogs/sources/source_rows_model.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QtQmlIntegration>
#include <functional>
#include <memory>
#include <optional>

namespace nimbral {

class L10nBridge;
class PlayerController;

// The manage dialog: every saved source as a row, rebuilt from the controller after each of its changes,
// with the row actions and the button row. It keeps no state of its own. UI thread only.
class ManageSourcesViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The dialog's opener builds its view model.")
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
    Q_PROPERTY(SourceRowsModel *rows READ rows CONSTANT)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY stateChanged)
    Q_PROPERTY(bool cloudSyncing READ cloudSyncing NOTIFY stateChanged)
    Q_PROPERTY(QString cloudLabel READ cloudLabel NOTIFY stateChanged)

public:
    // The controller and the language bridge must outlive the view model.
    ManageSourcesViewModel(PlayerController &controller, ManageSourcesDialogInputs inputs, std::function<void()> close,
                           L10nBridge &l10n, QObject *parent = nullptr);
    ~ManageSourcesViewModel() override;

    QVariantMap texts() const { return m_texts; }
    SourceRowsModel *rows() { return &m_rows; }
    bool isEmpty() const { return m_rows.rowCount() == 0; }
    bool cloudSyncing() const { return m_cloudSyncing; }
    // English in every language.
    QString cloudLabel() const;

    // Row actions by source id; an id no longer saved does nothing.
    Q_INVOKABLE void select(const QString &sourceId);
    Q_INVOKABLE void rename(const QString &sourceId);
    // A row that is not active is made active first, and refreshed only once it is.
    Q_INVOKABLE void refresh(const QString &sourceId);
    Q_INVOKABLE void edit(const QString &sourceId);
    // Asks first; removes only on an exactly true answer.
    Q_INVOKABLE void remove(const QString &sourceId);

    Q_INVOKABLE void addXtreamAccount();
    Q_INVOKABLE void addM3uPlaylist();
    // Starts a reload without waiting; a press during a sync starts another.
    Q_INVOKABLE void reloadCloud();
    // Close icon and Done.
    Q_INVOKABLE void close();

    // Recomputes now instead of on the next turn of the event loop.
    void recompute();

signals:
    void textsChanged();
    void stateChanged();

private:
    void _scheduleRecompute();
    void _buildTexts();
    std::optional<SavedSourceRecord> _record(const QString &sourceId) const;
    void _run(QCoro::Task<> task, const QString &action);

    PlayerController &m_controller;
    ManageSourcesDialogInputs m_inputs;
    std::function<void()> m_close;
    QPointer<L10nBridge> m_l10n;
    SourceRowsModel m_rows;
    QVariantMap m_texts;
    bool m_cloudSyncing = false;
    bool m_recomputeQueued = false;
    bool m_closed = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace nimbral
