/*
 * Computes the texts, field width and empty-state choice of a movies or series catalogue from
 * plain arguments, keeping no state between calls. The empty state is made in two steps:
 * emptyState picks one case from the counts, flags and search text, and emptyTexts then words that
 * case with its message, second line and button. Whoever acts on the button must go by the same
 * case, since the texts alone do not tell a retry from a reset.
 */
#include "presentation/widgets/catalog/catalog_header.h"

#include "core/text/display_bound.h"
#include "core/text/text.h"
#include "l10n/app_localizations.h"
#include "l10n/nimbral_localization_build_context.h"
#include "l10n/nimbral_localized_domain_formatting.h"

#include <algorithm>

namespace nimbral::CatalogHeader {

namespace {

const QString kAllCategories = QStringLiteral("__all__");

QString loadingMovies(const AppLocalizations &l10n) {
    return tr(l10n, QStringLiteral("Loading movies from playlist..."),
              {.fr = u"Chargement des films de la playlist..."_qs,
               .es = u"Cargando películas de la lista..."_qs,
               .de = u"Filme aus der Playlist werden geladen..."_qs,
               .tr = u"Oynatma listesinden filmler yükleniyor..."_qs,
               .it = u"Caricamento dei film dalla playlist..."_qs,
               .nl = u"Films uit de afspeellijst laden..."_qs,
               .pt = u"Carregando filmes da playlist..."_qs,
               .ar = u"جارٍ تحميل الأفلام من قائمة التشغيل..."_qs});
}

QString noMoviesInSource(const AppLocalizations &l10n) {
    return tr(l10n, QStringLiteral("This playlist does not currently include any movies (VOD)."),
              {.fr = u"Cette playlist ne contient actuellement aucun film (VOD)."_qs,
               .es = u"Esta lista no incluye actualmente ninguna película (VOD)."_qs,
               .de = u"Diese Playlist enthält derzeit keine Filme (VOD)."_qs,
               .tr = u"Bu oynatma listesi şu anda hiç film (VOD) içermiyor."_qs,
               .it = u"Questa playlist al momento non include film (VOD)."_qs,
               .nl = u"Deze afspeellijst bevat momenteel geen films (VOD)."_qs,
               .pt = u"Esta playlist não inclui filmes (VOD) no momento."_qs,
               .ar = u"لا تتضمن قائمة التشغيل هذه أي أفلام (VOD) حاليًا."_qs});
}

} // namespace

QString title(const AppLocalizations &l10n, bool movies, const QString &selectedCategoryId) {
    if (selectedCategoryId.compare(kAllCategories, Qt::CaseInsensitive) == 0)
        return movies ? l10n.categoryAllMovies() : l10n.categoryAllSeries();
    return localizeCategoryName(l10n, selectedCategoryId, selectedCategoryId);
}

QString counter(const AppLocalizations &l10n, bool movies, int64_t shown, int64_t total) {
    return movies ? l10n.moviesShowingCount(shown, total) : l10n.seriesShowingCount(shown, total);
}

// The first term is a cap, 280 from an inner width of 920 and 200 below it; the second leaves 48
// free but stays within 120 to 280. A width of 1000 gives 280, 600 gives 200, 200 gives 152, and
// 100 still gives 120, so in a very narrow header the field can be wider than the space.
double searchFieldWidth(double innerWidth) {
    return std::min(innerWidth >= 920 ? 280.0 : 200.0, std::clamp(innerWidth - 48, 120.0, 280.0));
}

// The list position doubles as the enumerator's value: the view model exports the order as an
// index and casts the chosen index back. Reordering this list without the enum would select the
// wrong order.
QStringList sortEntries(const AppLocalizations &l10n) {
    QStringList entries;
    for (const CatalogSortOrder order : {CatalogSortOrder::sourceOrder, CatalogSortOrder::titleAsc,
                                         CatalogSortOrder::ratingDesc, CatalogSortOrder::yearDesc})
        entries << l10n.catalogSortPrefix(localizeCatalogSortOrder(l10n, order));
    return entries;
}

// The order of the tests is the priority. For movies a running load hides a search without hits,
// and a section error outranks an empty category. Series leave before the busy and error tests, so
// those inputs have no effect there.
EmptyState emptyState(const EmptyInputs &in) {
    if (in.itemCount > 0) return EmptyState::none;
    const bool searching = !text::isBlank(in.searchQuery);
    if (!in.movies) return searching ? EmptyState::search : EmptyState::category;
    if (in.busy) return EmptyState::loading;
    if (searching) return EmptyState::search;
    if (in.sectionError) return EmptyState::error;
    // With 500 movies in total and a single category selected, only that category is empty. With a
    // total of 0, or with all movies selected, the source itself is reported.
    if (in.totalCount > 0 && in.sectionCategoryId != kAllCategories) return EmptyState::category;
    return EmptyState::source;
}

EmptyTexts emptyTexts(const AppLocalizations &l10n, bool movies, EmptyState state, const QString &searchQuery,
                      const QString &sectionError, bool canRefresh) {
    // An empty label means no button, so source and error lose theirs while a refresh is
    // impossible.
    const QString retry = canRefresh ? l10n.actionRetry() : QString();
    switch (state) {
    case EmptyState::none: return {};
    case EmptyState::loading: return {loadingMovies(l10n), {}, {}};
    case EmptyState::search:
        return {movies ? l10n.moviesEmptySearch(searchQuery) : l10n.seriesEmptySearch(searchQuery),
                {},
                l10n.channelResetSearch()};
    case EmptyState::category:
        if (!movies) return {l10n.seriesEmptyCategory(), {}, {}};
        return {l10n.moviesEmptyCategory(), {}, l10n.categoryAllMovies()};
    case EmptyState::source: return {l10n.moviesEmptyCategory(), noMoviesInSource(l10n), retry};
    case EmptyState::error: return {sectionErrorText(l10n, sectionError), {}, retry};
    }
    // Reached only by a value outside the enumerators, as the switch returns for each of them.
    return {};
}

// Translated before it is shortened: a message cut first might no longer match its phrase.
QString sectionErrorText(const AppLocalizations &l10n, const QString &error) {
    return text::boundForDisplay(tr(l10n, error), text::kShownMessageLimit);
}

} // namespace nimbral::CatalogHeader
