#pragma once

// A quiet line of caption text under a control of the capture face (why a
// chosen file could not open, what a project open waits for): the caption
// font in the dark look's secondary ink, centred, wrapping onto as many
// lines as it needs and selectable so that it can be copied. Hidden until
// it has something to say.

#include <QString>

class QLabel;
class QWidget;

namespace pierlane {

QLabel* makeRecorderCaptionLine(const QString& objectName, QWidget* parent);
// Shows `text`, or hides the line when it is empty.
void showRecorderCaptionLine(QLabel* line, const QString& text);

} // namespace pierlane
