/*
 * Reads the application palette at construction and again on each palette change sent to the
 * application, and signals only when the dark flag flips.
 */
#include "dock/view/DockThemeObserver.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

namespace pierlane {

DockThemeObserver::DockThemeObserver(QObject* parent)
    : QObject(parent)
{
    update();
    if (qApp)
        qApp->installEventFilter(this);
}

bool DockThemeObserver::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange)
        update();
    return QObject::eventFilter(watched, event);
}

// Without a desktop portal the palette's window colour tells dark from light.
void DockThemeObserver::update()
{
    // Lightness runs from 0 to 255, so 127 counts as dark and 128 as light.
    const bool dark = QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
    if (dark == m_systemIsDark)
        return;
    // Stored before the signal, so slots calling systemIsDark() get the new value.
    m_systemIsDark = dark;
    emit systemIsDarkChanged(dark);
}

} // namespace pierlane
