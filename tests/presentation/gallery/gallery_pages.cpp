#include "gallery_pages.h"

#include "gallery_live_fixtures.h"

#include "l10n/app_localizations.h"
#include "presentation/screens/home_screen_state.h"
#include "presentation/theme/theme_enums.h"
#include "presentation/widgets/artwork/artwork_cache.h"

#include <QCoreApplication>
#include <QMetaEnum>
#include <QVariantList>

namespace nimbral {
namespace {

QVariantList textRoleSamples(const AppLocalizations &l10n) {
    const QMetaEnum roles = QMetaEnum::fromType<TextRole>();
    const QString samples[] = {l10n.languagePickerTitle(), l10n.homeContinueWatching(), l10n.navLiveTv(),
                               l10n.homeIptvSubscriptionSubtitle(), l10n.channelSearchHint()};
    QVariantList rows;
    int sample = 0;
    for (int i = static_cast<int>(TextRole::HeadlineLarge); i <= static_cast<int>(TextRole::TooltipLabel); ++i) {
        rows.append(QVariantMap{{"role", i},
                                {"name", QString::fromLatin1(roles.valueToKey(i))},
                                {"sample", samples[sample++ % std::size(samples)]}});
    }
    return rows;
}

QVariantMap themePage(const AppLocalizations &l10n) {
    return {
        {"primaryAction", l10n.actionClose()},
        {"secondaryAction", l10n.homeManageSources()},
        {"quietAction", l10n.actionCancel()},
        {"switchLabel", l10n.categoryFavorites()},
        {"searchText", l10n.navMovies()},
        {"searchPlaceholder", l10n.channelSearchHint()},
        {"clearSearch", l10n.channelClearSearchTooltip()},
        {"tooltip", l10n.favoriteAddTooltip()},
        {"textRoles", textRoleSamples(l10n)},
        {"scrollLines", QVariantList{l10n.navHome(), l10n.navLiveTv(), l10n.navMovies(), l10n.navSeries(),
                                     l10n.navTvGuide(), l10n.navSources(), l10n.homeSettingsButton()}},
        {"pairingAddress", QStringLiteral("https://pair.nimbral.example/companion/link?device=ab12cd34ef56ab78"
                                          "&code=7F3K9QX2")},
    };
}

QVariantMap emptyWindowPage(const AppLocalizations &) {
    static HomeScreenState *const state = new HomeScreenState(QCoreApplication::instance());
    return {{"homeState", QVariant::fromValue(state)}};
}

} // namespace

const std::vector<GalleryPage> &galleryPages() {
    static const std::vector<GalleryPage> pages = {
        {QStringLiteral("theme"), QSize(1280, 720), themePage},
        {QStringLiteral("empty_window"), QSize(1280, 800), emptyWindowPage, true},
        {QStringLiteral("live_panes"), QSize(1280, 800), livePanesPage},
        {QStringLiteral("artwork"), QSize(1100, 640), artworkPage},
    };
    return pages;
}

std::shared_ptr<ArtworkCache> galleryArtworkCache() {
    static const std::shared_ptr<ArtworkCache> cache = std::make_shared<ArtworkCache>();
    return cache;
}

const GalleryPage *findGalleryPage(const QString &name) {
    for (const GalleryPage &page : galleryPages())
        if (page.name == name) return &page;
    return nullptr;
}

} // namespace nimbral
