/*
 * Turns the controller's current settings into the maps the QML page binds to, and passes the
 * user's changes back to the controller. Data flows one way: a setter calls the controller or a
 * window callback and leaves m_state alone, and the new value appears once recompute runs again.
 * Texts and state are separate, but the preview heading in the state is built from m_texts, so
 * texts have to be rebuilt first.
 */
#include "presentation/dialogs/settings/appearance_page_view_model.h"

#include "application/player_controller.h"
#include "l10n/app_localizations.h"
#include "l10n/nimbral_localized_domain_formatting.h"
#include "presentation/dialogs/settings/appearance_page_state.h"
#include "presentation/dialogs/settings/appearance_texts.h"
#include "presentation/dialogs/settings/settings_window_view_model.h"
#include "presentation/widgets/artwork/poster_size_texts.h"

#include <QColor>

namespace nimbral {
namespace {

// The position here is the index choosePosterSize accepts and also the order of the chips, so the
// two stay in step as long as both use this array.
constexpr std::array kPosterSizes{CatalogPosterSize::small, CatalogPosterSize::medium, CatalogPosterSize::large,
                                  CatalogPosterSize::extraLarge};
// Sets the order of the entries in both sort pickers. Stored values travel by name, so reordering
// this list changes only the display.
constexpr std::array kSortOrders{CatalogSortOrder::sourceOrder, CatalogSortOrder::titleAsc,
                                 CatalogSortOrder::ratingDesc, CatalogSortOrder::yearDesc};

// Flattens the preview into plain values for QML. The medium size, for example, takes the first
// four samples and leaves out the fifth, and the first card's meta line reads "2024 • Sci-Fi".
// livePreview arrives already localized, and the heading joins it to the preset's name.
QVariantMap previewValues(const AppLocalizations &l10n, CatalogPosterSize size, const QString &livePreview) {
    const PosterPreview preview = posterPreview(size);
    QVariantList samples;
    for (int i = 0; i < preview.cardCount; ++i) {
        const PosterPreviewSample &sample = posterPreviewSamples().at(static_cast<std::size_t>(i));
        samples.append(QVariantMap{
            {QStringLiteral("monogram"), sample.monogram.toString()},
            {QStringLiteral("title"), sample.title.toString()},
            {QStringLiteral("meta"), sample.year.toString() + QStringLiteral(" \u2022 ") + sample.category.toString()},
            {QStringLiteral("rating"), QStringLiteral("\u2605 ") + sample.rating.toString()},
            {QStringLiteral("accent"), QColor::fromRgba(sample.accent)},
        });
    }
    return {
        {QStringLiteral("heading"), livePreview + QStringLiteral(" \u2022 ") + localizePosterSizePreset(l10n, size)},
        {QStringLiteral("caption"), posterPreviewCaption(l10n, size)},
        {QStringLiteral("samples"), samples},
        {QStringLiteral("artworkHeight"), preview.artworkHeight},
        {QStringLiteral("gap"), preview.gap},
        {QStringLiteral("monogramFontSize"), preview.monogramFontSize},
        {QStringLiteral("titleFontSize"), preview.titleFontSize},
        {QStringLiteral("metaFontSize"), preview.metaFontSize},
        {QStringLiteral("ratingFontSize"), preview.ratingFontSize},
        {QStringLiteral("cornerRadius"), preview.cornerRadius},
    };
}

} // namespace

// Fills texts and state at once, so QML finds complete maps on its first read. The window must
// therefore be able to hand out its l10n and controller before it creates this page.
AppearancePageViewModel::AppearancePageViewModel(SettingsWindowViewModel &window) : QObject(&window), m_window(window) {
    rebuildTexts();
}

// Run this when the language changes. m_texts must be replaced before recompute, which reads
// "livePreview" from it; in the other order the preview heading would keep the old language.
void AppearancePageViewModel::rebuildTexts() {
    const AppLocalizations &l10n = m_window.l10n();
    m_texts = appearanceTexts(l10n);
    // Without the clear, a second call would list eight entries instead of four.
    m_sortEntries.clear();
    for (CatalogSortOrder order : kSortOrders)
        m_sortEntries.append(QVariantMap{{QStringLiteral("value"), enumName(order)},
                                         {QStringLiteral("label"), localizeCatalogSortOrder(l10n, order)}});
    // Also announces sortEntries, which shares this notify signal.
    emit textsChanged();
    recompute();
}

// Builds a complete new state map and publishes it only if it differs from the last one, so it can
// be called after any controller change.
void AppearancePageViewModel::recompute() {
    const PlayerController &controller = m_window.controller();
    const AppLocalizations &l10n = m_window.l10n();
    const CatalogPosterSize current = controller.playbackPreferences().posterSize();
    QVariantList chips;
    for (CatalogPosterSize size : kPosterSizes) {
        QString label = localizePosterSizePreset(l10n, size);
        // Only the medium chip carries the default marker, in English " (Default)" after the
        // preset's name.
        if (size == CatalogPosterSize::medium)
            label += QStringLiteral(" (") + appearanceDefaultText(l10n) + QStringLiteral(")");
        chips.append(QVariantMap{{QStringLiteral("key"), QStringLiteral("pref_poster_size_") + enumName(size)},
                                 {QStringLiteral("label"), label},
                                 {QStringLiteral("selected"), size == current}});
    }
    QVariantMap state{
        {QStringLiteral("languageName"), controller.currentLanguageOption().nativeName},
        {QStringLiteral("posterChips"), chips},
        {QStringLiteral("preview"),
         previewValues(l10n, current, m_texts.value(QStringLiteral("livePreview")).toString())},
        {QStringLiteral("theaterMode"), controller.isTheaterMode()},
        {QStringLiteral("fullscreen"), controller.isFullscreen()},
        {QStringLiteral("movieSortOrder"), enumName(controller.movieSortOrder())},
        {QStringLiteral("seriesSortOrder"), enumName(controller.seriesSortOrder())},
    };
    // The map also holds localized labels, so a language change can get past this check even when
    // no setting has changed. Equal maps stop here and spare QML from evaluating its bindings
    // again.
    if (state == m_state) return;
    m_state = std::move(state);
    emit stateChanged();
}

// Does nothing when the window was given no picker opener.
void AppearancePageViewModel::openLanguagePicker() {
    if (const auto open = m_window.openers().openLanguagePicker) open();
}

// Index 2 selects large; -1 or 4 is ignored, which keeps the array access within range. The
// controller's operation is handed to the window's runAction instead of being run here.
void AppearancePageViewModel::choosePosterSize(int index) {
    if (index < 0 || index >= static_cast<int>(kPosterSizes.size())) return;
    m_window.runAction(m_window.controller().setPosterSize(kPosterSizes[static_cast<std::size_t>(index)]),
                       QStringLiteral("poster size"), true);
}

void AppearancePageViewModel::setTheaterMode(bool) {
    m_window.controller().toggleTheaterMode();
}

// A toggle callback supplied to the window takes precedence and receives no value, so it has to
// work out the new mode itself. Only the fallback passes the requested value to the controller.
void AppearancePageViewModel::setFullscreen(bool value) {
    if (const auto toggle = m_window.inputs().onToggleFullscreen)
        toggle();
    else
        m_window.controller().setFullscreen(value);
}

void AppearancePageViewModel::setMovieSortOrder(const QVariant &name) {
    // An undefined or other non-text value would otherwise convert to a string that names no order
    // and reset the setting to the source order.
    if (name.metaType().id() != QMetaType::QString) return;
    m_window.controller().setMovieSortOrder(
        enumFromName<CatalogSortOrder>(name.toString(), CatalogSortOrder::sourceOrder));
}

// Follows the same rules as the movie order but writes a separate setting, so the two grids can be
// sorted differently.
void AppearancePageViewModel::setSeriesSortOrder(const QVariant &name) {
    if (name.metaType().id() != QMetaType::QString) return;
    m_window.controller().setSeriesSortOrder(
        enumFromName<CatalogSortOrder>(name.toString(), CatalogSortOrder::sourceOrder));
}

} // namespace nimbral
