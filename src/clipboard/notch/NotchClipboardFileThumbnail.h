#pragma once

// Makes the decoded preview of a file clip's file: a view of the notch's
// shelf previews that the tab's host hands down, since it sits in a library
// above the clipboard tab. The view fills the rectangle its parent gives it,
// takes no input and leaves naming the file to the card.

#include <functional>

class QUrl;
class QWidget;

namespace pierlane {

using NotchClipboardFileThumbnail = std::function<QWidget*(const QUrl& url, QWidget* parent)>;

} // namespace pierlane
