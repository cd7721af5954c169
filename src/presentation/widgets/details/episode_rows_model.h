#pragma once

#include "domain/models/continue_watching_entry.h"
#include "domain/models/series_episode.h"

#include <QAbstractListModel>
#include <QString>
#include <QtQmlIntegration>
#include <functional>
#include <optional>
#include <vector>

namespace nimbral {

class AppLocalizations;
class ArtworkCache;

// One episode row as drawn.
struct EpisodeRow {
    QString id;
    QString title;
    QString code;
    QString summary;  // the progress summary; "" without progress
    QString duration; // "" when none
    QString plot;     // "" when blank
    QString playLabel;
    bool playing = false;
    bool hasProgress = false; // also shows Start Over and Remove
    double progress = 0;      // the bar's value
    QString progressKey;      // the saved entry's content key; "" without progress
    QString thumbnailSource;  // "" for the slate
    bool thumbnailCached = false;

    bool operator==(const EpisodeRow &) const = default;
};

// What a row shows of one episode: its still address as the page chose it, whether it plays, its progress.
EpisodeRow episodeRow(const SeriesEpisode &episode, const std::optional<QString> &thumbnailUrl, bool isPlaying,
                      const std::optional<ContinueWatchingEntry> &progress, const AppLocalizations &l10n,
                      const ArtworkCache *cache);

// The texts every row shares.
struct EpisodeRowTexts {
    Q_GADGET
    QML_VALUE_TYPE(episodeRowTexts)
    Q_PROPERTY(QString startOver MEMBER startOver CONSTANT)
    Q_PROPERTY(QString removeTooltip MEMBER removeTooltip CONSTANT)

public:
    QString startOver;
    QString removeTooltip;

    bool operator==(const EpisodeRowTexts &) const = default;
};

// Where a row's buttons go.
struct EpisodeRowActions {
    std::function<void(const SeriesEpisode &)> play;
    std::function<void(const SeriesEpisode &)> startOver;
    std::function<void(const QString &contentKey)> removeProgress;
};

// The episodes of the selected season as rows. A new episode list (another season or new details) resets
// the model; the same list updates only the rows whose values changed. UI thread only.
class EpisodeRowsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The series details page owns its episode rows.")
    Q_PROPERTY(nimbral::EpisodeRowTexts texts READ texts NOTIFY textsChanged)

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        TitleRole,
        CodeRole,
        SummaryRole,
        DurationRole,
        PlotRole,
        PlayLabelRole,
        PlayingRole,
        HasProgressRole,
        ProgressRole,
        ThumbnailSourceRole,
        ThumbnailCachedRole,
    };
    Q_ENUM(Role)

    explicit EpisodeRowsModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const EpisodeRowTexts &texts() const { return m_texts; }
    const EpisodeRow *rowAt(int row) const;

    void setActions(EpisodeRowActions actions) { m_actions = std::move(actions); }
    void setTexts(EpisodeRowTexts texts);
    // `rows` belong to `episodes` in order; a null list empties the model.
    void setRows(SeriesEpisodeListPtr episodes, std::vector<EpisodeRow> rows);

    Q_INVOKABLE void play(int row);
    Q_INVOKABLE void startOver(int row);
    Q_INVOKABLE void removeProgress(int row);

signals:
    void textsChanged();

private:
    const SeriesEpisode *_episodeAt(int row) const;

    SeriesEpisodeListPtr m_episodes;
    std::vector<EpisodeRow> m_rows;
    EpisodeRowTexts m_texts;
    EpisodeRowActions m_actions;
};

} // namespace nimbral

Q_DECLARE_METATYPE(nimbral::EpisodeRowTexts)
