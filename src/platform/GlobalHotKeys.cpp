/*
 * Maps each hot key failure to one fixed English sentence; the switch has no default, so a value
 * outside the enumerators gives a null QString.
 */
#include "platform/GlobalHotKeys.h"

namespace pierlane {

QString message(GlobalHotKeyError error)
{
    switch (error) {
    case GlobalHotKeyError::noDisplay: return QStringLiteral("Global hot keys need an X11 display.");
    case GlobalHotKeyError::keyInUse: return QStringLiteral("Another application holds this key combination.");
    case GlobalHotKeyError::unknownKey: return QStringLiteral("The keyboard has no key for this combination.");
    }
    return {};
}

} // namespace pierlane
