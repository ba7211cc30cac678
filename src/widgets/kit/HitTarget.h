#pragma once

// The least size of anything a user clicks. A label-sized control (a line of
// 10- or 11-point text) is a strip a pointer has to be aimed at; every
// control is at least this tall, its label centred in the extra room.

#include <algorithm>

namespace pierlane::HitTarget {

inline constexpr int minimumHeight = 24;

// `height` raised to the least a control may be.
constexpr int height(int height) { return std::max(height, minimumHeight); }

} // namespace pierlane::HitTarget
