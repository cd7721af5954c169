/*
 * Serves a shared list of channels to a view as rows and keeps that view told of what changed.
 * setRows is the entry for new data: it works out which ids changed a flag, stores the new state,
 * then either swaps the list or announces single rows. data() holds no results of its own; it
 * computes each role from the current list, ids, schedule lookup, clock and localizations. The
 * state must therefore be in place before a signal goes out, since a view may read it back at
 * once.
 */
#include "presentation/widgets/live/channel_rows_model.h"

#include "presentation/widgets/artwork/artwork_image_source.h"
#include "presentation/widgets/artwork/artwork_policy.h"
#include "presentation/widgets/live/channel_row_format.h"

#include <QSet>
#include <algorithm>

namespace nimbral {

namespace {

// The roles whose value depends on the playing id, the guide id or the favourite ids. A further
// role computed from one of these in data() has to be listed here too, or its delegates keep the
// old value when setRows gets the same list.
const QList<int> kChannelFlagRoles = {ChannelRowsModel::IsPlayingRole,      ChannelRowsModel::IsGuideSelectedRole,
                                      ChannelRowsModel::IsFavoriteRole,     ChannelRowsModel::FavoriteToolTipRole,
                                      ChannelRowsModel::BackgroundRole,     ChannelRowsModel::BorderRole,
                                      ChannelRowsModel::NumberColorRole,    ChannelRowsModel::NameWeightRole,
                                      ChannelRowsModel::GuideGlyphColorRole};

// A channel without a logo address is put to the policy as an empty string. When the policy
// refuses, the source is empty.
QString logoSourceOf(const Channel &channel) {
    const QString address = channel.logoUrl().value_or(QString());
    if (!ArtworkPolicy::shouldLoad(address, channel.isSynthetic(), false)) return QString();
    return artworkImageSource(address, ArtworkPolicy::kLogoDecodeWidth);
}

} // namespace

ChannelRowsModel::ChannelRowsModel(std::shared_ptr<const Clock> clock, ScheduleLookup scheduleFor, QObject *parent)
    : TailResizableListModel(parent), m_clock(std::move(clock)), m_scheduleFor(std::move(scheduleFor)) {}

int ChannelRowsModel::rowCount(const QModelIndex &parent) const {
    // The list is flat, so a valid parent, which is a row itself, has no children.
    return parent.isValid() ? 0 : static_cast<int>(m_channels->size());
}

QHash<int, QByteArray> ChannelRowsModel::roleNames() const {
    return {{ChannelIdRole, "channelId"},
            {NumberTextRole, "numberText"},
            {NameRole, "name"},
            {SecondLineRole, "secondLine"},
            {SecondLineIsNowRole, "secondLineIsNow"},
            {NowLabelRole, "nowLabel"},
            {IsPlayingRole, "isPlaying"},
            {IsGuideSelectedRole, "isGuideSelected"},
            {IsFavoriteRole, "isFavorite"},
            {LogoSourceRole, "logoSource"},
            {MonogramRole, "monogram"},
            {IsSyntheticRole, "isSynthetic"},
            {GuideToolTipRole, "guideToolTip"},
            {FavoriteToolTipRole, "favoriteToolTip"},
            {BackgroundRole, "rowBackground"},
            {BorderRole, "rowBorder"},
            {NumberColorRole, "numberColor"},
            {NameWeightRole, "nameWeight"},
            {GuideGlyphColorRole, "guideGlyphColor"}};
}

QVariant ChannelRowsModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) return {};
    const Channel &channel = *(*m_channels)[static_cast<std::size_t>(index.row())];
    // An empty id means that no channel is playing, or none is selected for the guide. Without the
    // check, a channel whose own id is empty would match it.
    const bool playing = !m_playingId.isEmpty() && channel.id() == m_playingId;
    const bool guideSelected = !m_guideId.isEmpty() && channel.id() == m_guideId;
    switch (role) {
    case ChannelIdRole: return channel.id();
    case NumberTextRole: return formatChannelNumber(channel.number());
    case NameRole: return channel.name();
    case SecondLineRole:
    case SecondLineIsNowRole:
    case NowLabelRole: {
        // Without localizations these roles have no value yet; setLocalizations announces them
        // once the texts can be built.
        if (!m_l10n) return {};
        // Each of the three roles looks up the schedule and reads the clock anew, so a row's text,
        // flag and label agree once all three have been read again after a programme change. The
        // local pointer holds the schedule while channelSecondLine uses it.
        const ChannelEpgSchedulePtr schedule = m_scheduleFor ? m_scheduleFor(channel) : nullptr;
        const ChannelSecondLine line = channelSecondLine(*m_l10n, channel, schedule.get(), m_clock->now());
        if (role == NowLabelRole) return line.nowLabel;
        return role == SecondLineRole ? QVariant(line.text) : QVariant(line.isNowPlaying);
    }
    case IsPlayingRole: return playing;
    case IsGuideSelectedRole: return guideSelected;
    case IsFavoriteRole: return m_favoriteIds.contains(channel.id());
    case LogoSourceRole: return logoSourceOf(channel);
    case MonogramRole: return channel.monogram();
    case IsSyntheticRole: return channel.isSynthetic();
    case GuideToolTipRole: return m_l10n ? m_l10n->channelInspectGuideTooltip(channel.name()) : QString();
    case FavoriteToolTipRole:
        if (!m_l10n) return QString();
        return m_favoriteIds.contains(channel.id()) ? m_l10n->favoriteRemoveTooltip() : m_l10n->favoriteAddTooltip();
    case BackgroundRole: return channelRowLook(playing, guideSelected).background;
    case BorderRole: return channelRowLook(playing, guideSelected).border;
    case NumberColorRole: return channelRowLook(playing, guideSelected).numberColor;
    case NameWeightRole: return channelRowLook(playing, guideSelected).nameWeight;
    case GuideGlyphColorRole: return channelRowLook(playing, guideSelected).guideGlyphColor;
    default: return {};
    }
}

void ChannelRowsModel::setRows(ChannelListPtr channels, const QString &playingId, const QString &guideId,
                               IdSet favoriteIds) {
    // m_channels is never null: it starts as an empty list and a null argument becomes one here.
    // rowCount() and data() dereference it unchecked.
    if (!channels) channels = std::make_shared<const ChannelList>();
    // Collects the ids whose flags differ between the old and the new state, so it must run before
    // the members are overwritten. When playing moves from "a" to "b", both are collected: one row
    // loses the look, the other gains it. For favourites, the two loops find the removed and the
    // added ids.
    QSet<QString> touched;
    if (playingId != m_playingId) touched << m_playingId << playingId;
    if (guideId != m_guideId) touched << m_guideId << guideId;
    for (const QString &id : m_favoriteIds)
        if (!favoriteIds.contains(id)) touched << id;
    for (const QString &id : favoriteIds)
        if (!m_favoriteIds.contains(id)) touched << id;
    // The empty id stands for no channel, as when playback starts from nothing, and has no row to
    // update.
    touched.remove(QString());
    m_playingId = playingId;
    m_guideId = guideId;
    m_favoriteIds = std::move(favoriteIds);

    // Compares the list objects, not their contents: an equal list in a new object still replaces
    // the rows, and a list changed in place would go unnoticed.
    if (channels != m_channels) {
        // The flags are in place first, so the replaced rows read them.
        _replaceRows(std::move(channels));
        return;
    }
    if (touched.isEmpty()) return;
    // One pass over the rows, which costs less than an index of a whole large list. A click changes a handful of
    // ids, and comparing with each of them costs less than hashing every row's id (a click on a list of 100,000
    // rows waits for this); more, as a sync of hundreds of favourites, are looked up in the set, so the pass stays
    // as long as the list whatever the number.
    constexpr qsizetype kComparedOneByOne = 8;
    // An empty vector doubles as the sign to use the set: touched is known not to be empty here,
    // so few is empty just when there are more than eight ids.
    const std::vector<QString> few = touched.size() <= kComparedOneByOne
                                         ? std::vector<QString>(touched.begin(), touched.end())
                                         : std::vector<QString>();
    // The loop runs on after a match, because several ids may be touched and the same id may stand
    // in more than one row.
    for (int row = 0; row < rowCount(); ++row) {
        const QString &id = (*m_channels)[static_cast<std::size_t>(row)]->id();
        const bool changed = few.empty() ? touched.contains(id) : std::find(few.begin(), few.end(), id) != few.end();
        if (changed) _emitRowChanged(row, kChannelFlagRoles);
    }
}

void ChannelRowsModel::_replaceRows(ChannelListPtr channels) {
    emit rowsAboutToBeReplaced();
    // The new size is read before the lambda moves the pointer away.
    const int after = static_cast<int>(channels->size());
    // The swap is handed over as a callback so that the base class can place it among its own row
    // signals; m_channels must not be assigned outside it, or rowCount() would disagree with what
    // the view was told.
    const int kept = resizeAtEnd(rowCount(), after, [&] { m_channels = std::move(channels); });
    // Without a role list, dataChanged tells the view that all roles of the kept rows may differ,
    // since each row can now hold another channel. With no kept row there is no valid range to
    // announce.
    if (kept > 0) emit dataChanged(index(0), index(kept - 1));
    emit rowsReplaced();
}

void ChannelRowsModel::setLocalizations(std::shared_ptr<const AppLocalizations> l10n) {
    // The same object again changes no text, so the view is spared reading every row.
    if (l10n == m_l10n) return;
    m_l10n = std::move(l10n);
    if (rowCount() > 0)
        emit dataChanged(index(0), index(rowCount() - 1),
                         {SecondLineRole, SecondLineIsNowRole, NowLabelRole, GuideToolTipRole, FavoriteToolTipRole});
}

// Time passing raises no signal by itself: a programme that ends stays on screen until this is
// called or the row is announced for another reason.
void ChannelRowsModel::refreshSecondLines() {
    if (rowCount() > 0)
        emit dataChanged(index(0), index(rowCount() - 1), {SecondLineRole, SecondLineIsNowRole, NowLabelRole});
}

ChannelPtr ChannelRowsModel::channelAt(int row) const {
    // A row outside the list gives null, so callers holding an old row number must check the
    // result.
    if (row < 0 || row >= rowCount()) return nullptr;
    return (*m_channels)[static_cast<std::size_t>(row)];
}

void ChannelRowsModel::_emitRowChanged(int row, const QList<int> &roles) {
    emit dataChanged(index(row), index(row), roles);
}

} // namespace nimbral
