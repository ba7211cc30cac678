#pragma once

// fontconfig's configuration and font list, which Qt's font database reads
// the first time a text is measured. fontconfig keeps them once per process,
// and loading them needs no application object, so the launch starts it
// while Qt connects to the display instead of after.

namespace pierlane::FontConfiguration {

// Loads the configuration and the font list of this session, if not loaded
// yet; from any thread, at any time (fontconfig guards its own loading).
void load();

} // namespace pierlane::FontConfiguration
