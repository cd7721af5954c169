/*
 * Collects a stream address and an optional title and passes them to the opener's callback. The
 * setters keep the text as typed; submit() trims and validates it, then closes the dialog before
 * it calls open. A language change rebuilds the texts and signals the form.
 */
#include "presentation/dialogs/import/direct_stream_view_model.h"

#include "core/security/url_sanitizer.h"
#include "core/text/text.h"
#include "l10n/app_localizations.h"
#include "l10n/nimbral_localization_build_context.h"
#include "presentation/theme/l10n_bridge.h"

namespace nimbral {

DirectStreamViewModel::DirectStreamViewModel(DirectStreamDialogInputs inputs, std::function<void()> close,
                                             L10nBridge &l10n, QObject *parent)
    : QObject(parent), m_inputs(std::move(inputs)), m_close(std::move(close)), m_l10n(&l10n) {
    _buildTexts();
    connect(&l10n, &L10nBridge::languageChanged, this, [this] {
        _buildTexts();
        emit textsChanged();
        emit urlErrorChanged();
    });
}

void DirectStreamViewModel::_buildTexts() {
    if (!m_l10n) return;
    const AppLocalizations &l10n = m_l10n->localizations();
    m_texts = {
        {QStringLiteral("title"), l10n.directStreamTitle()},
        {QStringLiteral("subtitle"), l10n.directStreamSubtitle()},
        {QStringLiteral("closeTooltip"), l10n.actionClose()},
        {QStringLiteral("urlLabel"), l10n.directStreamUrlLabel()},
        {QStringLiteral("urlHint"), QStringLiteral("https://stream.example/live/stream.m3u8")},
        {QStringLiteral("titleLabel"), l10n.directStreamCustomTitleLabel()},
        {QStringLiteral("titleHint"), QStringLiteral("Direct Stream")},
        {QStringLiteral("play"), l10n.directStreamPlayButton()},
    };
}

void DirectStreamViewModel::setUrl(const QString &text) {
    if (m_url == text) return;
    m_url = text;
    emit fieldsChanged();
    // The error belongs to the submitted text, so the first edit removes it and later edits send
    // no error signal.
    if (!m_urlError) return;
    m_urlError.reset();
    emit urlErrorChanged();
}

void DirectStreamViewModel::setTitle(const QString &text) {
    if (m_title == text) return;
    m_title = text;
    emit fieldsChanged();
}

void DirectStreamViewModel::submit() {
    if (m_closed) return;
    // The trimmed address is both what is checked and what open receives.
    const QString address = text::trim(m_url);
    const UrlValidationResult checked = UrlSanitizer::validateHttpUrl(address);
    if (!checked.isValid) {
        // The error is set even when the check gives no message, so the next edit still clears it.
        m_urlError = checked.errorMessage.value_or(QString());
        emit urlErrorChanged();
        return;
    }
    const QString title = text::trim(m_title);
    // A title of spaces becomes no title, while " News " becomes "News".
    const std::optional<QString> customTitle = title.isEmpty() ? std::nullopt : std::optional<QString>(title);
    // The view model may go with the close.
    const auto open = m_inputs.open;
    close();
    // From here on just locals and the static group() are used; an empty callback is skipped.
    if (open) open(address, customTitle, group());
}

void DirectStreamViewModel::close() {
    if (m_closed) return;
    // Set before the callback, so a repeated submit() or close() does nothing.
    m_closed = true;
    if (m_close) m_close();
}

} // namespace nimbral
