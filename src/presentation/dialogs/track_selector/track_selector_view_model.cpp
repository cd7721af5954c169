/*
 * Carries one pick from a track list back to whoever opened it: choose() looks up the row, hands
 * its track to the selection callback and then goes through close(), which runs the close callback
 * at most once.
 */
#include "presentation/dialogs/track_selector/track_selector_view_model.h"

#include "l10n/app_localizations.h"
#include "l10n/nimbral_localization_build_context.h"

namespace nimbral {

TrackSelectorViewModel::TrackSelectorViewModel(TrackSelectorRequest request, std::function<void()> close,
                                               const AppLocalizations &l10n, QObject *parent)
    : QObject(parent), m_title(nimbral::tr(l10n, request.title)), m_subtitle(nimbral::tr(l10n, request.subtitle)),
      m_icon(request.icon), m_emptyText(l10n.trackSelectorEmpty()), m_closeTooltip(l10n.actionClose()),
      m_rows(std::move(request.tracks), request.selectedTrack, l10n), m_onSelected(std::move(request.onSelected)),
      m_close(std::move(close)) {}

void TrackSelectorViewModel::choose(int row) {
    const MediaTrackInfo *track = m_rows.track(row);
    // A row outside the list gives null, and a pick made after closing is dropped.
    if (!track || m_closed) return;
    // The dialog may go with the close: keep what the callback needs.
    const MediaTrackInfo chosen = *track;
    if (m_onSelected) m_onSelected(chosen);
    close();
}

void TrackSelectorViewModel::close() {
    if (m_closed) return;
    // Set before the callback runs, so a close() made from inside it returns at once.
    m_closed = true;
    if (m_close) m_close();
}

} // namespace nimbral
