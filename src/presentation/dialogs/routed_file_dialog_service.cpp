#include "presentation/dialogs/routed_file_dialog_service.h"

#include "presentation/dialogs/dialog_router.h"

#include <QUrl>

namespace nimbral {

QCoro::Task<std::optional<QString>> RoutedFileDialogService::openFile(QString title, QStringList extensions) {
    QStringList patterns;
    for (const QString &extension : extensions)
        patterns.append(QStringLiteral("*.") + extension);
    DialogRequest request;
    request.component = QStringLiteral("FileOpenDialog");
    request.source = QUrl(QStringLiteral("qrc:/Nimbral/dialogs/FileOpenDialog.qml"));
    request.tracked = false;
    request.properties = {
        {QStringLiteral("title"), title},
        {QStringLiteral("nameFilters"), QStringList{title + QStringLiteral(" (") + patterns.join(u' ') + u')'}}};
    QVariant result;
    try {
        result = co_await m_router.open(std::move(request));
    } catch (const DialogShowError &error) {
        throw FileDialogUnavailable(error.what());
    }
    const QString picked = QUrl(result.toString()).toLocalFile();
    if (picked.isEmpty()) co_return std::nullopt;
    co_return picked;
}

} // namespace nimbral
