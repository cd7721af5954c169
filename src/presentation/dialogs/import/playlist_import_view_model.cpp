/*
 * Drives an import from the typed fields to a closed form or an error card. A submit checks the
 * fields, copies them into options and hands a send function to _start, which clears the last
 * outcome, numbers the import and runs it through _runRequest. Progress and the answer come back
 * with that number and count only while it equals m_request. Success closes the form; failure
 * fills the card. Typed text is announced with fieldsChanged, while errors, phase and busy state
 * go out through stateChanged.
 */
#include "presentation/dialogs/import/playlist_import_view_model.h"

#include "core/async/run_detached.h"
#include "core/security/url_sanitizer.h"
#include "core/text/text.h"
#include "domain/models/xtream_credentials.h"
#include "l10n/app_localizations.h"
#include "presentation/dialogs/file_dialog_service.h"
#include "presentation/dialogs/import/import_form_texts.h"

#include <exception>

namespace nimbral {

namespace {

// These texts are stored in English and the getters put them through _shown on each read, so a
// language change also reaches a card that is already open.
const QString kUrlFailedTitle = QStringLiteral("Remote M3U Import Failed");
const QString kUrlFailedMessage = QStringLiteral("Could not download or parse the M3U playlist URL.");
const QString kFileFailedTitle = QStringLiteral("M3U Import Failed");
const QString kFileFailedMessage = QStringLiteral("Could not read or parse the selected local M3U file.");
const QString kM3uImportCardTitleFallback = QStringLiteral("M3U Import Error");
const QString kDetectedDetail = QStringLiteral("Xtream account detected — Validating via player_api.php...");
const QString kUrlDetail = QStringLiteral("Connecting to playlist server...");
const QString kFileDetail = QStringLiteral("Validating local M3U file...");
const QString kEmptyPath = QStringLiteral("Select or paste a local .m3u or .m3u8 file path.");

bool isRecognised(QStringView address) {
    return recognizeXtreamInM3uUrl(address).has_value();
}

} // namespace

PlaylistImportViewModel::PlaylistImportViewModel(PlaylistImportDialogInputs inputs, std::function<void(QVariant)> close,
                                                 std::shared_ptr<FileDialogService> fileDialogs, L10nBridge &l10n,
                                                 QObject *parent)
    : ImportFormViewModel(std::move(close), l10n, parent), m_inputs(std::move(inputs)),
      m_fileDialogs(std::move(fileDialogs)) {
    const ImportPrefill &prefill = m_inputs.prefill;
    m_playlistName = prefill.playlistName.value_or(QString());
    m_url = prefill.m3uUrl.value_or(QString());
    m_filePath = prefill.filePath.value_or(QString());
    m_xmltvUrl = prefill.xmltvUrl.value_or(QString());
    m_rememberOnDevice = prefill.rememberOnDevice;
    // Worked out here as well as in setUrl, because a prefilled address does not pass through the
    // setter.
    m_xtreamDetected = isRecognised(m_url);
    // Has to run in this constructor for the override of _textsFor to be found, and needs m_inputs
    // in place, which decides between the edit and add titles.
    _followLanguage();
}

QVariantMap PlaylistImportViewModel::_textsFor(const AppLocalizations &l10n) const {
    QVariantMap texts = importFormTexts(l10n);
    texts.insert({
        {QStringLiteral("title"), m_inputs.prefill.isEditing ? l10n.m3uEditTitle() : l10n.m3uAddTitle()},
        {QStringLiteral("subtitle"), l10n.m3uSubtitle()},
        {QStringLiteral("urlLabel"), l10n.m3uRemoteUrlLabel()},
        {QStringLiteral("detectedBadge"), l10n.m3uXtreamDetectedBadge()},
        {QStringLiteral("urlExplanation"), l10n.m3uRemoteUrlHintText()},
        {QStringLiteral("urlHint"), QStringLiteral("https://provider.example/get.php?username=...")},
        {QStringLiteral("fileLabel"), l10n.m3uLocalFileLabel()},
        {QStringLiteral("fileHint"), QStringLiteral("/home/you/Playlists/channels.m3u")},
        {QStringLiteral("browse"), l10n.m3uBrowseButton()},
        {QStringLiteral("xmltvLabel"), l10n.m3uXmltvLabel()},
        {QStringLiteral("xmltvSubtitle"), l10n.m3uXmltvSubtitle()},
        {QStringLiteral("xmltvHint"), l10n.m3uXmltvHint()},
        {QStringLiteral("rememberSubtitle"), l10n.m3uRememberSubtitle()},
        {QStringLiteral("fallback"), l10n.m3uFallbackStandardButton()},
        {QStringLiteral("switchToXtream"), l10n.m3uSwitchToXtreamButton()},
    });
    return texts;
}

QString PlaylistImportViewModel::xmltvToggleTooltip() const {
    return _text(m_obscureXmltvUrl ? QStringLiteral("showTooltip") : QStringLiteral("hideTooltip"));
}

QString PlaylistImportViewModel::loadLabel() const {
    const AppLocalizations *l10n = _catalogue();
    if (!l10n) return {};
    return importingUrl() ? l10n->m3uLoadingButton() : l10n->m3uLoadUrlButton();
}

QString PlaylistImportViewModel::importLabel() const {
    const AppLocalizations *l10n = _catalogue();
    if (!l10n) return {};
    return importingFileNow() ? l10n->m3uImportingButton() : l10n->m3uImportFileButton();
}

QString PlaylistImportViewModel::errorTitle() const {
    return _shown(m_errorTitle.value_or(kM3uImportCardTitleFallback));
}

void PlaylistImportViewModel::setPlaylistName(const QString &text) {
    if (m_playlistName == text) return;
    m_playlistName = text;
    emit fieldsChanged();
    // The card counts as well as the field's own error: after a failed import the first typed
    // letter hides the card by clearing its message, and later letters skip this signal.
    if (!m_playlistNameError && !m_errorMessage) return;
    m_playlistNameError.reset();
    m_errorMessage.reset();
    emit stateChanged();
}

void PlaylistImportViewModel::setUrl(const QString &text) {
    if (m_url == text) return;
    m_url = text;
    emit fieldsChanged();
    // Recognised without registering: the account's values are registered once, when an import sends them.
    const bool detected = isRecognised(text);
    // Stops here when the badge stays the same and there is nothing to clear, so going from one
    // plain address to another sends fieldsChanged alone.
    if (detected == m_xtreamDetected && !m_urlError && !m_errorMessage) return;
    m_xtreamDetected = detected;
    m_urlError.reset();
    m_errorMessage.reset();
    emit stateChanged();
}

void PlaylistImportViewModel::setFilePath(const QString &text) {
    if (m_filePath == text) return;
    m_filePath = text;
    emit fieldsChanged();
    if (!m_filePathError && !m_errorMessage) return;
    m_filePathError.reset();
    m_errorMessage.reset();
    emit stateChanged();
}

void PlaylistImportViewModel::setXmltvUrl(const QString &text) {
    if (m_xmltvUrl == text) return;
    m_xmltvUrl = text;
    emit fieldsChanged();
}

void PlaylistImportViewModel::toggleRemember() {
    if (m_busy) return;
    m_rememberOnDevice = !m_rememberOnDevice;
    emit choicesChanged();
}

void PlaylistImportViewModel::toggleObscureXmltvUrl() {
    m_obscureXmltvUrl = !m_obscureXmltvUrl;
    emit choicesChanged();
}

std::optional<QString> PlaylistImportViewModel::_validatePlaylistNameOrSetError() {
    m_playlistNameError = SavedSourceRecord::validatePlaylistName(m_playlistName);
    if (m_playlistNameError) return std::nullopt;
    return text::trim(m_playlistName);
}

std::optional<QString> PlaylistImportViewModel::_trimmedXmltvUrl() const {
    const QString trimmed = text::trim(m_xmltvUrl);
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

void PlaylistImportViewModel::submitRemoteUrl(bool allowXtreamAutoDetect) {
    if (m_busy || _isClosed()) return;
    const std::optional<QString> name = _validatePlaylistNameOrSetError();
    const QString address = text::trim(m_url);
    const UrlValidationResult checked = UrlSanitizer::validateHttpUrl(address);
    m_urlError = checked.isValid ? std::nullopt : checked.errorMessage;
    if (!name || m_urlError) {
        emit stateChanged();
        return;
    }
    // With false, recognition is skipped even for an address that carries an account, which also
    // takes the badge down and picks the plain progress text.
    const bool detected = allowXtreamAutoDetect && isRecognised(address);
    m_xtreamDetected = detected;
    UrlImportOptions options;
    options.playlistName = *name;
    options.xmltvUrl = _trimmedXmltvUrl();
    options.rememberOnDevice = m_rememberOnDevice;
    options.allowXtreamAutoDetect = allowXtreamAutoDetect;
    // Copied so that the send function owns what it calls: the import goes on after the form is
    // deleted, and m_inputs goes with the form.
    const auto submitUrl = m_inputs.submitUrl;
    _start(false, detected ? kDetectedDetail : kUrlDetail,
           [submitUrl, address, options](ImportProgress progress) mutable {
               options.onProgress = std::move(progress);
               return submitUrl(address, std::move(options));
           });
}

void PlaylistImportViewModel::submitLocalFile() {
    if (m_busy || _isClosed()) return;
    const std::optional<QString> name = _validatePlaylistNameOrSetError();
    const QString path = text::trim(m_filePath);
    m_filePathError = path.isEmpty() ? std::optional<QString>(kEmptyPath) : std::nullopt;
    if (!name || m_filePathError) {
        emit stateChanged();
        return;
    }
    FileImportOptions options;
    options.playlistName = *name;
    options.xmltvUrl = _trimmedXmltvUrl();
    options.rememberOnDevice = m_rememberOnDevice;
    const auto submitFile = m_inputs.submitFile;
    _start(true, kFileDetail, [submitFile, path, options](ImportProgress progress) mutable {
        options.onProgress = std::move(progress);
        return submitFile(path, std::move(options));
    });
}

// Both kinds of import start here, after validation. The old outcome is cleared and the busy state
// set before the request begins, so a request that answers at once doesn't get its result
// overwritten.
void PlaylistImportViewModel::_start(bool fromFile, const QString &detail, Submit submit) {
    m_playlistNameError.reset();
    m_urlError.reset();
    m_filePathError.reset();
    m_errorTitle.reset();
    m_errorMessage.reset();
    m_offerM3uFallback = false;
    m_busy = true;
    m_importingFile = fromFile;
    m_phase = ImportPhase::connecting;
    m_phaseDetail = detail;
    emit stateChanged();
    // Ties the callbacks to this import. For example, the first import gets 1; cancelling it moves
    // m_request to 2, so answer 1 is dropped, and the next import gets 3.
    const int request = ++m_request;
    // Taken now because the address can still be edited during the import, and setUrl would then
    // change m_xtreamDetected.
    const bool detected = !fromFile && m_xtreamDetected;
    // The callbacks may hold `this`: _runRequest calls onAnswer only while the form exists, and
    // the base destructor releases the progress sink.
    async::runDetached(
        _runRequest<bool>(
            std::move(submit),
            [this, request](ImportPhase phase, const QString &detail) { _onProgress(request, phase, detail); },
            [this, request, detected](const bool &imported) { _onAnswer(request, detected, imported); }),
        {});
}

void PlaylistImportViewModel::_onProgress(int request, ImportPhase phase, const QString &detail) {
    // Drops progress of a cancelled or replaced import, so it can't overwrite the phase shown now.
    if (request != m_request || !m_busy || _isClosed()) return;
    m_phase = phase;
    m_phaseDetail = detail;
    emit stateChanged();
}

// A request that threw arrives here as false, the default answer, and is shown like any other
// failure.
void PlaylistImportViewModel::_onAnswer(int request, bool detected, bool imported) {
    if (request != m_request || _isClosed()) return;
    if (imported) {
        _close(true);
        return;
    }
    m_busy = false;
    m_phase = ImportPhase::failed;
    // m_importingFile keeps its value after the import ends: it picks the fallback texts here and
    // tells retry which kind ran last.
    const bool fromFile = m_importingFile;
    // A file gets no such offer. For an address a recognised account is enough; otherwise the
    // host's callback decides, and a callback that isn't set counts as no.
    m_offerM3uFallback =
        !fromFile && (detected || (m_inputs.offersPlainM3uFallback && m_inputs.offersPlainM3uFallback()));
    // The host's texts win; an unset callback or an empty answer gives the fixed text for this
    // kind of import. The message is set either way, which is what makes showErrorCard true.
    const std::optional<QString> title = m_inputs.errorTitle ? m_inputs.errorTitle() : std::nullopt;
    const std::optional<QString> message = m_inputs.errorMessage ? m_inputs.errorMessage() : std::nullopt;
    m_errorTitle = title.value_or(fromFile ? kFileFailedTitle : kUrlFailedTitle);
    m_errorMessage = message.value_or(fromFile ? kFileFailedMessage : kUrlFailedMessage);
    emit stateChanged();
}

// Submits the fields as they are now, validated again, not the values the failed import used.
void PlaylistImportViewModel::retry() {
    if (m_importingFile)
        submitLocalFile();
    else
        submitRemoteUrl(true);
}

void PlaylistImportViewModel::pickFile() {
    if (m_busy || _isClosed() || !m_fileDialogs) return;
    async::runDetached(_pickFile(), {});
}

QCoro::Task<> PlaylistImportViewModel::_pickFile() {
    // Taken before the wait: the form can be deleted while the file dialog is open, and its
    // members must not be read until this has been checked.
    const std::weak_ptr<bool> alive = _liveness();
    PlaylistImportViewModel *const self = this;
    const std::shared_ptr<FileDialogService> fileDialogs = m_fileDialogs;
    std::optional<QString> picked;
    std::optional<QString> unavailable;
    try {
        picked = co_await fileDialogs->openFile(filePickerTitle(), filePickerExtensions());
    } catch (const FileDialogUnavailable &error) {
        // Kept aside rather than handled in the catch, so that the one check below covers the
        // error and the picked path alike.
        unavailable = QString::fromUtf8(error.what());
    }
    if (alive.expired() || self->_isClosed()) co_return;
    if (unavailable) {
        m_filePathError = QStringLiteral("Native file dialog unavailable (") + *unavailable +
                          QStringLiteral("). Paste a local path below.");
        emit stateChanged();
        co_return;
    }
    if (!picked) co_return;
    // Written directly, because setFilePath returns early on an unchanged path: picking the same
    // file again still clears the path error and the card.
    m_filePath = *picked;
    emit fieldsChanged();
    m_filePathError.reset();
    m_errorMessage.reset();
    emit stateChanged();
}

// While an import runs, this cancels it and keeps the form open with its fields; the next call
// then closes with false.
void PlaylistImportViewModel::close() {
    if (_isClosed()) return;
    if (!m_busy) {
        _close(false);
        return;
    }
    if (m_inputs.cancel) m_inputs.cancel();
    // The cancelled import still answers false; that answer is dropped.
    ++m_request;
    m_busy = false;
    m_phase = ImportPhase::idle;
    emit stateChanged();
}

void PlaylistImportViewModel::switchToXtream() {
    if (m_busy || _isClosed()) return;
    // Copied before closing, because the opener's callback may delete this form and m_inputs with
    // it.
    const std::function<void()> openXtreamLogin = m_inputs.openXtreamLogin;
    _close(false);
    if (openXtreamLogin) openXtreamLogin();
}

} // namespace nimbral
