#pragma once

#include "core/time/instant.h"
#include "domain/models/channel.h"
#include "domain/models/channel_epg_schedule.h"
#include "l10n/app_localizations.h"
#include "presentation/widgets/guide/guide_geometry.h"
#include "presentation/widgets/guide/guide_row_cells.h"

#include <QAbstractListModel>
#include <QSet>
#include <QVariantList>
#include <QtQmlIntegration>
#include <functional>
#include <memory>
#include <unordered_map>

namespace nimbral {

// The rows of the guide grid over the controller's guide channels. A row's programme cells are laid out
// once per schedule, day and recompute; the horizontal window then only picks which of them are built. Roles
// are computed when asked, so a 100,000-row guide costs what its rows on screen cost. A new list object
// resets the model; flags and cells change through dataChanged on the rows they touch. UI thread only.
class GuideRowsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The guide's view model owns its rows.")

public:
    enum Role {
        ChannelIdRole = Qt::UserRole + 1,
        NumberTextRole,
        NameRole,
        GroupRole,
        IsPlayingRole,
        IsSelectedRole,
        BadgeRole,
        HasMappingRole,
        WatchToolTipRole,
        // Cells in view as a list of maps (programId, programIndex, x, width, title, timeRange, airing,
        // nowBadge, progress, chosen, ended); x and width are axis pixels, width as drawn.
        CellsRole,
        // The text shown where a row has no programmes that day; empty when it has some.
        PlaceholderRole,
        IsLoadingRole,
    };
    Q_ENUM(Role)

    // What a recompute hands the rows: everything besides the list that a row's look depends on.
    struct Inputs {
        QString playingId;
        QString selectedId;
        QSet<QString> mappedIds;
        std::optional<QString> chosenProgramId; // of the selected row
        Instant selectedDate;
        Instant now;
        std::shared_ptr<const AppLocalizations> l10n;
    };

    struct Queries {
        std::function<ChannelEpgSchedulePtr(const Channel &)> scheduleFor;
        std::function<bool(const QString &)> isLoading;
    };

    explicit GuideRowsModel(Queries queries, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // A list object other than the one shown resets the model; otherwise the rows whose flags changed get
    // one dataChanged each, and the rows in view are checked for new cells or placeholders.
    void setRows(ChannelListPtr channels, Inputs inputs);
    // The part of the timeline in view; rows in view whose built cells change are told.
    void setHorizontalWindow(double offset, double viewportWidth);
    // The rows on screen, first..last, both included; only these are checked for new cells.
    void setRowsInView(int first, int last);

    const ChannelListPtr &channels() const { return m_channels; }
    ChannelPtr channelAt(int row) const;
    // The programme of a cell as data() gave it.
    std::optional<EpgProgram> programAt(int row, int programIndex) const;

private:
    struct CellTexts {
        QString title;
        QString timeRange;
        bool airing = false;
        double progress = 0;
        bool chosen = false;
        bool ended = false;
    };
    struct RowLayout {
        ChannelEpgSchedulePtr schedule;
        bool loading = false;
        GuideRowCells cells;
        std::vector<CellTexts> texts; // by programme index
    };
    // What a row in view last showed of its timeline.
    struct Shown {
        std::vector<std::size_t> programIndices;
        QVariantList cells;
        QString placeholder;
        bool loading = false;
        bool operator==(const Shown &) const = default;
    };

    const RowLayout &_layout(int row) const;
    Shown _shown(int row) const;
    // With only the window moved, a row whose cells in view are the same programmes is left alone.
    void _refreshRowsInView(bool windowOnly);

    Queries m_queries;
    ChannelListPtr m_channels = std::make_shared<const ChannelList>();
    Inputs m_inputs;
    GuideGeometry::DayAxis m_axis;
    double m_offset = 0;
    double m_viewportWidth = 900;
    int m_firstInView = 0;
    int m_lastInView = 11;
    mutable std::unordered_map<int, RowLayout> m_layouts; // rows asked for since the last recompute
    mutable std::unordered_map<int, Shown> m_shown;       // rows in view as data() gave them
};

} // namespace nimbral
