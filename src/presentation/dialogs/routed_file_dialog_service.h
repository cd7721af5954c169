#pragma once

#include "presentation/dialogs/file_dialog_service.h"

#include <QVariantMap>

namespace nimbral {

class DialogRouter;

// The Qt Quick file dialog, shown through the window's dialog router as an untracked entry. It is native
// where the platform theme offers one and drawn by Qt Quick elsewhere; without the QtQuick.Dialogs module
// it is unavailable.
class RoutedFileDialogService final : public FileDialogService {
public:
    // The router must outlive the service.
    explicit RoutedFileDialogService(DialogRouter &router) : m_router(router) {}

    QCoro::Task<std::optional<QString>> openFile(QString title, QStringList extensions) override;
    QCoro::Task<std::optional<QString>> saveFile(QString title, QStringList extensions, QString suggestedName) override;

private:
    QCoro::Task<std::optional<QString>> _show(QString file, QVariantMap properties);

    DialogRouter &m_router;
};

} // namespace nimbral
