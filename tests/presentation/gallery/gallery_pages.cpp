#include "gallery_pages.h"

#include "gallery_stage_fixture.h"

#include "l10n/app_localizations.h"
#include "presentation/dialogs/search/global_search_view_model.h"
#include "presentation/dialogs/search/search_test_workers.h"
#include "presentation/screens/home_screen_state.h"
#include "presentation/theme/theme_enums.h"
#include "support/controller/controller_rig.h"
#include "support/controller/document_builder.h"
#include "support/run_task.h"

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

PlaylistDocumentPtr searchCatalogue() {
    testing::DocumentBuilder builder;
    builder.title(QStringLiteral("Home IPTV"));
    const QStringList channels = {u"Sports One HD"_qs,  u"World Sports"_qs, u"Sky News"_qs,         u"Arena Sport 2"_qs,
                                  u"قناة الرياضة 1"_qs, u"Cartoon Club"_qs, u"الجزيرة الرياضية"_qs, u"Nature TV"_qs,
                                  u"Sport Klub"_qs,     u"Music Hits"_qs,   u"BBC One"_qs,          u"Kids Zone"_qs};
    for (int n = 0; n < channels.size(); ++n)
        builder.channel(u"c"_qs + QString::number(n), n % 2 ? u"Sports"_qs : u"General"_qs, channels[n]);
    builder.movie(u"m0"_qs, u"Action"_qs, u"Sport Legends"_qs, u"7.4"_qs, u"2021"_qs)
        .movie(u"m1"_qs, u"Drama"_qs, u"The Last Match"_qs, u"8.1"_qs)
        .movie(u"m2"_qs, u"Documentary"_qs, u"رحلة رياضية"_qs, std::nullopt, u"2019"_qs)
        .movie(u"m3"_qs, u"Comedy"_qs, u"Weekend Sports Club"_qs)
        .series(u"s0"_qs, u"Drama"_qs, u"Sports Night"_qs)
        .series(u"s1"_qs, u"Kids"_qs, u"Cartoon Sports"_qs)
        .series(u"s2"_qs, u"Drama"_qs, u"أبطال الملاعب"_qs);
    return builder.build();
}

// Two dialogs over one controller: the browse lists of an empty query, and the results of a query.
QVariantMap globalSearchPage(const AppLocalizations &l10n) {
    const QString language = l10n.localeName();
    static testing::ControllerRig *const rig = [&language] {
        auto *built = new testing::ControllerRig();
        built->platformLocales.preferred = {QLocale(language)};
        built->platformLocales.current = QLocale(language);
        return built;
    }();
    testing::PlayerControllerPeer &controller = rig->build();
    testing::runTask(controller.setUiLanguage(language));
    controller.applyPlaylistDocument(searchCatalogue(), false);
    const auto dialog = [&controller] {
        auto *model = new GlobalSearchViewModel(controller, *rig->timers, {}, testing::runJobInline,
                                                sequentialChunkRunner(), QCoreApplication::instance());
        model->open();
        return model;
    };
    GlobalSearchViewModel *browse = dialog();
    GlobalSearchViewModel *query = dialog();
    query->setQuery(language == u"ar" ? u"رياض"_qs : u"sport"_qs);
    return {{"browse", QVariant::fromValue(browse)}, {"query", QVariant::fromValue(query)}};
}

} // namespace

const std::vector<GalleryPage> &galleryPages() {
    static const std::vector<GalleryPage> pages = {
        {QStringLiteral("theme"), QSize(1280, 720), themePage},
        {QStringLiteral("empty_window"), QSize(1280, 800), emptyWindowPage, true},
        {QStringLiteral("video_stage"), QSize(1280, 800), videoStagePage},
        {QStringLiteral("global_search"), QSize(1560, 760), globalSearchPage},
    };
    return pages;
}

const GalleryPage *findGalleryPage(const QString &name) {
    for (const GalleryPage &page : galleryPages())
        if (page.name == name) return &page;
    return nullptr;
}

} // namespace nimbral
