/*
 * Drives the sign-in form from its typed fields to a closed form or an error card. submit checks
 * the four text fields together, copies them into credentials and options, and starts a numbered
 * request through _runRequest. _onProgress moves the phase while the form is busy; _onResult
 * closes the form on success and fills the card otherwise. cancel leaves the request number alone,
 * so a result that comes later still counts unless a new submit has replaced it.
 */
#include "presentation/dialogs/import/xtream_login_view_model.h"

#include "core/async/run_detached.h"
#include "core/security/url_sanitizer.h"
#include "core/text/text.h"
#include "l10n/app_localizations.h"
#include "presentation/dialogs/import/import_form_texts.h"

namespace nimbral {

namespace {

const QString kCanceledTitle = QStringLiteral("Connection Canceled");
const QString kCanceledRequestMessage = QStringLiteral("Canceled Xtream API request.");
const QString kFailedTitle = QStringLiteral("Xtream Connection Failed");
const QString kFailedMessage = QStringLiteral("Could not authenticate or load content from the Xtream server.");
const QString kXtreamLoginCardTitleFallback = QStringLiteral("Xtream Login Error");
const QString kConnectingDetail = QStringLiteral("Connecting & validating Xtream account...");
const QString kBlankUsername = QStringLiteral("Enter your Xtream Codes username.");
const QString kBlankPassword = QStringLiteral("Enter your Xtream Codes password.");

} // namespace

XtreamLoginViewModel::XtreamLoginViewModel(XtreamLoginDialogInputs inputs, std::function<void(QVariant)> close,
                                           L10nBridge &l10n, QObject *parent)
    : ImportFormViewModel(std::move(close), l10n, parent), m_inputs(std::move(inputs)) {
    const XtreamLoginPrefill &prefill = m_inputs.prefill;
    m_playlistName = prefill.playlistName.value_or(QString());
    m_serverUrl = prefill.serverUrl.value_or(QString());
    m_username = prefill.username.value_or(QString());
    m_password = prefill.password.value_or(QString());
    m_format = prefill.streamFormat;
    m_rememberOnDevice = prefill.rememberOnDevice;
    // Runs here because the base constructor can't reach this class's _textsFor, which also needs
    // m_inputs for the title.
    _followLanguage();
}

QVariantMap XtreamLoginViewModel::_textsFor(const AppLocalizations &l10n) const {
    QVariantMap texts = importFormTexts(l10n);
    texts.insert({
        {QStringLiteral("title"), m_inputs.prefill.isEditing ? l10n.xtreamEditTitle() : l10n.xtreamAddTitle()},
        {QStringLiteral("subtitle"), l10n.xtreamSubtitle()},
        {QStringLiteral("serverLabel"), l10n.xtreamServerUrlLabel()},
        {QStringLiteral("serverHint"), QStringLiteral("http://provider.example:8080")},
        {QStringLiteral("usernameLabel"), l10n.xtreamUsernameLabel()},
        {QStringLiteral("usernameHint"), l10n.xtreamUsernameHint()},
        {QStringLiteral("passwordLabel"), l10n.xtreamPasswordLabel()},
        {QStringLiteral("passwordHint"), l10n.xtreamPasswordHint()},
        {QStringLiteral("formatLabel"), l10n.xtreamFormatLabel()},
        // The same in every language.
        {QStringLiteral("tsTitle"), QStringLiteral("MPEG-TS (.ts)")},
        {QStringLiteral("tsSubtitle"), l10n.xtreamFormatTsSub()},
        {QStringLiteral("hlsTitle"), QStringLiteral("HLS (.m3u8)")},
        {QStringLiteral("hlsSubtitle"), l10n.xtreamFormatHlsSub()},
        {QStringLiteral("rememberSubtitle"), l10n.xtreamRememberSubtitle()},
        {QStringLiteral("notice"), l10n.xtreamDpapiNotice()},
    });
    return texts;
}

QString XtreamLoginViewModel::passwordToggleTooltip() const {
    return _text(m_obscurePassword ? QStringLiteral("showTooltip") : QStringLiteral("hideTooltip"));
}

QString XtreamLoginViewModel::connectLabel() const {
    const AppLocalizations *l10n = _catalogue();
    if (!l10n) return {};
    // While busy the label follows the phase: saving has its own text and the other phases show
    // connecting.
    if (m_busy) return m_phase == ImportPhase::saving ? l10n->xtreamSavingButton() : l10n->xtreamConnectingButton();
    return m_inputs.prefill.isEditing ? l10n->xtreamSaveAndConnectButton() : l10n->xtreamConnectButton();
}

QString XtreamLoginViewModel::cancelLabel() const {
    const AppLocalizations *l10n = _catalogue();
    if (!l10n) return {};
    return m_busy ? l10n->xtreamCancelRequest() : l10n->actionCancel();
}

QString XtreamLoginViewModel::errorTitle() const {
    return _shown(m_errorTitle.value_or(kXtreamLoginCardTitleFallback));
}

// Shared by the four text setters, which pass the field and its own error by reference. For
// example, a letter typed in the username clears the username error and the card, while an error
// on the server address stays.
void XtreamLoginViewModel::_typed(QString &field, const QString &text, std::optional<QString> &error) {
    if (field == text) return;
    field = text;
    emit fieldsChanged();
    if (!error && !m_errorMessage) return;
    error.reset();
    m_errorMessage.reset();
    emit stateChanged();
}

void XtreamLoginViewModel::setPlaylistName(const QString &text) {
    _typed(m_playlistName, text, m_playlistNameError);
}

void XtreamLoginViewModel::setServerUrl(const QString &text) {
    _typed(m_serverUrl, text, m_serverUrlError);
}

void XtreamLoginViewModel::setUsername(const QString &text) {
    _typed(m_username, text, m_usernameError);
}

void XtreamLoginViewModel::setPassword(const QString &text) {
    _typed(m_password, text, m_passwordError);
}

void XtreamLoginViewModel::selectFormat(bool hls) {
    const XtreamStreamFormat format = hls ? XtreamStreamFormat::hls : XtreamStreamFormat::mpegTs;
    // Refused while busy, as the running request holds a copy of the old format. Choosing the
    // current format again sends no signal.
    if (m_busy || m_format == format) return;
    m_format = format;
    emit choicesChanged();
}

void XtreamLoginViewModel::toggleRemember() {
    if (m_busy) return;
    m_rememberOnDevice = !m_rememberOnDevice;
    emit choicesChanged();
}

void XtreamLoginViewModel::toggleObscurePassword() {
    m_obscurePassword = !m_obscurePassword;
    emit choicesChanged();
}

void XtreamLoginViewModel::submit() {
    if (m_busy || _isClosed()) return;
    // The blank checks and the request use the same trimmed values, so a password that trims to
    // nothing is reported as blank.
    const UrlValidationResult server = UrlSanitizer::normalizeXtreamServerUrl(text::trim(m_serverUrl));
    const QString username = text::trim(m_username);
    const QString password = text::trim(m_password);
    m_playlistNameError = SavedSourceRecord::validatePlaylistName(m_playlistName);
    m_serverUrlError = server.isValid ? std::nullopt : server.errorMessage;
    m_usernameError = username.isEmpty() ? std::optional<QString>(kBlankUsername) : std::nullopt;
    m_passwordError = password.isEmpty() ? std::optional<QString>(kBlankPassword) : std::nullopt;
    // Each field's error has been set or cleared by now, so one press reports the bad fields
    // together; the card is left as it was.
    if (m_playlistNameError || m_serverUrlError || m_usernameError || m_passwordError) {
        emit stateChanged();
        return;
    }

    // Set and announced before the request starts, so a request that answers at once writes its
    // result over this state, not the other way round.
    m_errorTitle.reset();
    m_errorMessage.reset();
    m_busy = true;
    m_phase = ImportPhase::connecting;
    m_phaseDetail = kConnectingDetail;
    emit stateChanged();

    XtreamCredentials credentials{server.effectiveUrlString(), username, password, m_format};
    XtreamConnectOptions options;
    options.playlistName = text::trim(m_playlistName);
    options.rememberOnDevice = m_rememberOnDevice;
    // Starts at 1 and goes up with each submit, so a cancelled request 1 that answers during
    // request 2 is dropped.
    const int request = ++m_request;
    // The send function takes copies of the connect callback, credentials and options, because the
    // request goes on after the form is deleted.
    async::runDetached(
        _runRequest<XtreamConnectResult>(
            [connectAccount = m_inputs.connect, credentials, options](ImportProgress progress) mutable {
                options.onPhaseProgress = std::move(progress);
                return connectAccount(std::move(credentials), std::move(options));
            },
            [this, request](ImportPhase phase, const QString &detail) { _onProgress(request, phase, detail); },
            [this, request](const XtreamConnectResult &result) { _onResult(request, result); }),
        {});
}

void XtreamLoginViewModel::_onProgress(int request, ImportPhase phase, const QString &detail) {
    // The busy check matters after cancel, which keeps the number: without it, late progress would
    // replace the idle phase.
    if (request != m_request || !m_busy || _isClosed()) return;
    m_phase = phase;
    m_phaseDetail = detail;
    emit stateChanged();
}

void XtreamLoginViewModel::_onResult(int request, const XtreamConnectResult &result) {
    // Has no busy check, unlike _onProgress: a late success after cancel closes the form with
    // true, and a late failure replaces the canceled card.
    if (request != m_request || _isClosed()) return;
    if (result.success) {
        _close(true);
        return;
    }
    m_busy = false;
    m_phase = ImportPhase::failed;
    m_errorTitle = result.errorTitle.value_or(kFailedTitle);
    m_errorMessage = result.errorMessage.value_or(kFailedMessage);
    emit stateChanged();
}

// While a request runs, this keeps the form open, shows the canceled card and lets the fields be
// submitted again; the next call, if nothing is running, closes with false.
void XtreamLoginViewModel::cancel() {
    if (_isClosed()) return;
    if (!m_busy) {
        _close(false);
        return;
    }
    if (m_inputs.cancel) m_inputs.cancel();
    // The cancelled request still answers; its result then replaces this card.
    m_busy = false;
    m_phase = ImportPhase::idle;
    m_errorTitle = kCanceledTitle;
    m_errorMessage = kCanceledRequestMessage;
    emit stateChanged();
}

} // namespace nimbral
