/*
 * Presents the controller's companion state as texts and flags, and starts the dialog's operations
 * as detached coroutines. Getters read the controller at each call, and its change signal is
 * passed on so that bindings read them again. `shown` starts `initialize`, which bootstraps the
 * device and then asks for a pairing session if none fits the selected intent. The longer
 * sequences stop after a wait when the dialog has closed. Both `dismiss` and `closed` end the open
 * state, but only `dismiss` calls the closer.
 */
#include "presentation/dialogs/account/account_device_view_model.h"

#include "application/player_controller.h"
#include "core/async/run_detached.h"
#include "core/logging/safe_logger.h"
#include "core/text/display_bound.h"
#include "infrastructure/desktop/clipboard_service.h"
#include "presentation/screens/app_identity.h"

namespace nimbral {

AccountDeviceViewModel::AccountDeviceViewModel(PlayerController &controller, QString initialIntent,
                                               std::shared_ptr<ClipboardService> clipboard, BrowserOpener openInBrowser,
                                               std::function<void()> close, QObject *parent)
    : QObject(parent), m_controller(controller), m_clipboard(std::move(clipboard)),
      m_openInBrowser(std::move(openInBrowser)), m_close(std::move(close)), m_selectedIntent(std::move(initialIntent)),
      m_portalUrl(controller.companionState().portalBaseUrl()) {
    // One signal is connected straight to the other, so a controller notification reaches the
    // bindings without a slot between. The portal text is not part of this: it is seeded once
    // above, so a notification does not overwrite what is being typed.
    connect(&controller, &PlayerController::changed, this, &AccountDeviceViewModel::changed);
}

QString AccountDeviceViewModel::deviceId() const {
    return m_controller.companionState().deviceId();
}

// A linked device without a masked address reads "Linked (Verified Owner)".
QString AccountDeviceViewModel::pairingStatus() const {
    const CompanionDeviceState &state = m_controller.companionState();
    if (!state.isLinkedToAccount()) return QStringLiteral("Not Linked to an Account Yet");
    return QStringLiteral("Linked (") + state.ownerEmailMasked().value_or(QStringLiteral("Verified Owner")) +
           QStringLiteral(")");
}

bool AccountDeviceViewModel::isLinked() const {
    return m_controller.companionState().isLinkedToAccount();
}

QString AccountDeviceViewModel::syncedPlaylists() const {
    return QString::number(m_controller.companionState().syncedCloudPlaylistCount()) +
           QStringLiteral(" cloud playlist(s)");
}

QString AccountDeviceViewModel::runningBuild() {
    return app_identity::versionText();
}

bool AccountDeviceViewModel::isSyncing() const {
    return m_controller.companionState().isSyncing();
}

QString AccountDeviceViewModel::reloadLabel() const {
    return isSyncing() ? QStringLiteral("Syncing Cloud Playlists...") : QStringLiteral("Reload Cloud Playlists");
}

QString AccountDeviceViewModel::portalToggleLabel() const {
    return m_portalEditorOpen ? QStringLiteral("Hide Portal URL") : QStringLiteral("Companion Server URL");
}

void AccountDeviceViewModel::setPortalUrl(const QString &text) {
    // Writing the same text back, as a two-way binding does, ends here instead of raising the
    // signal again.
    if (text == m_portalUrl) return;
    m_portalUrl = text;
    emit portalUrlChanged();
}

// The portal's words, shown in wrapped texts.
QString AccountDeviceViewModel::syncMessage() const {
    return text::boundForDisplay(m_controller.companionState().lastSyncMessage().value_or(QString()),
                                 text::kShownMessageLimit);
}

QString AccountDeviceViewModel::syncError() const {
    return text::boundForDisplay(m_controller.companionState().lastSyncError().value_or(QString()),
                                 text::kShownMessageLimit);
}

QString AccountDeviceViewModel::pairingError() const {
    return text::boundForDisplay(m_controller.pairingSessionError().value_or(QString()), text::kShownMessageLimit);
}

bool AccountDeviceViewModel::intentSelected() const {
    return m_selectedIntent == u"playlists";
}

// A session made for another intent counts as none. When this is false a session exists, which
// `qrTargetUrl` and `confirmationCode` rely on before they dereference it.
bool AccountDeviceViewModel::showsGenerateButton() const {
    const std::optional<CompanionPairingSession> &session = m_controller.pairingSession();
    return !session || session->intent() != m_selectedIntent;
}

bool AccountDeviceViewModel::generateBusy() const {
    return m_controller.isGeneratingPairingSession() || isSyncing();
}

// Unlike `generateBusy` this ignores syncing: during a playlist sync the generate button is busy
// while a new code can still be asked for.
bool AccountDeviceViewModel::newCodeEnabled() const {
    return !m_controller.isGeneratingPairingSession();
}

QString AccountDeviceViewModel::qrTargetUrl() const {
    return showsGenerateButton() ? QString() : m_controller.pairingSession()->qrTargetUrl();
}

QString AccountDeviceViewModel::confirmationCode() const {
    return showsGenerateButton() ? QString() : m_controller.pairingSession()->matchingConfirmationCode();
}

void AccountDeviceViewModel::shown() {
    if (m_initializeStarted || !m_open) return;
    // Set before the task starts, so a second call while the first is still waiting does not run
    // the sequence again.
    m_initializeStarted = true;
    _start(initialize(), QStringLiteral("opening"));
}

bool AccountDeviceViewModel::_isGone(const std::weak_ptr<bool> &alive) const {
    return alive.expired() || !m_open;
}

// The order matters: the bootstrap can change both the portal address and the session, so the
// field is refreshed and the session checked only after it. A session that already fits is kept.
// An exception from either wait ends the sequence and is logged through `_start`.
QCoro::Task<> AccountDeviceViewModel::initialize() {
    const std::weak_ptr<bool> alive = m_alive;
    PlayerController *controller = &m_controller;
    QCoro::Task<> bootstrap = controller->bootstrapCompanionDevice(true);
    co_await bootstrap;
    if (_isGone(alive)) co_return;
    // The registration may have changed the identity; whatever was typed meanwhile gives way.
    setPortalUrl(controller->companionState().portalBaseUrl());
    if (!showsGenerateButton()) co_return;
    QCoro::Task<> request = controller->generateCompanionPairingSession(m_selectedIntent);
    co_await request;
}

void AccountDeviceViewModel::reload() {
    PlayerController *controller = &m_controller;
    QCoro::Task<bool> reloading = controller->reloadCompanionAndPlaylists(false);
    // `_start` takes a task without a value, so this wrapper drops the bool. The inner task is a
    // parameter and not a capture, because the coroutine keeps its parameters while the lambda
    // itself is a temporary.
    _start([](QCoro::Task<bool> task) -> QCoro::Task<> { (void)co_await task; }(std::move(reloading)),
           QStringLiteral("cloud playlist reload"));
}

void AccountDeviceViewModel::togglePortalEditor() {
    m_portalEditorOpen = !m_portalEditorOpen;
    emit changed();
}

void AccountDeviceViewModel::saveAndConnect() {
    _start(submitPortalUrl(), QStringLiteral("portal address change"));
}

// If the update throws, the editor stays open and no session is requested. Otherwise a session is
// requested even when one of this intent exists, unlike in `initialize`.
QCoro::Task<> AccountDeviceViewModel::submitPortalUrl() {
    const std::weak_ptr<bool> alive = m_alive;
    PlayerController *controller = &m_controller;
    QCoro::Task<> update = controller->updateCompanionPortalBaseUrl(m_portalUrl);
    co_await update;
    if (_isGone(alive)) co_return;
    m_portalEditorOpen = false;
    emit changed();
    QCoro::Task<> request = controller->generateCompanionPairingSession(m_selectedIntent);
    co_await request;
}

void AccountDeviceViewModel::copyDeviceId() {
    _copy(deviceId(), QStringLiteral("Device ID"));
}

void AccountDeviceViewModel::copyPairingCode() {
    _copy(confirmationCode(), QStringLiteral("Pairing code"));
}

void AccountDeviceViewModel::_copy(const QString &text, const QString &label) {
    if (m_clipboard) m_clipboard->setText(text);
    m_statusMessage = label + QStringLiteral(" copied to clipboard");
    emit changed();
}

// Without a fitting session the target is empty, and `openInBrowser` ends without launching
// anything.
void AccountDeviceViewModel::openPairingLink() {
    _start(openInBrowser(qrTargetUrl()), QStringLiteral("pairing link"));
}

// The address is taken by value because a coroutine can outlive the caller's string.
QCoro::Task<> AccountDeviceViewModel::openInBrowser(QString address) {
    const QString trimmed = address.trimmed();
    if (!trimmed.startsWith(u"http://") && !trimmed.startsWith(u"https://")) co_return;
    if (!m_openInBrowser) co_return;
    // A failed launch is silent; the opener outlives this view model.
    const BrowserOpener opener = m_openInBrowser;
    const QUrl url(trimmed);
    // Covers the call as well as the wait, since an opener can throw before it returns a task.
    try {
        QCoro::Task<bool> launch = opener(url);
        (void)co_await launch;
    } catch (const std::exception &) {
    }
}

void AccountDeviceViewModel::chooseIntent() {
    m_selectedIntent = QStringLiteral("playlists");
    // Announced before the request, so the selection shows without waiting for the session.
    emit changed();
    requestSession();
}

void AccountDeviceViewModel::requestSession() {
    _start(m_controller.generateCompanionPairingSession(m_selectedIntent), QStringLiteral("pairing request"));
}

void AccountDeviceViewModel::dismiss() {
    if (!m_open) return;
    // Cleared before the closer runs, so a repeated or nested call returns above and the closer
    // runs once at most.
    m_open = false;
    if (m_close) m_close();
}

// Leaves the closer alone, since the dialog is already down. It makes waiting sequences stop and
// turns a later `dismiss` into a no-op.
void AccountDeviceViewModel::closed() {
    m_open = false;
}

void AccountDeviceViewModel::_start(QCoro::Task<> task, const QString &what) {
    // The callback captures the logger and not the view model, because a failure can arrive after
    // the view model is gone.
    SafeLogger *logger = &m_controller.logger();
    async::runDetached(std::move(task), [logger, what](QString failure) {
        logger->error(app_identity::lifecycleLogTag(),
                      QStringLiteral("Account and device dialog, ") + what + QStringLiteral(" failed: ") + failure);
    });
}

} // namespace nimbral
