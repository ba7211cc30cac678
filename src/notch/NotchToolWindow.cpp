#include "notch/NotchToolWindow.h"

#include <QLayout>
#include <QPalette>
#include <QVBoxLayout>
#include <QWidget>

namespace pierlane {

void NotchToolWindow::configure(QWidget* window)
{
    if (!window)
        return;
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
    }
    window->setPalette(palette);
    window->setAutoFillBackground(true);
}

void NotchToolWindow::install(QWidget* root, QWidget* window)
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
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* previous = item->widget(); previous && previous != root) {
            previous->hide();
            previous->deleteLater();
        }
        delete item;
    }
    root->setParent(window);
    root->setProperty(toolSurfaceProperty, true);
    layout->addWidget(root);
    root->show();
}

} // namespace pierlane
