#pragma once

#include "domain/models/playlist_document.h"
#include "domain/models/synthetic_benchmark_domain.h"
#include "infrastructure/playlist/built_in_samples.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace nimbral {

struct SyntheticPlaylistSettings {
    BuiltInSampleSettings samples{};
    // Under the benchmark's never-resolving pseudo-domain, which the artwork rules recognise and skip.
    QString logoHost = QStringLiteral("logos.") + kSyntheticBenchmarkPseudoDomain.toString();
};

// The 10,000-channel benchmark playlist in 25 groups, reusing the working sample addresses; it stresses
// the parser and the channel list without any user data.
class SyntheticPlaylistGenerator {
public:
    static constexpr int kChannelCount = 10000;

    static QString generateRawM3uSync(const SyntheticPlaylistSettings &settings = {});
    // Generates and parses on one background worker; fails with the parser's failure.
    static QCoro::Task<PlaylistDocumentPtr> generateAndParseAsync(SyntheticPlaylistSettings settings = {});
};

} // namespace nimbral
