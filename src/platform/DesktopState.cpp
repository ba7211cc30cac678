/*
 * Matches a window to a desktop, testing for no value before dereferencing.
 */
#include "platform/DesktopState.h"

namespace pierlane {

bool DesktopWindow::isOnDesktop(quint64 current) const
{
    return !desktop || *desktop == DesktopState::allDesktops || *desktop == current;
}

} // namespace pierlane
