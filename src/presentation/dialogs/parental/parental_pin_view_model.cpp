/*
 * Runs one PIN dialog from typing to close. Edits pass through the digit filter into three fields;
 * a submit takes trimmed copies of them, runs the mode's checks and the controller's operation,
 * and ends in an error text or in a close with true. The submitting flag keeps a second run from
 * starting while one is waiting. The shown flag drops for good at the first close, after which
 * submits and late results are ignored.
 */
#include "presentation/dialogs/parental/parental_pin_view_model.h"

#include "application/failure_text.h"
#include "application/player_controller.h"
#include "core/async/run_detached.h"
#include "core/logging/safe_logger.h"
#include "core/text/text.h"
#include "domain/models/parental_control_policy.h"
#include "l10n/app_localizations.h"
#include "presentation/theme/l10n_bridge.h"

namespace nimbral {

// Compares with the ASCII range, so digits of other scripts are dropped like letters. Filtering
// comes before the length limit: "12a-3456789" gives "12345678", with only the ninth digit cut.
QString ParentalPinViewModel::filterPin(const QString &text) {
    QString digits;
    for (QChar character : text) {
        if (digits.size() == kMaxDigits) break;
        if (character >= u'0' && character <= u'9') digits.append(character);
    }
    return digits;
}

ParentalPinViewModel::ParentalPinViewModel(PlayerController &controller, ParentalPinDialogInputs inputs,
                                           std::function<void(QVariant)> close, L10nBridge &l10n, QObject *parent)
    : QObject(parent), m_controller(controller), m_inputs(std::move(inputs)), m_close(std::move(close)), m_l10n(&l10n) {
    _buildTexts();
    // With this as the context object, the connection ends with the view model and the lambda
    // never runs on a destroyed one.
    connect(&l10n, &L10nBridge::languageChanged, this, [this] {
        _buildTexts();
        emit textsChanged();
    });
}

ParentalPinViewModel::~ParentalPinViewModel() {
    _clearFields();
}

void ParentalPinViewModel::_buildTexts() {
    // The pointer turns null if the bridge goes first; the texts built last then stay in place.
    if (!m_l10n) return;
    const AppLocalizations &l10n = m_l10n->localizations();
    const ParentalPinTexts texts = parentalPinTexts(l10n, m_inputs.mode, m_inputs.targetName);
    m_texts = {
        {QStringLiteral("title"), texts.title},
        {QStringLiteral("description"), texts.description},
        {QStringLiteral("currentLabel"), texts.currentLabel},
        {QStringLiteral("newLabel"), texts.newLabel},
        {QStringLiteral("confirmLabel"), texts.confirmLabel},
        {QStringLiteral("submit"), texts.submit},
        {QStringLiteral("cancel"), l10n.actionCancel()},
        {QStringLiteral("closeTooltip"), l10n.actionClose()},
    };
}

// The return value matters even when nothing changes: typing "12x" over "12" filters back to "12",
// so no signal is emitted and the caller learns only from the result that the x must go.
QString ParentalPinViewModel::setField(int field, const QString &text) {
    QString filtered = filterPin(text);
    QString &target = field == CurrentField ? m_currentPin : field == NewField ? m_newPin : m_confirmPin;
    if (target != filtered) {
        target = filtered;
        emit fieldsChanged();
    }
    return filtered;
}

void ParentalPinViewModel::toggleObscured() {
    m_obscured = !m_obscured;
    emit obscuredChanged();
}

// Enter in the current field submits for unlock and verifyToDisable, where it is the only field
// shown. In change mode more fields follow it, so only the confirm field submits.
void ParentalPinViewModel::submitFromField(int field) {
    const bool submits =
        field == ConfirmField || (field == CurrentField && m_inputs.mode != ParentalPinDialogMode::change);
    if (submits) submit();
}

void ParentalPinViewModel::submit() {
    if (m_submitting || !m_shown) return;
    async::runDetached(submitAndWait(), {});
}

QCoro::Task<> ParentalPinViewModel::submitAndWait() {
    if (m_submitting || !m_shown) co_return;
    // The view model can be destroyed while the coroutine waits. This local pointer then reads
    // null, and it has to be tested before any member is read again.
    const QPointer<ParentalPinViewModel> self(this);
    _setError(QString());
    _setSubmitting(true);
    Outcome outcome;
    std::optional<QString> failure;
    try {
        // The PINs are passed as copies, so clearing the fields during the wait does not change
        // what the running operation works with.
        outcome = co_await _runMode(text::trim(m_currentPin), text::trim(m_newPin), text::trim(m_confirmPin));
    } catch (const std::exception &thrown) {
        failure = failureTextForm(thrown);
    }
    // A dialog closed during the wait gets no error and no second close, though the controller's
    // operation may already have taken effect.
    if (!self || !m_shown) co_return;
    _setSubmitting(false);
    if (failure) {
        // The dialog stays usable and says what went wrong, without anything secret.
        const QString redacted = SafeLogger::sanitizeText(*failure);
        m_controller.logger().error(QStringLiteral("ParentalPin"), QStringLiteral("PIN operation failed: ") + redacted);
        _setError(redacted);
        co_return;
    }
    if (outcome.error) {
        _setError(parentalPinErrorText(m_l10n->localizations(), *outcome.error));
        co_return;
    }
    if (outcome.succeeded) _close(true);
}

// After a co_await this touches only its own locals, so it can finish even when the view model has
// gone in the meantime.
QCoro::Task<ParentalPinViewModel::Outcome> ParentalPinViewModel::_runMode(QString current, QString fresh,
                                                                          QString confirm) {
    Outcome outcome;
    switch (m_inputs.mode) {
    case ParentalPinDialogMode::unlock:
        outcome.succeeded = m_controller.verifyAndUnlockParentalSession(current);
        if (!outcome.succeeded) outcome.error = ParentalPinError::incorrectPin;
        break;
    case ParentalPinDialogMode::setup:
        // Format is checked before equality, so two identical but invalid entries give
        // invalidFormat and never reach the controller.
        if (!ParentalControlPolicy::isValidPinFormat(fresh))
            outcome.error = ParentalPinError::invalidFormat;
        else if (fresh != confirm)
            outcome.error = ParentalPinError::mismatch;
        else
            outcome.succeeded = co_await m_controller.enableParentalControl(fresh);
        break;
    case ParentalPinDialogMode::change:
        // The current PIN is checked first: when it is wrong, that is the error shown, even if the
        // new entries also differ.
        if (!m_controller.verifyParentalPin(current))
            outcome.error = ParentalPinError::currentIncorrect;
        else if (!ParentalControlPolicy::isValidPinFormat(fresh))
            outcome.error = ParentalPinError::invalidFormat;
        else if (fresh != confirm)
            outcome.error = ParentalPinError::newMismatch;
        else
            outcome.succeeded = co_await m_controller.changeParentalPin(current, fresh);
        break;
    case ParentalPinDialogMode::verifyToDisable:
        outcome.succeeded = co_await m_controller.disableParentalControl(current);
        if (!outcome.succeeded) outcome.error = ParentalPinError::incorrectPin;
        break;
    }
    co_return outcome;
}

void ParentalPinViewModel::cancel() {
    _close(false);
}

// Does not call the close callback, as the popup is already gone. After a close that began in
// _close this only clears the fields once more.
void ParentalPinViewModel::dialogClosed() {
    m_shown = false;
    _clearFields();
}

void ParentalPinViewModel::_close(bool result) {
    if (!m_shown) return;
    // Set before the callback runs, so a cancel or close that it triggers returns early and no
    // second result is reported.
    m_shown = false;
    _clearFields();
    // The view model may go with the close.
    const auto close = m_close;
    if (close) close(result);
}

// Emits no fieldsChanged, so bindings are not told; it also runs from the destructor.
void ParentalPinViewModel::_clearFields() {
    m_currentPin.clear();
    m_newPin.clear();
    m_confirmPin.clear();
}

// submitAndWait empties the error first, so the same mistake made twice signals twice: once to
// clear the strip, once to show it again.
void ParentalPinViewModel::_setError(QString error) {
    if (m_error == error) return;
    m_error = std::move(error);
    emit errorChanged();
}

void ParentalPinViewModel::_setSubmitting(bool submitting) {
    if (m_submitting == submitting) return;
    m_submitting = submitting;
    emit submittingChanged();
}

} // namespace nimbral
