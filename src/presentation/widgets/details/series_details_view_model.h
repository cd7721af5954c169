#pragma once

#include "domain/models/series_item.h"
#include "presentation/widgets/details/details_page_view_model.h"
#include "presentation/widgets/details/episode_row_rules.h"
#include "presentation/widgets/details/episode_rows_model.h"

#include <QMetaType>
#include <QStringList>
#include <QtQmlIntegration>

namespace nimbral {

// What shows below the series' cast section.
struct SeriesDetailsBody {
    Q_GADGET
    QML_VALUE_TYPE(seriesDetailsBody)
    Q_PROPERTY(int kind MEMBER kind CONSTANT)
    Q_PROPERTY(QString loadingText MEMBER loadingText CONSTANT)
    Q_PROPERTY(QString errorTitle MEMBER errorTitle CONSTANT)
    Q_PROPERTY(QString errorText MEMBER errorText CONSTANT)
    Q_PROPERTY(QString retryLabel MEMBER retryLabel CONSTANT)
    Q_PROPERTY(QString noSeasonsText MEMBER noSeasonsText CONSTANT)
    Q_PROPERTY(QStringList seasonLabels MEMBER seasonLabels CONSTANT)
    Q_PROPERTY(int seasonIndex MEMBER seasonIndex CONSTANT)
    Q_PROPERTY(QString seasonCountText MEMBER seasonCountText CONSTANT)
    Q_PROPERTY(QString episodeCountText MEMBER episodeCountText CONSTANT)
    Q_PROPERTY(QString overview MEMBER overview CONSTANT)
    Q_PROPERTY(QString noEpisodesText MEMBER noEpisodesText CONSTANT)

public:
    int kind = 0; // a SeriesDetailsViewModel::Body
    QString loadingText;
    QString errorTitle;
    QString errorText;
    QString retryLabel;
    QString noSeasonsText;
    // The season bar, with the season body only.
    QStringList seasonLabels;
    int seasonIndex = 0;     // clamped into the seasons
    QString seasonCountText; // how the drop-down is announced
    QString episodeCountText;
    QString overview;       // "" when hidden
    QString noEpisodesText; // "" unless the season has no episodes

    bool operator==(const SeriesDetailsBody &) const = default;
};

// The details page of the open series: hero and cast section from the series, its loaded details and the
// saved progress; the season bar, overview and the season's episodes as rows, or the loading, error or
// empty block. The hero continues the last saved episode or starts the chosen season. Rebuilt on every
// change of the controller while the pane shows. UI thread only.
class SeriesDetailsViewModel : public DetailsPageViewModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The home screen builds the series details page's view model.")
    Q_PROPERTY(nimbral::SeriesDetailsBody body READ body NOTIFY bodyChanged)
    Q_PROPERTY(nimbral::EpisodeRowsModel *episodes READ episodes CONSTANT)
    Q_PROPERTY(int rowExtent READ rowExtent CONSTANT)

public:
    // The order of SeriesDetailsRules::Body.
    enum class Body { Loading, Error, NoSeasons, Season };
    Q_ENUM(Body)

    SeriesDetailsViewModel(PlayerController &controller, HomeScreenState &homeState, L10nBridge &l10n,
                           DetailsPageServices services, QObject *parent = nullptr);

    const SeriesDetailsBody &body() const { return m_body; }
    EpisodeRowsModel *episodes() { return &m_episodes; }
    static int rowExtent() { return EpisodeRowRules::kRowExtent; }

    Q_INVOKABLE void back() override;
    Q_INVOKABLE void retry();
    // A season chosen in the drop-down; the controller ignores the index it shows already.
    Q_INVOKABLE void selectSeason(int index);
    // A row's layout at the width inside its card.
    Q_INVOKABLE nimbral::EpisodeRowLayout episodeRowLayout(double innerWidth) const;

signals:
    void bodyChanged();

protected:
    void _rebuild() override;

private:
    void _playEpisode(const SeriesItemPtr &series, const SeriesEpisode &episode);
    void _setBody(SeriesDetailsBody body);

    SeriesDetailsBody m_body;
    EpisodeRowsModel m_episodes;
};

} // namespace nimbral

Q_DECLARE_METATYPE(nimbral::SeriesDetailsBody)
