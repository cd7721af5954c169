#include "application/catalogue_sort.h"

#include <QtGlobal>

namespace nimbral::catalogue {

namespace {

struct OneThread : QThreadPool {
    OneThread() { setMaxThreadCount(1); }
};

Q_GLOBAL_STATIC(OneThread, catalogueSortThread)

constexpr qsizetype kHeadUnits = 8;

std::uint64_t packedUnits(const char16_t *text, qsizetype size, qsizetype from) {
    std::uint64_t packed = 0;
    for (qsizetype i = from; i < from + 4; ++i)
        packed = (packed << 16) | (i < size ? text[i] : 0u);
    return packed;
}

void readHead(TitleSortKey &key, qsizetype from) {
    key.head[0] = packedUnits(key.text, key.size, from);
    key.head[1] = packedUnits(key.text, key.size, from + 4);
}

// Order by the eight units from `from` on: a title that ends among them comes before one that goes on with
// the same units (its padding is zeros, so it can only tie with zeros), shorter first; then the position.
struct HeadBefore {
    qsizetype windowEnd;
    bool operator()(const TitleSortKey &a, const TitleSortKey &b) const {
        if (a.head[0] != b.head[0]) return a.head[0] < b.head[0];
        if (a.head[1] != b.head[1]) return a.head[1] < b.head[1];
        const qsizetype aEnd = std::min(a.size, windowEnd);
        const qsizetype bEnd = std::min(b.size, windowEnd);
        if (aEnd != bEnd) return aEnd < bEnd;
        return a.position < b.position;
    }
};

bool sameHead(const TitleSortKey &a, const TitleSortKey &b) {
    return a.head[0] == b.head[0] && a.head[1] == b.head[1];
}

} // namespace

QThreadPool &sortThread() {
    return *catalogueSortThread;
}

TitleSortKey titleSortKey(QStringView title, std::size_t position) {
    TitleSortKey key{{0, 0}, reinterpret_cast<const char16_t *>(title.utf16()), title.size(), position};
    readHead(key, 0);
    return key;
}

// Sorted by the first eight units, then each run that ties on them and goes on past them by the next eight,
// and so on: each title's text is read once per level it reaches, not once per comparison.
void sortTitleKeys(std::vector<TitleSortKey> &keys) {
    struct Run {
        std::size_t first;
        std::size_t last;
        qsizetype from;
    };
    std::vector<Run> runs{{0, keys.size(), 0}};
    while (!runs.empty()) {
        const Run run = runs.back();
        runs.pop_back();
        const auto begin = keys.begin() + static_cast<std::ptrdiff_t>(run.first);
        const auto end = keys.begin() + static_cast<std::ptrdiff_t>(run.last);
        if (run.from > 0) {
            for (auto key = begin; key != end; ++key)
                readHead(*key, run.from);
        }
        const qsizetype windowEnd = run.from + kHeadUnits;
        std::sort(begin, end, HeadBefore{windowEnd});
        for (std::size_t i = run.first; i < run.last;) {
            std::size_t j = i + 1;
            // Among equal heads, titles that reach the window's end come last; those that tie go a level deeper.
            if (keys[i].size >= windowEnd) {
                while (j < run.last && keys[j].size >= windowEnd && sameHead(keys[i], keys[j]))
                    ++j;
                if (j - i > 1) runs.push_back({i, j, windowEnd});
            }
            i = j;
        }
    }
}

void sortNumericKeys(std::vector<NumericSortKey> &keys) {
    std::sort(keys.begin(), keys.end(), [](const NumericSortKey &a, const NumericSortKey &b) {
        if (a.key != b.key) return a.key > b.key;
        if (a.number != b.number) return a.number < b.number;
        return a.position < b.position;
    });
}

} // namespace nimbral::catalogue
