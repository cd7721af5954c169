#pragma once

#include "presentation/dialogs/file_dialog_service.h"

#include <QStringList>
#include <functional>
#include <optional>

namespace nimbral::testing {

// A file dialog that answers as scripted: a path, a dismissal, or unavailable. Each request is written down
// as "<title> [<extensions>]", a save dialog's with " <suggested name>" after it.
class FakeFileDialogs final : public FileDialogService {
public:
    QCoro::Task<std::optional<QString>> openFile(QString title, QStringList extensions) override {
        requests.push_back(title + QStringLiteral(" [") + extensions.join(u',') + u']');
        if (unavailable) throw FileDialogUnavailable(unavailable->toStdString());
        const std::optional<QString> answer = picked;
        co_return answer;
    }

    QCoro::Task<std::optional<QString>> saveFile(QString title, QStringList extensions,
                                                 QString suggestedName) override {
        requests.push_back(title + QStringLiteral(" [") + extensions.join(u',') + QStringLiteral("] ") + suggestedName);
        if (whileOpen) whileOpen();
        if (unavailable) throw FileDialogUnavailable(unavailable->toStdString());
        const std::optional<QString> answer = picked;
        co_return answer;
    }

    std::optional<QString> picked;
    std::optional<QString> unavailable;
    QStringList requests;
    // What happens while a save dialog is up (the user keeps the app busy, the window closes).
    std::function<void()> whileOpen;
};

} // namespace nimbral::testing
