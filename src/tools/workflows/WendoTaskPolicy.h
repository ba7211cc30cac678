#pragma once

// Which recipes a selection of inspected files allows, and the plan of
// titled steps a recipe gives. The window model, the window and the executor
// all ask these two functions, so the plan that runs is exactly the plan the
// user reviewed. Pure apart from asking which formats this machine can write
// (asked for all-image selections only, anew on every call); any thread.

#include "tools/workflows/WendoTaskValues.h"

#include <functional>

namespace pierlane {

class ImageCodecs;

namespace WendoTaskPolicy {

// The converter's capabilities now, asked only when a selection needs them.
using Capabilities = std::function<QList<FileConversionCapability>()>;
// FileConversionCapability::current over `codecs`.
Capabilities capabilitiesOf(const ImageCodecs& codecs);

// Files in one selection.
inline constexpr qsizetype maximumFiles = 12;

// The offered recipes in their declaration order, possibly none: images get
// the conversions whose formats can be written (combining only from two
// images on), two or more PDFs get combining, presentations get the export;
// an empty, oversized, mixed or repeating selection gets nothing.
QList<WendoTaskRecipe> recipes(const QList<WendoTaskFile>& files, const Capabilities& capabilities);

// The plan of `recipe` over `files` as given; invalidPlan when the recipe is
// not offered for them.
WendoTaskOutcome<WendoTaskPlan> plan(WendoTaskRecipe recipe, const QList<WendoTaskFile>& files,
                                     const Capabilities& capabilities);

} // namespace WendoTaskPolicy

} // namespace pierlane
