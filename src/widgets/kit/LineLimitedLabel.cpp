#include "widgets/kit/LineLimitedLabel.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <limits>

namespace pierlane {

namespace {

bool isLineBreak(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator
        || c == QChar::ParagraphSeparator;
}

// The text with every run of line breaks as one blank: what the last line
// shows of the text it cuts.
QString onOneLine(const QString& text)
{
    QString joined;
    joined.reserve(text.size());
    bool inBreak = false;
    for (const QChar c : text) {
        if (isLineBreak(c)) {
            if (!inBreak && !joined.isEmpty())
                joined.append(QLatin1Char(' '));
            inBreak = true;
            continue;
        }
        inBreak = false;
        joined.append(c);
    }
    return joined;
}

// The text wrapped at `width`, the last of `maximumLines` lines cut at its
// end when text is left over.
QStringList wrappedLines(const QString& text, const QFont& font, int width, int maximumLines)
{
    QStringList lines;
    if (text.isEmpty() || maximumLines < 1)
        return lines;
    width = std::max(width, 1);
    const QFontMetrics metrics(font);
    // Qt's layout breaks lines at the Unicode line separator only.
    QString laidOut = text;
    laidOut.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (QChar& c : laidOut) {
        if (isLineBreak(c))
            c = QChar::LineSeparator;
    }
    QTextLayout layout(laidOut, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        const int start = line.textStart();
        if (lines.size() + 1 == maximumLines) {
            // The last line allowed: whatever is left, on one line, cut to fit.
            lines.append(metrics.elidedText(onOneLine(laidOut.mid(start)), Qt::ElideRight, width));
            break;
        }
        QString piece = laidOut.mid(start, line.textLength());
        while (!piece.isEmpty() && isLineBreak(piece.back()))
            piece.chop(1);
        lines.append(piece);
    }
    layout.endLayout();
    // Breaks at the end of the text open no empty line.
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    return lines;
}

// The text with its middle given up for "…" where it needs more than
// `maximumLines` lines: as much of its start and its end, the end no longer
// than the start, as the lines hold.
QStringList middleElidedLines(const QString& text, const QFont& font, int width, int maximumLines)
{
    const int unbounded = std::numeric_limits<int>::max();
    const QStringList whole = wrappedLines(text, font, width, unbounded);
    if (whole.size() <= maximumLines)
        return whole;
    const QString joined = onOneLine(text);
    const QString ellipsis(QChar(0x2026));
    const auto shortened = [&](qsizetype kept) {
        return joined.left(kept - kept / 2) + ellipsis + joined.right(kept / 2);
    };
    // The most characters kept that still fit, by halving.
    qsizetype fits = 0;
    qsizetype tooMany = joined.size();
    while (tooMany - fits > 1) {
        const qsizetype kept = (fits + tooMany) / 2;
        if (wrappedLines(shortened(kept), font, width, unbounded).size() <= maximumLines)
            fits = kept;
        else
            tooMany = kept;
    }
    return wrappedLines(shortened(fits), font, width, maximumLines);
}

} // namespace

LineLimitedLabel::LineLimitedLabel(int maximumLines, QWidget* parent)
    : LineLimitedLabel(maximumLines, Qt::ElideRight, parent)
{
}

LineLimitedLabel::LineLimitedLabel(int maximumLines, Qt::TextElideMode mode, QWidget* parent)
    : QLabel(parent)
    , m_maximumLines(std::max(1, maximumLines))
    , m_mode(mode == Qt::ElideMiddle ? Qt::ElideMiddle : Qt::ElideRight)
{
    // Clip texts and names are shown as they are: never read as markup.
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QStringList LineLimitedLabel::fitted(const QString& text, const QFont& font, int width, int maximumLines,
                                     Qt::TextElideMode mode)
{
    if (mode == Qt::ElideMiddle && maximumLines >= 1)
        return middleElidedLines(text, font, std::max(width, 1), maximumLines);
    return wrappedLines(text, font, width, maximumLines);
}

int LineLimitedLabel::heightForWidth(int width) const
{
    const int count = int(fitted(text(), font(), width - contentsMargins().left() - contentsMargins().right(),
                                 m_maximumLines, m_mode)
                              .size());
    return std::max(1, count) * fontMetrics().lineSpacing() + contentsMargins().top() + contentsMargins().bottom();
}

QSize LineLimitedLabel::sizeHint() const
{
    const int width = this->width() > 0 ? this->width() : fontMetrics().averageCharWidth() * 40;
    return QSize(fontMetrics().averageCharWidth() * 10, heightForWidth(width));
}

QSize LineLimitedLabel::minimumSizeHint() const { return QSize(0, fontMetrics().lineSpacing()); }

void LineLimitedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(foregroundRole()));
    const QRect area = contentsRect();
    const int lineSpacing = fontMetrics().lineSpacing();
    const QStringList lines = fitted(text(), font(), area.width(), m_maximumLines, m_mode);
    int top = area.top() + std::max(0, (area.height() - int(lines.size()) * lineSpacing) / 2);
    for (const QString& line : lines) {
        painter.drawText(QRect(area.left(), top, area.width(), lineSpacing),
                         int(alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter | Qt::TextSingleLine, line);
        top += lineSpacing;
    }
}

} // namespace pierlane
