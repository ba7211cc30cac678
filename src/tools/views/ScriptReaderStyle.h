#pragma once

// The script reader's small shared look: its five fixed colours (no light
// or dark variants), the caption above every section, its action buttons
// (exactly the desk tools' action buttons) and the preview card that shows
// how the script will look in the notch.

#include "widgets/kit/DeskToolActionStyle.h"

#include <QColor>
#include <QLabel>
#include <QWidget>

#include <functional>

class QTextLayout;
class QTextLine;

namespace pierlane {

class SystemAppearance;
class TeleprompterModel;

namespace ScriptReaderStyle {
// sRGB 0.64, 0.89, 0.79: the desk tools' accent.
QColor accent();
// Opaque grey 0.055.
QColor canvas();
// White at 0.055.
QColor panel();
// White at 0.09.
QColor border();
// White at 0.6.
QColor secondary();
// The soft green of read words in timed reading: sRGB 0.69, 0.91, 0.75.
QColor softGreen();
// A label of `text` in the system font at `pixelSize` and `weight`, in
// `colour`.
QLabel* label(const QString& text, double pixelSize, QFont::Weight weight, const QColor& colour,
              QWidget* parent = nullptr);
} // namespace ScriptReaderStyle

// The caption of a section: the title as given, 11 points, medium, secondary.
QLabel* makeScriptSectionLabel(const QString& title, QWidget* parent = nullptr);

// The reader's action buttons draw exactly as the desk tools' ones.
using ScriptActionStyle = DeskToolActionStyle;
DeskToolActionButton* makeScriptActionButton(SystemAppearance& appearance, const QString& title, bool prominent,
                                             QWidget* parent = nullptr);

// The card that previews the reading look: the header "IN YOUR NOTCH" with
// the number of lines, and a sample in the reading font, three quarters of
// the text size (at most 19), the first sentence in the highlight colour.
class ScriptAppearancePreview : public QWidget {
    Q_OBJECT

public:
    explicit ScriptAppearancePreview(TeleprompterModel& model, QWidget* parent = nullptr);

    // The sample's size for a text size.
    static double sampleSize(double fontSize);
    QString linesText() const;
    QColor firstSentenceColour() const;

    QSize sizeHint() const override;
    // The sample wraps at the card's width, so the card grows with it.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // The sample's two sentences, each its own paragraph, as they are laid
    // out within `width` (the card's inner width): the line rectangles, one
    // list per sentence, with the line spacing the card draws them at.
    QList<QList<QRectF>> sampleLines(double width) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont sampleFont() const;
    // Lays out each sentence from `top` and calls `line` for every line;
    // answers where the last line ends.
    double layOutSample(double width, double top,
                        const std::function<void(int sentence, QTextLayout&, const QTextLine&)>& line) const;

    TeleprompterModel& m_model;
};

} // namespace pierlane
