#pragma once

// The synthetic clipboard history the preview windows and the view renders
// show: a file, an image, a link with a saved title and page image, a note, a
// short address and a link without a preview, newest first, dated three
// minutes apart from 6 October 2026, 12:00:00 UTC, so that every render is
// the same. No file, network or pasteboard is involved.

#include "clipboard/ClipboardManagerItem.h"

#include <QList>

namespace pierlane::ClipboardManagerPreviewFixture {

// A fresh sample history: new identifiers on every call, everything else
// fixed. Without the drawn artwork the image item is left out.
QList<ClipboardManagerItem> items();

} // namespace pierlane::ClipboardManagerPreviewFixture
