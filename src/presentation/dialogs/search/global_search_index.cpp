/*
 * Builds the immutable search index of a document and reads single texts back from it. The build
 * plans fixed-size chunks for each kind, fills them in parallel with haystacks, entries and
 * chunk-local category numbers, joins those categories on the calling thread, and then renumbers
 * the entries in parallel. The order matters: the join needs the categories of every chunk, and
 * the renumbering needs the id tables made by the join. Workers share no mutable data within a
 * phase, as each job writes to its own chunk or its own kind's categories.
 */
#include "presentation/dialogs/search/global_search_index.h"

#include "domain/models/parental_control_policy.h"

#include <QHash>
#include <algorithm>
#include <array>
#include <stdexcept>

namespace nimbral {

namespace {

using Chunk = GlobalSearchIndex::Chunk;
using Kind = GlobalSearchIndex::Kind;
using Category = GlobalSearchIndex::Category;
using Entry = GlobalSearchIndex::Entry;

// These overloads give channels, movies and series one name for their category text, so that
// fillChunk can be a single template. They return references because fillChunk keeps a pointer to
// the last text.
const QString &categoryOf(const Channel &channel) {
    return channel.group();
}
const QString &categoryOf(const VodItem &movie) {
    return movie.category();
}
const QString &categoryOf(const SeriesItem &series) {
    return series.category();
}

// The categories one chunk met, numbered locally until the chunks are joined.
struct LocalCategories {
    // Each chunk has its own table, so workers can number categories without a lock.
    QHash<QString, std::uint32_t> ids;
    std::vector<Category> list;

    std::uint32_t idOf(const QString &text) {
        auto found = ids.constFind(text);
        if (found != ids.constEnd()) return *found;
        // An id shares its 32 bits with kAdultNameBit, the top one, so ids must stay below that
        // bit or they would read as an adult name.
        if (list.size() >= GlobalSearchIndex::kAdultNameBit) throw std::length_error("too many categories to index");
        const auto id = static_cast<std::uint32_t>(list.size());
        ids.insert(text, id);
        list.push_back(Category{.id = text});
        return id;
    }
};

// Catalogue texts are mostly Latin: one byte a unit halves what every scan reads.
void narrowIfLatin1(Chunk &chunk) {
    // Collects the high bytes of all units without branching. A single unit such as U+0416 leaves
    // 0x0400 here and keeps the whole chunk wide.
    char16_t highBits = 0;
    for (const char16_t unit : chunk.wideTexts)
        highBits |= unit & 0xFF00;
    if (highBits != 0) return;
    chunk.isNarrow = true;
    // One byte replaces one unit, so the start offsets already stored in the entries stay valid.
    chunk.narrowTexts.resize(chunk.wideTexts.size());
    for (std::size_t i = 0; i < chunk.wideTexts.size(); ++i)
        chunk.narrowTexts[i] = static_cast<char>(chunk.wideTexts[i]);
    // Swapping with an empty string releases the buffer, whereas clear() may keep its capacity.
    std::u16string().swap(chunk.wideTexts);
}

template <typename Record>
void fillChunk(Chunk &chunk, LocalCategories &local, const std::vector<std::shared_ptr<const Record>> &items) {
    // Records are separate heap objects, so each one is prefetched eight items before it is read.
    constexpr std::size_t kRecordAhead = 8;
    const std::size_t first = chunk.firstItem;
    const std::size_t count = chunk.itemCount();
    std::size_t units = 0;
    for (std::size_t i = 0; i < count; ++i)
        units += static_cast<std::size_t>(items[first + i]->searchText().size()) + 1;
    // The offsets are 32-bit, and the closing entry stores the full length, so the total with one
    // separator per item has to fit. The same sum lets the reserve above the loop cover all
    // appends.
    if (units >= GlobalSearchIndex::kPrimaryOutOfLine) throw std::length_error("searched texts too long to index");
    std::u16string &texts = chunk.wideTexts;
    texts.reserve(units);

    const QString *lastCategory = nullptr;
    std::uint32_t lastCategoryId = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (i + kRecordAhead < count) __builtin_prefetch(items[first + i + kRecordAhead].get());
        const Record &record = *items[first + i];
        const QString &haystack = record.searchText();
        const QString &primary = record.normalizedName();
        GlobalSearchIndex::Entry &entry = chunk.entries[i];
        entry.start = static_cast<std::uint32_t>(texts.size());
        texts.append(reinterpret_cast<const char16_t *>(haystack.utf16()), static_cast<std::size_t>(haystack.size()));
        texts.push_back(GlobalSearchIndex::kSeparator);
        // When the haystack begins with the primary text, its length is enough to find it again.
        // For the haystack "abc news sport" and the primary "abc news" the entry stores 8 and no
        // copy.
        if (haystack.startsWith(primary)) {
            entry.primaryLength = static_cast<std::uint32_t>(primary.size());
        } else {
            entry.primaryLength = GlobalSearchIndex::kPrimaryOutOfLine;
            // Items are visited in ascending order, which keeps this list sorted for the binary
            // search in Chunk::primary.
            chunk.outOfLinePrimaries.emplace_back(static_cast<std::uint32_t>(i), primary);
        }

        // Builders share one text among the items of a category, so a repeat is mostly the same object.
        const QString &category = categoryOf(record);
        // Comparing address and size avoids hashing the text. Equal text held in another buffer
        // just takes the slower way through idOf and gets the same id.
        const bool repeated = lastCategory != nullptr && lastCategory->constData() == category.constData() &&
                              lastCategory->size() == category.size();
        const std::uint32_t categoryId = repeated ? lastCategoryId : local.idOf(category);
        lastCategory = &category;
        lastCategoryId = categoryId;
        const bool adultName = ParentalControlPolicy::isAdultText(record.name());
        // The flag and the id share one field: category 5 with an adult name is stored as
        // 0x80000005.
        entry.category = categoryId | (adultName ? GlobalSearchIndex::kAdultNameBit : 0);
        Category &counted = local.list[categoryId];
        ++counted.itemCount;
        if (adultName) ++counted.adultNameCount;
    }
    // The closing entry marks where the last haystack ends. The texts "ab" and "cde" are stored as
    // "ab\ncde\n" with the starts 0, 3 and 7.
    chunk.entries[count].start = static_cast<std::uint32_t>(texts.size());
    narrowIfLatin1(chunk);
}

// One chunk's part of the build: which kind, which chunk, and the categories it met.
struct ChunkJob {
    Kind *kind = nullptr;
    std::size_t chunk = 0;
    LocalCategories categories;
    std::vector<std::uint32_t> globalIds; // local id -> id in the kind
};

void planChunks(Kind &kind, ContentSection section, std::size_t itemCount, std::size_t chunkItems,
                std::vector<ChunkJob> &jobs) {
    kind.section = section;
    kind.chunkItems = chunkItems;
    kind.itemCount = itemCount;
    // Rounds up: 40000 items in chunks of 16384 give 3 chunks, the last with 7232 items. No items
    // give no chunks, so a chunk is never empty. `chunkItems` must not be zero.
    kind.chunks.resize((itemCount + chunkItems - 1) / chunkItems);
    for (std::size_t c = 0; c < kind.chunks.size(); ++c) {
        Chunk &chunk = kind.chunks[c];
        chunk.firstItem = c * chunkItems;
        // One extra entry for the closing start, which itemCount() subtracts again.
        chunk.entries.resize(std::min(chunkItems, itemCount - chunk.firstItem) + 1);
        ChunkJob &job = jobs.emplace_back();
        job.kind = &kind;
        job.chunk = c;
    }
}

// Numbers the categories of a kind in order of first appearance across its chunks and adds up their counts.
void joinCategories(std::vector<ChunkJob> &jobs) {
    // Jobs are in chunk order, so the numbering does not depend on which worker finished first. If
    // chunk 0 met News and Sport and chunk 1 met Sport and Kids, their tables become {0, 1} and
    // {1, 2}.
    for (ChunkJob &job : jobs) {
        QHash<QString, std::uint32_t> &ids = job.kind->categoryIds;
        job.globalIds.reserve(job.categories.list.size());
        for (const Category &local : job.categories.list) {
            auto found = ids.constFind(local.id);
            std::uint32_t id = 0;
            if (found != ids.constEnd()) {
                id = *found;
            } else {
                id = static_cast<std::uint32_t>(job.kind->categories.size());
                ids.insert(local.id, id);
                job.kind->categories.push_back(Category{.id = local.id});
            }
            // Taken after the push_back above, which may reallocate the vector and would
            // invalidate an earlier reference.
            Category &joined = job.kind->categories[id];
            joined.itemCount += local.itemCount;
            joined.adultNameCount += local.adultNameCount;
            job.globalIds.push_back(id);
        }
    }
}

// Counts capacity and not size, since reserved memory is held too. Out-of-line primaries count as
// string handles, without their characters.
std::size_t chunkBytes(const Chunk &chunk) {
    std::size_t bytes = sizeof(Chunk) + chunk.narrowTexts.capacity() + chunk.wideTexts.capacity() * sizeof(char16_t) +
                        chunk.entries.capacity() * sizeof(GlobalSearchIndex::Entry) +
                        chunk.outOfLinePrimaries.capacity() * sizeof(chunk.outOfLinePrimaries[0]);
    return bytes;
}

} // namespace

QString GlobalSearchIndex::Chunk::haystack(std::size_t item) const {
    const std::uint32_t start = entries[item].start;
    // The next entry's start lies one past the separator, hence the extra 1: with the starts 3 and
    // 7 the length is 3. The closing entry makes this work for the last item as well.
    const auto length = static_cast<qsizetype>(entries[item + 1].start - start - 1);
    if (isNarrow) return QString::fromLatin1(narrowTexts.data() + start, length);
    return QStringView(wideTexts.data() + start, length).toString();
}

QString GlobalSearchIndex::Chunk::primary(std::size_t item) const {
    const std::uint32_t length = entries[item].primaryLength;
    if (length != kPrimaryOutOfLine) return haystack(item).left(static_cast<qsizetype>(length));
    // fillChunk adds a pair for each item it marks as out of line, so the search finds an exact
    // match for such an item.
    const auto found = std::lower_bound(outOfLinePrimaries.begin(), outOfLinePrimaries.end(), item,
                                        [](const auto &entry, std::size_t wanted) { return entry.first < wanted; });
    return found->second;
}

// The document must not be null. The index shares its ownership, which keeps the records alive for
// as long as the index exists.
std::shared_ptr<const GlobalSearchIndex> GlobalSearchIndex::build(PlaylistDocumentPtr document,
                                                                  const ChunkRunner &runChunks, std::size_t chunkItems,
                                                                  const std::atomic_bool *canceled) {
    // The constructor is private, so std::make_shared cannot call it.
    std::shared_ptr<GlobalSearchIndex> index(new GlobalSearchIndex());
    index->m_document = std::move(document);
    const PlaylistDocument &doc = *index->m_document;
    // A chunk size of zero would divide by zero in planChunks and chunkOf.
    chunkItems = std::max<std::size_t>(chunkItems, 1);

    std::vector<ChunkJob> jobs;
    planChunks(index->m_channels, ContentSection::liveTv, doc.channels().size(), chunkItems, jobs);
    planChunks(index->m_movies, ContentSection::movies, doc.movies().size(), chunkItems, jobs);
    planChunks(index->m_series, ContentSection::series, doc.series().size(), chunkItems, jobs);

    runChunksChecked(
        runChunks, static_cast<int>(jobs.size()),
        [&](int j) {
            ChunkJob &job = jobs[static_cast<std::size_t>(j)];
            Chunk &chunk = job.kind->chunks[job.chunk];
            // The address of the kind tells which record list the job belongs to.
            if (job.kind == &index->m_channels)
                fillChunk(chunk, job.categories, doc.channels());
            else if (job.kind == &index->m_movies)
                fillChunk(chunk, job.categories, doc.movies());
            else
                fillChunk(chunk, job.categories, doc.series());
        },
        canceled);

    joinCategories(jobs);

    // Renumbering the items and testing the category names are independent per chunk and per kind.
    const std::array<Kind *, 3> kinds{&index->m_channels, &index->m_movies, &index->m_series};
    // The job numbers run past the chunks: with 5 chunks, 0 to 4 renumber entries and 5 to 7 test
    // the category names of channels, movies and series.
    runChunksChecked(
        runChunks, static_cast<int>(jobs.size() + kinds.size()),
        [&](int j) {
            if (static_cast<std::size_t>(j) >= jobs.size()) {
                // Each distinct category text is tested once here, however many items carry it.
                for (Category &category : kinds[static_cast<std::size_t>(j) - jobs.size()]->categories)
                    category.isAdult = ParentalControlPolicy::isAdultText(category.id);
                return;
            }
            ChunkJob &job = jobs[static_cast<std::size_t>(j)];
            Chunk &chunk = job.kind->chunks[job.chunk];
            for (std::size_t i = 0; i < chunk.itemCount(); ++i) {
                Entry &entry = chunk.entries[i];
                // Replaces the local id and keeps the adult bit: local id 0 with the bit set and
                // global id 1 becomes 0x80000001.
                entry.category = job.globalIds[entry.categoryId()] | (entry.category & kAdultNameBit);
            }
        },
        canceled);
    return index;
}

std::size_t GlobalSearchIndex::memoryBytes() const {
    std::size_t bytes = sizeof(GlobalSearchIndex);
    for (const Kind *kind : {&m_channels, &m_movies, &m_series}) {
        for (const Chunk &chunk : kind->chunks)
            bytes += chunkBytes(chunk);
        // The hash table's share is an estimate made from its capacity.
        bytes += kind->categories.capacity() * sizeof(Category) +
                 static_cast<std::size_t>(kind->categoryIds.capacity()) * (sizeof(QString) + 2 * sizeof(std::uint32_t));
    }
    return bytes;
}

} // namespace nimbral
