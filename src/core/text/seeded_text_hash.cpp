/*
 * Derives the three words that key the hash by stepping one generator state, started from Qt's
 * global hash seed.
 */
#include "core/text/seeded_text_hash.h"

#include <QHashFunctions>

namespace nimbral::text::detail {

namespace {

// splitmix64: spreads one seed into well-mixed, distinct words.
uint64_t nextSecret(uint64_t &state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

} // namespace

TextHashSecrets makeTextHashSecrets() {
    uint64_t state = QHashSeed::globalSeed();
    TextHashSecrets secrets{};
    secrets.seed = nextSecret(state);
    // Setting the low bit keeps either word from ever being zero.
    secrets.first = nextSecret(state) | 1;
    secrets.second = nextSecret(state) | 1;
    return secrets;
}

} // namespace nimbral::text::detail
