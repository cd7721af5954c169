#pragma once

#include "domain/models/channel.h"
#include "presentation/dialogs/guide/guide_channel_rows_model.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QtQmlIntegration>
#include <functional>
#include <optional>

namespace nimbral {

class L10nBridge;
class PlayerController;

// The guide channel mapping of one live channel: an id field that starts from the current id, and the
// guide channels the controller offers, filtered by a search, the row carrying the field's id marked.
// Every change of the form reads the offered channels and the mappings afresh; the controller's own
// changes are not followed. Save Mapping stores the field's id (clears on a blank one), Reset clears,
// and both close the dialog once done. UI thread only.
class EpgMappingViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The dialog's opener builds its view model.")
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
    Q_PROPERTY(GuideChannelRowsModel *rows READ rows CONSTANT)
    Q_PROPERTY(QString customId READ customId NOTIFY customIdChanged)
    Q_PROPERTY(QString searchText READ searchText NOTIFY stateChanged)
    Q_PROPERTY(QString infoText READ infoText CONSTANT)
    Q_PROPERTY(bool hasOfferedChannels READ hasOfferedChannels NOTIFY stateChanged)
    Q_PROPERTY(QString noMatchText READ noMatchText NOTIFY stateChanged)
    Q_PROPERTY(bool canReset READ canReset NOTIFY stateChanged)

public:
    // The controller and the language bridge must outlive the view model.
    EpgMappingViewModel(PlayerController &controller, ChannelPtr channel, std::function<void()> close, L10nBridge &l10n,
                        QObject *parent = nullptr);
    ~EpgMappingViewModel() override;

    QVariantMap texts() const { return m_texts; }
    GuideChannelRowsModel *rows() { return &m_rows; }
    const QString &customId() const { return m_customId; }
    const QString &searchText() const { return m_searchText; }
    // English in every language.
    QString infoText() const;
    bool hasOfferedChannels() const { return m_offeredCount > 0; }
    // English in every language; empty while rows are shown or nothing is offered.
    QString noMatchText() const;
    bool canReset() const { return m_canReset; }

    // The typed id marks the row that carries it.
    Q_INVOKABLE void setCustomId(const QString &text);
    Q_INVOKABLE void setSearchText(const QString &text);
    // A row click fills the id field.
    Q_INVOKABLE void chooseRow(const QString &channelId);
    Q_INVOKABLE void save();
    Q_INVOKABLE void reset();
    Q_INVOKABLE void close();

    void recompute();

signals:
    void textsChanged();
    void customIdChanged();
    void stateChanged();

private:
    void _buildTexts();
    void _run(QCoro::Task<> task, const QString &action);
    QCoro::Task<> _thenClose(QCoro::Task<> operation);

    PlayerController &m_controller;
    ChannelPtr m_channel;
    std::function<void()> m_close;
    QPointer<L10nBridge> m_l10n;
    GuideChannelRowsModel m_rows;
    QVariantMap m_texts;
    QString m_customId;
    QString m_searchText;
    std::optional<QString> m_selectedId;
    qsizetype m_offeredCount = 0;
    bool m_canReset = false;
    bool m_closed = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace nimbral
