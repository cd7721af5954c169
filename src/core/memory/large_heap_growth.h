#pragma once

namespace nimbral {

// While one lives, the heap grows in large steps. Building or saving a library of a million entries allocates
// hundreds of megabytes in small pieces, on threads whose heaps start small; grown a little at a time, each
// step its own system call and, with huge pages asked for, its own advice, the heap's growth took longer than
// the work itself. Outside such work the
// usual small steps keep memory at rest low. Scopes may nest and overlap on any threads; a growth step given
// in GLIBC_TUNABLES is left alone.
class LargeHeapGrowth {
public:
    LargeHeapGrowth();
    ~LargeHeapGrowth();
    LargeHeapGrowth(const LargeHeapGrowth &) = delete;
    LargeHeapGrowth &operator=(const LargeHeapGrowth &) = delete;
};

} // namespace nimbral
