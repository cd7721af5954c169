/*
 * Builds the view models for two gallery pages of the details screen: a full and a sparse hero,
 * then the cast section beside a hero whose details failed to load. Both pages first paint the
 * backdrop, poster and cast photos into the gallery's artwork cache, under the same addresses the
 * inputs carry. The input builders are plain functions of language, so a page can take one and
 * change a few fields. The view models are parented to the page's owner and end with it.
 */
#include "gallery_details_fixture.h"

#include "gallery_pages.h"
#include "l10n/app_localizations.h"
#include "presentation/theme/l10n_bridge.h"
#include "presentation/widgets/artwork/artwork_cache.h"
#include "presentation/widgets/details/cast_section_view_model.h"
#include "presentation/widgets/details/details_backdrop.h"
#include "presentation/widgets/details/details_hero_view_model.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

namespace nimbral {

namespace {

// Used both when filling the cache and in the hero inputs, so the two cannot drift apart.
const QString kBackdrop = u"https://art.gallery.example/details/backdrop.jpg"_qs;
const QString kPoster = u"https://art.gallery.example/details/poster.jpg"_qs;

QString castPhoto(int n) {
    return QStringLiteral("https://art.gallery.example/details/cast%1.jpg").arg(n);
}

QImage drawnBackdrop() {
    QImage image(QSize(DetailsBackdrop::kDecodeWidth, 720), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, image.height());
    sky.setColorAt(0, QColor(0xFFF59E0B));
    // On 720 rows this stop falls at 396, just above the highest dune point at 400, so the darkest
    // part of the sky lies mostly behind the dunes.
    sky.setColorAt(0.55, QColor(0xFFB45309));
    sky.setColorAt(1, QColor(0xFF451A03));
    painter.fillRect(image.rect(), sky);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 240, 200, 160));
    painter.drawEllipse(QPointF(image.width() * 0.72, image.height() * 0.3), 90, 90);
    painter.setBrush(QColor(0xFF7C2D12));
    // These points are absolute pixels for a 1280 x 720 image, whereas the sun is placed by
    // fractions of the size. If the backdrop's decode width changes, the points must change too,
    // or the dunes will no longer fit the width. The last two run along the bottom edge to close
    // the shape.
    QPolygonF dunes;
    dunes << QPointF(0, 520) << QPointF(300, 430) << QPointF(640, 500) << QPointF(980, 400) << QPointF(1280, 470)
          << QPointF(1280, 720) << QPointF(0, 720);
    painter.drawPolygon(dunes);
    return image;
}

QImage drawnDetailsPoster() {
    QImage image(QSize(kDetailsPosterDecodeWidth, kDetailsPosterDecodeWidth * 3 / 2),
                 QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 0, image.height());
    gradient.setColorAt(0, QColor(0xFF0EA5E9));
    gradient.setColorAt(1, QColor(0xFF0F172A));
    painter.fillRect(image.rect(), gradient);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(255, 255, 255, 60));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(image.width() * 0.5, image.height() * 0.4), 110, 110);
    return image;
}

// Paints a head and shoulders on a 120 x 150 card. With six tones, face 6 has the same background
// as face 0.
QImage drawnFace(int n) {
    static const QColor tones[] = {0xFF0EA5E9, 0xFFF59E0B, 0xFF10B981, 0xFFEF4444, 0xFF8B5CF6, 0xFF64748B};
    QImage image(QSize(120, 150), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.fillRect(image.rect(), tones[n % std::size(tones)]);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 110));
    painter.drawEllipse(QPointF(60, 55), 26, 26);
    // Centred on the bottom edge, so only the upper half, from row 105 down, falls inside the
    // image.
    painter.drawEllipse(QPointF(60, 150), 50, 45);
    return image;
}

// Called by both pages, so neither depends on the other having been built first; a second call
// inserts the same pictures under the same keys.
void fillDetailsArtwork() {
    ArtworkCache &cache = *galleryArtworkCache();
    cache.insert(kBackdrop, DetailsBackdrop::kDecodeWidth, drawnBackdrop());
    cache.insert(kPoster, kDetailsPosterDecodeWidth, drawnDetailsPoster());
    // Must cover the names that castInputs gives a castPhoto address: seven, numbered 0 to 6.
    for (int n = 0; n < 7; ++n)
        cache.insert(castPhoto(n), 120, drawnFace(n));
}

// The numbers agree with the wide hero's texts: 3725 s is 1:02:05, the time on its resume button,
// and 9300 s is 155 minutes or 2h 35m. The progress is therefore about 40 percent.
ContinueWatchingEntry savedProgress() {
    ContinueWatchingEntry::Fields fields;
    fields.contentKey = u"movie:m1"_qs;
    fields.itemId = u"m1"_qs;
    fields.title = u"Dune"_qs;
    fields.positionSeconds = 3725;
    fields.durationSeconds = 9300;
    return ContinueWatchingEntry(fields);
}

// Adjacent literals are joined before the prefix and suffix apply, so marking the first piece and
// the last is enough for the whole text.
const QString kLongPlot =
    u"Paul Atreides, a brilliant and gifted young man born into a great destiny beyond his understanding, must "
    "travel to the most dangerous planet in the universe to ensure the future of his family and his people. As "
    "malevolent forces explode into conflict over the planet's exclusive supply of the most precious resource in "
    "existence, only those who can conquer their fear will survive."_qs;

// Fills the hero with nearly everything it can show. The arabic flag switches only what a provider
// would send, such as title, category and genres; labels that belong to the interface come from
// l10n.
DetailsHeroInputs wideHero(const AppLocalizations &l10n, bool arabic) {
    DetailsHeroInputs inputs;
    inputs.sourceName = u"EN - Dune (2021)"_qs;
    inputs.title = arabic ? u"كثيب"_qs : u"Dune"_qs;
    inputs.originalTitle = u"Dune: Part One"_qs;
    inputs.monogram = u"DU"_qs;
    inputs.categoryName = arabic ? u"خيال علمي"_qs : u"Sci-Fi"_qs;
    inputs.posterUrl = kPoster;
    inputs.backdropUrl = kBackdrop;
    inputs.yearText = u"2021"_qs;
    inputs.durationText = u"2h 35m"_qs;
    inputs.durationLabel = u"155 min"_qs;
    inputs.ratingText = u"8.1"_qs;
    inputs.ratingSourceLabel = l10n.detailsRatingSourceProvider();
    inputs.ageRating = u"PG-13"_qs;
    inputs.genres = arabic ? QStringList{u"مغامرة"_qs, u"دراما"_qs, u"خيال علمي"_qs}
                           : QStringList{u"Adventure"_qs, u"Drama"_qs, u"Science Fiction"_qs};
    inputs.progress = savedProgress();
    // The time is written out by hand, so it has to follow savedProgress() if the position there
    // changes.
    inputs.primaryActionLabel = l10n.detailsResumeWithTime(u"1:02:05"_qs);
    // The handlers here do nothing when called, but they are set, so the hero has an action behind
    // each of them.
    inputs.onPrimaryAction = [] {};
    inputs.onStartOver = [] {};
    inputs.startOverLabel = l10n.cwStartOverButton();
    inputs.onRemoveProgress = [] {};
    inputs.isFavorite = true;
    inputs.onToggleFavorite = [] {};
    inputs.trailerUrl = u"https://www.youtube.com/watch?v=n9xhJrPXop4"_qs;
    inputs.synopsis = kLongPlot;
    return inputs;
}

// The sparse counterpart: no poster, backdrop, progress, synopsis or trailer is set, and the
// details are still loading. Those fields keep their defaults, so the hero has to lay itself out
// around the gaps.
DetailsHeroInputs compactHero(const AppLocalizations &l10n, bool arabic) {
    DetailsHeroInputs inputs;
    inputs.sourceName = u"Northern Lights"_qs;
    inputs.title = arabic ? u"الأضواء الشمالية"_qs : u"Northern Lights"_qs;
    inputs.monogram = u"NL"_qs;
    // A provider's category and age rating can be of any length: their pills cut them inside the hero.
    inputs.categoryName =
        (arabic ? u"وثائقي عن الطبيعة والبحار "_qs : u"Documentary about nature and the seas "_qs).repeated(8);
    inputs.ageRating = u"Not suitable for viewers under sixteen: violence, strong language and peril. "_qs.repeated(4);
    inputs.seasonSummary = u"2 Seasons • 16 Episodes"_qs;
    inputs.durationText = u"45m / ep"_qs;
    // The source label is set while the rating text is not, so the hero meets a label with no
    // value to go with it.
    inputs.ratingSourceLabel = l10n.detailsRatingSourceProvider();
    inputs.primaryActionLabel = l10n.detailsPlaySeries();
    inputs.onPrimaryAction = [] {};
    inputs.onToggleFavorite = [] {};
    inputs.isLoadingDetails = true;
    return inputs;
}

// Gives ten members in the ways their data can fall short: seven complete, two with a role but no
// photo, and one with a photo address but no role. Names and roles are paired by index, so both
// lists must stay the same length.
CastSectionInputs castInputs(bool arabic) {
    CastSectionInputs inputs;
    const QStringList names = {u"Timothée Chalamet"_qs, u"Rebecca Ferguson"_qs, u"Oscar Isaac"_qs,  u"Zendaya"_qs,
                               u"Jason Momoa"_qs,       u"Josh Brolin"_qs,      u"Javier Bardem"_qs};
    const QStringList roles = {u"Paul Atreides"_qs, u"Lady Jessica"_qs,   u"Duke Leto"_qs, u"Chani"_qs,
                               u"Duncan Idaho"_qs,  u"Gurney Halleck"_qs, u"Stilgar"_qs};
    for (int n = 0; n < names.size(); ++n)
        inputs.castMembers.push_back(CastMember({names[n], roles[n], castPhoto(n)}));
    inputs.castMembers.push_back(CastMember({u"Stellan Skarsgård"_qs, u"Baron Harkonnen"_qs, std::nullopt}));
    // fillDetailsArtwork never stores a picture for this address, so unlike the first seven this
    // member has a photo that is not in the cache beforehand.
    inputs.castMembers.push_back(CastMember({arabic ? u"غسان مسعود"_qs : u"Dave Bautista"_qs, std::nullopt,
                                             u"https://nimbral-benchmark.local/cast/x.jpg"_qs}));
    inputs.castMembers.push_back(CastMember({u"Charlotte Rampling"_qs, u"Reverend Mother"_qs, std::nullopt}));
    inputs.director = u"Denis Villeneuve"_qs;
    inputs.country = arabic ? u"الولايات المتحدة"_qs : u"United States"_qs;
    inputs.releaseDate = u"2021-10-22"_qs;
    inputs.technicalSpecs = MediaTechnicalSpecs({.width = 3840,
                                                 .height = 2160,
                                                 .videoCodec = u"hevc"_qs,
                                                 .audioCodec = u"eac3"_qs,
                                                 .audioChannels = 6,
                                                 .container = u"mkv"_qs,
                                                 .bitrateKbps = 18500});
    return inputs;
}

} // namespace

QVariantMap detailsHeroesPage(const AppLocalizations &l10n, QObject &owner) {
    fillDetailsArtwork();
    const bool arabic = l10n.localeName() == u"ar";
    L10nBridge &bridge = *L10nBridge::provided();
    auto *wide = new DetailsHeroViewModel(bridge, {}, galleryArtworkCache(), &owner);
    wide->setInputs(wideHero(l10n, arabic));
    auto *compact = new DetailsHeroViewModel(bridge, {}, galleryArtworkCache(), &owner);
    compact->setInputs(compactHero(l10n, arabic));
    return {{"wide", QVariant::fromValue(wide)},
            {"compact", QVariant::fromValue(compact)},
            {"backLabel", l10n.detailsBackToMovies()},
            {"title", wideHero(l10n, arabic).title},
            {"seriesBackLabel", l10n.detailsBackToSeries()},
            {"seriesTitle", compactHero(l10n, arabic).title},
            {"seriesChip", u"2 Seasons • 16 Episodes"_qs}};
}

QVariantMap detailsCastPage(const AppLocalizations &l10n, QObject &owner) {
    fillDetailsArtwork();
    const bool arabic = l10n.localeName() == u"ar";
    L10nBridge &bridge = *L10nBridge::provided();
    auto *cast = new CastSectionViewModel(bridge, galleryArtworkCache(), &owner);
    cast->setInputs(castInputs(arabic));
    cast->toggleMediaInfo();
    auto *failed = new DetailsHeroViewModel(bridge, {}, galleryArtworkCache(), &owner);
    // Starts from the sparse hero so that only the error differs. Its loading flag is on and must
    // be cleared, or the hero would be told it is loading and has failed at once.
    DetailsHeroInputs inputs = compactHero(l10n, arabic);
    inputs.isLoadingDetails = false;
    inputs.detailsError = u"HTTP 503"_qs;
    // Gives the error a retry action to offer; the handler itself does nothing.
    inputs.onRetryDetails = [] {};
    failed->setInputs(inputs);
    return {{"cast", QVariant::fromValue(cast)}, {"failed", QVariant::fromValue(failed)}};
}

} // namespace nimbral
