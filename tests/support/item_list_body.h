#pragma once

#include <QByteArray>

namespace nimbral::testing {

// A two-item list body as a provider sends it; the first item ends at byte 28, so a cut there lands on an
// item boundary.
inline const QByteArray kItems = R"([{"stream_id":1,"name":"A"},{"stream_id":2,"name":"B"}])";

} // namespace nimbral::testing
