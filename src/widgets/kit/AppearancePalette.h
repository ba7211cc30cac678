#pragma once

// The colours a window takes in the dark or the light appearance, for
// windows whose look is chosen rather than taken from the system's (the
// developer previews and renders).

#include <QPalette>

namespace pierlane::AppearancePalette {

QPalette palette(bool dark);

} // namespace pierlane::AppearancePalette
