/*
 * Supplies the PIN dialog's wording: one call fills the labels for a mode, another turns an error
 * value into text.
 */
#pragma once

#include "presentation/dialogs/dialog_inputs.h"

#include <QString>
#include <optional>

namespace nimbral {

class AppLocalizations;

// The PIN dialog's texts for one mode, in the table's language.
struct ParentalPinTexts {
    QString title;
    QString description;
    QString currentLabel;
    QString newLabel;
    QString confirmLabel;
    QString submit;
};

ParentalPinTexts parentalPinTexts(const AppLocalizations &l10n, ParentalPinDialogMode mode,
                                  const std::optional<QString> &targetName);

// Setup reports invalidFormat or mismatch; change adds currentIncorrect and uses newMismatch
// instead; unlock and disabling report incorrectPin.
enum class ParentalPinError { incorrectPin, invalidFormat, mismatch, currentIncorrect, newMismatch };

QString parentalPinErrorText(const AppLocalizations &l10n, ParentalPinError error);

} // namespace nimbral
