/*
 * Exposes M3U parsing and the synthetic benchmark playlist through one adapter, returning the
 * underlying tasks directly.
 */
#include "application/services/playlist_parsing.h"

namespace nimbral {

QCoro::Task<PlaylistDocumentPtr> M3uParserAdapter::parseM3u(QString text, QString sourceLabel,
                                                            PlaylistSourceType sourceType, QString title) {
    return m_parser.parseAsync(std::move(text), std::move(sourceLabel), sourceType, std::move(title));
}

QCoro::Task<PlaylistDocumentPtr> M3uParserAdapter::generateSyntheticBenchmark(SyntheticPlaylistSettings settings) {
    // A static call: the benchmark does not go through m_parser as parseM3u does.
    return SyntheticPlaylistGenerator::generateAndParseAsync(std::move(settings));
}

} // namespace nimbral
