#include "core/io/gzip_parts.h"

#include "core/async/job_threads.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <sched.h>
#include <string>
#include <zlib.h>

namespace nimbral::io::gzip_parts {

namespace {

constexpr char kIndexId[2] = {'N', 'P'};
constexpr qsizetype kFixedHeaderBytes = 10;
constexpr qsizetype kTrailerBytes = 8;
constexpr qsizetype kSubfieldHeadBytes = 4;
constexpr qsizetype kMaxExtraBytes = 0xFFFF;
constexpr qsizetype kMaxParts = (kMaxExtraBytes - kSubfieldHeadBytes) / 4;
constexpr std::uint8_t kFlagExtra = 0x04;
// A part that inflates past this is no part a writer of ours made; reading in order handles it in pieces.
constexpr std::size_t kMaxPartText = std::size_t{1} << 30;

void appendLittleEndian(QByteArray &out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::uint32_t readLittleEndian(const char *at, int bytes) {
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(at[i]);
    return value;
}

struct InflatedPart {
    std::unique_ptr<char[]> text;
    std::size_t capacity = 0;
    std::size_t size = 0;
    std::uint32_t crc = 0;
    bool whole = false; // inflated on its own, ending where the next part can start
    bool done = false;
};

void grow(InflatedPart &part, std::size_t atLeast) {
    const std::size_t capacity = std::max(atLeast, part.capacity * 2);
    auto text = std::make_unique_for_overwrite<char[]>(capacity);
    if (part.size > 0) std::memcpy(text.get(), part.text.get(), part.size);
    part.text = std::move(text);
    part.capacity = capacity;
}

// Raw inflate of one part. A part but the last must end right after a block, on a byte boundary, without
// having ended the stream: then the next part starts exactly where reading in order would go on.
void inflatePart(QByteArrayView deflated, bool last, InflatedPart &part) {
    part.size = 0;
    part.whole = false;
    z_stream s{};
    if (inflateInit2(&s, -15) != Z_OK) throw std::bad_alloc();
    const std::unique_ptr<z_stream, int (*)(z_stream *)> end(&s, inflateEnd);
    s.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(deflated.data()));
    s.avail_in = static_cast<uInt>(deflated.size());
    // Cache text deflates about ten to one.
    if (part.capacity == 0) grow(part, static_cast<std::size_t>(deflated.size()) * 12 + 65536);
    while (true) {
        if (part.size == part.capacity) {
            if (part.capacity >= kMaxPartText) return;
            grow(part, part.capacity + 1);
        }
        s.next_out = reinterpret_cast<Bytef *>(part.text.get() + part.size);
        s.avail_out =
            static_cast<uInt>(std::min<std::size_t>(part.capacity - part.size, std::numeric_limits<uInt>::max()));
        const uInt room = s.avail_out;
        // A part but the last stops at each block's end, to see where the last one ends.
        const int rc = inflate(&s, last ? Z_NO_FLUSH : Z_BLOCK);
        part.size += room - s.avail_out;
        if (rc == Z_MEM_ERROR) throw std::bad_alloc();
        if (rc == Z_STREAM_END) {
            part.whole = last && s.avail_in == 0;
            break;
        }
        if (rc != Z_OK && rc != Z_BUF_ERROR) return;
        if (s.avail_in == 0 && s.avail_out != 0) {
            constexpr int kAtBlockBoundary = 128;
            constexpr int kLastBlock = 64;
            constexpr int kBitsLeft = 63;
            part.whole = !last && (s.data_type & kAtBlockBoundary) != 0 && (s.data_type & kLastBlock) == 0 &&
                         (s.data_type & kBitsLeft) == 0;
            break;
        }
        if (s.avail_in != 0 && s.avail_out != 0 && rc == Z_BUF_ERROR) return;
    }
    part.crc = static_cast<std::uint32_t>(crc32_z(0L, reinterpret_cast<const Bytef *>(part.text.get()), part.size));
}

// Parts inflated on threads of their own a few ahead of the caller, who takes them in order.
class PartInflaters {
public:
    PartInflaters(QByteArrayView member, std::span<const PartPlace> parts) : m_member(member), m_parts(parts) {
        cpu_set_t cores;
        CPU_ZERO(&cores);
        const int available = sched_getaffinity(0, sizeof cores, &cores) == 0 ? CPU_COUNT(&cores) : 1;
        // Two inflate about as fast as one thread cuts the text they hand over; more would only compete with
        // the threads that build from it.
        constexpr std::size_t kMostThreads = 2;
        const std::size_t threads =
            std::clamp<std::size_t>(static_cast<std::size_t>(available) - 1, 1, std::min(kMostThreads, parts.size()));
        m_ahead = 2 * threads;
        m_slots.resize(parts.size());
        for (std::size_t t = 0; t < threads && m_threads.start([this] { work(); }); ++t) {
        }
    }

    ~PartInflaters() {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_changed.notify_all();
        m_threads.join();
    }
    PartInflaters(const PartInflaters &) = delete;
    PartInflaters &operator=(const PartInflaters &) = delete;

    // Waits for part `index`; rethrows what inflating it threw. When no thread could be started, the caller
    // inflates each part itself as it comes to it.
    InflatedPart &take(std::size_t index) {
        std::unique_lock lock(m_mutex);
        m_taken = index;
        if (m_threads.started() == 0) {
            InflatedPart part = takeSpare();
            lock.unlock();
            inflate(index, part);
            return m_slots[index] = std::move(part);
        }
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return m_slots[index].done || m_threads.failed(); });
        m_threads.rethrowFailure();
        return m_slots[index];
    }

    // The text of a part taken goes back for a later part to fill.
    void giveBack(std::size_t index) {
        const std::lock_guard lock(m_mutex);
        InflatedPart &part = m_slots[index];
        m_spare.push_back(std::move(part));
        part = InflatedPart();
    }

private:
    void work() {
        while (true) {
            std::size_t index = 0;
            InflatedPart part;
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [&] {
                    return m_stopping || m_threads.failed() || (m_next < m_slots.size() && m_next < m_taken + m_ahead);
                });
                if (m_stopping || m_threads.failed()) return;
                index = m_next++;
                part = takeSpare();
            }
            inflate(index, part);
            {
                const std::lock_guard lock(m_mutex);
                m_slots[index] = std::move(part);
            }
            m_changed.notify_all();
        }
    }

    // Under the mutex: the text of a part already taken, for the next part to fill.
    InflatedPart takeSpare() {
        if (m_spare.empty()) return InflatedPart();
        InflatedPart part = std::move(m_spare.back());
        m_spare.pop_back();
        return part;
    }

    void inflate(std::size_t index, InflatedPart &part) const {
        const PartPlace place = m_parts[index];
        inflatePart(m_member.sliced(place.offset, place.length), index + 1 == m_parts.size(), part);
        part.done = true;
    }

    QByteArrayView m_member;
    std::span<const PartPlace> m_parts;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<InflatedPart> m_slots;
    std::vector<InflatedPart> m_spare;
    std::size_t m_next = 0;
    std::size_t m_taken = 0;
    std::size_t m_ahead = 0;
    bool m_stopping = false;
    // Last, so the threads stop before what they use goes; a failure wakes the caller and the other threads.
    JobThreads m_threads{[this] {
        { const std::lock_guard lock(m_mutex); }
        m_changed.notify_all();
    }};
};

} // namespace

QByteArray headerWithIndex(std::span<const qint64> partLengths) {
    QByteArray header;
    const bool indexed = partLengths.size() >= 2 && static_cast<qsizetype>(partLengths.size()) <= kMaxParts &&
                         std::all_of(partLengths.begin(), partLengths.end(), [](qint64 length) {
                             return length >= 0 && length <= std::numeric_limits<std::uint32_t>::max();
                         });
    // What deflateInit2 writes for window bits 15 + 16 without deflateSetHeader (no name, no time, Unix),
    // plus the extra field.
    header.append("\x1f\x8b\x08", 3);
    header.append(static_cast<char>(indexed ? kFlagExtra : 0));
    header.append(QByteArray(5, '\0'));
    header.append('\x03');
    if (!indexed) return header;
    const auto indexBytes = static_cast<std::uint32_t>(4 * partLengths.size());
    appendLittleEndian(header, indexBytes + kSubfieldHeadBytes, 2);
    header.append(kIndexId, 2);
    appendLittleEndian(header, indexBytes, 2);
    for (const qint64 length : partLengths)
        appendLittleEndian(header, static_cast<std::uint32_t>(length), 4);
    return header;
}

std::optional<std::vector<PartPlace>> partsOf(QByteArrayView member) {
    if (member.size() < kFixedHeaderBytes + 2 + kTrailerBytes) return std::nullopt;
    const char *bytes = member.data();
    // Only the header our writer makes: any other flag means reading in order.
    if (std::memcmp(bytes, "\x1f\x8b\x08", 3) != 0 || static_cast<std::uint8_t>(bytes[3]) != kFlagExtra)
        return std::nullopt;
    const qsizetype extraBytes = readLittleEndian(bytes + kFixedHeaderBytes, 2);
    const qsizetype dataStart = kFixedHeaderBytes + 2 + extraBytes;
    if (dataStart + kTrailerBytes > member.size()) return std::nullopt;
    // The first subfield must be the index, filling the extra field.
    if (extraBytes < kSubfieldHeadBytes || std::memcmp(bytes + kFixedHeaderBytes + 2, kIndexId, 2) != 0)
        return std::nullopt;
    const qsizetype indexBytes = readLittleEndian(bytes + kFixedHeaderBytes + 4, 2);
    if (indexBytes + kSubfieldHeadBytes != extraBytes || indexBytes % 4 != 0 || indexBytes < 8) return std::nullopt;
    std::vector<PartPlace> parts;
    parts.reserve(static_cast<std::size_t>(indexBytes / 4));
    qsizetype offset = dataStart;
    for (qsizetype at = kFixedHeaderBytes + 6; at < dataStart; at += 4) {
        const qsizetype length = readLittleEndian(bytes + at, 4);
        if (length > member.size() - kTrailerBytes - offset) return std::nullopt;
        parts.push_back({offset, length});
        offset += length;
    }
    if (offset != member.size() - kTrailerBytes) return std::nullopt;
    return parts;
}

std::optional<qint64> inflateInOrder(QByteArrayView member, std::span<const PartPlace> parts,
                                     const std::function<void(QByteArrayView)> &onText) {
    PartInflaters inflaters(member, parts);
    qint64 handedOver = 0;
    uLong crc = crc32(0L, Z_NULL, 0);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        InflatedPart &part = inflaters.take(i);
        if (!part.whole) return handedOver;
        const auto size = static_cast<qint64>(part.size);
        crc = crc32_combine(crc, part.crc, static_cast<z_off_t>(size));
        if (size > 0) onText(QByteArrayView(part.text.get(), size));
        handedOver += size;
        inflaters.giveBack(i);
    }
    const char *trailer = member.data() + member.size() - kTrailerBytes;
    if (readLittleEndian(trailer, 4) != static_cast<std::uint32_t>(crc) ||
        readLittleEndian(trailer + 4, 4) != static_cast<std::uint32_t>(static_cast<quint64>(handedOver) & 0xFFFFFFFFu))
        return handedOver;
    return std::nullopt;
}

} // namespace nimbral::io::gzip_parts
