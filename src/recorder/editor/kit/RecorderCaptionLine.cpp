/*
 * Makes a caption label that starts out hidden, then shows or hides it according to whether it is
 * given text.
 */
#include "recorder/editor/kit/RecorderCaptionLine.h"

#include "recorder/editor/kit/RecorderStyle.h"

#include <QLabel>

namespace pierlane {

QLabel* makeRecorderCaptionLine(const QString& objectName, QWidget* parent)
{
    auto* line = new QLabel(parent);
    line->setObjectName(objectName);
    line->setFont(RecorderStyle::caption());
    line->setWordWrap(true);
    line->setAlignment(Qt::AlignHCenter);
    line->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPalette quiet = line->palette();
    // Changes a copy of the palette, leaving its other colours as they were.
    quiet.setColor(QPalette::WindowText, QColor::fromRgbF(1, 1, 1, 0.55f));
    line->setPalette(quiet);
    line->hide();
    return line;
}

void showRecorderCaptionLine(QLabel* line, const QString& text)
{
    line->setText(text);
    line->setVisible(!text.isEmpty());
}

} // namespace pierlane
