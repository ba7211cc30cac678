/*
 * Maps window events to the names the rest of the application uses, and tells the overview modes
 * apart by those names.
 */
#include "platform/WindowEvents.h"

namespace pierlane {

QString windowEventName(WindowEventKind kind)
{
    switch (kind) {
    case WindowEventKind::focusedWindowChanged:
        return QStringLiteral("AXFocusedWindowChanged");
    case WindowEventKind::windowCreated:
        return QStringLiteral("AXWindowCreated");
    case WindowEventKind::windowResized:
        return QStringLiteral("AXWindowResized");
    case WindowEventKind::windowMoved:
        return QStringLiteral("AXWindowMoved");
    case WindowEventKind::windowMiniaturized:
        return QStringLiteral("AXWindowMiniaturized");
    case WindowEventKind::windowDeminiaturized:
        return QStringLiteral("AXWindowDeminiaturized");
    case WindowEventKind::exposeShowAllWindows:
        return QStringLiteral("AXExposeShowAllWindows");
    case WindowEventKind::exposeShowFrontWindows:
        return QStringLiteral("AXExposeShowFrontWindows");
    case WindowEventKind::exposeShowDesktop:
        return QStringLiteral("AXExposeShowDesktop");
    case WindowEventKind::exposeExit:
        return QStringLiteral("AXExposeExit");
    }
    // Reached only by a value outside the enumeration; with no default label, a compiler can warn
    // when a new kind lacks its case.
    return {};
}

bool isExposeEvent(WindowEventKind kind)
{
    // The prefix decides, so a new name starting with AXExpose counts as an overview event; an
    // empty name does not.
    return windowEventName(kind).startsWith(QStringLiteral("AXExpose"));
}

} // namespace pierlane
