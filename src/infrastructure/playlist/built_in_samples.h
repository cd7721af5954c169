#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace nimbral {

// Where the sample streams live. Public test streams move now and then, and tests point them at
// loopback; each origin is a scheme and host (with a port when needed) without a trailing "/".
struct BuiltInSampleSettings {
    QString appleExamplesOrigin = QStringLiteral("https://devstreaming-cdn.apple.com");
    QString muxTestStreamsOrigin = QStringLiteral("https://test-streams.mux.dev");
    QString unifiedStreamingOrigin = QStringLiteral("https://demo.unified-streaming.com");
    // Under the reserved ".invalid" top-level domain, so it never resolves.
    QString unreachableOrigin = QStringLiteral("https://nimbral-fault-sample.invalid");
};

// One built-in test stream.
struct BuiltInStreamSample {
    QString name;
    QString group;
    QString url;
    QString description; // what the sample verifies; nothing reads it
    QString badge;       // short kind label; nothing reads it
    bool isFault = false;
    QString id;
};

// Six public test streams of known kinds and two samples that fail in known ways, as the built-in
// verification playlist.
class BuiltInSamples {
public:
    static std::vector<BuiltInStreamSample> samples(const BuiltInSampleSettings &settings = {});
    // The addresses of the samples that are expected to play, in sample order.
    static QStringList workingSampleUrls(const BuiltInSampleSettings &settings = {});
    static QString buildVerificationPlaylistM3u(const BuiltInSampleSettings &settings = {});
};

} // namespace nimbral
