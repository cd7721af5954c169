#pragma once

#include "core/async/parallel_for.h"
#include "domain/models/channel.h"
#include "domain/models/ordered_map.h"
#include "domain/models/playlist_category.h"
#include "domain/models/playlist_document.h"
#include "domain/models/series_item.h"
#include "domain/models/vod_item.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <vector>

// A document's item lists, categories and id indexes built from batches of records made on several threads,
// with the result building them one record at a time in batch order would give.
namespace nimbral {

namespace list_assembly {

inline const QString &groupOf(const Channel &channel) {
    return channel.group();
}
inline const QString &groupOf(const VodItem &movie) {
    return movie.category();
}
inline const QString &groupOf(const SeriesItem &series) {
    return series.category();
}

} // namespace list_assembly

// The records of one batch, with what indexing and grouping them needs of each, worked out on the thread that
// built them while they are still at hand: a few bytes a record, as everything made here stays allocated
// until the document is built.
template <typename Item> struct BatchRecords {
    using Ptr = std::shared_ptr<const Item>;
    struct Group {
        std::size_t hash = 0;
        std::size_t size = 0;
    };

    std::vector<Ptr> items;
    std::vector<std::size_t> idHashes;
    OrderedMap<QString, Group> groups;  // by category text, in order of first appearance
    std::vector<std::uint32_t> groupAt; // of each item, its position in `groups`

    void share() {
        idHashes.reserve(items.size());
        groupAt.reserve(items.size());
        // Items of one category mostly come together.
        const QString *lastName = nullptr;
        std::uint32_t last = 0;
        for (const Ptr &item : items) {
            idHashes.push_back(OrderedMap<QString, Ptr>::hashOf(item->id()));
            const QString &name = list_assembly::groupOf(*item);
            if (lastName == nullptr || name != *lastName) {
                const std::size_t hash = OrderedMap<QString, Group>::hashOf(name);
                std::ptrdiff_t at = groups.positionOf(name, hash);
                if (at < 0) {
                    groups.insertOrAssign(name, Group{hash, 0}, hash);
                    at = static_cast<std::ptrdiff_t>(groups.size() - 1);
                }
                last = static_cast<std::uint32_t>(at);
                lastName = &name;
            }
            ++groups.valueAt(last).size;
            groupAt.push_back(last);
        }
    }
};

// Runs the jobs at once, as many at a time as this thread may use cores; the first failure is rethrown.
inline void runTogether(const std::vector<std::function<void()>> &jobs) {
    parallelFor(jobs.size(), [&jobs](std::size_t job) { jobs[job](); });
}

// Calls visit(batch, i) for each record of the batches in order. The records lie all over memory and each
// visit mostly waits for its record and id to arrive; asking for them some records ahead hides that.
namespace list_assembly {

template <typename Item, typename Visit>
void forEachRecord(const std::vector<BatchRecords<Item> *> &batches, Visit &&visit) {
    constexpr std::size_t kRecordAhead = 16;
    constexpr std::size_t kIdAhead = 8;
    for (std::size_t b = 0; b < batches.size(); ++b) {
        const auto &items = batches[b]->items;
        const std::size_t count = items.size();
        for (std::size_t i = 0; i < count; ++i) {
            if (i + kRecordAhead < count) __builtin_prefetch(items[i + kRecordAhead].get());
            if (i + kIdAhead < count) __builtin_prefetch(items[i + kIdAhead]->id().constData());
            visit(b, i);
        }
    }
}

} // namespace list_assembly

// One item list of the document, taken from the batches of the occurrence it ends up with.
template <typename Item, typename ById> class ListAssembly {
public:
    using Ptr = std::shared_ptr<const Item>;
    using List = std::vector<Ptr>;

    explicit ListAssembly(std::vector<BatchRecords<Item> *> batches) : m_batches(std::move(batches)) {
        for (const BatchRecords<Item> *batch : m_batches)
            m_count += batch->items.size();
    }

    // Jobs that only read the batches, so they may run together.
    void addSharingJobs(std::vector<std::function<void()>> &jobs, bool withIdSet) {
        if (m_count == 0) return; // the document shares one empty index
        jobs.emplace_back([this] { makeGroups(); });
        jobs.emplace_back([this] { makeIndex(); });
        if (withIdSet) jobs.emplace_back([this] { makeIdSet(); });
    }
    // Once those have ended: moves the records themselves out of the batches.
    void addTakingJob(std::vector<std::function<void()>> &jobs) {
        jobs.emplace_back([this] {
            m_items->reserve(m_count);
            for (BatchRecords<Item> *batch : m_batches)
                std::move(batch->items.begin(), batch->items.end(), std::back_inserter(*m_items));
        });
    }

    std::shared_ptr<const List> items() const { return m_items; }
    int64_t count() const { return static_cast<int64_t>(m_count); }

    // The virtual entries first, then one real category per group.
    PlaylistCategoryListPtr categories(std::initializer_list<PlaylistCategory::Fields> virtualEntries) const {
        auto categories = std::make_shared<PlaylistCategoryList>();
        categories->reserve(virtualEntries.size() + m_groups.size());
        for (const PlaylistCategory::Fields &entry : virtualEntries)
            categories->push_back(std::make_shared<const PlaylistCategory>(entry));
        for (const auto &[name, members] : m_groups) {
            categories->push_back(std::make_shared<const PlaylistCategory>(
                PlaylistCategory::Fields{name, name, static_cast<int64_t>(members->size()), false}));
        }
        return categories;
    }

    template <typename Map> std::shared_ptr<const Map> byCategory() const {
        auto map = std::make_shared<Map>();
        map->reserve(m_groups.size());
        for (const auto &[name, members] : m_groups)
            map->insertOrAssign(name, members);
        return map;
    }

    // None for an empty list.
    std::shared_ptr<const ById> byId() const { return m_byId; }
    // None for an empty list and one without an id set.
    std::shared_ptr<const IdSet> idSet() const { return m_idSet; }

private:
    // Groups in order of first appearance, each list sized before it is filled.
    void makeGroups() {
        std::vector<std::vector<std::size_t>> globalAt(m_batches.size()); // of each batch group
        std::vector<std::size_t> sizes;
        for (std::size_t b = 0; b < m_batches.size(); ++b) {
            for (const auto &[name, group] : m_batches[b]->groups) {
                std::ptrdiff_t at = m_groups.positionOf(name, group.hash);
                if (at < 0) {
                    m_groups.insertOrAssign(name, std::make_shared<List>(), group.hash);
                    sizes.push_back(0);
                    at = static_cast<std::ptrdiff_t>(sizes.size() - 1);
                }
                sizes[static_cast<std::size_t>(at)] += group.size;
                globalAt[b].push_back(static_cast<std::size_t>(at));
            }
        }
        std::vector<List *> lists;
        lists.reserve(sizes.size());
        for (std::size_t g = 0; g < sizes.size(); ++g) {
            lists.push_back(m_groups.entries()[g].second.get());
            lists.back()->reserve(sizes[g]);
        }
        list_assembly::forEachRecord(m_batches, [&](std::size_t b, std::size_t i) {
            const BatchRecords<Item> &batch = *m_batches[b];
            lists[globalAt[b][batch.groupAt[i]]]->push_back(batch.items[i]);
        });
    }

    // In reading order, so a repeated id keeps its first position with the later item.
    void makeIndex() {
        auto index = std::make_shared<ById>();
        index->reserve(m_count);
        list_assembly::forEachRecord(m_batches, [&](std::size_t b, std::size_t i) {
            const BatchRecords<Item> &batch = *m_batches[b];
            index->insertOrAssign(batch.items[i]->id(), batch.items[i], batch.idHashes[i]);
        });
        m_byId = std::move(index);
    }

    void makeIdSet() {
        auto ids = std::make_shared<IdSet>();
        ids->reserve(m_count);
        list_assembly::forEachRecord(m_batches, [&](std::size_t b, std::size_t i) {
            const BatchRecords<Item> &batch = *m_batches[b];
            ids->insert(batch.items[i]->id(), batch.idHashes[i]);
        });
        m_idSet = std::move(ids);
    }

    std::vector<BatchRecords<Item> *> m_batches;
    std::size_t m_count = 0;
    std::shared_ptr<List> m_items = std::make_shared<List>();
    OrderedMap<QString, std::shared_ptr<List>> m_groups;
    std::shared_ptr<const ById> m_byId;
    std::shared_ptr<const IdSet> m_idSet;
};

} // namespace nimbral
