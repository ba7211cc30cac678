/*
 * Turns typed text into a page opened in the browser. search() tries the text as a web address
 * first, then as a query for the stored provider, and last looks up the default browser and its
 * own search engine. The first two routes finish within the call; the third runs on a
 * SerialWorker, and m_busy refuses further searches until its reply. Opening pages and finding the
 * browser go through the functions of the Environment, which can be replaced. The completion
 * receives nothing or a message, and only the browser route changes the status.
 */
#include "widgets/utility/WebSearchService.h"

#include "foundation/SerialWorker.h"
#include "platform/UserDefaults.h"
#include "platform/UtilityProcess.h"
#include "platform/WindowServerWorkspace.h"
#include "widgets/utility/BrowserSearchPreferences.h"
#include "widgets/utility/DesktopDefaultBrowser.h"

#include <QDesktopServices>
#include <QPointer>
#include <QStandardPaths>
#include <QUrlQuery>

namespace pierlane {

namespace webSearchProvider {

// fromRawValue searches this list, so a provider left out of it would be read back as `browser`.
const std::array<WebSearchProvider, 6>& all()
{
    static const std::array<WebSearchProvider, 6> providers { WebSearchProvider::browser, WebSearchProvider::google,
        WebSearchProvider::bing, WebSearchProvider::duckDuckGo, WebSearchProvider::brave, WebSearchProvider::kagi };
    return providers;
}

// provider() matches the stored setting against these strings; changing one makes an earlier
// choice fall back to `browser`.
QString rawValue(WebSearchProvider provider)
{
    switch (provider) {
    case WebSearchProvider::browser: return QStringLiteral("browser");
    case WebSearchProvider::google: return QStringLiteral("google");
    case WebSearchProvider::bing: return QStringLiteral("bing");
    case WebSearchProvider::duckDuckGo: return QStringLiteral("duckDuckGo");
    case WebSearchProvider::brave: return QStringLiteral("brave");
    case WebSearchProvider::kagi: return QStringLiteral("kagi");
    }
    return QStringLiteral("browser");
}

QString title(WebSearchProvider provider)
{
    switch (provider) {
    case WebSearchProvider::browser: return QStringLiteral("Browser default");
    case WebSearchProvider::google: return QStringLiteral("Google");
    case WebSearchProvider::bing: return QStringLiteral("Bing");
    case WebSearchProvider::duckDuckGo: return QStringLiteral("DuckDuckGo");
    case WebSearchProvider::brave: return QStringLiteral("Brave Search");
    case WebSearchProvider::kagi: return QStringLiteral("Kagi");
    }
    return QString();
}

WebSearchProvider fromRawValue(const QString& raw)
{
    for (const WebSearchProvider provider : all()) {
        if (rawValue(provider) == raw)
            return provider;
    }
    return WebSearchProvider::browser;
}

// Nothing for `browser` is not a failure: it sends search() on to the default browser's own
// engine.
std::optional<QUrl> url(WebSearchProvider provider, const QString& query)
{
    QString endpoint;
    switch (provider) {
    case WebSearchProvider::browser: return std::nullopt;
    case WebSearchProvider::google: endpoint = QStringLiteral("https://www.google.com/search"); break;
    case WebSearchProvider::bing: endpoint = QStringLiteral("https://www.bing.com/search"); break;
    case WebSearchProvider::duckDuckGo: endpoint = QStringLiteral("https://duckduckgo.com/"); break;
    case WebSearchProvider::brave: endpoint = QStringLiteral("https://search.brave.com/search"); break;
    case WebSearchProvider::kagi: endpoint = QStringLiteral("https://kagi.com/search"); break;
    }
    if (!query.isValidUtf16())
        return std::nullopt;
    QUrl page(endpoint, QUrl::StrictMode);
    // The query item's value is encoded in full, so that "&", "+", "#" and
    // "=" in the query stay part of it.
    const QString value = QString::fromLatin1(QUrl::toPercentEncoding(query));
    // For the query "c++ & c" this sets "q=c%2B%2B%20%26%20c".
    page.setQuery(QStringLiteral("q=") + value, QUrl::StrictMode);
    if (!page.isValid())
        return std::nullopt;
    return page;
}

} // namespace webSearchProvider

WebSearchService::Environment WebSearchService::Environment::system(std::shared_ptr<UtilityProcessLifetime> captures)
{
    if (!captures)
        captures = std::make_shared<UtilityProcessLifetime>();
    Environment environment;
    environment.openURL = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    // The lambda shares ownership of the captures, so they live as long as any copy of it,
    // including the one search() hands to the worker.
    environment.defaultBrowser = [captures] {
        // The desktop's own answer first; without its tools, the association
        // it would have read.
        const QString browser = DesktopDefaultBrowser::query(*captures);
        return browser.isEmpty() ? defaultApplicationFor(QStringLiteral("x-scheme-handler/https")) : browser;
    };
    environment.configHome = [] { return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation); };
    return environment;
}

WebSearchService::WebSearchService(QObject* parent)
    : WebSearchService(nullptr, Environment::system(), parent)
{
}

WebSearchService::WebSearchService(UserDefaults* defaults, Environment environment, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_environment(std::move(environment))
    , m_reader(std::make_unique<SerialWorker>())
{
    m_reader->begin();
}

// Defined here because deleting the SerialWorker through its unique_ptr needs the complete type.
WebSearchService::~WebSearchService() = default;

WebSearchProvider WebSearchService::provider() const
{
    if (!m_defaults)
        return WebSearchProvider::browser;
    // The setting is read on each call, so a change applies from the next search on. An unset or
    // unknown value gives `browser`.
    return webSearchProvider::fromRawValue(m_defaults->stringValue(providerKey).value_or(QString()));
}

std::optional<QUrl> WebSearchService::webAddress(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    for (const QChar c : text) {
        if (c.isSpace())
            return std::nullopt;
    }
    // A bare host such as "example.com/a" is taken as https.
    const QString candidate = text.contains(QStringLiteral("://")) ? text : QStringLiteral("https://") + text;
    const QUrl url(candidate, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    if (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))
        return std::nullopt;
    // QUrl lower-cases the scheme; the rule takes the scheme as typed.
    if (!candidate.startsWith(url.scheme() + QLatin1Char(':')))
        return std::nullopt;
    const QString host = url.host();
    // The dot tells a host from a plain word: "localhost" is searched for, not opened.
    if (host.isEmpty() || !host.contains(QLatin1Char('.')) || host.startsWith(QLatin1Char('.')) || host.endsWith(QLatin1Char('.')))
        return std::nullopt;
    // A mail address parses as a user at a host and must become a search instead. The second test
    // looks at the raw text up to the first "/", since an "@" with no user before it leaves
    // userInfo empty.
    if (!url.userInfo().isEmpty() || candidate.section(QStringLiteral("://"), 1).section(QLatin1Char('/'), 0, 0).contains(QLatin1Char('@')))
        return std::nullopt;
    return url;
}

void WebSearchService::search(const QString& text, const std::function<void(std::optional<QString>)>& completion)
{
    const QString query = text.trimmed();
    // The completion is not called in either case, so a caller must not wait for it.
    if (query.isEmpty() || m_busy)
        return;
    // Holds the completion by reference, so it may serve only the routes that end within this
    // call; the worker's reply captures a copy.
    const auto finish = [&completion](std::optional<QString> result) {
        if (completion)
            completion(std::move(result));
    };
    if (const std::optional<QUrl> address = webAddress(query)) {
        if (m_environment.openURL)
            m_environment.openURL(*address);
        finish(std::nullopt);
        return;
    }
    // A query that is not valid UTF-16 gives no page either and also goes on to the browser route.
    if (const std::optional<QUrl> page = webSearchProvider::url(provider(), query)) {
        if (m_environment.openURL)
            m_environment.openURL(*page);
        finish(std::nullopt);
        return;
    }
    // Finding the browser and reading its files happen on the worker; the
    // main thread never waits on them.
    setBusy(true);
    const QString configHome = m_environment.configHome ? m_environment.configHome() : QString();
    struct Lookup {
        QString browser;
        std::optional<QUrl> page;
    };
    QPointer<WebSearchService> self(this);
    // The first function runs on the worker and is given copies only, never the service itself.
    m_reader->submit(
        [query, defaultBrowser = m_environment.defaultBrowser, configHome] {
            Lookup lookup;
            lookup.browser = defaultBrowser ? defaultBrowser() : QString();
            if (!lookup.browser.isEmpty())
                lookup.page = BrowserSearchPreferences::searchURL(query, lookup.browser, configHome);
            return lookup;
        },
        [self, completion](Lookup lookup) {
            // The service may be gone when the reply arrives; then the completion is not called.
            if (!self)
                return;
            // Cleared before the completion runs, so that the completion can start another search.
            self->setBusy(false);
            // Without a browser the failure is the desktop's, not the
            // browser's: `status` keeps what it held.
            if (lookup.browser.isEmpty()) {
                if (completion)
                    completion(noBrowserMessage);
                return;
            }
            if (!lookup.page) {
                self->setStatus(noBrowserEngineMessage);
                if (completion)
                    completion(noBrowserEngineMessage);
                return;
            }
            if (self->m_environment.openURL)
                self->m_environment.openURL(*lookup.page);
            // Success removes the message an earlier search may have left.
            self->setStatus(std::nullopt);
            if (completion)
                completion(std::nullopt);
        });
}

void WebSearchService::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void WebSearchService::setStatus(const std::optional<QString>& status)
{
    // The signal goes out only on a real change, and after the value is stored, so that its
    // receivers read the new one.
    if (m_status == status)
        return;
    m_status = status;
    emit statusChanged();
}

} // namespace pierlane
