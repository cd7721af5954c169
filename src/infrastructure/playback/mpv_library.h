#pragma once

#include <QFuture>
#include <chrono>
#include <mpv/client.h>
#include <mpv/render.h>

class QQuickWindow;

namespace nimbral {

// The libmpv functions the player calls, as the loaded library gives them.
struct MpvApi {
    decltype(&::mpv_create) create = nullptr;
    decltype(&::mpv_initialize) initialize = nullptr;
    decltype(&::mpv_terminate_destroy) terminate_destroy = nullptr;
    decltype(&::mpv_set_option_string) set_option_string = nullptr;
    decltype(&::mpv_request_log_messages) request_log_messages = nullptr;
    decltype(&::mpv_set_wakeup_callback) set_wakeup_callback = nullptr;
    decltype(&::mpv_wait_event) wait_event = nullptr;
    decltype(&::mpv_error_string) error_string = nullptr;
    decltype(&::mpv_free) free = nullptr;
    decltype(&::mpv_command) command = nullptr;
    decltype(&::mpv_command_node_async) command_node_async = nullptr;
    decltype(&::mpv_observe_property) observe_property = nullptr;
    decltype(&::mpv_unobserve_property) unobserve_property = nullptr;
    decltype(&::mpv_get_property) get_property = nullptr;
    decltype(&::mpv_get_property_string) get_property_string = nullptr;
    decltype(&::mpv_get_property_async) get_property_async = nullptr;
    decltype(&::mpv_set_property_string) set_property_string = nullptr;
    decltype(&::mpv_set_property_async) set_property_async = nullptr;
    decltype(&::mpv_render_context_create) render_context_create = nullptr;
    decltype(&::mpv_render_context_set_update_callback) render_context_set_update_callback = nullptr;
    decltype(&::mpv_render_context_render) render_context_render = nullptr;
    decltype(&::mpv_render_context_free) render_context_free = nullptr;
};

// libmpv is loaded while the program runs rather than linked to it: with the few hundred libraries it needs,
// linking it held every start for their relocation before main began. It loads on a thread of its own and
// stays loaded for the life of the process. While it loads, the dynamic loader's lock is held, and every
// thread the process starts meanwhile waits for it: the player therefore defers the load until its window
// has drawn.
class MpvLibrary {
public:
    // Until startLoading, waiting for the library does not start its load.
    static void deferLoading();
    // Starts the load; later calls do nothing.
    static void startLoading();
    // Starts the load once `window` has drawn its first frame, or after `fallback` when it has not drawn by
    // then (a window started minimized draws nothing).
    static void startLoadingOnceDrawn(QQuickWindow &window, std::chrono::milliseconds fallback);
    // Finishes once the load has ended, whether it succeeded or not; starts the load unless it is deferred.
    static QFuture<void> loaded();
    // The functions, waiting for the load when it is still running. Throws MpvException when libmpv or
    // one of these functions could not be loaded.
    static const MpvApi &api();
};

} // namespace nimbral
