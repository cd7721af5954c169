/*
 * Keeps the stack of open dialogs and lets each opener wait for its dialog's result. `open` pushes
 * an entry, has the presenter show it and suspends on the entry's completion. `complete` removes
 * the entry, dismisses the popup, schedules the view model's deletion and resumes the opener with
 * the result; `close` and `closeTop` only pick the entry for it. The presenter is either supplied
 * from outside or built here around a QML host item. Destroying the router finishes the dialogs
 * still on the stack with an empty result.
 */
#include "presentation/dialogs/dialog_router.h"

#include "presentation/screens/home_screen_state.h"
#include "presentation/theme/display.h"

#include <QJSValue>
#include <QQmlEngine>
#include <QQuickItem>

namespace nimbral {

// Calls the functions of DialogHost.qml.
class DialogRouter::QmlHostPresenter final : public DialogPresenter {
public:
    explicit QmlHostPresenter(QQuickItem *host) : m_host(host) {}

    void present(int id, const DialogRequest &request) override {
        if (!m_host) throw DialogShowError("The dialog host is gone");
        // The request's `unique_ptr` is the owner. Without this the QML engine could claim the
        // parentless object and delete it a second time.
        if (request.viewModel) QQmlEngine::setObjectOwnership(request.viewModel.get(), QQmlEngine::CppOwnership);
        QVariant shown;
        const bool called = QMetaObject::invokeMethod(
            m_host, "present", Q_RETURN_ARG(QVariant, shown), Q_ARG(QVariant, id),
            Q_ARG(QVariant, request.source.isEmpty() ? QString() : request.source.toString()),
            Q_ARG(QVariant, request.objectName()), Q_ARG(QVariant, request.component),
            Q_ARG(QVariant, QVariant::fromValue(request.viewModel.get())), Q_ARG(QVariant, request.properties));
        // Two failures are covered: the host has no matching function, or the function ran and did
        // not answer true.
        if (!called || !shown.toBool())
            throw DialogShowError("The dialog could not be shown: " + request.component.toStdString());
        if (request.textScale || request.reduceMotion) _applyDisplayOverrides(id, request);
    }

    void dismiss(int id) override {
        if (m_host) QMetaObject::invokeMethod(m_host, "dismiss", Q_ARG(QVariant, id));
    }

    QQuickItem *contentOf(int id) const override {
        if (!m_host) return nullptr;
        QVariant popup;
        QMetaObject::invokeMethod(m_host, "popupOf", Q_RETURN_ARG(QVariant, popup), Q_ARG(QVariant, id));
        QObject *shown = popup.value<QObject *>();
        // A function of QML may hand its object back wrapped as a script value.
        if (!shown && popup.metaType() == QMetaType::fromType<QJSValue>()) shown = popup.value<QJSValue>().toQObject();
        return shown ? shown->property("contentItem").value<QQuickItem *>() : nullptr;
    }

private:
    // Set on the dialog's content, from where its items inherit them.
    void _applyDisplayOverrides(int id, const DialogRequest &request) {
        QQuickItem *content = contentOf(id);
        auto *display =
            content ? qobject_cast<Display *>(qmlAttachedPropertiesObject<Display>(content, true)) : nullptr;
        // A popup without a content item keeps the window's own settings.
        if (!display) return;
        if (request.textScale) display->setTextScale(*request.textScale);
        if (request.reduceMotion) display->setReduceMotion(*request.reduceMotion);
    }

    // Becomes null when the item is destroyed; the presenter's public methods check it before
    // calling into QML.
    QPointer<QQuickItem> m_host;
};

DialogRouter::DialogRouter(HomeScreenState &homeState, QObject *parent) : QObject(parent), m_homeState(&homeState) {}

DialogRouter::~DialogRouter() {
    m_presenter = nullptr;
    std::vector<Entry> open;
    // The entries move to a local vector first, so a resumed opener cannot disturb the loop by
    // changing the stack.
    open.swap(m_stack);
    // The waiting openers resume after this object is gone; they touch only their own state.
    for (Entry &entry : open)
        _finish(*entry.completion, QVariant());
}

// The presenter is not owned and must stay valid until it is replaced.
void DialogRouter::setPresenter(DialogPresenter *presenter) {
    m_presenter = presenter;
}

void DialogRouter::attachHost(QQuickItem *host) {
    // A null host detaches: `open` then throws until another presenter is set.
    m_qmlHost = host ? std::make_unique<QmlHostPresenter>(host) : nullptr;
    m_presenter = m_qmlHost.get();
}

QCoro::Task<QVariant> DialogRouter::open(DialogRequest request) {
    // Copied into the coroutine, because members cannot be read after the wait if the router has
    // been destroyed.
    const QPointer<HomeScreenState> home = m_homeState;
    const bool tracked = request.tracked;
    // Marked before showing and balanced on both ways out, by the failure branch or after the
    // wait.
    if (tracked && home) home->overlayOpened();

    const int id = ++m_nextId;
    auto completion = std::make_shared<Completion>();
    // Pushed before it is shown, so a lookup of this id during `present` already finds the entry.
    m_stack.push_back(Entry{id, std::move(request), completion});
    try {
        if (!m_presenter) throw DialogShowError("No dialog host is attached");
        m_presenter->present(id, m_stack.back().request);
    } catch (...) {
        // Looked up again by id, since the stack may have changed during `present`. The opener
        // gets the exception and `openDialogsChanged` is not emitted.
        if (const auto failed = _find(id); failed != m_stack.end()) m_stack.erase(failed);
        if (tracked && home) home->overlayClosed();
        throw;
    }
    emit openDialogsChanged();

    co_await CompletionAwaiter(completion);
    // Only local state from here: the router may be gone.
    if (tracked && home) home->overlayClosed();
    co_return completion->result;
}

void DialogRouter::closeTop(const QVariant &result) {
    if (!m_stack.empty()) complete(m_stack.back().id, result);
}

void DialogRouter::complete(int id, const QVariant &result) {
    const auto found = _find(id);
    // An unknown id or one already completed is ignored, so a dialog yields one result at most.
    if (found == m_stack.end()) return;
    // Taken off the stack before the popup is dismissed, so a nested call for the same id finds
    // nothing.
    Entry entry = std::move(*found);
    m_stack.erase(found);
    if (m_presenter) m_presenter->dismiss(id);
    // The popup may still be inside its own click handler.
    if (entry.request.viewModel) entry.request.viewModel.release()->deleteLater();
    const QPointer<DialogRouter> alive(this);
    emit openDialogsChanged();
    if (!alive) return;
    // Comes last because the resumed opener runs right here and may destroy the router; no member
    // is touched afterwards.
    _finish(*entry.completion, result);
}

void DialogRouter::close(QObject *viewModel, const QVariant &result) {
    for (const Entry &entry : m_stack) {
        if (viewModel && entry.request.viewModel.get() == viewModel) {
            // `complete` erases from the vector being walked, so the loop must end at once. A null
            // view model matches no entry.
            complete(entry.id, result);
            return;
        }
    }
}

// A closed or unknown id gives null without asking the presenter.
QQuickItem *DialogRouter::shownContent(int id) const {
    return m_presenter && request(id) ? m_presenter->contentOf(id) : nullptr;
}

// Ordered from the first opened to the topmost.
std::vector<int> DialogRouter::openDialogIds() const {
    std::vector<int> ids;
    for (const Entry &entry : m_stack)
        ids.push_back(entry.id);
    return ids;
}

// Points into the stack's own storage, so it holds only until a dialog is next opened or
// completed.
const DialogRequest *DialogRouter::request(int id) const {
    for (const Entry &entry : m_stack)
        if (entry.id == id) return &entry.request;
    return nullptr;
}

// The result is stored before resuming because the opener reads it at once. Exchanging the waiter
// for null keeps it from being resumed twice; without a waiter, `done` alone records the
// completion.
void DialogRouter::_finish(Completion &completion, QVariant result) {
    completion.result = std::move(result);
    completion.done = true;
    if (std::coroutine_handle<> waiter = std::exchange(completion.waiter, nullptr)) waiter.resume();
}

std::vector<DialogRouter::Entry>::iterator DialogRouter::_find(int id) {
    return std::find_if(m_stack.begin(), m_stack.end(), [id](const Entry &entry) { return entry.id == id; });
}

} // namespace nimbral
