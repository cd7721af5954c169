/*
 * Carries the welcome card from the controller to QML as two plain values: the facts read at one
 * moment, and the finished card derived from them. The card's properties are constant, so an
 * update reaches QML by replacing the whole value, never by changing one member. Its owner
 * compares the old and new cards and signals the difference.
 */
#pragma once

#include "domain/models/import_phase.h"
#include "domain/models/unreadable_files.h"
#include "l10n/app_localizations.h"

#include <QString>
#include <QVariantMap>
#include <QtQmlIntegration>
#include <optional>

namespace nimbral {

class PlayerController;

// What the welcome workspace reads of the controller at a recompute.
struct WelcomeInputs {
    bool isRestoringSource = false;
    // Unset when nothing failed. compute looks at it only while isRestoringSource is false.
    std::optional<UnreadableFiles> restoreFailure;
    std::optional<QString> activeRecordName{};
    bool isPlaylistLoading = false;
    ImportPhase importPhase = ImportPhase::idle;
    QString loadingMessage{};
    bool hasPlaylistError = false;
    bool hasPendingDescriptor = false;
    // True with either a descriptor or an id; compute uses it only to decide on Retry after an
    // import error.
    bool hasActiveDescriptorOrId = false;
    bool isCompanionSyncing = false;

    static WelcomeInputs of(const PlayerController &controller);
};

// The card of a clean installation, of a source being restored, or of a remembered library that could not be
// read, with the reason and Retry.
struct WelcomeState {
    Q_GADGET
    QML_VALUE_TYPE(welcomeState)
    Q_PROPERTY(bool restoring MEMBER restoring CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString subtitle MEMBER subtitle CONSTANT)
    Q_PROPERTY(bool showRestoringPanel MEMBER showRestoringPanel CONSTANT)
    Q_PROPERTY(QString restoringPanelText MEMBER restoringPanelText CONSTANT)
    Q_PROPERTY(bool restoreFailed MEMBER restoreFailed CONSTANT)
    Q_PROPERTY(QString failureReason MEMBER failureReason CONSTANT)
    Q_PROPERTY(bool showStepper MEMBER showStepper CONSTANT)
    Q_PROPERTY(QVariantMap stepper MEMBER stepper CONSTANT)
    Q_PROPERTY(QString addXtreamLabel MEMBER addXtreamLabel CONSTANT)
    Q_PROPERTY(QString addM3uLabel MEMBER addM3uLabel CONSTANT)
    Q_PROPERTY(QString accountDeviceLabel MEMBER accountDeviceLabel CONSTANT)
    Q_PROPERTY(bool companionSyncing MEMBER companionSyncing CONSTANT)
    Q_PROPERTY(QString reloadLabel MEMBER reloadLabel CONSTANT)
    Q_PROPERTY(bool buttonsEnabled MEMBER buttonsEnabled CONSTANT)
    Q_PROPERTY(bool showRetry MEMBER showRetry CONSTANT)
    Q_PROPERTY(QString retryLabel MEMBER retryLabel CONSTANT)

public:
    bool restoring = false;
    QString title;
    QString subtitle;
    bool showRestoringPanel = false;
    // Filled only together with showRestoringPanel; otherwise empty.
    QString restoringPanelText;
    bool restoreFailed = false;
    // Filled only in the restoreFailed case; otherwise empty.
    QString failureReason;
    bool showStepper = false;
    QVariantMap stepper;
    QString addXtreamLabel;
    QString addM3uLabel;
    QString accountDeviceLabel;
    bool companionSyncing = false;
    QString reloadLabel;
    bool buttonsEnabled = true;
    bool showRetry = false;
    QString retryLabel;

    // Compares every member, so a field added later joins the change test by itself.
    // WelcomeViewModel::recompute relies on this to stay silent when the card is the same.
    bool operator==(const WelcomeState &) const = default;

    // Starts from the defaults above, so a field that the chosen case does not set keeps its
    // default and nothing carries over from an earlier card.
    static WelcomeState compute(const WelcomeInputs &in, const AppLocalizations &l10n);
};

} // namespace nimbral
