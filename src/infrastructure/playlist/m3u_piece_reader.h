#pragma once

#include "core/text/intake_cuts.h"
#include "domain/models/channel.h"
#include "domain/models/series_episode.h"
#include "domain/models/vod_item.h"
#include "infrastructure/playlist/m3u_parse_tables.h"

#include <QString>
#include <QStringView>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace nimbral {

// What reading one piece of a playlist gives. A piece ends after a line that leaves nothing pending (an
// address line, or any other line that is neither blank nor a directive), so the pieces of a text can be
// read apart and joined in order (M3uPieceJoin).
struct M3uPiece {
    enum class Kept : uint8_t { channel, unclassifiedChannel, movie, episode };

    // One series as this piece first saw it. The episodes hold their series by position in `series`.
    struct Series {
        QString title;
        QString group;
        std::optional<QString> posterUrl; // shared by the piece's episodes that show the same poster
        std::size_t firstEpisode = 0;     // of this piece
        bool sameTextsThroughout = true;  // every episode spelled the title and the group as the first did
    };

    bool sawHeader = false;
    bool sawHlsTag = false;
    bool namedByPosition = false; // some entry was named after its place in the playlist
    std::optional<QString> detectedXmltvUrl;
    int64_t malformedCount = 0;
    int64_t duplicateCount = 0;
    int64_t unclassifiedCount = 0;
    text::IntakeCuts cuts; // texts cut and addresses dropped, of every entry read, repeats included

    // Numbered from 1 within the piece; the join numbers them for the whole playlist.
    std::vector<std::shared_ptr<Channel>> channels;
    std::vector<std::shared_ptr<VodItem>> movies;
    M3uChunkedList<SeriesEpisode> episodes;
    std::vector<uint32_t> seriesOfEpisode;
    FirstSeenTable<Series> series; // by the lower-cased "group::title"

    std::vector<Kept> kept; // of each entry kept, in playlist order
    M3uSeenEntries seen;    // the (address, name) of each entry kept, in the same order
    M3uTextArena keptNames; // names behind `seen` that no record keeps
};

// Reads the lines of one piece. `placeholderBase` is the number of channels and movies before the piece,
// which only the first piece knows (0); an entry named after its position elsewhere sets namedByPosition.
class M3uPieceReader {
public:
    M3uPieceReader(const std::optional<QString> &baseUrl, bool markSynthetic, qsizetype textSize);
    ~M3uPieceReader();
    M3uPieceReader(const M3uPieceReader &) = delete;
    M3uPieceReader &operator=(const M3uPieceReader &) = delete;

    // `text` holds whole lines; `from` is where reading starts.
    void readLines(QStringView text, qsizetype from = 0);
    // The text read so far goes away: pending lines that point into it are copied.
    void carryPendingLines();
    // Whether an entry so far was named after its place in the playlist.
    bool namedByPosition() const;
    // The piece is read through; what it gives.
    M3uPiece finish();

private:
    class State;
    std::unique_ptr<State> m_state;
};

} // namespace nimbral
