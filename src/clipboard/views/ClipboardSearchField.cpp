#include "clipboard/views/ClipboardSearchField.h"

#include "platform/PermissionSettingsHandoff.h"
#include "widgets/kit/NativeTypography.h"

#include <QApplication>
#include <QDialog>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

namespace pierlane {

std::function<bool()> ClipboardSearchFocusGate::permissionFlow(const PermissionSettingsHandoff& handoff)
{
    const QPointer<const PermissionSettingsHandoff> guarded(&handoff);
    return [guarded] {
        return guarded
            && (guarded->openPermissionRequests() > 0
                || guarded->state().phase != PermissionSettingsHandoff::Phase::idle);
    };
}

ClipboardSearchField::ClipboardSearchField(const QString& placeholder, const QString& identifier, double fontSize,
                                           ClipboardSearchFocusGate gate, QWidget* parent)
    : QWidget(parent)
    , m_gate(std::move(gate))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_field = new QLineEdit(this);
    m_field->setFrame(false);
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_field->setObjectName(identifier);
    m_field->setAccessibleName(accessibilityLabel);
    m_field->setPlaceholderText(placeholder);
    m_field->setFont(NativeTypography::systemFont(fontSize));
    // A long query scrolls inside the field; the field may be laid out
    // narrower than its text.
    m_field->setMinimumWidth(0);
    m_field->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Focus comes from a click or from the caller's request, never from a
    // window handing its first field the focus as it activates: the screens
    // decide when the search takes the keyboard.
    m_field->setFocusPolicy(Qt::ClickFocus);
    setFocusProxy(m_field);
    layout->addWidget(m_field);
    m_field->installEventFilter(this);
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_text = text;
        emit textEdited(text);
    });
    setDark(true);
    synchronise();
}

ClipboardSearchField::~ClipboardSearchField()
{
    ++m_focusRequest;
    if (m_editing) {
        m_editing = false;
        m_field->clearFocus();
    }
    m_field->removeEventFilter(this);
    if (m_awaitedWindow)
        m_awaitedWindow->removeEventFilter(this);
}

void ClipboardSearchField::setText(const QString& text)
{
    m_text = text;
    synchronise();
}

void ClipboardSearchField::setFocused(bool focused)
{
    m_focused = focused;
    synchronise();
}

void ClipboardSearchField::setDark(bool dark)
{
    QPalette palette = m_field->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, dark ? QColor(255, 255, 255, 217) : QColor(0, 0, 0, 217));
    palette.setColor(QPalette::PlaceholderText, dark ? QColor(255, 255, 255, 64) : QColor(0, 0, 0, 64));
    m_field->setPalette(palette);
}

void ClipboardSearchField::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        synchronise();
}

void ClipboardSearchField::synchronise()
{
    if (m_synchronising)
        return;
    m_synchronising = true;
    // Setting the text under a composing input method would end the composition.
    if (m_field->text() != m_text && !(m_editing && m_composing))
        m_field->setText(m_text);
    m_synchronising = false;
    syncFocus();
}

void ClipboardSearchField::syncFocus()
{
    const bool wanted = m_focused && isEnabled();
    if (!wanted)
        m_pendingActivation = false;
    else if (!m_requestedFocus)
        m_pendingActivation = true;
    m_requestedFocus = wanted;
    const quint64 request = ++m_focusRequest;
    const QPointer<ClipboardSearchField> self(this);
    // After the current turn, so that the rest of the caller's change lands first.
    QTimer::singleShot(0, this, [self, request] {
        if (self)
            self->runFocusPass(request);
    });
}

bool ClipboardSearchField::blocked(QWidget* window) const
{
    if (!window || !window->isVisible() || window->isMinimized())
        return true;
    if (m_gate.onCurrentDesktop && !m_gate.onCurrentDesktop(window))
        return true;
    // A modal window over ours plays the part of a sheet.
    const QList<QDialog*> dialogs = window->findChildren<QDialog*>();
    for (const QDialog* dialog : dialogs) {
        if (dialog->isVisible() && dialog->isModal())
            return true;
    }
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != window)
        return true;
    if (m_gate.permissionFlowRunning && m_gate.permissionFlowRunning())
        return true;
    if (m_gate.presentationMode && m_gate.presentationMode())
        return true;
    return false;
}

void ClipboardSearchField::runFocusPass(quint64 request)
{
    if (request != m_focusRequest)
        return;
    if (m_focused && isEnabled()) {
        const bool activate = m_pendingActivation;
        m_pendingActivation = false;
        if (m_editing)
            return;
        QWidget* top = window();
        if (!isVisible() || blocked(top))
            return;
        if (activate) {
            if (m_gate.activate) {
                m_gate.activate(top);
            } else {
                top->raise();
                top->activateWindow();
            }
        }
        if (top->isActiveWindow()) {
            m_field->setFocus(Qt::OtherFocusReason);
        } else if (activate) {
            // The window manager activates the window in its own time: the
            // field takes the focus when that happens, unless newer focus
            // work came in meanwhile.
            m_awaitedRequest = request;
            m_awaitedWindow = top;
            top->installEventFilter(this);
        }
        return;
    }
    if (m_editing) {
        m_field->clearFocus();
        // A window in the background sends no focus-out: editing ends anyway.
        if (m_editing)
            endedEditing();
    }
}

void ClipboardSearchField::beganEditing()
{
    m_editing = true;
    m_requestedFocus = true;
    m_pendingActivation = false;
    if (!m_focused) {
        m_focused = true;
        emit focusedChanged(true);
    }
}

void ClipboardSearchField::endedEditing()
{
    m_editing = false;
    m_composing = false;
    ++m_focusRequest;
    m_requestedFocus = false;
    m_pendingActivation = false;
    if (m_focused) {
        m_focused = false;
        emit focusedChanged(false);
    }
}

bool ClipboardSearchField::handleKey(int key, Qt::KeyboardModifiers modifiers)
{
    if (!isEnabled() || m_composing)
        return false;
    if (modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    switch (key) {
    case Qt::Key_Down:
        emit moved(+1);
        return true;
    case Qt::Key_Up:
        emit moved(-1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        emit submitted();
        return true;
    case Qt::Key_Escape:
        emit cancelled();
        return true;
    default:
        return false;
    }
}

bool ClipboardSearchField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_awaitedWindow && event->type() == QEvent::WindowActivate) {
        m_awaitedWindow->removeEventFilter(this);
        m_awaitedWindow = nullptr;
        if (m_awaitedRequest == m_focusRequest && m_focused && isEnabled() && !m_editing && window() == watched)
            m_field->setFocus(Qt::OtherFocusReason);
        return false;
    }
    if (watched != m_field)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn: {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // The window coming back to the front gives the field back its
        // focus; editing did not end when it went, so it does not begin now.
        if (!(m_editing && reason == Qt::ActiveWindowFocusReason))
            beganEditing();
        break;
    }
    case QEvent::FocusOut: {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Another window coming to the front, or a menu, leaves the field
        // being edited; only a focus move inside the window ends editing.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            endedEditing();
        break;
    }
    case QEvent::InputMethod:
        m_composing = !static_cast<QInputMethodEvent*>(event)->preeditString().isEmpty();
        break;
    case QEvent::ShortcutOverride: {
        // Claim the four keys before any window shortcut (Escape's close
        // shortcut among them) sees them.
        auto* key = static_cast<QKeyEvent*>(event);
        const int code = key->key();
        if ((code == Qt::Key_Down || code == Qt::Key_Up || code == Qt::Key_Return || code == Qt::Key_Enter
             || code == Qt::Key_Escape)
            && isEnabled() && !m_composing
            && !(key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
            key->accept();
            return true;
        }
        break;
    }
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (handleKey(key->key(), key->modifiers()))
            return true;
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace pierlane
