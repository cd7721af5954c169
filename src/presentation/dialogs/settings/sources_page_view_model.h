#pragma once

#include "domain/models/saved_source_record.h"
#include "presentation/dialogs/settings/source_cards_model.h"
#include "presentation/dialogs/settings/sources_page_state.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQmlIntegration>
#include <optional>

namespace nimbral {

class SettingsWindowViewModel;

// The Sources / Accounts page: the add buttons, the refresh button, one card per saved source and the
// guide card. Its only state is the window's busy card. UI thread only.
class SourcesPageViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The settings window owns its pages.")
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
    Q_PROPERTY(QVariantMap state READ stateMap NOTIFY stateChanged)
    Q_PROPERTY(SourceCardsModel *cards READ cards CONSTANT)

public:
    // The window is the parent and outlives the page.
    explicit SourcesPageViewModel(SettingsWindowViewModel &window);

    QVariantMap texts() const { return m_texts; }
    QVariantMap stateMap() const;
    const SourcesPageState &state() const { return m_state; }
    SourceCardsModel *cards() const { return m_cards; }

    // The three add buttons close the window first.
    Q_INVOKABLE void addXtreamAccount();
    Q_INVOKABLE void importPlaylist();
    Q_INVOKABLE void openDirectStream();
    Q_INVOKABLE void refreshActiveSource();
    Q_INVOKABLE void configureGuideFeed();
    // Card actions by source id; an id no longer saved does nothing.
    Q_INVOKABLE void use(const QString &sourceId);
    Q_INVOKABLE void rename(const QString &sourceId);
    Q_INVOKABLE void refresh(const QString &sourceId);
    Q_INVOKABLE void edit(const QString &sourceId);
    Q_INVOKABLE void remove(const QString &sourceId);

    QCoro::Task<> activateSource(SavedSourceRecord record);
    QCoro::Task<> refreshSource(SavedSourceRecord record);
    QCoro::Task<> confirmRemoveSource(SavedSourceRecord record);
    QCoro::Task<> openGuideFeedDialog();

    void recompute();
    void rebuildTexts();

signals:
    void textsChanged();
    void stateChanged();

private:
    std::optional<SavedSourceRecord> _record(const QString &sourceId) const;
    QCoro::Task<> _refreshActiveSource();

    SettingsWindowViewModel &m_window;
    SourceCardsModel *m_cards = nullptr;
    QVariantMap m_texts;
    SourcesPageState m_state;
};

} // namespace nimbral
