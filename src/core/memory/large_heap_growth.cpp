/*
 * Counts the open scopes under a mutex and changes glibc's process-wide top pad when the first one
 * opens and when the last one closes; without glibc it does nothing.
 */
#include "core/memory/large_heap_growth.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace nimbral {

namespace {

#ifdef __GLIBC__
constexpr int kLargeStep = 64 * 1024 * 1024;
constexpr int kUsualStep = 128 * 1024; // glibc's own default

std::mutex scopesMutex;
int openScopes = 0;

bool stepGivenByUser() {
    // Read only once, so a scope's constructor and destructor decide alike and the count stays
    // balanced.
    static const bool given = [] {
        const char *tunables = std::getenv("GLIBC_TUNABLES");
        return tunables != nullptr && std::strstr(tunables, "glibc.malloc.top_pad") != nullptr;
    }();
    return given;
}
#endif

} // namespace

LargeHeapGrowth::LargeHeapGrowth() {
#ifdef __GLIBC__
    if (stepGivenByUser()) return;
    const std::lock_guard lock(scopesMutex);
    if (openScopes++ == 0) mallopt(M_TOP_PAD, kLargeStep);
#endif
}

LargeHeapGrowth::~LargeHeapGrowth() {
#ifdef __GLIBC__
    if (stepGivenByUser()) return;
    const std::lock_guard lock(scopesMutex);
    if (--openScopes == 0) mallopt(M_TOP_PAD, kUsualStep);
#endif
}

} // namespace nimbral
