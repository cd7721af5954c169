#pragma once

#include <QStringView>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace nimbral::text {

namespace detail {

// Per-process secrets drawn from Qt's random hash seed, so texts that collide can only be found by
// someone who knows this process's seed.
struct TextHashSecrets {
    uint64_t seed;
    uint64_t first;
    uint64_t second;
};
TextHashSecrets makeTextHashSecrets();
inline const TextHashSecrets &textHashSecrets() {
    static const TextHashSecrets secrets = makeTextHashSecrets();
    return secrets;
}

// The 128-bit product folded to 64 bits: every bit of either factor reaches most bits of the result.
inline uint64_t foldedProduct(uint64_t a, uint64_t b) {
    const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
    return static_cast<uint64_t>(product) ^ static_cast<uint64_t>(product >> 64);
}

inline uint64_t load64(const unsigned char *bytes) {
    uint64_t value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

inline uint64_t load32(const unsigned char *bytes) {
    uint32_t value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

} // namespace detail

// A seeded hash of bytes for in-memory tables, inlined where qHash is a call into Qt: sixteen bytes take one
// multiplication. Not stable across runs; equal bytes hash equal within one process.
inline std::size_t seededByteHash(const void *data, std::size_t length) {
    const detail::TextHashSecrets &secrets = detail::textHashSecrets();
    const auto *bytes = static_cast<const unsigned char *>(data);
    uint64_t state = secrets.seed;
    uint64_t a = 0;
    uint64_t b = 0;
    if (length > 16) {
        std::size_t rest = length;
        for (; rest > 16; rest -= 16, bytes += 16)
            state = detail::foldedProduct(detail::load64(bytes) ^ secrets.first, detail::load64(bytes + 8) ^ state);
        // The last sixteen bytes, overlapping what was mixed when the length is no multiple of sixteen.
        a = detail::load64(bytes + rest - 16);
        b = detail::load64(bytes + rest - 8);
    } else if (length >= 8) {
        a = detail::load64(bytes);
        b = detail::load64(bytes + length - 8);
    } else if (length >= 4) {
        a = detail::load32(bytes);
        b = detail::load32(bytes + length - 4);
    } else if (length > 0) {
        // The first, middle and last byte: every byte of one to three.
        a = static_cast<uint64_t>(bytes[0]) << 16 | static_cast<uint64_t>(bytes[length / 2]) << 8 | bytes[length - 1];
    }
    return detail::foldedProduct(secrets.second ^ length,
                                 detail::foldedProduct(a ^ secrets.first, b ^ state ^ secrets.second));
}

// seededByteHash of the code units.
inline std::size_t seededTextHash(QStringView text) {
    return seededByteHash(text.utf16(), static_cast<std::size_t>(text.size()) * sizeof(char16_t));
}

} // namespace nimbral::text
