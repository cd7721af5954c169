#pragma once

namespace nimbral::web_view_guard {

// The library that fences the trailer's web views in. It links Qt WebEngine's C++ libraries, so it is loaded
// with the trailer instead of being linked to the program; it lies next to the program.
inline constexpr char kLibraryFileName[] = "libnimbral_web_view_guard.so";

// Its one entry point: QObject *profile(QObject *owner, QObject *messageReceiver) gives the web engine profile
// of the trailer views shown under `owner`, made on first use with `owner` as its parent, and makes
// `messageReceiver` the one view its host pages now post to; null on failure. The profile's guard, its child
// of the name below, blocks every request of a scheme that is not the web's own (qrc:, file: and the like) and
// every request to a host page's name, which the network never sees. A request to the message path of a host
// page named through acceptMessagesFrom(host), made by that page's own origin, becomes pageMessage(json) on
// the receiver: the page's JSON text, percent-encoded as the request's query. release(receiver) ends its turn.
inline constexpr char kEntryPoint[] = "nimbral_trailer_profile";
inline constexpr char kGuardObjectName[] = "nimbral_web_view_guard";
inline constexpr char kAcceptMessagesFrom[] = "acceptMessagesFrom";
inline constexpr char kRelease[] = "release";
inline constexpr char kPageMessage[] = "pageMessage";
inline constexpr char16_t kMessagePath[] = u"/.nimbral/message";

} // namespace nimbral::web_view_guard
