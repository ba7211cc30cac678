#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace pierlane {

class SerialWorker;
class UserDefaults;
class UtilityProcessLifetime;

// The search services the user can choose, in the order of the settings
// picker; `browser` hands the query to the default browser's own engine.
enum class WebSearchProvider { browser, google, bing, duckDuckGo, brave, kagi };

namespace webSearchProvider {

const std::array<WebSearchProvider, 6>& all();
QString rawValue(WebSearchProvider provider);
QString title(WebSearchProvider provider);
// The provider with that raw value; `browser` for any other text.
WebSearchProvider fromRawValue(const QString& raw);
// The provider's search page for `query` (the one query item "q"); nothing
// for `browser`.
std::optional<QUrl> url(WebSearchProvider provider, const QString& query);

} // namespace webSearchProvider

// Routes one line of dock text to a page in the default browser: a web
// address opens as it is, anything else is searched with the chosen provider
// or the default browser's own engine.
class WebSearchService : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(std::optional<QString> status READ status NOTIFY statusChanged)

public:
    static inline const QString providerKey = QStringLiteral("webSearchProvider");
    static inline const QString noBrowserMessage = QStringLiteral(
        "No default web browser is set. Set one in your desktop\u2019s default applications settings, or with "
        "\u201Cxdg-settings set default-web-browser\u201D and the browser\u2019s .desktop file.");
    static inline const QString noBrowserEngineMessage = QStringLiteral(
        "This browser doesn\u2019t expose its search provider. Choose one in Connections \u2192 Web search; searches will still "
        "open in your default browser.");

    // What the service reaches outside itself; tests stand in their own.
    struct Environment {
        // Opens a page in the default browser.
        std::function<bool(const QUrl&)> openURL;
        // The desktop-file ID of the default web browser; empty when none.
        // Called off the main thread (the desktop's tools may be slow).
        std::function<QString()> defaultBrowser;
        // The XDG configuration folder under which browsers keep their data.
        std::function<QString()> configHome;
        // The desktop's own: its browser is asked for as a capture of
        // `captures` (the utility kit's, so that the question ends when the
        // kit stops); without one, of a registry of its own.
        static Environment system(std::shared_ptr<UtilityProcessLifetime> captures = nullptr);
    };

    explicit WebSearchService(QObject* parent = nullptr);
    // `defaults` holds the provider choice (absent: the browser's engine).
    explicit WebSearchService(UserDefaults* defaults, Environment environment = Environment::system(), QObject* parent = nullptr);
    ~WebSearchService() override;

    // Replaces what the service reaches outside itself (tests of its owners).
    void setEnvironment(Environment environment) { m_environment = std::move(environment); }

    bool busy() const { return m_busy; }
    const std::optional<QString>& status() const { return m_status; }

    // The provider the user chose; read at each search.
    WebSearchProvider provider() const;

    // The completion receives nothing on success and the user-facing failure
    // sentence otherwise; it is not called for blank text or while busy.
    void search(const QString& text, const std::function<void(std::optional<QString>)>& completion);

    // The text (already trimmed) as a web address, if it is one.
    static std::optional<QUrl> webAddress(const QString& text);

signals:
    void busyChanged();
    void statusChanged();

private:
    void setBusy(bool busy);
    void setStatus(const std::optional<QString>& status);

    UserDefaults* m_defaults = nullptr;
    Environment m_environment;
    std::unique_ptr<SerialWorker> m_reader;
    bool m_busy = false;
    std::optional<QString> m_status;
};

} // namespace pierlane
