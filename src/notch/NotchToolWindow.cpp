/*
 * Turns a plain widget into a dark top-level window with one root widget laid over a fade.
 * install() runs configure(), empties the layout, creates the fade on first use and then adds the
 * root. The fade sits outside the layout, so an event filter on the window keeps it sized and at
 * the bottom of the stack.
 */
#include "notch/NotchToolWindow.h"

#include <QEvent>
#include <QLayout>
#include <QPalette>
#include <QVBoxLayout>
#include <QWidget>

namespace pierlane {

namespace {

// Keeps the fade covering its window and beneath every other child.
class NotchBackdropFollower final : public QObject {
public:
    // Being a child of the backdrop, the filter dies with it, and Qt then drops it from the
    // window's filter list.
    explicit NotchBackdropFollower(NotchToolBackdrop* backdrop)
        : QObject(backdrop)
        , m_backdrop(backdrop)
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded
            || event->type() == QEvent::Show) {
            if (auto* window = qobject_cast<QWidget*>(watched); window && m_backdrop) {
                m_backdrop->setGeometry(window->rect());
                m_backdrop->lower();
            }
        }
        // The event is only observed, so the window still handles it as usual.
        return false;
    }

private:
    NotchToolBackdrop* m_backdrop;
};

} // namespace

void NotchToolWindow::configure(QWidget* window)
{
    if (!window)
        return;
    // Changing window flags hides a widget, so one that is already a window is left alone and
    // stays on screen.
    if (!window->isWindow())
        window->setWindowFlag(Qt::Window, true);
    QPalette palette = window->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const QColor ink = group == QPalette::Disabled ? QColor::fromRgbF(1, 1, 1, 0.4f) : NotchToolWindow::ink();
        palette.setColor(group, QPalette::Window, background());
        palette.setColor(group, QPalette::Base, background());
        palette.setColor(group, QPalette::AlternateBase, QColor::fromRgbF(1, 1, 1, 0.055f));
        palette.setColor(group, QPalette::Button, QColor::fromRgbF(0.12f, 0.12f, 0.12f));
        palette.setColor(group, QPalette::WindowText, ink);
        palette.setColor(group, QPalette::Text, ink);
        palette.setColor(group, QPalette::ButtonText, ink);
        // Hints and secondary labels: dimmed ink, legible on the dark fade.
        palette.setColor(group, QPalette::PlaceholderText, QColor::fromRgbF(1, 1, 1, 0.45f));
    }
    window->setPalette(palette);
    // The fade is the background; the window fills nothing of its own.
    window->setAutoFillBackground(false);
}

NotchToolBackdrop* NotchToolWindow::backdrop(QWidget* window)
{
    return window ? window->findChild<NotchToolBackdrop*>(backdropName, Qt::FindDirectChildrenOnly) : nullptr;
}

void NotchToolWindow::install(QWidget* root, QWidget* window, SystemAppearance& appearance)
{
    if (!root || !window)
        return;
    configure(window);
    QLayout* layout = window->layout();
    if (!layout) {
        layout = new QVBoxLayout(window);
    }
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Deleting a layout item does not delete its widget. Old content is hidden at once because
    // deleteLater() acts only when the event loop runs; a root that is installed again is spared.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* previous = item->widget(); previous && previous != root) {
            previous->hide();
            previous->deleteLater();
        }
        delete item;
    }

    // A second install() finds the fade by its object name and reuses it, along with the
    // appearance it was first given.
    if (!backdrop(window)) {
        auto* fade = new NotchToolBackdrop(window, appearance);
        fade->setObjectName(backdropName);
        window->installEventFilter(new NotchBackdropFollower(fade));
        // The window may already have its final size, so the first geometry is set here instead of
        // waiting for an event.
        fade->setGeometry(window->rect());
        fade->show();
    }

    root->setParent(window);
    root->setProperty(toolSurfaceProperty, true);
    layout->addWidget(root);
    root->show();
    backdrop(window)->lower();
}

} // namespace pierlane
