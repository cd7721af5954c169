/*
 * Puts a yes-or-no question about one saved source on screen and turns the dialog's result into a
 * bool. ask() hands the view model to the router and waits; confirm() and cancel() send their
 * answer through the close callback. Nothing is deleted here, that is left to the caller.
 */
#include "presentation/dialogs/sources/remove_source_confirmation.h"

#include "core/text/bidi_isolate.h"
#include "presentation/dialogs/dialog_router.h"

#include <QPointer>
#include <memory>

namespace nimbral {

// Name and origin are isolated separately, so right-to-left text in either cannot reorder the
// quotes and brackets around it.
RemoveSourceConfirmation::RemoveSourceConfirmation(const SavedSourceRecord &record, std::function<void(QVariant)> close,
                                                   QObject *parent)
    : QObject(parent), m_close(std::move(close)),
      m_message(
          QStringLiteral("Remove \"") + text::isolateBidi(record.playlistName()) + QStringLiteral("\" (") +
          text::isolateBidi(record.sanitizedOriginSummary()) +
          QStringLiteral(
              ") from this PC?\n\nSaved sign-in details and cached playlist data for this source will be deleted.")) {}

void RemoveSourceConfirmation::cancel() {
    if (m_close) m_close(false);
}

void RemoveSourceConfirmation::confirm() {
    if (m_close) m_close(true);
}

QCoro::Task<bool> RemoveSourceConfirmation::ask(DialogRouter &router, SavedSourceRecord record) {
    // The question closes itself through the router, by its own address, once it exists.
    auto question = std::make_shared<QPointer<QObject>>();
    // The callback must exist before the view model whose address it needs, so it shares a holder
    // filled afterwards. The holder turns null with the view model, and a late press then does
    // nothing.
    DialogRouter *const routerPointer = &router;
    auto close = [routerPointer, question](const QVariant &result) {
        if (*question) routerPointer->close(*question, result);
    };
    auto viewModel = std::make_unique<RemoveSourceConfirmation>(record, close);
    *question = viewModel.get();
    DialogRequest request;
    request.component = QStringLiteral("RemoveSourceConfirmation");
    request.key = QStringLiteral("remove_source_confirmation");
    request.source = QUrl(QStringLiteral("qrc:/Nimbral/dialogs/sources/RemoveSourceConfirmationDialog.qml"));
    request.viewModel = std::move(viewModel);
    // Always over another dialog, whose overlay flag stays as it is.
    request.tracked = false;
    const QVariant answer = co_await router.open(std::move(request));
    // The type is checked first because toBool() alone would also accept a number such as 1.
    co_return answer.metaType().id() == QMetaType::Bool &&answer.toBool();
}

} // namespace nimbral
