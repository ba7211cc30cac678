#pragma once

// A history clip turned back into pasteboard content: what a copy writes
// (with the history's marker, so the next poll does not capture it again)
// and what a drag carries (no marker). Nothing is written that the
// pasteboard policy would not accept from a fresh copy.

#include "clipboard/ClipboardManagerItem.h"
#include "platform/Pasteboard.h"

#include <QList>

namespace pierlane::ClipboardManagerTransfer {

// The marker's value: one byte, 0x01.
QByteArray markerValue();

// The pasteboard items of a copy; empty when the clip can no longer be written.
QList<PasteboardItem> copyItems(const ClipboardManagerItem& item);
// The pasteboard items of a drag; empty when the clip can no longer be written.
QList<PasteboardItem> writers(const ClipboardManagerItem& item);
// The data of a copy of a clip that is not a file list, marker included;
// empty when there is nothing to write.
PasteboardItem copyRepresentations(const ClipboardManagerItem& item);
// The data of a clip that is not a file list, without the marker.
PasteboardItem originalRepresentations(const ClipboardManagerItem& item);

} // namespace pierlane::ClipboardManagerTransfer
