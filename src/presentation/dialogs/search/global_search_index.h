#pragma once

#include "domain/models/content_section.h"
#include "domain/models/playlist_document.h"
#include "presentation/dialogs/search/chunk_runner.h"

#include <QHash>
#include <QString>
#include <QStringView>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace nimbral {

// The searched texts of one document, prepared once so a query scans contiguous memory instead of chasing a
// pointer per record: per kind, runs of items whose haystacks lie back to back, with what the parental
// rules need to know of each item without testing its texts again. Immutable; built on a worker.
class GlobalSearchIndex {
public:
    // Ends every haystack; no query token holds white space, so no match spans two items.
    static constexpr char16_t kSeparator = u'\n';
    // The haystack does not begin with the primary text, which is then kept beside it.
    static constexpr std::uint32_t kPrimaryOutOfLine = UINT32_MAX;
    static constexpr std::size_t kDefaultChunkItems = 16384;

    // What a scan reads of one item, side by side, so a match costs one cache line.
    struct Entry {
        std::uint32_t start = 0; // of the haystack, in the chunk's texts
        std::uint32_t primaryLength = 0;
        std::uint32_t category = 0; // into Kind::categories, with kAdultNameBit

        std::uint32_t categoryId() const { return category & ~kAdultNameBit; }
        bool hasAdultName() const { return (category & kAdultNameBit) != 0; }
    };
    // Set in Entry::category when the record's name is adult text.
    static constexpr std::uint32_t kAdultNameBit = 1u << 31;

    struct Chunk {
        std::size_t firstItem = 0;
        // The haystacks, each followed by kSeparator: one byte a unit when every unit of the chunk is below
        // U+0100 (narrow), else UTF-16.
        bool isNarrow = false;
        std::string narrowTexts;
        std::u16string wideTexts;
        // One more than items: haystack i is [entries[i].start, entries[i + 1].start - 1).
        std::vector<Entry> entries;
        std::vector<std::pair<std::uint32_t, QString>> outOfLinePrimaries; // by item, ascending

        std::size_t itemCount() const { return entries.size() - 1; }
        // Copies, for the rare paths that need whole texts.
        QString haystack(std::size_t item) const;
        QString primary(std::size_t item) const;
    };

    struct Category {
        QString id; // the group or category text of the items
        bool isAdult = false;
        std::int64_t itemCount = 0;
        std::int64_t adultNameCount = 0;
    };

    struct Kind {
        ContentSection section = ContentSection::liveTv;
        std::size_t chunkItems = kDefaultChunkItems; // every chunk but the last holds this many
        std::size_t itemCount = 0;
        std::vector<Chunk> chunks;
        std::vector<Category> categories;          // in order of first appearance
        QHash<QString, std::uint32_t> categoryIds; // category text -> position in categories

        const Chunk &chunkOf(std::size_t item) const { return chunks[item / chunkItems]; }
    };

    // Throws OperationCanceledException once `canceled` is set, std::length_error for texts past 4 Gi units.
    static std::shared_ptr<const GlobalSearchIndex> build(PlaylistDocumentPtr document, const ChunkRunner &runChunks,
                                                          std::size_t chunkItems = kDefaultChunkItems,
                                                          const std::atomic_bool *canceled = nullptr);

    const PlaylistDocumentPtr &document() const { return m_document; }
    const Kind &channels() const { return m_channels; }
    const Kind &movies() const { return m_movies; }
    const Kind &series() const { return m_series; }

    // Bytes held beyond the document itself.
    std::size_t memoryBytes() const;

private:
    GlobalSearchIndex() = default;

    PlaylistDocumentPtr m_document;
    Kind m_channels;
    Kind m_movies;
    Kind m_series;
};

using GlobalSearchIndexPtr = std::shared_ptr<const GlobalSearchIndex>;

} // namespace nimbral
