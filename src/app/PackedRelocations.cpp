// The optimised link packs the executable's relative relocations (DT_RELR):
// the loader reads the whole relocation table at every start, and the tens of
// thousands of relative entries, three words each, stayed resident for the
// life of the dock. Packed, they take a few kilobytes.
//
// The C library's loader takes a packed table only from an object that names
// the library version that brought packed tables in; newer linkers add that
// name by themselves, the one here does not, so this weak reference to the
// version's own symbol does. It resolves to nothing and is never read. The
// build defines PIERLANE_PACKED_RELOCATIONS where a program made so runs.

#ifdef PIERLANE_PACKED_RELOCATIONS
extern "C" char pierlane_packed_relocations_version __attribute__((weak));
__asm__(".symver pierlane_packed_relocations_version, GLIBC_ABI_DT_RELR@GLIBC_ABI_DT_RELR");

namespace pierlane {
namespace {
[[gnu::used]] char* const packedRelocationsVersionReference = &pierlane_packed_relocations_version;
} // namespace
} // namespace pierlane
#endif
