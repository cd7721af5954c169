#pragma once

#include <atomic>
#include <functional>

namespace nimbral {

// Runs body(0) … body(count - 1), in any order and possibly at the same time, and returns when all have
// run. Bodies must not throw. The global search splits its work into chunks through one of these, so tests
// can run the same work in one thread.
using ChunkRunner = std::function<void(int count, const std::function<void(int)> &body)>;

// One after the other, in the calling thread.
ChunkRunner sequentialChunkRunner();
// Spread over a pool of its own that leaves a core to the UI thread; the calling thread takes chunks too.
ChunkRunner threadPoolChunkRunner();

// Runs the chunks through `runChunks`, skipping those not yet started once `canceled` is set. Afterwards
// throws OperationCanceledException when it was set, else the first exception a body threw.
void runChunksChecked(const ChunkRunner &runChunks, int count, const std::function<void(int)> &body,
                      const std::atomic_bool *canceled);

} // namespace nimbral
