/*
 * Watches mouse presses, hides, deactivations and focus changes across the application, and from
 * them decides when one window asks for the keyboard and when it returns it. Presses, hides and
 * deactivations come through an event filter on the application, focus changes through its signal.
 * Whether the keyboard is held is kept nowhere here: each decision asks the focus object about the
 * window's native handle, so a window without a handle takes and returns nothing.
 */
#include "widgets/kit/TextFieldKeyboardHandoff.h"

#include "platform/WindowKeyboardFocus.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWindow>

namespace pierlane {

TextFieldKeyboardHandoff::TextFieldKeyboardHandoff(QWidget& window, WindowKeyboardFocus& focus, QObject* parent)
    : QObject(parent)
    , m_window(&window)
    , m_focus(focus)
{
    // Clicks reach the field itself, not the window; one filter on the
    // application sees them all and keeps only this window's.
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, &TextFieldKeyboardHandoff::focusChanged);
}

TextFieldKeyboardHandoff::~TextFieldKeyboardHandoff()
{
    giveBack();
}

// Climbs from the widget through its parents, and the first field met decides: a click in a spin
// box's inner line edit yields that line edit, and a read-only one gives null without trying the
// spin box.
QWidget* TextFieldKeyboardHandoff::textFieldOf(QWidget* widget)
{
    for (QWidget* candidate = widget; candidate; candidate = candidate->parentWidget()) {
        if (auto* line = qobject_cast<QLineEdit*>(candidate))
            return line->isReadOnly() || !line->isEnabled() ? nullptr : line;
        if (auto* text = qobject_cast<QTextEdit*>(candidate))
            return text->isReadOnly() || !text->isEnabled() ? nullptr : text;
        if (auto* plain = qobject_cast<QPlainTextEdit*>(candidate))
            return plain->isReadOnly() || !plain->isEnabled() ? nullptr : plain;
        if (auto* spin = qobject_cast<QAbstractSpinBox*>(candidate))
            return spin->isReadOnly() || !spin->isEnabled() ? nullptr : spin;
        // A popup's parent chain can lead into another window, so the climb ends at the top level.
        if (candidate->isWindow())
            break;
    }
    return nullptr;
}

bool TextFieldKeyboardHandoff::holdsKeyboard() const
{
    QWindow* handle = m_window ? m_window->windowHandle() : nullptr;
    return handle && m_focus.holds(*handle);
}

bool TextFieldKeyboardHandoff::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_window)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    // The second press of a quick pair arrives as a double click, not as a press.
    case QEvent::MouseButtonDblClick: {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget->window() != m_window)
            break;
        if (textFieldOf(widget))
            take(quint32(static_cast<QMouseEvent*>(event)->timestamp()));
        else if (holdsKeyboard())
            giveBack();
        break;
    }
    case QEvent::Hide:
        if (watched == m_window)
            giveBack();
        break;
    case QEvent::WindowDeactivate:
        // Someone else has the keyboard now: nothing to give back, but the
        // window refuses it again.
        if (watched == m_window)
            giveBack();
        break;
    default:
        break;
    }
    // Nothing is consumed, so the click still reaches the field and places its cursor.
    return false;
}

void TextFieldKeyboardHandoff::take(quint32 timestamp)
{
    QWindow* handle = m_window ? m_window->windowHandle() : nullptr;
    if (!handle || m_focus.holds(*handle))
        return;
    m_focus.take(*handle, timestamp);
}

void TextFieldKeyboardHandoff::giveBack()
{
    QWindow* handle = m_window ? m_window->windowHandle() : nullptr;
    if (handle && m_focus.holds(*handle))
        m_focus.giveBack(*handle);
}

void TextFieldKeyboardHandoff::focusChanged(QWidget* old, QWidget* now)
{
    if (!m_window || !holdsKeyboard())
        return;
    // The editing ended when the focus left a field of this window for
    // something that is not one.
    const bool fromField = old && old->window() == m_window && textFieldOf(old);
    // Moving from one field to another keeps the keyboard; moving to a button, or to no widget at
    // all, returns it.
    const bool toField = now && now->window() == m_window && textFieldOf(now);
    if (fromField && !toField)
        giveBack();
}

} // namespace pierlane
