#pragma once

// How many heaps the C library's allocator keeps for this process's threads.
// Left alone, glibc gives threads that allocate at the same moment heaps of
// their own, up to eight for each core: a start-up that runs its first jobs
// on several pool threads at once leaves each of them a heap with a few
// hundred kilobytes touched and mostly free, kept for the life of the dock.
// The dock's threads spend nearly all their time waiting, so two heaps (the
// main thread's and one the others share) serve them as well.
//
// Blocks of a megabyte and more (pictures, an encoder's frames) are mapped
// on their own and go back to the system when freed. Left alone, glibc
// raises that bound to the size of each such block freed, up to 32 MB:
// after a video export's first picture is freed, the next pictures come
// from the heaps, where their freed space stays resident and scattered: the
// export's peak then varies by a dozen megabytes with the order in which its
// threads free them.

namespace pierlane::HeapArenas {

// The most heaps the allocator makes from here on.
inline constexpr int most = 2;
// The smallest block mapped on its own, in bytes.
inline constexpr int ownMappingBytes = 1024 * 1024;

// Bounds the allocator's heaps to `most` and maps every block of
// `ownMappingBytes` or more on its own. Call first thing in the process,
// before any thread starts, so that no thread has a heap of its own already.
void bound();

} // namespace pierlane::HeapArenas
