#include "dock/services/DockUtilityServices.h"

#include "dock/model/DockStore.h"
#include "notch/tabs/NotchDocumentExport.h"
#include "dock/model/WidgetServiceDemand.h"
#include "platform/DataFolder.h"
#include "platform/UtilityProcess.h"
#include "tools/conversion/FileConversionModel.h"
#include "widgets/personal/GitHubService.h"
#include "widgets/utility/DownloadsService.h"
#include "widgets/utility/UtilityKit.h"
#include "widgets/utility/WebSearchService.h"

namespace pierlane {

DockUtilityServices::DockUtilityServices(DockStore& store, Environment environment, QObject* parent)
    : QObject(parent)
    , m_environment(std::move(environment))
    , m_store(&store)
{
    const bool preview = store.isPreview();
    UserDefaults* defaults = store.defaults();
    m_conversion = std::make_unique<FileConversionModel>(FileConversionModel::Services{
        m_environment.conversionService, m_environment.imageCodecs, m_environment.conversionPanels,
        &store.fileReveal()});
    m_documentExport =
        std::make_unique<NotchDocumentExport>(m_environment.presentationWord, m_environment.documentExportPanels);
    // The GitHub feed keeps its account in the store's defaults and its
    // calendar cache in the data folder (none without one).
    GitHubService::Environment gitHubEnvironment;
    gitHubEnvironment.defaults = defaults;
    gitHubEnvironment.keychain = m_environment.keychain;
    gitHubEnvironment.access = m_environment.gitHubKeychainAccess;
    gitHubEnvironment.client.transport = m_environment.http;
    const std::optional<QString> gitHubFolder = DataFolder::applicationSupport();
    gitHubEnvironment.cacheFile = gitHubFolder ? *gitHubFolder + QStringLiteral("/github-activity.json") : QString();
    m_github = std::make_unique<GitHubService>(preview, std::move(gitHubEnvironment));
    DownloadsEnvironment downloadsEnvironment;
    downloadsEnvironment.defaults = defaults;
    m_downloads = std::make_unique<DownloadsService>(preview, std::move(downloadsEnvironment));
    std::shared_ptr<UtilityProcessLifetime> captures = m_environment.utilityCaptures;
    if (!captures)
        captures = std::make_shared<UtilityProcessLifetime>();
    // The web search's browser question is one of the kit's captures, so
    // that it ends when the kit stops.
    m_webSearch = std::make_unique<WebSearchService>(preview ? nullptr : defaults,
                                                     WebSearchService::Environment::system(captures));
    m_utilities = std::make_unique<UtilityKit>(preview, defaults, std::move(captures));
    m_utilities->networkPaths = m_environment.networkPaths;
    m_utilities->fileReveal = &store.fileReveal();
    // The dock's message line says why the Trash could not be shown, for the
    // dock's trash as for a trash widget.
    connect(m_utilities.get(), &UtilityKit::trashOpenFailed, &store,
            [&store](const QString& message) { store.setMessage(message); });
    // A clipboard history that is not watching the pasteboard's own
    // announcements polls on the utility tick and stops with it; one that
    // watches them needs neither.
    if (!preview) {
        m_utilities->clipboardPoll = m_environment.clipboardTick.poll;
        m_utilities->clipboardSuspend = m_environment.clipboardTick.suspend;
    }

    DockServiceTurn turn;
    turn.synced = [this](const DockServiceState& state) { sync(state); };
    turn.stopped = [this] { stop(); };
    m_turns = std::make_unique<DockServiceTurns>(store, this, std::move(turn));
}

DockUtilityServices::~DockUtilityServices() = default;

void DockUtilityServices::searchWeb() const
{
    if (m_store)
        searchWeb(*m_webSearch, *m_store);
}

void DockUtilityServices::searchWeb(WebSearchService& search, DockStore& store)
{
    QPointer<DockStore> weak(&store);
    search.search(store.searchText(), [weak](std::optional<QString> failure) {
        if (!weak || !failure)
            return;
        weak->setMessage(*failure);
        if (weak->showConnections)
            weak->showConnections();
    });
}

void DockUtilityServices::sync(const DockServiceState& state)
{
    const WidgetServiceDemand& demand = state.demand;

    m_github->setActive(demand.demands(WidgetService::gitHub));

    const DockUtilityClipboardTick& clipboard = m_environment.clipboardTick;
    m_utilities->setSurfaceVisible(state.dockVisible);
    // A history that is off asks nothing of the tick (a paused one still
    // polls: its polls forget the change count, so nothing copied during
    // the pause is taken up afterwards), nor does one that watches the
    // pasteboard's announcements of each change.
    const bool polled = clipboard.polled && clipboard.polled();
    m_utilities->setClipboardPolling(polled);
    m_utilities->setActive(state.dockVisible || (polled && !(clipboard.paused && clipboard.paused())));

    const bool downloads = demand.demands(WidgetService::downloads);
    if (downloads != m_downloads->active()) {
        m_downloads->setActive(downloads);
        if (!m_downloads->isPreview()) {
            if (downloads)
                m_downloads->startWatching();
            else
                m_downloads->stopWatching();
        }
    }
}

void DockUtilityServices::stop()
{
    m_github->stop();
    m_downloads->setActive(false);
    m_downloads->stopWatching();
    m_utilities->stop();
    if (m_documentExport->hasPanel() || m_documentExport->hasTask())
        m_documentExport->cancel();
}

} // namespace pierlane
