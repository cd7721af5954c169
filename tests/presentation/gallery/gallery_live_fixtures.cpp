/*
 * Builds two gallery pages from hand-made data: live TV panes over two controllers, and artwork
 * tiles over a cache filled with drawn images. The controllers and the view models sit in one
 * lazily created holder that outlasts the page owner and goes away in releaseLiveFixtures. Both
 * pages seed the shared artwork cache first, so addresses that point nowhere already have a
 * picture when a page asks for them. State is mostly written straight into the controllers, and
 * the view models are created last, over the finished state.
 */
#include "gallery_live_fixtures.h"

#include "gallery_pages.h"
#include "presentation/screens/home_screen_state.h"
#include "presentation/theme/l10n_bridge.h"
#include "presentation/widgets/artwork/artwork_cache.h"
#include "presentation/widgets/artwork/artwork_image_source.h"
#include "presentation/widgets/artwork/artwork_policy.h"
#include "presentation/widgets/artwork/poster_size_texts.h"
#include "presentation/widgets/live/category_sidebar_view_model.h"
#include "presentation/widgets/live/channel_list_view_model.h"
#include "support/controller/controller_rig.h"
#include "support/controller/document_builder.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>

namespace nimbral {

namespace {

using testing::ControllerRig;
using testing::PlayerControllerPeer;

// Lives until the gallery releases its fixtures, after the page's window is gone.
struct LiveFixtureHolder : QObject {
    ControllerRig live;
    ControllerRig movies;
    HomeScreenState homeState;
};

// The static lives inside a function so that it is created on first use, and returning a reference
// lets the release function empty it.
std::unique_ptr<LiveFixtureHolder> &liveHolderSlot() {
    static std::unique_ptr<LiveFixtureHolder> instance;
    return instance;
}

// Creates the holder on demand; after a release, the next call starts again with fresh
// controllers.
LiveFixtureHolder &liveHolder() {
    if (!liveHolderSlot()) liveHolderSlot() = std::make_unique<LiveFixtureHolder>();
    return *liveHolderSlot();
}

// The address doubles as the cache key, so seeding and lookup must both go through this helper to
// meet at the same entry.
QString logoAddress(const QString &name) {
    return QStringLiteral("https://logos.gallery.example/") + name + QStringLiteral(".png");
}

QString livePosterAddress(const QString &name) {
    return QStringLiteral("https://posters.gallery.example/") + name + QStringLiteral(".jpg");
}

// The badge covers x 4 to 72 and y 14 to 62. These numbers are fixed and do not follow
// kLogoDecodeWidth, so a change of that constant also needs a new rectangle here and in the text
// call below.
QImage drawnLogo(const QColor &fill, const QString &letters) {
    QImage image(QSize(ArtworkPolicy::kLogoDecodeWidth, ArtworkPolicy::kLogoDecodeWidth),
                 QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and the badge leaves the border and corners uncovered,
    // so they have to be cleared first.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(fill);
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(4, 14, 68, 48), 10, 10);
    QFont font(QStringLiteral("Inter"));
    font.setPixelSize(24);
    font.setWeight(QFont::Bold);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(4, 14, 68, 48), Qt::AlignCenter, letters);
    return image;
}

// Keeps a 2:3 shape with every measure derived from the width: 300 gives a 300 by 450 image with a
// circle of radius 66 centred at (210, 135). The gradient covers the whole image, so no clearing
// is needed beforehand.
QImage drawnLivePoster(int width, const QColor &top, const QColor &bottom) {
    QImage image(QSize(width, width * 3 / 2), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 0, image.height());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    painter.fillRect(image.rect(), gradient);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(255, 255, 255, 60));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(width * 0.7, width * 0.45), width * 0.22, width * 0.22);
    return image;
}

void seedArtwork() {
    // Both pages call this, but the drawing is needed once per process, since the cache is static
    // and is not emptied by releaseLiveFixtures.
    static bool seeded = false;
    if (seeded) return;
    seeded = true;
    ArtworkCache &cache = *galleryArtworkCache();
    const int w = ArtworkPolicy::kLogoDecodeWidth;
    cache.insert(logoAddress("news"), w, drawnLogo(QColor(0xFFDC2626), QStringLiteral("N24")));
    cache.insert(logoAddress("sport"), w, drawnLogo(QColor(0xFF16A34A), QStringLiteral("SP")));
    cache.insert(logoAddress("kids"), w, drawnLogo(QColor(0xFF7C3AED), QStringLiteral("KD")));
    // The width given here must equal the width artworkPage requests for the same poster, 300 for
    // this one and 440 for the next.
    cache.insert(livePosterAddress("harbour"), 300, drawnLivePoster(300, QColor(0xFF0EA5E9), QColor(0xFF1E3A8A)));
    cache.insert(livePosterAddress("desert"), 440, drawnLivePoster(440, QColor(0xFFF59E0B), QColor(0xFF7C2D12)));
}

// The order matters: livePanesPage picks its favourites, playing channel and guide channel by
// position among the first four, so new channels belong at the end. The numbers run from one digit
// to five, which exercises the width of the number column.
PlaylistDocumentPtr liveDocument() {
    return testing::DocumentBuilder()
        .title(QStringLiteral("Gallery"))
        .channelItem(liveChannel(1, "news24", "News 24", "News", logoAddress("news")))
        .channelItem(liveChannel(7, "sport1", "Sport One HD", "Sport", logoAddress("sport")))
        .channelItem(liveChannel(12, "kids", "Kids Planet", "Kids", logoAddress("kids")))
        .channelItem(liveChannel(101, "world", "World Report", "News"))
        .channelItem(liveChannel(102, "cinema", "Cinema Classics", "Movies"))
        .channelItem(liveChannel(250, "music", "Music Box", "Music"))
        .channelItem(liveChannel(18, "late", "Late Night", "Adults"))
        .channelItem(liveChannel(3, "misc", "Local Channel", "Unclassified (Fallback)"))
        .channelItem(liveChannel(12345, "docs", "Documentary Time", "Documentary"))
        .channelItem(liveChannel(45, "travel", "Travel & Food", "Documentary"))
        .build();
}

// The programme lasts an hour and is a third over: at 12:00 it runs from 11:40 to 12:40. The title
// also serves as the id, so two programmes in one schedule would need different titles.
EpgProgramListPtr airingNow(const Instant &now, const QString &title) {
    EpgProgram::Fields program;
    program.id = title;
    program.title = title;
    program.startUtc = now + std::chrono::minutes(-20);
    program.endUtc = now + std::chrono::minutes(40);
    return std::make_shared<const EpgProgramList>(EpgProgramList{EpgProgram(program)});
}

} // namespace

// The id also becomes the file name in the stream address, which points at the local machine, so
// it should hold only characters that are valid in a URL.
ChannelPtr liveChannel(int number, const QString &id, const QString &name, const QString &group,
                       std::optional<QString> logo) {
    Channel::Fields fields;
    fields.id = id;
    fields.number = number;
    fields.name = name;
    fields.group = group;
    fields.streamUrl = QStringLiteral("http://127.0.0.1:9/live/") + id + QStringLiteral(".ts");
    fields.logoUrl = std::move(logo);
    return std::make_shared<const Channel>(std::move(fields));
}

// Every view model pointer handed out by livePanesPage is invalid after this. Calling it before a
// page was built, or twice, does nothing.
void releaseLiveFixtures() {
    liveHolderSlot().reset();
}

QVariantMap livePanesPage(const AppLocalizations &, QObject &) {
    seedArtwork();
    LiveFixtureHolder &h = liveHolder();
    L10nBridge &l10n = *L10nBridge::provided();

    PlayerControllerPeer &live = h.live.build();
    live.parentalControlActive = true;
    // A lock key is the section, a colon and the category name, so a lock on a live category does
    // not name a movie category of the same title.
    live.lockedCategories = {QStringLiteral("liveTv:Adults"), QStringLiteral("liveTv:Music")};
    live.applyPlaylistDocument(liveDocument(), false);
    // Copies the list, so the positions used below stay put whatever the favourite toggles do to
    // the controller's own list.
    const ChannelList channels = *live.filteredChannels();
    live.toggleFavorite(*channels[0]);
    live.toggleFavorite(*channels[2]);
    PlaybackSnapshot::Fields playing;
    playing.status = PlaybackStatus::playing;
    playing.activeChannel = channels[1];
    // The snapshot is written directly into the controller, which makes the channel look as if it
    // were playing without starting a stream.
    live.m_currentSnapshot = PlaybackSnapshot(playing);
    live.m_guideChannel = channels[3];
    ChannelEpgSchedule::Fields schedule;
    schedule.channelId = channels[0]->id();
    // Times come from the rig's clock, the same one the channel list receives below, so the
    // programme counts as current whatever the real time is.
    schedule.programs = airingNow(h.live.clock->now(), QStringLiteral("Morning Briefing"));
    live.cachedSchedules[channels[0]->id()] = std::make_shared<const ChannelEpgSchedule>(schedule);

    PlayerControllerPeer &movies = h.movies.build();
    movies.applyPlaylistDocument(testing::DocumentBuilder()
                                     .movie("m1", "Drama")
                                     .movie("m2", "Drama")
                                     .movie("m3", "Horror")
                                     .movie("m4", "Comedy")
                                     .movie("m5", "Unclassified (Fallback)")
                                     .build(),
                                 false);
    movies.parentalControlActive = true;
    movies.m_isParentalSessionUnlocked = true;
    movies.lockedCategories = {QStringLiteral("movies:Horror")};
    testing::runTask(movies.toggleCategoryLock(ContentSection::movies, QStringLiteral("Horror")));
    movies.selectSection(ContentSection::movies);
    movies.selectCategory(QStringLiteral("Drama"));
    // The document of this controller holds movies and no live channels, so a live TV search has
    // nothing to find; this gives emptyList its state.
    movies.setSearchQuery(QStringLiteral("weather"), ContentSection::liveTv);

    // The view models take the holder as parent instead of the page owner, so they last until the
    // release. The callbacks do nothing because no selection has to lead anywhere.
    auto *liveSidebar = new CategorySidebarViewModel(
        live, l10n, [](QString) {}, &h);
    auto *liveList = new ChannelListViewModel(
        live, h.homeState, l10n, h.live.clock, [](ChannelPtr) {}, &h);
    auto *moviesSidebar = new CategorySidebarViewModel(
        movies, l10n, [](QString) {}, &h);
    auto *emptyList = new ChannelListViewModel(
        movies, h.homeState, l10n, h.movies.clock, [](ChannelPtr) {}, &h);
    return {{"liveSidebar", QVariant::fromValue(liveSidebar)},
            {"liveList", QVariant::fromValue(liveList)},
            {"moviesSidebar", QVariant::fromValue(moviesSidebar)},
            {"emptyList", QVariant::fromValue(emptyList)}};
}

QVariantMap artworkPage(const AppLocalizations &l10n, QObject &) {
    seedArtwork();
    const auto logo = [](const QString &name) {
        return artworkImageSource(logoAddress(name), ArtworkPolicy::kLogoDecodeWidth);
    };
    QVariantList posters;
    // Appends one tile and derives the monogram from the title, so the two cannot disagree. The
    // cacheWidth is the tile's decode width, and for tiles with a picture it repeats the width in
    // the source.
    const auto poster = [&](int width, QString source, QString title, QString subtitle, double radius) {
        posters.append(QVariantMap{{"cacheWidth", width},
                                   {"source", source},
                                   {"monogram", Channel::buildMonogram(title)},
                                   {"title", title},
                                   {"subtitle", subtitle},
                                   {"radius", radius}});
    };
    poster(260, QString(), QStringLiteral("The Quiet Harbour"), QStringLiteral("Drama"), 0);
    poster(300, QString(), QStringLiteral("A Very Long Title That Needs Two Lines To Fit"), QString(), 0);
    poster(380, QString(), QStringLiteral("Northern Lights"), QStringLiteral("Documentary"), 0);
    poster(300, artworkImageSource(livePosterAddress("harbour"), 300), QStringLiteral("Harbour"), QString(), 0);
    poster(440, artworkImageSource(livePosterAddress("desert"), 440), QStringLiteral("Desert"), QString(), 11);
    return {
        {"logos", QVariantList{QVariantMap{{"source", logo("news")}, {"monogram", "N2"}, {"active", false}},
                               QVariantMap{{"source", logo("sport")}, {"monogram", "SO"}, {"active", true}},
                               QVariantMap{{"source", ""}, {"monogram", "WR"}, {"active", false}},
                               QVariantMap{{"source", ""}, {"monogram", "CC"}, {"active", true}}}},
        {"posters", posters},
        {"moviesSizes", posterSizeSelectorValues(l10n, CatalogPosterSize::medium)},
        {"seriesSizes", posterSizeSelectorValues(l10n, CatalogPosterSize::extraLarge)},
    };
}

} // namespace nimbral
