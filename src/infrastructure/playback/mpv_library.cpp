/*
 * Loads libmpv with dlopen on a detached thread and gives the rest of the program a table of
 * pointers to its functions. One process-wide state holds the table, the failure text and a
 * promise that marks the end of the load. Whichever entry point runs first creates that promise,
 * startLoading launches the thread that finishes it, and api blocks on its future before it reads
 * the table. The mutex covers the promise and the flags, while the table and the failure text are
 * handed over by the promise finishing.
 */
#include "infrastructure/playback/mpv_library.h"

#include "infrastructure/playback/mpv_core.h"

#include <QPromise>
#include <QQuickWindow>
#include <QTimer>
#include <atomic>
#include <dlfcn.h>
#include <memory>
#include <mutex>
#include <thread>

namespace nimbral {

namespace {

// The soname the headers of this build describe.
constexpr const char *kLibraryName = "libmpv.so.2";

struct LoadState {
    std::mutex lock;
    std::shared_ptr<QPromise<void>> promise;
    QFuture<void> done;
    bool deferred = false;
    bool started = false;
    // Written by the loading thread before `done` finishes, read only after it.
    MpvApi api;
    // Empty means the load succeeded.
    QString failure;
};

// Never destroyed: the loading thread may still write it while the process exits.
LoadState &loadState() {
    static LoadState *state = new LoadState;
    return *state;
}

// Under the state's lock.
void createPromise(LoadState &state) {
    // Created once only, so a future handed out before the load began is finished by the same
    // promise later.
    if (state.promise) return;
    state.promise = std::make_shared<QPromise<void>>();
    state.done = state.promise->future();
    state.promise->start();
}

// A missing function does not end the lookups, but only the first one is named: with mpv_free and
// mpv_command both absent, `failure` names mpv_free.
template <typename Function> bool resolve(void *library, const char *name, Function &function, QString &failure) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    if (!function && failure.isEmpty()) failure = QStringLiteral("libmpv has no function ") + QLatin1String(name);
    return function != nullptr;
}

// Returns the failure text, empty on success. The library is never closed, because the pointers in
// `api` lead into it.
QString load(MpvApi &api) {
    // Local: its libraries stay out of the symbol scope of everything loaded after it.
    void *library = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (!library) return QStringLiteral("libmpv could not be loaded: ") + QString::fromLocal8Bit(dlerror());
    QString failure;
    resolve(library, "mpv_create", api.create, failure);
    resolve(library, "mpv_initialize", api.initialize, failure);
    resolve(library, "mpv_terminate_destroy", api.terminate_destroy, failure);
    resolve(library, "mpv_set_option_string", api.set_option_string, failure);
    resolve(library, "mpv_request_log_messages", api.request_log_messages, failure);
    resolve(library, "mpv_set_wakeup_callback", api.set_wakeup_callback, failure);
    resolve(library, "mpv_wait_event", api.wait_event, failure);
    resolve(library, "mpv_error_string", api.error_string, failure);
    resolve(library, "mpv_free", api.free, failure);
    resolve(library, "mpv_command", api.command, failure);
    resolve(library, "mpv_command_node_async", api.command_node_async, failure);
    resolve(library, "mpv_observe_property", api.observe_property, failure);
    resolve(library, "mpv_unobserve_property", api.unobserve_property, failure);
    resolve(library, "mpv_get_property", api.get_property, failure);
    resolve(library, "mpv_get_property_string", api.get_property_string, failure);
    resolve(library, "mpv_get_property_async", api.get_property_async, failure);
    resolve(library, "mpv_set_property_string", api.set_property_string, failure);
    resolve(library, "mpv_set_property_async", api.set_property_async, failure);
    resolve(library, "mpv_render_context_create", api.render_context_create, failure);
    resolve(library, "mpv_render_context_set_update_callback", api.render_context_set_update_callback, failure);
    resolve(library, "mpv_render_context_render", api.render_context_render, failure);
    resolve(library, "mpv_render_context_free", api.render_context_free, failure);
    return failure;
}

} // namespace

void MpvLibrary::deferLoading() {
    LoadState &state = loadState();
    const std::lock_guard guard(state.lock);
    createPromise(state);
    state.deferred = true;
}

void MpvLibrary::startLoading() {
    LoadState &state = loadState();
    const std::lock_guard guard(state.lock);
    // Never reset, so a failed load is not tried again.
    if (state.started) return;
    state.started = true;
    createPromise(state);
    std::thread([promise = state.promise, &state] {
        // Runs without the lock, so other callers are not held up by dlopen; finishing the promise
        // must stay the last step, as it lets readers at both fields.
        state.failure = load(state.api);
        promise->finish();
    }).detach();
}

void MpvLibrary::startLoadingOnceDrawn(QQuickWindow &window, std::chrono::milliseconds fallback) {
    // Emitted on the render thread, where starting the load is as good as anywhere.
    QObject::connect(
        &window, &QQuickWindow::frameSwapped, &window, [] { startLoading(); },
        Qt::ConnectionType(Qt::DirectConnection | Qt::SingleShotConnection));
    // The first frame does not cancel this timer; whichever trigger comes second finds the load
    // started and does nothing.
    QTimer::singleShot(fallback, [] { startLoading(); });
}

QFuture<void> MpvLibrary::loaded() {
    LoadState &state = loadState();
    {
        // The lock ends with this block because startLoading takes the same non-recursive mutex.
        const std::lock_guard guard(state.lock);
        createPromise(state);
        if (state.deferred || state.started) return state.done;
    }
    startLoading();
    const std::lock_guard guard(state.lock);
    return state.done;
}

const MpvApi &MpvLibrary::api() {
    static std::atomic<const MpvApi *> loadedApi{nullptr};
    if (const MpvApi *known = loadedApi.load(std::memory_order_acquire)) return *known;
    // Needed now, deferred or not.
    startLoading();
    QFuture<void> done = loaded();
    // Without the startLoading above, a deferred load would leave this waiting for a promise
    // nobody finishes.
    done.waitForFinished();
    const LoadState &state = loadState();
    // The shortcut pointer is still null here, so after a failed load every call comes this way
    // and throws again.
    if (!state.failure.isEmpty()) throw MpvException(state.failure, MPV_ERROR_GENERIC);
    // Pairs with the acquire load above: a thread that sees the pointer also sees the filled
    // table, without taking the lock.
    loadedApi.store(&state.api, std::memory_order_release);
    return state.api;
}

} // namespace nimbral
