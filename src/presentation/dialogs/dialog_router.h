#pragma once

#include "presentation/dialogs/dialog_request.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QVariant>
#include <QtQmlIntegration>
#include <coroutine>
#include <memory>
#include <vector>

namespace nimbral {

class HomeScreenState;

// Thrown by open() when no host can show the dialog.
class DialogShowError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The window's stack of modal dialogs. Each open() completes with the dialog's result, an invalid
// QVariant when it closed without one (a press outside, Escape). A tracked dialog sets the home
// screen's overlay flag before it shows and clears it when it completes or fails to show; the flag is one
// boolean, so a dialog opened over another clears it when either closes. UI thread only.
class DialogRouter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The shell owns the dialog router.")
    Q_PROPERTY(bool anyOpen READ isAnyOpen NOTIFY openDialogsChanged)

public:
    // The state must outlive the router.
    explicit DialogRouter(HomeScreenState &homeState, QObject *parent = nullptr);
    // Dialogs still open complete without a result.
    ~DialogRouter() override;

    // The presenter must outlive its use; null detaches it.
    void setPresenter(DialogPresenter *presenter);
    // DialogHost.qml hands itself over; the router shows its popups through the item's present() and
    // dismiss() functions.
    Q_INVOKABLE void attachHost(QQuickItem *host);

    // Shows the dialog and waits for its result. A failure to show reaches the caller, after the overlay
    // flag was cleared.
    QCoro::Task<QVariant> open(DialogRequest request);

    // Whether a host (DialogHost.qml or a fake) can show dialogs.
    bool hasPresenter() const { return m_presenter != nullptr; }
    bool isAnyOpen() const { return !m_stack.empty(); }
    bool canCloseTop() const { return !m_stack.empty(); }
    // Completes the topmost dialog with `result`; nothing when none is open.
    Q_INVOKABLE void closeTop(const QVariant &result = QVariant());
    // Completes dialog `id` with `result`: its result buttons or its view model's close.
    Q_INVOKABLE void complete(int id, const QVariant &result);
    Q_INVOKABLE void close(QObject *viewModel, const QVariant &result);
    // A press outside the dialog or Escape: it completes without a result.
    Q_INVOKABLE void dismissedByUser(int id) { complete(id, QVariant()); }

    // The open dialogs, bottom first.
    std::vector<int> openDialogIds() const;
    // What the open dialog `id` built, below its content item; null when it is not open or shows no items.
    QQuickItem *shownContent(int id) const;
    const DialogRequest *request(int id) const;

signals:
    void openDialogsChanged();

private:
    struct Completion {
        QVariant result;
        bool done = false;
        std::coroutine_handle<> waiter;
    };
    struct Entry {
        int id = 0;
        DialogRequest request;
        std::shared_ptr<Completion> completion;
    };
    class CompletionAwaiter {
    public:
        explicit CompletionAwaiter(std::shared_ptr<Completion> completion) : m_completion(std::move(completion)) {}
        bool await_ready() const noexcept { return m_completion->done; }
        void await_suspend(std::coroutine_handle<> waiter) noexcept { m_completion->waiter = waiter; }
        void await_resume() const noexcept {}

    private:
        std::shared_ptr<Completion> m_completion;
    };
    class QmlHostPresenter;

    static void _finish(Completion &completion, QVariant result);
    std::vector<Entry>::iterator _find(int id);

    QPointer<HomeScreenState> m_homeState;
    DialogPresenter *m_presenter = nullptr;
    std::unique_ptr<QmlHostPresenter> m_qmlHost;
    std::vector<Entry> m_stack;
    int m_nextId = 0;
};

} // namespace nimbral
