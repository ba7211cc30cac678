#include "dock/model/PlatformApps.h"

#include "platform/DefaultApplications.h"

namespace pierlane {

namespace {

QString entry(const DefaultApplications* desktop, DefaultApplicationRole role)
{
    return desktop ? desktop->entryPath(role) : gnomeDesktopEntry(role);
}

} // namespace

PlatformApps::PlatformApps(const DefaultApplications* desktop)
    : m_desktop(desktop)
{
}

QString PlatformApps::finder() const
{
    return entry(m_desktop, DefaultApplicationRole::fileManager);
}

QString PlatformApps::safari() const
{
    return entry(m_desktop, DefaultApplicationRole::webBrowser);
}

QString PlatformApps::notes() const
{
    return entry(m_desktop, DefaultApplicationRole::textEditor);
}

QString PlatformApps::terminal() const
{
    return entry(m_desktop, DefaultApplicationRole::terminal);
}

QString PlatformApps::calendar() const
{
    return entry(m_desktop, DefaultApplicationRole::calendar);
}

QString PlatformApps::reminders() const
{
    return calendar();
}

} // namespace pierlane
