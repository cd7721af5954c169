#pragma once

#include <QtGlobal>
#include <cstddef>

// How much of what strangers send (portal replies, playlists, guides, pictures) the player keeps and lays out. The
// readers cut at the door with these figures, so a view written later cannot be handed more; the view models cut
// again with the same figures where they compose sentences. Each figure leaves room for every real value seen.
namespace nimbral::text {

// Texts, in UTF-16 units. Qt wraps one unbroken word in time that grows faster than its length, so a
// megabyte-long name would hold the window for minutes; no view has room for more than these anyway.
inline constexpr qsizetype kShownNameLimit = 300;       // a name, title, genre or date: two lines of a heading
inline constexpr qsizetype kShownMessageLimit = 1000;   // a provider's or an engine's message: a short paragraph
inline constexpr qsizetype kShownParagraphLimit = 4000; // a plot or a description; also AppText's backstop

// An address longer than this is no address: servers refuse far shorter request lines, and each one is kept in
// the artwork cache's memory of failures.
inline constexpr qsizetype kKeptAddressLimit = 8192;

// Lists that a view shows whole (a wrapping row, a drop-down that measures every entry). Members past the
// figure are dropped where the list is read.
inline constexpr std::size_t kKeptCastMembers = 500; // the longest film credits hold a few hundred names
inline constexpr std::size_t kKeptGenres = 12;       // genre chips: a few lines under the title
inline constexpr std::size_t kKeptBackdrops = 20;    // only the first that loads is shown
inline constexpr std::size_t kKeptSeasons = 200;     // the season drop-down lays out every entry
// A stream's audio tracks and, apart, its subtitle tracks: discs carry up to 32 of each, files rarely more. The
// track selector lists them and the log names them in one line.
inline constexpr std::size_t kKeptPlayerTracks = 100;
// The output formats an Xtream account allows: servers list two or three ("m3u8", "ts", "rtmp"). The sign-in's
// log line names them all.
inline constexpr std::size_t kKeptOutputFormats = 16;

// Lists whose every member must be kept or none. Each companion playlist becomes a source of its own, and one
// missing from a sync reply is removed from the device, so a reply listing more is refused whole. Accounts hold
// a handful.
inline constexpr std::size_t kKeptCompanionPlaylists = 100;

// What one view lays out of a list at once: the cast's name-only pills, then one "and N more" pill.
inline constexpr int kShownCastPills = 40;

// Ids, codes and credentials, which real ones keep to a few dozen characters. A cut one would name another
// record or fail to sign in, so a reader refuses one past its figure with an error instead of cutting it.
// An id or a code (a playlist's, a device's, a pairing session's): a source id made of one is also a file name,
// which the file system keeps under 255 bytes.
inline constexpr qsizetype kKeptIdLimit = 200;
// A user name or a password: both go, percent-encoded, into every stream address, which stays within
// kKeptAddressLimit.
inline constexpr qsizetype kKeptCredentialLimit = 256;

} // namespace nimbral::text

// Pictures: how much of one that a stranger serves the player fetches, reads and holds. A picture of a few bytes
// may declare any size and shape; these figures decide from its header, before any pixel is read, and each leaves
// room for every real poster, backdrop, logo and photograph.
namespace nimbral {

// The body of one picture. A 4,000 × 3,000 photograph is a few megabytes in any of the formats read.
inline constexpr qint64 kMaxArtworkBytes = 16 * 1024 * 1024;

// Neither side of decoded artwork passes this many times its decode width. The views draw it in a box of about
// that width, and the image cache is sized for such small bitmaps; a picture of a few bytes may declare any shape.
inline constexpr int kMaxArtworkSideOverDecodeWidth = 3;
// A picture whose one side is more than this many times the other would be drawn as a sliver, or as nothing, in
// any view: it gives way to the view's placeholder.
inline constexpr int kMaxArtworkSideOverOther = 16;

// The most pixels a picture may declare: four times a 4,000 × 3,000 photograph, more than the largest cameras
// take (about 45 million). Reading time follows the declared pixels even where memory does not (an 8-bit PNG is
// scaled row by row, a baseline JPEG at an eighth): at this figure an 8-bit PNG, the slowest to read, holds a
// worker for under two seconds on a busy machine, where one declaring 20,000 × 20,000 held it for 7-11 s.
inline constexpr qint64 kMaxArtworkDeclaredPixels = qint64(8'000) * 6'000;

// The most one decode may hold at once, as much as Qt lets one image take. The largest pictures that must still
// decode fit in it at every decode width: a 4,000 × 3,000 picture that Qt reads whole and copies once to scale it
// (96 MB), a progressive JPEG of that size without chroma subsampling, whose coefficients libjpeg keeps for the
// whole picture (72 MB), each beside the scaled picture it gives (up to 9 MB at a backdrop's width).
inline constexpr qint64 kMaxArtworkDecodeWorkingBytes = 128 * 1024 * 1024;

// What all the decodes running at once may hold together: two of the largest. Decodes run on a pool of their own,
// half the cores; without this, eight hostile pictures on an eight-core machine held 800 MB at once.
// A decode that does not fit waits for running ones, each bounded in memory and time by the figures above.
inline constexpr qint64 kArtworkDecodeBudgetBytes = 2 * kMaxArtworkDecodeWorkingBytes;

// The most scans a JPEG may hold. libjpeg writes ten for a colour picture and six for a grey one; each scan walks
// every coefficient of its components again (about 50 ms for one component at the pixel bound above), so a scan
// repeated thousands of times in a few hundred kilobytes held a worker for minutes.
inline constexpr int kMaxArtworkJpegScans = 32;

} // namespace nimbral
