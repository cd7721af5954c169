#pragma once

namespace nimbral::web_view_guard {

// The library that fences the trailer's web view in. It links Qt WebEngine's C++ libraries, so it is loaded
// with the trailer instead of being linked to the program; it lies next to the program.
inline constexpr char kLibraryFileName[] = "libnimbral_web_view_guard.so";

// Its one entry point: QObject *guard(QObject *webEngineView, QObject *messageReceiver), null on failure.
// The guard blocks every request of a scheme that is not the web's own (qrc:, file: and the like) and every
// request to a host page's name, which the network never sees. A request to the message path of a host page
// named through acceptMessagesFrom(host), made by that page's own origin, becomes pageMessage(json) on the
// receiver: the page's JSON text, percent-encoded as the request's query.
inline constexpr char kEntryPoint[] = "nimbral_guard_web_view";
inline constexpr char kAcceptMessagesFrom[] = "acceptMessagesFrom";
inline constexpr char kPageMessage[] = "pageMessage";
inline constexpr char16_t kMessagePath[] = u"/.nimbral/message";

} // namespace nimbral::web_view_guard
