#include "dock/view/DockView.h"

#include "dock/apps/AppRailView.h"
#include "dock/apps/NativeDockPreviewContent.h"
#include "dock/apps/NativeDockPreviewLayout.h"
#include "dock/apps/RunningAppsService.h"
#include "dock/model/DockComposition.h"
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
    if (m_running) {
        connect(m_running, &RunningAppsService::snapshotChanged, this, &DockView::relayout);
        connect(&store, &DockStore::configurationChanged, this, &DockView::relayout);
        connect(&store, &DockStore::nativeDockPreviewChanged, this, &DockView::relayout);
        connect(&store, &DockStore::layoutContextChanged, this, &DockView::relayout);
    }
    relayout();
}

void DockView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void DockView::relayout()
{
    if (!m_store || !m_running)
        return;
    DockStore& store = *m_store;
    const double width = this->width() > 0 ? this->width() : m_availableWidth;
    if (const std::optional<DockConfiguration>& preview = store.nativeDockPreview()) {
        delete m_pinnedRail;
        delete m_runningRail;
        m_pinnedRail = m_runningRail = nullptr;
        if (!m_preview) {
            m_preview = new NativeDockPreviewContent(store, *m_running, *preview, width, std::nullopt, 1, this);
            m_preview->show();
        } else {
            m_preview->setConfiguration(*preview);
            m_preview->setAvailableSize(width, std::nullopt);
        }
        m_preview->move(int((this->width() - m_preview->width()) / 2), int((height() - m_preview->height()) / 2));
        return;
    }
    delete m_preview;
    m_preview = nullptr;

    const DockConfiguration configuration = store.displayedConfiguration();
    const int runningCount = int(m_running->rightApps(configuration).size());
    const DockComposition composition =
        DockComposition::resolve(configuration, runningCount, width, store.layoutContext());
    auto place = [&](AppRailView*& rail, bool pinned, double railWidth) {
        if (railWidth <= 0) {
            delete rail;
            rail = nullptr;
            return;
        }
        if (!rail) {
            rail = new AppRailView(store, *m_running, composition, pinned, std::nullopt, this);
            rail->show();
        } else {
            rail->setComposition(composition);
        }
        rail->resize(rail->sizeHint());
    };
    place(m_pinnedRail, true, composition.pinnedWidth);
    place(m_runningRail, false, composition.runningWidth);
    const double padding = NativeDockPreviewLayout::dockPadding(configuration);
    if (m_pinnedRail)
        m_pinnedRail->move(int(padding), (height() - m_pinnedRail->height()) / 2);
    if (m_runningRail) {
        m_runningRail->move(int(this->width() - padding - composition.runningWidth - m_runningRail->leadingOverhang()),
                            (height() - m_runningRail->height()) / 2);
    }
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
