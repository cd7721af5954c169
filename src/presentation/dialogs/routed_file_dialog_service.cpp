/*
 * Shows file dialogs by describing a QML component in a request and waiting for the router's
 * result. Opening and saving differ in the component and the properties they pass; both end in
 * _show, which turns the chosen URL into a local path, or into nullopt when there is none.
 */
#include "presentation/dialogs/routed_file_dialog_service.h"

#include "presentation/dialogs/dialog_router.h"

#include <QCoreApplication>
#include <QUrl>

namespace nimbral {
namespace {

// Builds a single filter covering all the extensions: title "Lists" with "m3u" and "m3u8" gives
// "Lists (*.m3u *.m3u8)". Extensions come without a dot.
QStringList nameFilters(const QString &title, const QStringList &extensions) {
    QStringList patterns;
    for (const QString &extension : extensions)
        patterns.append(QStringLiteral("*.") + extension);
    return {title + QStringLiteral(" (") + patterns.join(u' ') + u')'};
}

} // namespace

QCoro::Task<std::optional<QString>> RoutedFileDialogService::openFile(QString title, QStringList extensions) {
    QVariantMap properties{{QStringLiteral("title"), title},
                           {QStringLiteral("nameFilters"), nameFilters(title, extensions)}};
    co_return co_await _show(QStringLiteral("FileOpenDialog"), std::move(properties));
}

QCoro::Task<std::optional<QString>> RoutedFileDialogService::saveFile(QString title, QStringList extensions,
                                                                      QString suggestedName) {
    // value(0) yields an empty suffix for an empty extension list, where indexing would be out of
    // range.
    QVariantMap properties{{QStringLiteral("title"), title},
                           {QStringLiteral("nameFilters"), nameFilters(title, extensions)},
                           {QStringLiteral("defaultSuffix"), extensions.value(0)},
                           {QStringLiteral("suggestedName"), suggestedName},
                           // Qt Quick's own dialog labels its accept button "Open" in every mode; the toolkit's word
                           // for saving comes from its own catalogue, in the interface language.
                           {QStringLiteral("acceptLabel"), QCoreApplication::translate("QPlatformTheme", "Save")}};
    co_return co_await _show(QStringLiteral("FileSaveDialog"), std::move(properties));
}

QCoro::Task<std::optional<QString>> RoutedFileDialogService::_show(QString file, QVariantMap properties) {
    DialogRequest request;
    request.component = file;
    request.source = QUrl(QStringLiteral("qrc:/Nimbral/dialogs/") + file + QStringLiteral(".qml"));
    request.tracked = false;
    request.properties = std::move(properties);
    QVariant result;
    try {
        result = co_await m_router.open(std::move(request));
    } catch (const DialogShowError &error) {
        // Callers of the file dialog interface see its own exception type and need not know about
        // the router.
        throw FileDialogUnavailable(error.what());
    }
    const QString picked = QUrl(result.toString()).toLocalFile();
    if (picked.isEmpty()) co_return std::nullopt;
    co_return picked;
}

} // namespace nimbral
