#include "app/LaunchPreparation.h"

#include "platform/ModuleTextRecognizer.h"
#include "platform/linux/FontConfiguration.h"
#include "platform/linux/SessionBusConnection.h"
#include "platform/linux/X11ImageTransport.h"
#include "platform/linux/XdgDefaultApplications.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace pierlane {

namespace {

void prepareDrawing()
{
    // Qt fills an antialiased shape of many spans on its painting threads,
    // which it starts on first use: a first symbol drawn on the main thread
    // would wait for them to start. Drawn here first, off the main thread,
    // this fill starts them instead.
    QImage scratch(256, 256, QImage::Format_ARGB32_Premultiplied);
    scratch.fill(Qt::transparent);
    QPainter painter(&scratch);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath ring;
    ring.addEllipse(QRectF(8, 8, 240, 240));
    painter.fillPath(ring, Qt::black);
    painter.end();
    // The database lists fontconfig's fonts once per process, under Qt's
    // lock; matching the application's font warms fontconfig's and
    // FreeType's shared caches for the first text the main thread measures.
    QFontDatabase::families();
    QFontMetricsF(QGuiApplication::font()).height();
}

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
    // before the threads below start: fontconfig and the bus read it through
    // the C library's getenv, which takes no lock, and a variable added
    // meanwhile can move the environment away under them.
    // The dock redraws small patches often (the seconds hand, readings
    // rolling in): each goes to the X server without a round trip.
    X11ImageTransport::preferSocket();
    // The text recogniser's engine, built with the backends, sets its thread
    // limit: here, before the threads below read the environment.
    ModuleTextRecognizer::limitEngineThreads();
    m_sessionBus->setObjectName(QStringLiteral("PierLane.sessionBus"));
    m_sessionBus->start();
    if (!sources.loadFonts)
        sources.loadFonts = &FontConfiguration::load;
    // One thread for both parts of the drawing's preparation: fontconfig's
    // part runs at once, the rest once the application object is made.
    m_drawing.reset(QThread::create([this, loadFonts = std::move(sources.loadFonts)] {
        loadFonts();
        m_applicationMade.acquire();
        if (m_drawingWanted)
            pierlane::prepareDrawing();
    }));
    m_drawing->setObjectName(QStringLiteral("PierLane.drawing"));
    m_drawing->start();
    if (!sources.defaultApplications)
        sources.defaultApplications = sessionDefaultApplications;
    m_defaultApplications =
        sources.defaultApplications([installed = m_installed] { return installed->index(); });
}

LaunchPreparation::~LaunchPreparation()
{
    m_sessionBus->wait();
    if (!m_drawingWanted)
        m_applicationMade.release();
    m_drawing->wait();
}

std::unique_ptr<DefaultApplications> LaunchPreparation::takeDefaultApplications()
{
    return std::move(m_defaultApplications);
}

void LaunchPreparation::prepareDrawing()
{
    if (m_drawingWanted.exchange(true))
        return;
    m_applicationMade.release();
}

} // namespace pierlane
