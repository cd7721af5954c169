#pragma once

#include "domain/models/continue_watching_entry.h"

#include <QCoro/QCoroTask>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QtQmlIntegration>
#include <functional>
#include <optional>

namespace nimbral {

class AppLocalizations;
class ArtworkCache;

// Everything a details page hands its hero, computed from the controller's state. An empty action means
// the page has none, which removes its button (the favourite button always shows).
struct DetailsHeroInputs {
    QString sourceName; // the unprocessed name, read only by the original-title rule
    QString title;
    std::optional<QString> originalTitle;
    QString monogram;
    QString categoryName;
    std::optional<QString> posterUrl;
    std::optional<QString> backdropUrl;
    QStringList backdropUrls;
    std::optional<QString> yearText;
    std::optional<QString> durationText;
    std::optional<QString> durationLabel;
    std::optional<QString> ratingText;
    QString ratingSourceLabel;
    std::optional<QString> ageRating;
    QStringList genres;
    std::optional<ContinueWatchingEntry> progress;
    QString primaryActionLabel;
    std::function<void()> onPrimaryAction;
    std::function<void()> onStartOver;
    QString startOverLabel;
    std::function<void()> onRemoveProgress;
    bool isFavorite = false;
    std::function<void()> onToggleFavorite;
    std::optional<QString> trailerUrl; // as stored on the details
    std::function<QCoro::Task<>()> onBeforeTrailer;
    std::optional<QString> synopsis;
    bool isLoadingDetails = false;
    std::optional<QString> detailsError;
    std::function<void()> onRetryDetails;
    std::optional<QString> seasonSummary;
};

// What the hero shows of its inputs. An empty text removes its line or pill, except the category pill.
struct DetailsHeroState {
    Q_GADGET
    QML_VALUE_TYPE(detailsHeroState)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString originalTitleLine MEMBER originalTitleLine CONSTANT)
    Q_PROPERTY(QString monogram MEMBER monogram CONSTANT)
    Q_PROPERTY(QString categoryName MEMBER categoryName CONSTANT)
    Q_PROPERTY(QString posterSource MEMBER posterSource CONSTANT)
    Q_PROPERTY(bool posterCached MEMBER posterCached CONSTANT)
    Q_PROPERTY(QString backdropSource MEMBER backdropSource CONSTANT)
    Q_PROPERTY(bool backdropCached MEMBER backdropCached CONSTANT)
    Q_PROPERTY(QString ratingText MEMBER ratingText CONSTANT)
    Q_PROPERTY(QString ratingSource MEMBER ratingSource CONSTANT)
    Q_PROPERTY(QString yearText MEMBER yearText CONSTANT)
    Q_PROPERTY(QString durationText MEMBER durationText CONSTANT)
    Q_PROPERTY(QString seasonSummary MEMBER seasonSummary CONSTANT)
    Q_PROPERTY(QString ageRating MEMBER ageRating CONSTANT)
    Q_PROPERTY(QStringList genres MEMBER genres CONSTANT)
    Q_PROPERTY(bool bannerShown MEMBER bannerShown CONSTANT)
    Q_PROPERTY(QString bannerText MEMBER bannerText CONSTANT)
    Q_PROPERTY(double bannerProgress MEMBER bannerProgress CONSTANT)
    Q_PROPERTY(bool removeShown MEMBER removeShown CONSTANT)
    Q_PROPERTY(QString removeLabel MEMBER removeLabel CONSTANT)
    Q_PROPERTY(bool primaryShown MEMBER primaryShown CONSTANT)
    Q_PROPERTY(QString primaryLabel MEMBER primaryLabel CONSTANT)
    Q_PROPERTY(bool startOverShown MEMBER startOverShown CONSTANT)
    Q_PROPERTY(QString startOverLabel MEMBER startOverLabel CONSTANT)
    Q_PROPERTY(bool isFavorite MEMBER isFavorite CONSTANT)
    Q_PROPERTY(QString favoriteLabel MEMBER favoriteLabel CONSTANT)
    Q_PROPERTY(bool trailerShown MEMBER trailerShown CONSTANT)
    Q_PROPERTY(QString trailerLabel MEMBER trailerLabel CONSTANT)

public:
    QString title;
    QString originalTitleLine;
    QString monogram;
    QString categoryName;
    QString posterSource; // an image://art source, or "" for the placeholder
    bool posterCached = false;
    QString backdropSource; // an image://art source, or "" for the fallback gradient
    bool backdropCached = false;
    QString ratingText; // "8.1 / 10"
    QString ratingSource;
    QString yearText;
    QString durationText;
    QString seasonSummary;
    QString ageRating;
    QStringList genres;
    bool bannerShown = false;
    QString bannerText;
    double bannerProgress = 0;
    bool removeShown = false;
    QString removeLabel;
    bool primaryShown = false;
    QString primaryLabel;
    bool startOverShown = false;
    QString startOverLabel;
    bool isFavorite = false;
    QString favoriteLabel;
    bool trailerShown = false;
    QString trailerLabel;

    bool operator==(const DetailsHeroState &) const = default;
};

// Decode width of the hero's poster, in pixels.
inline constexpr int kDetailsPosterDecodeWidth = 440;

// "Original Title: …" when the cleaned original title says something the display title and the
// unprocessed name do not; "" otherwise.
QString originalTitleLine(const DetailsHeroInputs &inputs, const AppLocalizations &l10n);

// The cache, when given, tells which images are decoded already and show without a fade.
DetailsHeroState detailsHeroState(const DetailsHeroInputs &inputs, const AppLocalizations &l10n,
                                  const ArtworkCache *cache = nullptr);

} // namespace nimbral

Q_DECLARE_METATYPE(nimbral::DetailsHeroState)
