#pragma once

// The utility and personal-feed widgets' services, owned apart from the
// dock's store and following its turns: the GitHub feed, the Downloads
// folder and the utility kit (with its tick, which the clipboard history
// polls on), the web search of the dock's search field and search widget, and the converter and Word outline export the dock's converter
// and the shelf's file actions use. Built right after the store, on the store's user defaults and
// preview mode; lives on the main thread as long as the views that use it.

#include "dock/services/DockServiceTurns.h"
#include "dock/services/UtilityClipboardTick.h"
#include "platform/Keychain.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace pierlane {

class DockStore;
class DownloadsService;
class FileConversionModel;
class FileConversionPanels;
class FileConversionService;
class GitHubService;
class HttpTransport;
class ImageCodecs;
class NetworkPathMonitor;
class NotchDocumentExport;
class PresentationWordService;
class UtilityKit;
class UtilityProcessLifetime;
class WebSearchService;

// The system readers these services use; absent members take in-memory or
// empty stand-ins, so tests never reach a real network or keyring.
struct DockUtilityServicesEnvironment {
    // What the GitHub feed fetches through; absent: every exchange fails as
    // one that reached no host.
    std::shared_ptr<HttpTransport> http = nullptr;
    // The network path the Local utilities show; absent: it cannot be known.
    std::shared_ptr<NetworkPathMonitor> networkPaths = nullptr;
    // The application's clipboard history as the utility tick sees it;
    // absent: there is none (nothing polls on the tick).
    DockUtilityClipboardTick clipboardTick = {};
    // The keychain the GitHub connector keeps its token in (the session's
    // keyring), and the access a new item gets; absent: no token is kept.
    Keychain* keychain = nullptr;
    std::function<std::optional<KeychainAccess>()> gitHubKeychainAccess = nullptr;
    // The utility kit's short captures, which the web search joins (its
    // browser question), so that all of them end when the kit stops;
    // absent: the kit and the web search share their own.
    std::shared_ptr<UtilityProcessLifetime> utilityCaptures = nullptr;
    // The converter's service, the image front whose formats it offers and
    // the file panels it asks through (the application root's, outliving
    // these services); absent: every conversion fails as an unavailable
    // encoder and no panel is shown.
    FileConversionService* conversionService = nullptr;
    const ImageCodecs* imageCodecs = nullptr;
    FileConversionPanels* conversionPanels = nullptr;
    // What the shelf's Word outline export converts with and the save panel
    // it asks through (a panel of its own, apart from the converter's);
    // absent: no outline export starts.
    PresentationWordService* presentationWord = nullptr;
    FileConversionPanels* documentExportPanels = nullptr;
};

class DockUtilityServices : public QObject {
    Q_OBJECT

public:
    using Environment = DockUtilityServicesEnvironment;

    // Over `store`'s user defaults, file manager and preview mode; follows
    // its turns until either goes away.
    DockUtilityServices(DockStore& store, Environment environment = {}, QObject* parent = nullptr);
    ~DockUtilityServices() override;

    GitHubService* github() const { return m_github.get(); }
    DownloadsService* downloads() const { return m_downloads.get(); }
    UtilityKit* utilities() const { return m_utilities.get(); }
    FileConversionModel* conversion() const { return m_conversion.get(); }
    NotchDocumentExport* documentExport() const { return m_documentExport.get(); }
    WebSearchService* webSearch() const { return m_webSearch.get(); }

    // Searches the store's search text on the web; a failure goes to the
    // store's message line and opens Connections (where the provider is
    // chosen).
    void searchWeb() const;
    // The same with `search` over `store`, for the views handed the search
    // alone.
    static void searchWeb(WebSearchService& search, DockStore& store);

private:
    void sync(const DockServiceState& state);
    void stop();

    Environment m_environment;
    std::unique_ptr<GitHubService> m_github;
    std::unique_ptr<DownloadsService> m_downloads;
    std::unique_ptr<UtilityKit> m_utilities;
    std::unique_ptr<FileConversionModel> m_conversion;
    std::unique_ptr<NotchDocumentExport> m_documentExport;
    std::unique_ptr<WebSearchService> m_webSearch;
    QPointer<DockStore> m_store;
    std::unique_ptr<DockServiceTurns> m_turns;
};

} // namespace pierlane
