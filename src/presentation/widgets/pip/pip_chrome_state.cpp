/*
 * Derives everything the picture-in-picture chrome shows from one playback snapshot, two size
 * flags and the localizations. computePipChrome fills a fresh PipChromeState on each call and
 * keeps nothing between calls, so a caller has to run it again whenever an input changes. The two
 * small helpers build the buttons, and the mute control and the volume value come from functions
 * shared with the transport bar. The texts come partly from the localizations' own methods and
 * partly from the variant tables here, through tr.
 */
#include "presentation/widgets/pip/pip_chrome_state.h"

#include "l10n/app_localizations.h"
#include "l10n/nimbral_localization_build_context.h"
#include "presentation/theme/theme_palette.h"
#include "presentation/widgets/controls/glyph_item.h"

namespace nimbral {
namespace {

using namespace Qt::StringLiterals;
using Glyph = GlyphItem::Glyph;

// The tables hold no English: that text is passed to tr beside the table where the button is
// built, so a change of wording has to be made in both places.
const TrVariants kSmaller{.fr = u"Réduire la fenêtre PiP"_s,
                          .es = u"Ventana PiP más pequeña"_s,
                          .de = u"Kleineres PiP-Fenster"_s,
                          .tr = u"Daha küçük PiP penceresi"_s,
                          .it = u"Finestra PiP più piccola"_s,
                          .nl = u"Kleiner PiP-venster"_s,
                          .pt = u"Janela PiP menor"_s,
                          .ar = u"نافذة PiP أصغر"_s};
const TrVariants kLarger{.fr = u"Agrandir la fenêtre PiP"_s,
                         .es = u"Ventana PiP más grande"_s,
                         .de = u"Größeres PiP-Fenster"_s,
                         .tr = u"Daha büyük PiP penceresi"_s,
                         .it = u"Finestra PiP più grande"_s,
                         .nl = u"Groter PiP-venster"_s,
                         .pt = u"Janela PiP maior"_s,
                         .ar = u"نافذة PiP أكبر"_s};
const TrVariants kReturnToApp{.fr = u"Revenir à l’application"_s,
                              .es = u"Volver a la app"_s,
                              .de = u"Zurück zur App"_s,
                              .tr = u"Uygulamaya dön"_s,
                              .it = u"Torna all’app"_s,
                              .nl = u"Terug naar de app"_s,
                              .pt = u"Voltar ao app"_s,
                              .ar = u"العودة إلى التطبيق"_s};
const TrVariants kClose{.fr = u"Fermer l’image dans l’image et arrêter la lecture"_s,
                        .es = u"Cerrar imagen en imagen y detener la reproducción"_s,
                        .de = u"Bild-in-Bild schließen und Wiedergabe stoppen"_s,
                        .tr = u"Resim içinde resmi kapat ve oynatmayı durdur"_s,
                        .it = u"Chiudi Picture in Picture e interrompi la riproduzione"_s,
                        .nl = u"Beeld-in-beeld sluiten en afspelen stoppen"_s,
                        .pt = u"Fechar imagem em imagem e parar a reprodução"_s,
                        .ar = u"إغلاق صورة داخل صورة وإيقاف التشغيل"_s};

// Disabled steps are drawn dimmed rather than only muted: the window is too small for a disabled tooltip.
constexpr double kDisabledStepOpacity = 0.45;

// Sets the parts that all the buttons here share and leaves the other fields of TransportControl
// at their defaults; a caller that needs a label sets it afterwards.
TransportControl button(bool shown, bool enabled, QString tooltip, Glyph icon, QColor color) {
    TransportControl c;
    c.shown = shown;
    c.enabled = enabled;
    c.tooltip = std::move(tooltip);
    c.icon = static_cast<int>(icon);
    c.color = std::move(color);
    return c;
}

// A step button stays shown when its step is not possible, so the bar keeps its layout; just its
// colour and enabled flag change.
TransportControl stepButton(bool enabled, QString tooltip, Glyph icon) {
    return button(true, enabled, std::move(tooltip), icon,
                  enabled ? palette::opaque(palette::secondaryText)
                          : palette::withOpacity(palette::muted, kDisabledStepOpacity));
}

} // namespace

PipChromeState computePipChrome(const PipChromeInputs &in, const AppLocalizations &l10n) {
    const PlaybackSnapshot &s = in.snapshot;
    const PlaybackStatus status = s.status();
    const bool hasChannel = s.activeChannel() != nullptr;
    const bool live = s.isLiveStream();

    PipChromeState st;
    // Buffering can be reported in two ways, as a status of its own or as a flag while the status
    // is still playing, and both count as busy. The flag is ignored in other statuses, so an error
    // never shows the busy overlay along with the error one.
    st.busyShown = status == PlaybackStatus::opening || status == PlaybackStatus::buffering ||
                   (status == PlaybackStatus::playing && s.isBuffering());
    st.errorShown = status == PlaybackStatus::error;
    // The title is filled in even when there is no error, with the default text; errorShown alone
    // says whether to draw it. An error status that carries no error object thus still has a
    // title.
    st.errorTitle = s.error() ? tr(l10n, s.error()->title()) : l10n.stageErrorDefaultTitle();
    st.retryLabel = l10n.stageRetryNow();

    // The badge reads the same in every language.
    st.pipBadge = u"PiP"_s;
    st.liveBadgeShown = live;
    st.liveBadge = l10n.stageLiveBadge();
    st.title = hasChannel ? s.activeChannel()->name() : QString();
    st.smaller = stepButton(in.canMakePipSmaller, tr(l10n, u"Smaller PiP window"_s, kSmaller), Glyph::Minus);
    st.larger = stepButton(in.canMakePipLarger, tr(l10n, u"Larger PiP window"_s, kLarger), Glyph::Plus);
    // This button has a visible label in place of a tooltip, which is why the tooltip is empty.
    st.returnToApp = button(true, true, QString(), Glyph::OpenInFull, palette::opaque(palette::accent));
    st.returnToApp.label = tr(l10n, u"Return to App"_s, kReturnToApp);
    st.close = button(true, true, tr(l10n, u"Close Picture in Picture and stop playback"_s, kClose), Glyph::Cross,
                      palette::opaque(palette::primaryText));

    // One button has three meanings: retry after an error, pause while playing, play otherwise.
    // playRetries is kept in the state because PipChromeViewModel::playPause reads it to choose
    // the action, so the icon and the action must be decided from the same status. While opening
    // or buffering, the button shows play.
    st.playRetries = status == PlaybackStatus::error;
    QString playTooltip = l10n.stagePlayTooltip();
    Glyph playIcon = Glyph::Play;
    if (st.playRetries) {
        playTooltip = l10n.stageRetryNow();
        playIcon = Glyph::Renew;
    } else if (status == PlaybackStatus::playing) {
        playTooltip = l10n.stagePauseTooltip();
        playIcon = Glyph::Pause;
    }
    // Hidden for a live stream and when no channel is active, even after an error; the error
    // overlay with its retry label does not depend on this and can still be shown.
    st.playPause = button(hasChannel && !live, true, playTooltip, playIcon, palette::opaque(palette::accent));
    st.mute = muteControlFor(s, l10n);
    st.volumeValue = volumeSliderValue(s);
    // Given in English only: the phrase table may still know it.
    st.bottomRestore =
        button(true, true, tr(l10n, u"Return to App"_s), Glyph::OpenInFull, palette::opaque(palette::accent));
    return st;
}

} // namespace nimbral
