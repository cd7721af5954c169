/*
 * Holds the state behind the trailer dialog. It copies the controller's status, error texts and
 * start refusal in the constructor and again on updates until closing begins, and derives the body
 * key, panel texts, glyph, colour and buttons from those copies. Closing goes one way:
 * requestClose() sets the flag, _closeModal() awaits the controller's teardown, and the route is
 * left on a later turn of the event loop. If the object is destroyed while the controller is not
 * yet disposed, the destructor starts the teardown itself.
 */
#include "presentation/dialogs/trailer/trailer_dialog_view_model.h"

#include "core/async/run_detached.h"
#include "domain/models/trailer_url_normalizer.h"
#include "infrastructure/trailer/external_trailer_launcher.h"
#include "l10n/app_localizations_delegate.h"
#include "l10n/nimbral_localization_build_context.h"
#include "presentation/dialogs/trailer/trailer_dialog_size.h"
#include "presentation/theme/l10n_bridge.h"
#include "presentation/widgets/controls/glyph_item.h"

#include <QTimer>

namespace nimbral {

namespace {

// Joins the given language's own trailer tag with the paused words, whatever language the user has
// chosen.
QString pausedSubtitle(QLocale::Language language, const char16_t *pausedWords) {
    return lookupAppLocalizations(QLocale(language))->trailerModalTag() + QStringLiteral(" • ") +
           QString::fromUtf16(pausedWords);
}

const TrVariants &subtitleVariants() {
    // Built on the first call and kept, so the eight language lookups run only once.
    static const TrVariants variants{
        .fr = pausedSubtitle(QLocale::French, u"Lecture principale en pause"),
        .es = pausedSubtitle(QLocale::Spanish, u"Reproducción principal en pausa"),
        .de = pausedSubtitle(QLocale::German, u"Hauptwiedergabe pausiert"),
        .tr = pausedSubtitle(QLocale::Turkish, u"Ana oynatma duraklatıldı"),
        .it = pausedSubtitle(QLocale::Italian, u"Riproduzione principale in pausa"),
        .nl = pausedSubtitle(QLocale::Dutch, u"Hoofdweergave gepauzeerd"),
        .pt = pausedSubtitle(QLocale::Portuguese, u"Reprodução principal em pausa"),
        .ar = pausedSubtitle(QLocale::Arabic, u"تم إيقاف التشغيل الرئيسي مؤقتًا"),
    };
    return variants;
}

struct PanelDefaults {
    const char *title;
    const char *message;
};

PanelDefaults panelDefaults(TrailerEmbedStatus status) {
    switch (status) {
    case TrailerEmbedStatus::embeddingBlocked:
        return {"Embedding Disabled by Video Owner",
                "This trailer cannot be played inside an embedded player because the video owner disabled external "
                "embedding."};
    case TrailerEmbedStatus::missingWebView2Runtime:
        return {"Qt WebEngine Required", "The Qt WebEngine QML module (package qml6-module-qtwebengine) is required "
                                         "to play embedded trailers inside DarezaZuruvo."};
    case TrailerEmbedStatus::loading:
    case TrailerEmbedStatus::ready:
    case TrailerEmbedStatus::unavailable: break;
    }
    // Loading and ready land here too, so there is a text for whatever status is asked about.
    return {"Trailer Unavailable", "This trailer could not be loaded or is no longer available."};
}

// What lets the web engine start, in the user's language: the refusal is about how the player runs, so no
// package would help.
QString startRefusalAdvice(const AppLocalizations &texts, WebViewStartRefusal refusal) {
    switch (refusal) {
    case WebViewStartRefusal::runsAsRoot: return texts.trailerStartRefusedAsRoot();
    case WebViewStartRefusal::runsSetUserId: return texts.trailerStartRefusedSetUserId();
    case WebViewStartRefusal::noUserNamespaces: return texts.trailerStartRefusedUserNamespaces();
    }
    return QString();
}

// For callers that cannot await, such as the destructor.
void reportDetached(QCoro::Task<> task) {
    async::runDetached(std::move(task), {});
}

// Both parameters are taken by value: the coroutine holds its own share of the launcher and its
// own address, so the view model may go while the browser is still being opened.
QCoro::Task<> openIgnoringResult(std::shared_ptr<BrowserLauncher> launcher, QString address) {
    co_await ExternalTrailerLauncher::openInDefaultBrowser(*launcher, std::move(address));
}

} // namespace

// The address is normalized from m_inputs, since the argument has been moved from by then; this
// relies on m_inputs being declared before m_normalizedBrowserUrl. The controller's state is
// copied here because changes made before the connection below are not signalled to this object.
TrailerDialogViewModel::TrailerDialogViewModel(TrailerDialogInputs inputs, TrailerEmbedController &controller,
                                               std::shared_ptr<BrowserLauncher> launcher, const L10nBridge &l10n,
                                               QObject *parent)
    : QObject(parent), m_inputs(std::move(inputs)), m_controller(&controller), m_launcher(std::move(launcher)),
      m_l10n(l10n), m_normalizedBrowserUrl(TrailerUrlNormalizer::normalize(m_inputs.trailerUrl)),
      m_status(controller.status()), m_errorTitle(controller.errorTitle()), m_errorMessage(controller.errorMessage()),
      m_startRefusal(controller.startRefusal()) {
    // The callback is stored in the controller, which may outlive this object, so it holds a weak
    // pointer.
    const QPointer<TrailerDialogViewModel> self(this);
    controller.onEscapeRequested = [self] {
        if (self) self->requestClose();
    };
    connect(&controller, &TrailerEmbedController::updated, this, &TrailerDialogViewModel::_onControllerUpdated);
}

TrailerDialogViewModel::~TrailerDialogViewModel() {
    if (!m_controller) return;
    // The signal and the escape callback are both cut before the teardown starts, so nothing the
    // controller does while stopping reaches an object that is being destroyed. The teardown is
    // detached because a destructor cannot wait for it.
    disconnect(m_controller, nullptr, this, nullptr);
    m_controller->onEscapeRequested = nullptr;
    if (!m_controller->isDisposed()) reportDetached(m_controller->stopAndDispose());
}

void TrailerDialogViewModel::_onControllerUpdated() {
    // Once closing has begun the copies stay as they are, so the body does not switch to another
    // state during the teardown.
    if (m_isClosing || !m_controller) return;
    m_status = m_controller->status();
    m_errorTitle = m_controller->errorTitle();
    m_errorMessage = m_controller->errorMessage();
    m_startRefusal = m_controller->startRefusal();
    emit changed();
}

bool TrailerDialogViewModel::_isEnglish() const {
    // Compares the language alone, so British and American English both count.
    return QLocale::languageToCode(m_l10n.locale().language()) == QLatin1String("en");
}

QString TrailerDialogViewModel::subtitle() const {
    return nimbral::tr(m_l10n.localizations(), QStringLiteral("Official Trailer • Main playback paused"),
                       subtitleVariants());
}

QString TrailerDialogViewModel::bodyKey() const {
    switch (m_status) {
    case TrailerEmbedStatus::loading: return QStringLiteral("trailer_modal_loading_state");
    case TrailerEmbedStatus::ready: return QStringLiteral("trailer_modal_ready_surface");
    case TrailerEmbedStatus::embeddingBlocked: return QStringLiteral("trailer_modal_blocked_state");
    case TrailerEmbedStatus::unavailable: return QStringLiteral("trailer_modal_unavailable_state");
    case TrailerEmbedStatus::missingWebView2Runtime: return QStringLiteral("trailer_modal_missing_webview2_state");
    }
    return QString();
}

// The header offers the browser only while loading or ready, whereas showsPanelBrowserButton()
// depends on the address alone. Without a normalized address neither is shown.
bool TrailerDialogViewModel::showsHeaderBrowserButton() const {
    return m_normalizedBrowserUrl && (m_status == TrailerEmbedStatus::loading || m_status == TrailerEmbedStatus::ready);
}

QString TrailerDialogViewModel::openInBrowserLabel() const {
    return _isEnglish() ? QStringLiteral("Open in browser") : m_l10n.localizations().trailerOpenInBrowser();
}

QString TrailerDialogViewModel::closeLabel() const {
    return m_l10n.localizations().actionClose();
}

QString TrailerDialogViewModel::loadingText() const {
    return _isEnglish() ? QStringLiteral("Loading embedded trailer...") : m_l10n.localizations().trailerLoadingLabel();
}

QString TrailerDialogViewModel::panelTitle() const {
    // A start refusal goes before everything else; next comes the controller's own title, and the
    // default for the status is the last resort. panelMessage() follows the same order, so title
    // and message match.
    if (m_startRefusal) return m_l10n.localizations().trailerStartRefusedTitle();
    return nimbral::tr(m_l10n.localizations(), m_errorTitle.value_or(QString::fromUtf8(panelDefaults(m_status).title)));
}

QString TrailerDialogViewModel::panelMessage() const {
    if (m_startRefusal) return startRefusalAdvice(m_l10n.localizations(), *m_startRefusal);
    return nimbral::tr(m_l10n.localizations(),
                       m_errorMessage.value_or(QString::fromUtf8(panelDefaults(m_status).message)));
}

int TrailerDialogViewModel::panelGlyph() const {
    switch (m_status) {
    case TrailerEmbedStatus::embeddingBlocked: return static_cast<int>(GlyphItem::Glyph::Block);
    case TrailerEmbedStatus::missingWebView2Runtime: return static_cast<int>(GlyphItem::Glyph::ExtensionOff);
    case TrailerEmbedStatus::loading:
    case TrailerEmbedStatus::ready:
    case TrailerEmbedStatus::unavailable: break;
    }
    return static_cast<int>(GlyphItem::Glyph::ErrorMark);
}

QColor TrailerDialogViewModel::panelColor() const {
    // Red for an unavailable trailer, amber for any other status; the leading FF makes both
    // opaque.
    return m_status == TrailerEmbedStatus::unavailable ? QColor::fromRgba(0xFFEF4444) : QColor::fromRgba(0xFFF59E0B);
}

QString TrailerDialogViewModel::runtimeNote() const {
    return QStringLiteral("Installation Guidance: install your distribution's Qt WebEngine QML package "
                          "(qml6-module-qtwebengine on Debian and Ubuntu), then reopen Watch Trailer.");
}

QSizeF TrailerDialogViewModel::stageSize(double width, double height) const {
    // Hands out the stage only; the dialog's outer size is left out.
    const TrailerDialogSize size = trailerDialogSize(width, height);
    return QSizeF(size.stageWidth, size.stageHeight);
}

void TrailerDialogViewModel::attachSurface(QQuickItem *surface) {
    // The surface is reported once. The flag is set before the callback runs, so a repeated call
    // cannot start loading a second time, and a surface that arrives during closing is ignored.
    if (m_surfaceAttached || m_isClosing) return;
    m_surfaceAttached = true;
    if (m_inputs.onSurfaceAttached) m_inputs.onSurfaceAttached(surface);
}

void TrailerDialogViewModel::requestClose() {
    if (m_isClosing) return;
    // Set before the signal and the teardown, so a handler that asks to close again returns at the
    // check above.
    m_isClosing = true;
    emit closingChanged();
    reportDetached(_closeModal());
}

QCoro::Task<> TrailerDialogViewModel::_closeModal() {
    // This object and the controller can both be destroyed while the coroutine is suspended, so it
    // keeps weak pointers to them in its own frame.
    const QPointer<TrailerDialogViewModel> self(this);
    const QPointer<TrailerEmbedController> controller = m_controller;
    // The controller is stopped before the route is left; if it is already gone, the close goes
    // straight on.
    if (controller) co_await controller->stopAndDispose();
    // No member may be touched after the await until this check has passed.
    if (!self) co_return;
    // On the next turn of the loop: the request may come from inside one of the web view's own callbacks,
    // and leaving the route deletes the view and its controller.
    TrailerDialogViewModel *viewModel = self.data();
    // The view model is also the timer's context object: Qt drops the call if it is destroyed
    // first, which keeps the captured raw pointer valid.
    QTimer::singleShot(0, viewModel, [viewModel] {
        if (viewModel->m_inputs.closeRoute) viewModel->m_inputs.closeRoute();
    });
}

void TrailerDialogViewModel::openInBrowser() {
    // Does nothing when the trailer address could not be normalized.
    if (m_normalizedBrowserUrl) reportDetached(openIgnoringResult(m_launcher, *m_normalizedBrowserUrl));
}

} // namespace nimbral
