#pragma once

#include "domain/models/import_phase.h"
#include "domain/models/playlist_document.h"
#include "domain/models/unreadable_files.h"
#include "l10n/app_localizations.h"

#include <QString>
#include <QVariantMap>
#include <QtQmlIntegration>
#include <optional>

namespace nimbral {

class PlayerController;

// What the status banners read of the controller at a recompute.
struct BannersInputs {
    bool upperBandShown = true; // false in fullscreen, picture-in-picture and on the home dashboard
    bool isPlaylistLoading = false;
    ImportPhase importPhase = ImportPhase::idle;
    QString loadingMessage;
    std::optional<QString> errorTitle;
    std::optional<QString> errorMessage;
    std::optional<QString> errorSourceName; // the failed import's source when it is not the one shown
    std::optional<QString> backgroundRefreshError;
    bool hasPendingDescriptor = false;
    bool hasActiveDescriptorOrId = false;
    PlaylistDocumentPtr playlist;
    std::optional<UnreadableFiles> restoreFailure; // the remembered library's files cannot be read
    bool welcomeShown = false;                     // the welcome card, which names that failure itself
    std::optional<QString> saveFailure;            // why the user's changes could not be saved

    static BannersInputs of(const PlayerController &controller);
};

// The banners between the top bar and the workspace: which show, their messages and which offer Retry.
struct BannersState {
    Q_GADGET
    QML_VALUE_TYPE(bannersState)
    Q_PROPERTY(bool showLoading MEMBER showLoading CONSTANT)
    Q_PROPERTY(QVariantMap stepper MEMBER stepper CONSTANT)
    Q_PROPERTY(QString cancelLabel MEMBER cancelLabel CONSTANT)
    Q_PROPERTY(bool showImportError MEMBER showImportError CONSTANT)
    Q_PROPERTY(QString importErrorText MEMBER importErrorText CONSTANT)
    Q_PROPERTY(bool importErrorRetry MEMBER importErrorRetry CONSTANT)
    Q_PROPERTY(bool showRefreshError MEMBER showRefreshError CONSTANT)
    Q_PROPERTY(QString refreshErrorText MEMBER refreshErrorText CONSTANT)
    Q_PROPERTY(bool showRestoreFailure MEMBER showRestoreFailure CONSTANT)
    Q_PROPERTY(QString restoreFailureText MEMBER restoreFailureText CONSTANT)
    Q_PROPERTY(bool showSaveFailure MEMBER showSaveFailure CONSTANT)
    Q_PROPERTY(QString saveFailureText MEMBER saveFailureText CONSTANT)
    Q_PROPERTY(bool showPartial MEMBER showPartial CONSTANT)
    Q_PROPERTY(QString partialText MEMBER partialText CONSTANT)
    Q_PROPERTY(bool refreshRetry MEMBER refreshRetry CONSTANT)
    Q_PROPERTY(QString retryLabel MEMBER retryLabel CONSTANT)

public:
    bool showLoading = false;
    QVariantMap stepper;
    QString cancelLabel;
    bool showImportError = false;
    QString importErrorText;
    bool importErrorRetry = false;
    bool showRefreshError = false;
    QString refreshErrorText;
    bool showRestoreFailure = false;
    QString restoreFailureText;
    bool showSaveFailure = false;
    QString saveFailureText;
    bool showPartial = false;
    QString partialText;
    // Retry on the refresh error, restore failure and partial sections banners.
    bool refreshRetry = false;
    QString retryLabel;

    bool operator==(const BannersState &) const = default;

    static BannersState compute(const BannersInputs &in, const AppLocalizations &l10n);
};

} // namespace nimbral
