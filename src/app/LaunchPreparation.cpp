#include "app/LaunchPreparation.h"

#include "platform/ModuleTextRecognizer.h"
#include "platform/linux/SessionBusConnection.h"
#include "platform/linux/X11ImageTransport.h"
#include "platform/linux/XdgDefaultApplications.h"

namespace pierlane {

namespace {

// The desktop's default applications of this session, answered on a thread
// of their own from now, the terminal's among them over `installed`.
std::unique_ptr<DefaultApplications> sessionDefaultApplications(std::function<DesktopEntryIndex()> installed)
{
    XdgDefaultApplications::Environment environment = XdgDefaultApplications::Environment::system();
    environment.installedEntries = std::move(installed);
    auto applications = std::make_unique<XdgDefaultApplications>(std::move(environment));
    applications->resolveAhead();
    return applications;
}

} // namespace

LaunchPreparation::LaunchPreparation(Sources sources)
    // The main thread makes the first Qt object: Qt takes the thread that
    // does so for the application's main thread.
    : m_sessionBus(QThread::create([] { connectSessionBus(); }))
    , m_installed(std::make_shared<const DesktopEntryScan>(std::move(sources.scanEntries)))
{
    // Every change to the process's environment at start is made here,
    // before the threads below start: the bus reads it through the C
    // library's getenv, which takes no lock, and a variable added meanwhile
    // can move the environment away under it.
    // The dock redraws small patches often (the seconds hand, readings
    // rolling in): each goes to the X server without a round trip.
    X11ImageTransport::preferSocket();
    // The text recogniser's engine, built with the backends, sets its thread
    // limit: here, before the threads below read the environment.
    ModuleTextRecognizer::limitEngineThreads();
    m_sessionBus->setObjectName(QStringLiteral("PierLane.sessionBus"));
    m_sessionBus->start();
    if (!sources.defaultApplications)
        sources.defaultApplications = sessionDefaultApplications;
    m_defaultApplications =
        sources.defaultApplications([installed = m_installed] { return installed->index(); });
}

LaunchPreparation::~LaunchPreparation()
{
    m_sessionBus->wait();
}

std::unique_ptr<DefaultApplications> LaunchPreparation::takeDefaultApplications()
{
    return std::move(m_defaultApplications);
}

} // namespace pierlane
