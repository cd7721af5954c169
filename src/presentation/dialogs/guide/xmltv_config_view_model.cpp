/*
 * Edits a playlist's guide address and hands it to the controller. save() checks the text and
 * clear() sends none; both go through _startConfiguring(), which locks the form with m_saving and
 * runs _configure() detached. That coroutine either closes the dialog or unlocks the form with an
 * error. browse() runs _pickFile(), which fills the address from a file dialog. After their waits
 * both coroutines test m_alive and m_closed before they change the view model.
 */
#include "presentation/dialogs/guide/xmltv_config_view_model.h"

#include "application/failure_text.h"
#include "application/player_controller.h"
#include "core/async/run_detached.h"
#include "core/logging/safe_logger.h"
#include "core/security/url_sanitizer.h"
#include "core/text/bidi_isolate.h"
#include "core/text/text.h"
#include "l10n/app_localizations.h"
#include "l10n/nimbral_localization_build_context.h"
#include "presentation/dialogs/file_dialog_service.h"
#include "presentation/dialogs/guide/xmltv_address_rules.h"
#include "presentation/theme/l10n_bridge.h"

#include <QStringList>
#include <exception>

namespace nimbral {
namespace {

const QString kXmltvConfigLogTag = QStringLiteral("XmltvConfig");

} // namespace

// m_obscured is computed from m_url, so m_url must stay declared before it: members are
// initialized in declaration order. A starting address that contains "token=" opens hidden.
XmltvConfigViewModel::XmltvConfigViewModel(PlayerController &controller, std::function<void()> close,
                                           std::shared_ptr<FileDialogService> fileDialogs, L10nBridge &l10n,
                                           QObject *parent)
    : QObject(parent), m_controller(controller), m_close(std::move(close)), m_fileDialogs(std::move(fileDialogs)),
      m_l10n(&l10n), m_url(controller.effectiveXmltvUrl().value_or(QString())),
      m_obscured(xmltv_address_rules::looksLikeCredentialUrl(m_url)) {
    _buildTexts();
    connect(&l10n, &L10nBridge::languageChanged, this, [this] {
        _buildTexts();
        emit textsChanged();
        // The tooltip and the error text also depend on the language, and this is the signal that
        // their properties listen to.
        emit stateChanged();
    });
}

XmltvConfigViewModel::~XmltvConfigViewModel() = default;

void XmltvConfigViewModel::_buildTexts() {
    if (!m_l10n) return;
    const AppLocalizations &l10n = m_l10n->localizations();
    const bool english = l10n.localeName() == QStringLiteral("en");
    m_texts = {
        {QStringLiteral("title"), english ? QStringLiteral("XMLTV Guide Source") : l10n.epgXmltvConfigTitle()},
        {QStringLiteral("subtitle"), english ? QStringLiteral("Configure an XMLTV (.xml or .xml.gz) schedule feed "
                                                              "for this playlist")
                                             : l10n.epgXmltvConfigSubtitle()},
        {QStringLiteral("urlLabel"),
         english ? QStringLiteral("XMLTV URL or Local File Path") : l10n.epgXmltvUrlOrFileLabel()},
        {QStringLiteral("browse"), english ? QStringLiteral("Browse Local .xml / .xml.gz") : l10n.m3uBrowseButton()},
        {QStringLiteral("clear"), english ? QStringLiteral("Clear XMLTV Feed") : l10n.epgXmltvClearButton()},
        {QStringLiteral("save"), english ? QStringLiteral("Save & Load Guide") : l10n.epgXmltvSaveButton()},
        {QStringLiteral("closeTooltip"), l10n.actionClose()},
        {QStringLiteral("cancel"), l10n.actionCancel()},
        {QStringLiteral("loading"), l10n.m3uLoadingButton()},
        {QStringLiteral("showTooltip"), l10n.xtreamShowPasswordTooltip()},
        {QStringLiteral("hideTooltip"), l10n.xtreamHidePasswordTooltip()},
        {QStringLiteral("note"), QStringLiteral("Matches channels strictly by tvg-id or manual mapping.")},
        {QStringLiteral("hint"), QStringLiteral("https://guide.example/epg.xml.gz or /home/you/guide.xml")},
    };
}

// The tooltip names what a click will do, so a hidden address gets the "show" text.
QString XmltvConfigViewModel::eyeTooltip() const {
    return m_texts.value(m_obscured ? QStringLiteral("showTooltip") : QStringLiteral("hideTooltip")).toString();
}

QString XmltvConfigViewModel::error() const {
    if (!m_error) return {};
    // A controller failure is shown as stored. A validation message is translated at each read, so
    // it follows a language change, and falls back to English once the bridge is gone.
    if (m_errorIsFailure || !m_l10n) return *m_error;
    return nimbral::tr(m_l10n->localizations(), *m_error);
}

QString XmltvConfigViewModel::detectedBanner() const {
    const std::optional<QString> detected = m_controller.acceptedDetectedXmltvUrl();
    if (!detected) return {};
    return QStringLiteral("Detected in playlist header: ") +
           text::isolateBidi(UrlSanitizer::displayHostSummary(*detected));
}

bool XmltvConfigViewModel::canClear() const {
    return m_controller.hasXmltvConfigured();
}

void XmltvConfigViewModel::setUrl(const QString &text) {
    // Edits are ignored during a save, so after a failure the field still holds the text that was
    // submitted.
    if (m_saving || m_url == text) return;
    m_url = text;
    emit urlChanged();
}

void XmltvConfigViewModel::toggleObscured() {
    m_obscured = !m_obscured;
    emit stateChanged();
}

void XmltvConfigViewModel::save() {
    if (m_saving || m_closed) return;
    const QString address = text::trim(m_url);
    if (!address.isEmpty() && !xmltv_address_rules::isAcceptedAddress(address)) {
        // A rejected address does not reach the controller, and m_saving stays false, so the form
        // remains editable.
        m_error = invalidAddressMessage();
        m_errorIsFailure = false;
        emit stateChanged();
        return;
    }
    // An empty address clears the feed, as Clear does.
    _startConfiguring(address);
}

void XmltvConfigViewModel::clear() {
    if (m_saving || m_closed) return;
    // Clear passes no address at all, whereas save() passes an empty string for a blank field.
    _startConfiguring(std::nullopt);
}

void XmltvConfigViewModel::_startConfiguring(std::optional<QString> address) {
    // Set before the task starts, so that a second save(), clear() or browse() returns early.
    m_saving = true;
    m_error.reset();
    emit stateChanged();
    SafeLogger *logger = &m_controller.logger();
    // _configure() handles std::exception itself; this handler is for a failure that escapes it.
    async::runDetached(_configure(std::move(address)), [logger](QString failure) {
        logger->error(kXmltvConfigLogTag, QStringLiteral("Saving the guide source failed: ") + failure);
    });
}

QCoro::Task<> XmltvConfigViewModel::_configure(std::optional<QString> address) {
    const std::weak_ptr<bool> alive = m_alive;
    XmltvConfigViewModel *const self = this;
    // Copied out of the view model, because the controller's logger is needed after the wait even
    // if the view model is gone.
    PlayerController *const controller = &m_controller;
    std::optional<QString> failure;
    try {
        QCoro::Task<bool> configuring = controller->configureXmltvUrl(std::move(address));
        co_await std::move(configuring);
    } catch (const std::exception &error) {
        // The text is sanitized once here, and the same string goes to the log and to the form.
        failure = SafeLogger::sanitizeText(failureTextForm(error));
    }
    // Logged ahead of the liveness check, so a failure is recorded even when the dialog was closed
    // meanwhile.
    if (failure)
        controller->logger().error(kXmltvConfigLogTag, QStringLiteral("Saving the guide source failed: ") + *failure);
    // The expiry test must come first, since reading self->m_closed is invalid once the view model
    // is destroyed.
    if (alive.expired() || self->m_closed) co_return;
    if (!failure) {
        self->close();
        co_return;
    }
    self->m_saving = false;
    self->m_error = *failure;
    self->m_errorIsFailure = true;
    emit self->stateChanged();
}

void XmltvConfigViewModel::browse() {
    // Without a file dialog service, browsing does nothing.
    if (m_saving || m_closed || !m_fileDialogs) return;
    SafeLogger *logger = &m_controller.logger();
    async::runDetached(_pickFile(), [logger](QString failure) {
        logger->warning(kXmltvConfigLogTag, QStringLiteral("The file dialog failed: ") + failure);
    });
}

QCoro::Task<> XmltvConfigViewModel::_pickFile() {
    const std::weak_ptr<bool> alive = m_alive;
    XmltvConfigViewModel *const self = this;
    // This shared copy keeps the service alive through the wait, even if the view model is
    // destroyed.
    const std::shared_ptr<FileDialogService> fileDialogs = m_fileDialogs;
    const QStringList extensions{QStringLiteral("xml"), QStringLiteral("gz")};
    QCoro::Task<std::optional<QString>> picking = fileDialogs->openFile(pickerTitle(), extensions);
    const std::optional<QString> picked = co_await std::move(picking);
    // The form is not locked while the picker is open, so a save may have started meanwhile; the
    // picked file is then dropped, as it is when the user dismissed the picker.
    if (alive.expired() || self->m_closed || self->m_saving || !picked) co_return;
    const QString path = text::trim(*picked);
    if (path.isEmpty()) co_return;
    self->m_url = path;
    emit self->urlChanged();
    // A picked path is shown openly, even if the address it replaces was hidden.
    self->m_obscured = false;
    self->m_error.reset();
    emit self->stateChanged();
}

// Closing also works during a save: the controller's task goes on, and _configure() stops at its
// m_closed check.
void XmltvConfigViewModel::close() {
    if (m_closed) return;
    m_closed = true;
    if (m_close) m_close();
}

} // namespace nimbral
