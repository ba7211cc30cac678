/*
 * Loads the notch choice once at construction, then stores each real change before announcing it,
 * so setting the current value neither writes nor signals.
 */
#include "recorder/capture/RecordingOptions.h"

#include "platform/UserDefaults.h"

namespace pierlane {

RecordingOptions::RecordingOptions(UserDefaults& defaults, QObject* parent) : QObject(parent), m_defaults(defaults)
{
    m_hideNotch = m_defaults.boolValue(hideNotchKey).value_or(true);
}

void RecordingOptions::setHideNotch(bool hide)
{
    if (hide == m_hideNotch)
        return;
    m_hideNotch = hide;
    m_defaults.setValue(hideNotchKey, hide);
    emit hideNotchChanged(hide);
}

} // namespace pierlane
