#pragma once

#include "core/time/clock.h"
#include "domain/models/channel.h"
#include "domain/models/channel_epg_schedule.h"
#include "domain/models/playlist_document.h"
#include "l10n/app_localizations.h"
#include "presentation/tail_resizable_list_model.h"

#include <QHash>
#include <QtQmlIntegration>
#include <functional>
#include <memory>

namespace nimbral {

// The rows of the channel list over the controller's filtered channels. Roles are computed when asked,
// so only the rows on screen cost anything. A new list object replaces the rows in place (a reset would
// make the view destroy and rebuild every delegate); a change of the playing, guide or favourite channel
// updates just the rows it touches. UI thread only.
class ChannelRowsModel : public TailResizableListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The channel list's view model owns its rows.")

public:
    enum Role {
        ChannelIdRole = Qt::UserRole + 1,
        NumberTextRole,
        NameRole,
        SecondLineRole,
        SecondLineIsNowRole,
        NowLabelRole,
        IsPlayingRole,
        IsGuideSelectedRole,
        IsFavoriteRole,
        LogoSourceRole,
        MonogramRole,
        IsSyntheticRole,
        GuideToolTipRole,
        FavoriteToolTipRole,
        BackgroundRole,
        BorderRole,
        NumberColorRole,
        NameWeightRole,
        GuideGlyphColorRole,
    };
    Q_ENUM(Role)

    using ScheduleLookup = std::function<ChannelEpgSchedulePtr(const Channel &)>;

    ChannelRowsModel(std::shared_ptr<const Clock> clock, ScheduleLookup scheduleFor, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // A list object other than the one shown replaces the rows: the count changes at the end, every kept
    // row is announced changed, between rowsAboutToBeReplaced and rowsReplaced. The same list gets one
    // dataChanged per row whose playing, guide or favourite flag changed.
    void setRows(ChannelListPtr channels, const QString &playingId, const QString &guideId, IdSet favoriteIds);
    // The texts of every row in another language.
    void setLocalizations(std::shared_ptr<const AppLocalizations> l10n);
    // The second lines of every row, read again from the schedules at the clock's time.
    void refreshSecondLines();

    const ChannelListPtr &channels() const { return m_channels; }
    ChannelPtr channelAt(int row) const;

signals:
    void rowsAboutToBeReplaced();
    void rowsReplaced();

private:
    void _emitRowChanged(int row, const QList<int> &roles);
    void _replaceRows(ChannelListPtr channels);

    std::shared_ptr<const Clock> m_clock;
    ScheduleLookup m_scheduleFor;
    std::shared_ptr<const AppLocalizations> m_l10n;
    ChannelListPtr m_channels = std::make_shared<const ChannelList>();
    QString m_playingId;
    QString m_guideId;
    IdSet m_favoriteIds;
};

} // namespace nimbral
