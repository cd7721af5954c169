#pragma once

#include <QtGlobal>
#include <cstddef>

// How much of what strangers send (portal replies, playlists, guides) the player keeps and lays out. The readers
// cut at the door with these figures, so a view written later cannot be handed more; the view models cut again
// with the same figures where they compose sentences. Each figure leaves room for every real value seen.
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

// What one view lays out of a list at once: the cast's name-only pills, then one "and N more" pill.
inline constexpr int kShownCastPills = 40;

} // namespace nimbral::text
