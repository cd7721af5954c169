/*
 * Builds the request from which the router shows the account and device dialog. The request owns
 * the view model, and the view model holds a closer that asks the router to complete whichever
 * entry carries that same view model. The router is referred to but not owned.
 */
#include "presentation/dialogs/account/account_device_dialog_request.h"

#include "presentation/dialogs/dialog_inputs.h"
#include "presentation/dialogs/dialog_router.h"

#include <QPointer>

namespace nimbral {

DialogRequest accountDeviceDialogRequest(PlayerController &controller, DialogRouter &router,
                                         std::shared_ptr<ClipboardService> clipboard,
                                         AccountDeviceViewModel::BrowserOpener openInBrowser) {
    AccountDeviceDialogInputs inputs{.initialIntent = QStringLiteral("playlists")};
    // The view model is made after its closer, which finds it through this pointer.
    auto self = std::make_shared<QPointer<QObject>>();
    // The closer may be called once the router is gone; the guarded pointer is null by then and
    // the call does nothing.
    const QPointer<DialogRouter> routerPointer(&router);
    auto viewModel = std::make_unique<AccountDeviceViewModel>(controller, inputs.initialIntent, std::move(clipboard),
                                                              std::move(openInBrowser), [self, routerPointer] {
                                                                  if (*self && routerPointer)
                                                                      routerPointer->close(*self, QVariant());
                                                              });
    *self = viewModel.get();

    DialogRequest request;
    request.component = QStringLiteral("AccountDeviceDialog");
    request.key = QStringLiteral("account_device_dialog");
    request.source = QUrl(QStringLiteral("qrc:/Nimbral/dialogs/account/RoutedAccountDeviceDialog.qml"));
    // The view model took its own copy of the intent above, so the inputs can be moved away here.
    request.inputs = std::move(inputs);
    request.viewModel = std::move(viewModel);
    return request;
}

} // namespace nimbral
