#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

namespace nimbral {

// The platform's file dialog could not be shown; what() says why.
class FileDialogUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The platform's file dialogs. Extensions come without the dot ("m3u"). UI thread only.
class FileDialogService {
public:
    virtual ~FileDialogService() = default;
    // The chosen file's full path, or none when the user dismissed the dialog. Throws FileDialogUnavailable.
    virtual QCoro::Task<std::optional<QString>> openFile(QString title, QStringList extensions) = 0;
    // The path to save to, pre-filled with `suggestedName`; none when dismissed. Throws FileDialogUnavailable.
    virtual QCoro::Task<std::optional<QString>> saveFile(QString title, QStringList extensions,
                                                         QString suggestedName) = 0;
};

} // namespace nimbral
