#include "recorder/editing/inspectors/RecorderLayerTextField.h"

#include "recorder/editing/VideoEditModel.h"
#include "recorder/editing/inspectors/RecorderInspectorControls.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace pierlane {

RecorderLayerTextField::RecorderLayerTextField(VideoEditModel& model, const QString& placeholder, Binding text,
                                               Lines lines, QWidget* parent)
    : QPlainTextEdit(parent)
    , m_text(std::move(text))
    , m_lines(lines)
    , m_typingGroup(editGroupCallback(model))
{
    setPlaceholderText(placeholder);
    setTabChangesFocus(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(m_lines == Lines::many ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    showStored();
    connect(this, &QPlainTextEdit::textChanged, this, &RecorderLayerTextField::edited);
    // A many-line field grows downwards as its text wraps.
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &RecorderLayerTextField::fitHeight);
    fitHeight();
}

RecorderLayerTextField::~RecorderLayerTextField()
{
    // Losing the focus while going away must not reach the binding's owner,
    // which may be going away too.
    blockSignals(true);
    endTyping();
}

void RecorderLayerTextField::refresh()
{
    if (toPlainText() != m_text.get())
        showStored();
}

void RecorderLayerTextField::showStored()
{
    const int position = textCursor().position();
    m_refreshing = true;
    setPlainText(m_text.get());
    m_refreshing = false;
    QTextCursor cursor = textCursor();
    cursor.setPosition(std::min(position, int(document()->characterCount()) - 1));
    setTextCursor(cursor);
}

void RecorderLayerTextField::edited()
{
    if (m_refreshing)
        return;
    const QString text = toPlainText();
    if (!VideoEditModel::layerTextFits(text)) {
        showStored();
        return;
    }
    if (!std::exchange(m_typing, true))
        m_typingGroup(true);
    m_text.set(text);
    // The model may have kept something else (an export under way puts the
    // old value back).
    refresh();
}

void RecorderLayerTextField::endTyping()
{
    if (std::exchange(m_typing, false))
        m_typingGroup(false);
}

void RecorderLayerTextField::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (m_lines == Lines::one || !(event->modifiers() & Qt::ShiftModifier))) {
        // Return ends the spell of typing; a line break is typed with
        // Shift+Return in a many-line field.
        endTyping();
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void RecorderLayerTextField::focusOutEvent(QFocusEvent* event)
{
    endTyping();
    QPlainTextEdit::focusOutEvent(event);
}

void RecorderLayerTextField::fitHeight()
{
    updateGeometry();
    setFixedHeight(sizeHint().height());
}

QSize RecorderLayerTextField::sizeHint() const
{
    const QFontMetrics metrics(font());
    int lines = 1;
    if (m_lines == Lines::many) {
        // The document's height is in lines for a plain text layout.
        lines = std::max(1, int(std::ceil(document()->documentLayout()->documentSize().height())));
    }
    const QMargins margins = contentsMargins();
    const int frame = 2 * int(document()->documentMargin());
    return {QPlainTextEdit::sizeHint().width(),
            lines * metrics.lineSpacing() + frame + margins.top() + margins.bottom()};
}

QSize RecorderLayerTextField::minimumSizeHint() const { return {40, sizeHint().height()}; }

} // namespace pierlane
