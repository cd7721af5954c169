/*
 * Derives what the Sources page shows from one snapshot of inputs, keeping no state and sending no
 * signals, so the caller can compare the result with its last one. The refresh button is settled
 * first, then one card is made for each saved source in the given order, then the guide card.
 */
#include "presentation/dialogs/settings/sources_page_state.h"

#include "core/text/bidi_isolate.h"
#include "l10n/app_localizations.h"
#include "presentation/dialogs/settings/settings_texts.h"
#include "presentation/widgets/controls/glyph_item.h"

namespace nimbral {
namespace {

GlyphItem::Glyph kindGlyph(SavedSourceKind kind) {
    switch (kind) {
    case SavedSourceKind::xtream: return GlyphItem::Glyph::Server;
    case SavedSourceKind::m3uUrl: return GlyphItem::Glyph::CloudSync;
    case SavedSourceKind::m3uFile: return GlyphItem::Glyph::FolderOpen;
    }
    // Reached only by a value outside the listed kinds; running off the end without a return would
    // be undefined behaviour.
    return GlyphItem::Glyph::Server;
}

QString countsLine(const SourcesPageInputs::Counts &counts) {
    return QString::number(counts.live) + QStringLiteral(" Live \u2022 ") + QString::number(counts.movies) +
           QStringLiteral(" Movies \u2022 ") + QString::number(counts.series) + QStringLiteral(" Series");
}

} // namespace

SourcesPageState computeSourcesPage(const SourcesPageInputs &inputs, const AppLocalizations &l10n) {
    SourcesPageState state;
    // A descriptor or an active id alone is enough. A loading playlist hides the button, while a
    // background refresh keeps it and changes its label.
    state.showsRefresh = (inputs.hasActiveDescriptor || inputs.activeSourceId) && !inputs.isPlaylistLoading;
    state.refreshing = inputs.isBackgroundRefreshing;
    state.refreshLabel = state.refreshing ? l10n.actionRefreshing() : l10n.menuRefreshActiveSource();

    for (const SavedSourceRecord &record : inputs.sources) {
        SourceCardState card;
        card.sourceId = record.sourceId();
        card.name = record.playlistName();
        card.kindLabel = label(record.kind());
        card.kindGlyph = static_cast<int>(kindGlyph(record.kind()));
        card.origin = record.sanitizedOriginSummary();
        // An empty optional equals no id, so without an active or busy source these flags are
        // false on each card.
        card.isActive = inputs.activeSourceId == record.sourceId();
        card.isBusy = inputs.busySourceId == record.sourceId();
        card.sessionOnly = !record.rememberOnDevice();
        // The counts describe the loaded document, so they would be wrong on any other source's
        // card.
        if (card.isActive && inputs.counts) card.countsLine = countsLine(*inputs.counts);
        state.cards.push_back(std::move(card));
    }

    // Without an active record the card stays hidden and its subtitle empty. The playlist name is
    // isolated below so that a right-to-left name cannot reorder the English sentence around it.
    if (inputs.activeRecord) {
        state.showsGuideCard = true;
        // The playlist's own sentence stays English in every language.
        state.guideSubtitle = inputs.activeRecord->kind() == SavedSourceKind::xtream
                                  ? settingsText(l10n, SettingsText::guideFeedXtreamSubtitle)
                                  : QStringLiteral("Connect an XMLTV guide URL for \"") +
                                        text::isolateBidi(inputs.activeRecord->playlistName()) +
                                        QStringLiteral("\" to show program schedules.");
    }
    return state;
}

} // namespace nimbral
