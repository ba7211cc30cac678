#include "widgets/kit/InkWashButtonLook.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOption>
#include <QTimer>
#include <QToolButton>

namespace pierlane::InkWashButtonLook {

namespace {

const char* const appliedProperty = "pierlaneInkWashButtonLook";

// The application's style, but the raised panel of a borderless tool button
// is a wash of the button's own text colour, so the text stands out from it
// on a light surface and a dark one alike.
class InkWashStyle : public QProxyStyle {
public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        if (element != PE_PanelButtonTool || !(option->state & State_AutoRaise)) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        const bool enabled = option->state & State_Enabled;
        const bool pressed = enabled && (option->state & (State_Sunken | State_On));
        const bool hovered = enabled && (option->state & State_MouseOver);
        if (!pressed && !hovered)
            return;
        QColor wash = option->palette.color(QPalette::ButtonText);
        wash.setAlphaF(wash.alphaF() * (pressed ? pressedOpacity : hoveredOpacity));
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(wash);
        painter->drawRoundedRect(QRectF(option->rect), cornerRadius, cornerRadius);
        painter->restore();
    }
};

// Follows the button's menu (also one set later) and, once the menu has
// closed, takes the hover away when the pointer is not over the button.
class HoverRelease : public QObject {
public:
    explicit HoverRelease(QToolButton* button)
        : QObject(button)
        , m_button(button)
    {
        button->installEventFilter(this);
        follow();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The menu opens from a press (or a key); it is in place by then.
        if (watched == m_button
            && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress))
            follow();
        return QObject::eventFilter(watched, event);
    }

private:
    void follow()
    {
        QMenu* menu = m_button->menu();
        if (menu == m_menu)
            return;
        if (m_menu)
            disconnect(m_menu, nullptr, this, nullptr);
        m_menu = menu;
        if (m_menu)
            connect(m_menu, &QMenu::aboutToHide, this, [this] {
                // After the menu's own loop and the button's handling of its
                // end, which still count the pointer as over the button.
                QTimer::singleShot(0, this, [this] { release(); });
            });
    }

    void release()
    {
        if (!m_button->testAttribute(Qt::WA_UnderMouse))
            return;
        if (m_button->rect().contains(m_button->mapFromGlobal(QCursor::pos())))
            return;
        m_button->setAttribute(Qt::WA_UnderMouse, false);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(m_button, &leave);
        m_button->update();
    }

    QToolButton* m_button;
    QPointer<QMenu> m_menu;
};

} // namespace

void apply(QToolButton* button)
{
    if (!button || isApplied(button))
        return;
    button->setProperty(appliedProperty, true);
    auto* style = new InkWashStyle;
    style->setParent(button);
    button->setStyle(style);
    new HoverRelease(button);
}

bool isApplied(const QToolButton* button)
{
    return button && button->property(appliedProperty).toBool();
}

} // namespace pierlane::InkWashButtonLook
