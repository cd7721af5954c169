#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

// A gzip member whose deflate data is made of parts that each inflate on their own (no reference into an
// earlier part, each but the last ending on a byte-aligned block boundary), as slices deflated apart and
// joined are. The header's extra field lists the parts' compressed lengths, so a reader can inflate them on
// several threads; readers that do not know the field skip it, as RFC 1952 asks.
namespace nimbral::io::gzip_parts {

// The header of such a member; the index is left out when there are fewer than two parts, or when a part
// or the index would not fit its field.
QByteArray headerWithIndex(std::span<const qint64> partLengths);

// The parts' places in `member`, when it is one whole member with an index whose lengths add up to exactly
// its deflate data; none otherwise.
struct PartPlace {
    qsizetype offset;
    qsizetype length;
};
std::optional<std::vector<PartPlace>> partsOf(QByteArrayView member);

// Inflates the parts on several threads and hands their text to `onText` in order on the calling thread.
// Returns how many bytes were handed over if a part does not inflate on its own as the index claims, or the
// checksum or size in the trailer do not match: only reading the member in order tells what it holds then.
// None when the whole text was handed over and matches the trailer.
std::optional<qint64> inflateInOrder(QByteArrayView member, std::span<const PartPlace> parts,
                                     const std::function<void(QByteArrayView)> &onText);

} // namespace nimbral::io::gzip_parts
