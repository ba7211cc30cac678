#pragma once

// The rules every caption list of an edit satisfies, for the lists the
// editor reads, trims or writes.

#include "recorder/render/RecorderCaption.h"

#include <QString>

#include <vector>

namespace pierlane::RecorderCaptionValidation {

// Throws RecorderCaptionException, the first failure deciding: more than
// 2,000 captions (tooManyCaptions); a repeated id (invalidSRT); then per
// caption in list order times that are not finite with 0 <= start < end <=
// 86,400 (invalidTiming), then the text rule. The list need not be sorted
// and captions may overlap; an empty list passes.
void validate(const std::vector<RecorderCaption>& captions);

// Throws RecorderCaptionException(invalidText) unless the text is not
// empty, holds at most 2,000 characters (grapheme clusters) and 8,000 UTF-8
// bytes, no control or format character but the line feed, and no line that
// is empty or blank.
void validateText(const QString& text);

// The characters of `text` as the caption limits count them: extended
// grapheme clusters.
qsizetype characterCount(const QString& text);

} // namespace pierlane::RecorderCaptionValidation
