#pragma once

#include "domain/models/playlist_document.h"
#include "domain/models/playlist_source_type.h"
#include "infrastructure/playlist/m3u_parser.h"
#include "infrastructure/playlist/synthetic_playlist_generator.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace nimbral {

// Playlists the controller builds without a loader: M3U text parsed on a worker, and the generated
// benchmark playlist. Failures are the parser's.
class PlaylistParsing {
public:
    virtual ~PlaylistParsing() = default;
    virtual QCoro::Task<PlaylistDocumentPtr> parseM3u(QString text, QString sourceLabel, PlaylistSourceType sourceType,
                                                      QString title) = 0;
    virtual QCoro::Task<PlaylistDocumentPtr> generateSyntheticBenchmark(SyntheticPlaylistSettings settings) = 0;
};

// The landed parser (one constant instance, no settings) and benchmark generator.
class M3uParserAdapter final : public PlaylistParsing {
public:
    QCoro::Task<PlaylistDocumentPtr> parseM3u(QString text, QString sourceLabel, PlaylistSourceType sourceType,
                                              QString title) override;
    QCoro::Task<PlaylistDocumentPtr> generateSyntheticBenchmark(SyntheticPlaylistSettings settings) override;

private:
    const M3uParser m_parser{};
};

} // namespace nimbral
