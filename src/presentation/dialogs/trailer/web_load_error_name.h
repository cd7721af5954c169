#pragma once

#include <QString>

namespace nimbral {

// The name of a failed load as the web view reports it (its error domain and code), shown inside the
// trailer's failure message. Built from the codes alone: the text the engine attaches to an HTTP failure is
// its error page's markup. `engineText` is taken only when it is the engine's own name of a network error.
QString webLoadErrorName(int errorDomain, int errorCode, const QString &engineText);

} // namespace nimbral
