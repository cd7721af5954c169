/*
 * Supplies the sign-in and import dialogs with inputs whose requests stay pending until a test
 * answers them. Each request callback records a shared HeldRequest in a list and suspends on its
 * trigger; answer stores a result and fires that trigger, and the callback then returns the result
 * to the dialog. Cancels, events and error texts belong to the object and are shared by the inputs
 * it builds. The callbacks capture this object, so it must outlive the dialogs that use them.
 */
#pragma once

#include "presentation/dialogs/dialog_inputs.h"
#include "presentation/dialogs/fake_file_dialogs.h"
#include "support/trigger.h"

#include <QVariant>
#include <memory>
#include <vector>

namespace nimbral::testing {

// One request a dialog sent, held until the test answers it.
template <typename Options, typename Result> struct HeldRequest {
    QString target; // address, path or server
    XtreamCredentials credentials;
    Options options;
    Result result{};
    Trigger answered;
    bool isAnswered = false;

    // The first answer counts: after answer(true), a later answer(false) changes nothing. The
    // result is stored before the trigger fires, because firing may resume the waiting coroutine,
    // which reads it.
    void answer(Result value) {
        if (isAnswered) return;
        isAnswered = true;
        result = std::move(value);
        answered.fire();
    }
};

// Records every request of the sign-in and import dialogs and answers each when the test says so; whatever
// is still held when it goes is answered with a failure, after the dialogs are gone.
class FakeImportRequests {
public:
    using Connect = HeldRequest<XtreamConnectOptions, XtreamConnectResult>;
    using UrlImport = HeldRequest<UrlImportOptions, bool>;
    using FileImport = HeldRequest<FileImportOptions, bool>;

    // A coroutine waiting on a trigger that does not fire would never finish, so what is still
    // pending is released here. Requests the test has answered keep their result, since answer
    // ignores a second call.
    ~FakeImportRequests() {
        for (auto &call : connects)
            call->answer({});
        for (auto &call : urlImports)
            call->answer(false);
        for (auto &call : fileImports)
            call->answer(false);
    }

    XtreamLoginDialogInputs xtreamInputs(XtreamLoginPrefill prefill = {}) {
        XtreamLoginDialogInputs inputs;
        inputs.prefill = std::move(prefill);
        inputs.connect = [this](XtreamCredentials credentials,
                                XtreamConnectOptions options) -> QCoro::Task<XtreamConnectResult> {
            // The list and the suspended coroutine share the request, so it lives until both let
            // go. It is recorded before the wait, which lets a test inspect and answer it while
            // the dialog is busy. After the wait only this local is used, not the lambda's
            // capture, which lives in the inputs object.
            auto call = std::make_shared<Connect>();
            call->credentials = std::move(credentials);
            call->options = std::move(options);
            connects.push_back(call);
            co_await call->answered.wait();
            co_return call->result;
        };
        inputs.cancel = [this] { ++cancels; };
        return inputs;
    }

    PlaylistImportDialogInputs importInputs(ImportPrefill prefill = {}) {
        PlaylistImportDialogInputs inputs;
        inputs.prefill = std::move(prefill);
        inputs.submitUrl = [this](QString address, UrlImportOptions options) -> QCoro::Task<bool> {
            auto call = std::make_shared<UrlImport>();
            call->target = std::move(address);
            call->options = std::move(options);
            urlImports.push_back(call);
            co_await call->answered.wait();
            co_return call->result;
        };
        inputs.submitFile = [this](QString path, FileImportOptions options) -> QCoro::Task<bool> {
            auto call = std::make_shared<FileImport>();
            call->target = std::move(path);
            call->options = std::move(options);
            fileImports.push_back(call);
            co_await call->answered.wait();
            co_return call->result;
        };
        // Counts into the same total as the sign-in inputs, so a test that uses both dialogs sees
        // the sum.
        inputs.cancel = [this] { ++cancels; };
        inputs.openXtreamLogin = [this] { events.push_back(QStringLiteral("open sign-in")); };
        // These callbacks read the members when called, so a test can change the error or the
        // fallback offer after building the inputs.
        inputs.errorTitle = [this] { return errorTitle; };
        inputs.errorMessage = [this] { return errorMessage; };
        inputs.offersPlainM3uFallback = [this] { return canFallBack; };
        return inputs;
    }

    // A close callback that records its result among the events.
    std::function<void(QVariant)> closer() {
        return [this](const QVariant &result) {
            // An invalid QVariant reads as false, so a close without a result is recorded as
            // "closed false".
            events.push_back(QStringLiteral("closed ") +
                             (result.toBool() ? QStringLiteral("true") : QStringLiteral("false")));
        };
    }

    std::vector<std::shared_ptr<Connect>> connects;
    std::vector<std::shared_ptr<UrlImport>> urlImports;
    std::vector<std::shared_ptr<FileImport>> fileImports;
    int cancels = 0;
    QStringList events;
    std::optional<QString> errorTitle;
    std::optional<QString> errorMessage;
    bool canFallBack = false;
};

} // namespace nimbral::testing
