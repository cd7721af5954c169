#pragma once

#include <QString>

namespace nimbral::testing {

// The test stream the mock Xtream fixtures point their guide channel at; nothing is served there.
inline const QString kTestStream = QStringLiteral("http://127.0.0.1:9/media/test_stream.m3u8");

} // namespace nimbral::testing
