#pragma once

#include <QHashFunctions>
#include <QString>
#include <cstddef>

namespace nimbral {

// One picture as a view asks for it: the same address decoded for another width is another picture.
struct ArtworkKey {
    QString address;
    int decodeWidth = 0;
    bool operator==(const ArtworkKey &) const = default;
};

struct ArtworkKeyHash {
    std::size_t operator()(const ArtworkKey &key) const noexcept { return qHashMulti(0, key.address, key.decodeWidth); }
};

} // namespace nimbral
