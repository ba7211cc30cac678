#pragma once

// How many heaps the C library's allocator keeps for this process's threads.
// Left alone, glibc gives threads that allocate at the same moment heaps of
// their own, up to eight for each core: a start-up that runs its first jobs
// on several pool threads at once leaves each of them a heap with a few
// hundred kilobytes touched and mostly free, kept for the life of the dock.
// The dock's threads spend nearly all their time waiting, so two heaps (the
// main thread's and one the others share) serve them as well.

namespace pierlane::HeapArenas {

// The most heaps the allocator makes from here on.
inline constexpr int most = 2;

// Bounds the allocator's heaps to `most`. Call first thing in the process,
// before any thread starts, so that no thread has a heap of its own already.
void bound();

} // namespace pierlane::HeapArenas
