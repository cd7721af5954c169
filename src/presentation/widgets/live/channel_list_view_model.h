#pragma once

#include "core/time/clock.h"
#include "domain/models/channel.h"
#include "presentation/posted_recompute.h"
#include "presentation/widgets/live/channel_row_format.h"
#include "presentation/widgets/live/channel_rows_model.h"
#include "presentation/widgets/live/search_field_sync.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QtQmlIntegration>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace nimbral {

class HomeScreenState;
class L10nBridge;
class PlayerController;

// The texts of the channel list besides its rows.
struct ChannelListTexts {
    Q_GADGET
    QML_VALUE_TYPE(channelListTexts)
    Q_PROPERTY(QString searchHint MEMBER searchHint CONSTANT)
    Q_PROPERTY(QString clearSearchToolTip MEMBER clearSearchToolTip CONSTANT)
    Q_PROPERTY(QString showingCount MEMBER showingCount CONSTANT)
    Q_PROPERTY(QString syntheticBadge MEMBER syntheticBadge CONSTANT)
    Q_PROPERTY(QString guideButton MEMBER guideButton CONSTANT)
    Q_PROPERTY(QString emptyMessage MEMBER emptyMessage CONSTANT)
    Q_PROPERTY(QString resetSearch MEMBER resetSearch CONSTANT)

public:
    QString searchHint;
    QString clearSearchToolTip;
    QString showingCount;
    QString syntheticBadge;
    QString guideButton;
    QString emptyMessage; // empty while channels are listed
    QString resetSearch;

    bool operator==(const ChannelListTexts &) const = default;
};

// The channel list pane: the controller's filtered live channels as rows, the count strip, the search
// field kept in step with the live search text, and the pane's actions wired to the controller. It keeps
// no application state; its recompute is posted once per event-loop turn after the controller changes,
// and skipped while the pane is hidden until it is shown again. UI thread only.
class ChannelListViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The home screen builds the channel list's view model.")
    Q_PROPERTY(nimbral::ChannelRowsModel *rows READ rows CONSTANT)
    Q_PROPERTY(nimbral::ChannelListTexts texts READ texts NOTIFY textsChanged)
    Q_PROPERTY(bool isSyntheticBenchmark READ isSyntheticBenchmark NOTIFY flagsChanged)
    Q_PROPERTY(EmptyState emptyState READ emptyState NOTIFY flagsChanged)
    Q_PROPERTY(QString initialSearchText READ initialSearchText CONSTANT)
    Q_PROPERTY(double textScale READ textScale WRITE setTextScale NOTIFY rowExtentChanged)
    Q_PROPERTY(double rowExtent READ rowExtent NOTIFY rowExtentChanged)
    Q_PROPERTY(bool paneActive READ paneActive WRITE setPaneActive NOTIFY paneActiveChanged)

public:
    enum class EmptyState { None, Search, Category };
    Q_ENUM(EmptyState)

    // Opens the TV guide on a channel (the controller's openTvGuideForChannel, wired by the home screen).
    using OpenGuide = std::function<void(ChannelPtr)>;

    ChannelListViewModel(PlayerController &controller, HomeScreenState &homeState, L10nBridge &l10n,
                         std::shared_ptr<const Clock> clock, OpenGuide openTvGuideForChannel,
                         QObject *parent = nullptr);
    ~ChannelListViewModel() override;

    ChannelRowsModel *rows() { return &m_rows; }
    const ChannelListTexts &texts() const { return m_texts; }
    bool isSyntheticBenchmark() const { return m_isSyntheticBenchmark; }
    EmptyState emptyState() const { return m_emptyState; }
    QString initialSearchText() const { return m_initialSearchText; }
    double textScale() const { return m_textScale; }
    void setTextScale(double scale);
    double rowExtent() const { return channelRowExtent(m_textScale); }
    bool paneActive() const { return m_schedule.isActive(); }
    void setPaneActive(bool active);

    // A row plays its channel after the stage takes keyboard focus.
    Q_INVOKABLE void selectRow(int row);
    Q_INVOKABLE void toggleFavoriteRow(int row);
    // The stage takes focus, then the guide opens on the row's channel.
    Q_INVOKABLE void openGuideForRow(int row);
    // The strip's guide button: the playing channel, else the guide channel.
    Q_INVOKABLE void toggleGuide();
    // The field's edits and Enter, its clear button and the empty state's reset.
    Q_INVOKABLE void searchEdited(const QString &text);
    Q_INVOKABLE void clearSearch();
    Q_INVOKABLE void setSearchFocused(bool focused);
    // The live search field, for the home screen's focus moves.
    Q_INVOKABLE void registerSearchField(QQuickItem *field);

    // Applies the controller's state now instead of at the posted turn.
    void recompute();
    bool isRecomputePending() const { return m_schedule.isPending(); }

signals:
    void textsChanged();
    void flagsChanged();
    void rowExtentChanged();
    void paneActiveChanged();
    // The field must show this text, caret at its end.
    void searchTextAdopted(const QString &text);
    // Another source is shown, imported or switched to: its list opens at the top, where a new category or
    // search keeps the offset.
    void sourceSwitched();

private:
    ChannelPtr _playingChannel() const;
    void _focusStageThen(const std::function<void()> &action);

    PlayerController &m_controller;
    HomeScreenState &m_homeState;
    L10nBridge &m_l10n;
    std::shared_ptr<const Clock> m_clock;
    OpenGuide m_openTvGuide;
    ChannelRowsModel m_rows;
    SearchFieldSync m_search;
    QString m_initialSearchText;
    std::optional<QString> m_activeSourceId;
    ChannelListTexts m_texts;
    bool m_isSyntheticBenchmark = false;
    EmptyState m_emptyState = EmptyState::Category;
    double m_textScale = 1.0;
    PostedRecompute m_schedule{*this, [this] { recompute(); }};
    // What the second lines were read from: the schedules the controller holds and the minute.
    struct ScheduleKey {
        const void *guideSchedule = nullptr;
        int64_t minute = -1;
        std::vector<const void *> sourceSnapshots;
        bool operator==(const ScheduleKey &) const = default;
    };
    ScheduleKey m_scheduleKey;
};

} // namespace nimbral
