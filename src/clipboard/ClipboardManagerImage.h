#pragma once

// Small PNG thumbnails from untrusted image bytes, with limits on the input
// size, the format and the pixel count checked before anything is decoded,
// and the preparation of a captured snapshot into a history item. Pure;
// callable from any thread.

#include "clipboard/ClipboardManagerItem.h"
#include "clipboard/ClipboardManagerSnapshot.h"

#include <QByteArray>

#include <optional>

namespace pierlane::ClipboardManagerImage {

inline constexpr int captureInputLimit = 4194304;
inline constexpr int largestSide = 16384;
inline constexpr qint64 largestArea = 40000000;
inline constexpr int thumbnailSide = 640;
inline constexpr int thumbnailLimit = 1048576;

// A PNG whose longer side is at most 640 pixels, orientation applied; nothing
// when the data is empty or over `inputLimit`, not PNG, JPEG, TIFF, GIF,
// HEIF or WebP, of a side outside 1 ... 16384 or an area over 40,000,000
// pixels, undecodable, or its PNG over 1,048,576 bytes.
std::optional<QByteArray> thumbnail(const QByteArray& data, int inputLimit);

// The history item of a captured snapshot, with a thumbnail of its PNG or
// TIFF data; nothing when the policy refuses it or an image copy yields no
// thumbnail.
std::optional<ClipboardManagerItem> prepare(const ClipboardManagerSnapshot& snapshot);

} // namespace pierlane::ClipboardManagerImage
