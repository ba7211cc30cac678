#include "dock/view/DockView.h"

#include "dock/apps/RunningAppsService.h"
#include "dock/model/DockStore.h"
#include "dock/view/DockThemeObserver.h"
#include "music/NowPlayingService.h"

namespace pierlane {

DockView::DockView(DockStore& store, RunningAppsService* running, DockThemeObserver* themeObserver,
                   NowPlayingService* nowPlaying, double availableWidth, bool nativeSurface, QWidget* parent)
    : QWidget(parent)
    , m_store(&store)
    , m_running(running)
    , m_themeObserver(themeObserver)
    , m_nowPlaying(nowPlaying)
    , m_availableWidth(availableWidth)
    , m_nativeSurface(nativeSurface)
{
    setObjectName(QStringLiteral("dock-view"));
    setAttribute(Qt::WA_TranslucentBackground);
}

DockStore* DockView::store() const
{
    return m_store;
}

RunningAppsService* DockView::running() const
{
    return m_running;
}

DockThemeObserver* DockView::themeObserver() const
{
    return m_themeObserver;
}

NowPlayingService* DockView::nowPlaying() const
{
    return m_nowPlaying;
}

} // namespace pierlane
