/*
 * Checks how typed text becomes an opened web page, first through the static helpers and then
 * through a whole service. An address-like text is opened as it is; other text goes to a stored
 * provider's search page or, failing that, to a template read from the default browser's
 * preference files. The tables cover these steps separately, with browser folders written under
 * temporary directories. The last two tests run `search` from end to end, which finishes through a
 * callback and holds `busy` meanwhile, so they wait on the event loop before checking pages,
 * `status` and failures.
 */
#include "widgets/utility/BrowserSearchPreferences.h"
#include "widgets/utility/WebSearchService.h"

#include "platform/memory/MemoryUserDefaults.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <vector>

using namespace pierlane;

namespace {

// A service whose browser, configuration folder and opened pages are the
// test's own.
struct WebSearchRig {
    // Declared before `service` because the service is given a pointer to it: members are
    // destroyed in reverse order, so the service goes first.
    MemoryUserDefaults defaults;
    QString browser;
    QString configHome;
    QList<QUrl> opened;
    std::unique_ptr<WebSearchService> service;

    // The callbacks capture `this` and read the members when called, so a test can set `browser`
    // and `configHome` after construction. For the same reason a rig has to stay at the address
    // where it was built.
    WebSearchRig()
    {
        WebSearchService::Environment environment;
        // Reports success for each page, so the failures seen in these tests come from choosing a
        // page and not from opening one.
        environment.openURL = [this](const QUrl& url) {
            opened.append(url);
            return true;
        };
        environment.defaultBrowser = [this] { return browser; };
        environment.configHome = [this] { return configHome; };
        service = std::make_unique<WebSearchService>(&defaults, environment);
    }
};

// Creates the parent folders first, since QFile does not. A failed open or a short write gives
// false, and callers assert on the result so that a missing file is not mistaken for a browser
// without an engine.
bool writeBrowserFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

QByteArray preferencesWith(const QString& urlTemplate)
{
    // The template is pasted into the JSON without escaping, so it must not contain a double quote
    // or a backslash.
    return QStringLiteral(R"({"default_search_provider":{"url":"%1"}})").arg(urlTemplate).toUtf8();
}

} // namespace

TEST(WebSearchServiceTest, addressesOpenAndOtherTextIsSearched)
{
    struct Row {
        const char* name;
        QString text;
        QString address; // empty: searched
    };
    // A host without a scheme gets https, while a typed http is kept. The refused rows look close
    // to addresses: a scheme in capitals, a single label, a dot at either end, a user part or
    // white space inside each make the text a search.
    const std::vector<Row> rows {
        { "bare host", "example.com", "https://example.com" },
        { "host and path", "example.com/a?b=1", "https://example.com/a?b=1" },
        { "typed https", "https://example.com/x", "https://example.com/x" },
        { "typed http", "http://example.org", "http://example.org" },
        { "upper-case scheme", "HTTPS://example.com", "" },
        { "other scheme", "ftp://example.com", "" },
        { "single label", "localhost", "" },
        { "leading dot", ".example.com", "" },
        { "trailing dot", "example.com.", "" },
        { "user part", "me@example.com", "" },
        { "typed user part", "https://me:pw@example.com", "" },
        { "inner space", "example .com", "" },
        { "words", "what is qt", "" },
        { "tab inside", "a.b\tc", "" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::optional<QUrl> url = WebSearchService::webAddress(row.text);
        if (row.address.isEmpty()) {
            // On failure the message shows the address that was wrongly accepted; `value_or` keeps
            // the expression valid when there is none.
            EXPECT_EQ(url, std::nullopt) << url.value_or(QUrl()).toString().toStdString();
        } else {
            EXPECT_EQ(url, QUrl(row.address));
        }
    }
}

TEST(WebSearchServiceTest, providersBuildTheirSearchPage)
{
    struct Row {
        WebSearchProvider provider;
        QString raw;
        QString title;
        QString host;
        QString path;
    };
    const std::vector<Row> rows {
        { WebSearchProvider::google, "google", "Google", "www.google.com", "/search" },
        { WebSearchProvider::bing, "bing", "Bing", "www.bing.com", "/search" },
        { WebSearchProvider::duckDuckGo, "duckDuckGo", "DuckDuckGo", "duckduckgo.com", "/" },
        { WebSearchProvider::brave, "brave", "Brave Search", "search.brave.com", "/search" },
        { WebSearchProvider::kagi, "kagi", "Kagi", "kagi.com", "/search" },
    };
    // Holds characters with a meaning of their own in a URL. Left raw, `&` would start a second
    // item and `#` would cut off the rest as a fragment, so only an encoded query comes back
    // unchanged below.
    const QString query = QStringLiteral("a&b=c #1 + \u00e9\u6f22");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.raw.toStdString());
        EXPECT_EQ(webSearchProvider::rawValue(row.provider), row.raw);
        EXPECT_EQ(webSearchProvider::title(row.provider), row.title);
        EXPECT_EQ(webSearchProvider::fromRawValue(row.raw), row.provider);
        const std::optional<QUrl> url = webSearchProvider::url(row.provider, query);
        // Must be an ASSERT, because the lines after it dereference `url`.
        ASSERT_TRUE(url);
        EXPECT_EQ(url->scheme(), "https");
        EXPECT_EQ(url->host(), row.host);
        EXPECT_EQ(url->path(), row.path);
        const QUrlQuery items(*url);
        // One item means that the query was not split at its `&` and that the provider adds no
        // parameters of its own.
        ASSERT_EQ(items.queryItems(QUrl::FullyDecoded).size(), 1);
        EXPECT_EQ(items.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded), query);
    }
    // The browser entry has no fixed page. It is also what an unknown raw value falls back to, and
    // the match is case-sensitive: "google" is a provider, "Google" is not.
    EXPECT_EQ(webSearchProvider::url(WebSearchProvider::browser, query), std::nullopt);
    EXPECT_EQ(webSearchProvider::fromRawValue("Google"), WebSearchProvider::browser);
    EXPECT_EQ(webSearchProvider::title(WebSearchProvider::browser), "Browser default");
    EXPECT_EQ(webSearchProvider::all().front(), WebSearchProvider::browser);
}

TEST(WebSearchServiceTest, templatesExpandOnlyToHttpsPages)
{
    struct Row {
        const char* name;
        QString urlTemplate;
        QString query;
        QString expected; // empty: none
    };
    // In "a b&c?d#e" the space becomes %20, `&` %26, `?` %3F and `#` %23, so the query cannot
    // alter the structure of the address. A template with a second, unknown placeholder is refused
    // as a whole instead of being opened with the braces still in it.
    const std::vector<Row> rows {
        { "plain", "https://s.example/?q={searchTerms}", "cats", "https://s.example/?q=cats" },
        { "marks encoded", "https://s.example/?q={searchTerms}", "a b&c?d#e", "https://s.example/?q=a%20b%26c%3Fd%23e" },
        { "other scripts kept", "https://s.example/?q={searchTerms}", "\u00e9\u6f22-._~", "https://s.example/?q=\u00e9\u6f22-._~" },
        { "twice", "https://s.example/{searchTerms}?q={searchTerms}", "x y", "https://s.example/x%20y?q=x%20y" },
        { "no placeholder", "https://s.example/?q=", "x", "" },
        { "another placeholder", "https://s.example/?q={searchTerms}&{google:RLZ}", "x", "" },
        { "not https", "http://s.example/?q={searchTerms}", "x", "" },
        { "no host", "https:///?q={searchTerms}", "x", "" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::optional<QUrl> url = BrowserSearchPreferences::expand(row.urlTemplate, row.query);
        if (row.expected.isEmpty()) {
            EXPECT_EQ(url, std::nullopt);
        } else {
            EXPECT_EQ(url, QUrl(row.expected));
        }
    }
}

TEST(WebSearchServiceTest, preferenceFilesNameTheEngine)
{
    struct Row {
        const char* name;
        QByteArray localState; // empty: no file
        QString profile;       // where Preferences is written
        QByteArray preferences;
        QString expected; // empty: none
    };
    const QByteArray good = preferencesWith("https://e.example/s?q={searchTerms}");
    // Where a profile name is refused, the good file is written under "Default" only. The expected
    // page can therefore appear only if the reader fell back to that folder and did not follow
    // "../x" or "a..b".
    const std::vector<Row> rows {
        { "default profile", "", "Default", good, "https://e.example/s?q=x" },
        { "last used profile", R"({"profile":{"last_used":"Profile 2"}})", "Profile 2", good, "https://e.example/s?q=x" },
        { "slash in profile reads Default", R"({"profile":{"last_used":"../x"}})", "Default", good, "https://e.example/s?q=x" },
        { "dots in profile read Default", R"({"profile":{"last_used":"a..b"}})", "Default", good, "https://e.example/s?q=x" },
        { "non-text profile reads Default", R"({"profile":{"last_used":7}})", "Default", good, "https://e.example/s?q=x" },
        { "bad local state reads Default", "{", "Default", good, "https://e.example/s?q=x" },
        { "search_url fallback", "", "Default", R"({"default_search_provider":{"search_url":"https://f.example/{searchTerms}"}})",
          "https://f.example/x" },
        { "template data", "", "Default",
          R"({"default_search_provider_data":{"template_url_data":{"url":"https://g.example/?q={searchTerms}"}}})", "https://g.example/?q=x" },
        { "no engine", "", "Default", R"({"other":1})", "" },
        { "bad preferences", "", "Default", "not json", "" },
        { "non-text url", "", "Default", R"({"default_search_provider":{"url":5}})", "" },
        { "not https", "", "Default", preferencesWith("http://e.example/?q={searchTerms}"), "" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh folder for each row, so that a profile written for an earlier row cannot answer
        // for a later one.
        QTemporaryDir config;
        ASSERT_TRUE(config.isValid());
        const QString folder = config.path() + QStringLiteral("/google-chrome");
        // Rows with no local state leave the file out entirely, which covers a missing "Local
        // State" as distinct from the malformed one.
        if (!row.localState.isEmpty()) {
            ASSERT_TRUE(writeBrowserFile(folder + QStringLiteral("/Local State"), row.localState));
        }
        ASSERT_TRUE(writeBrowserFile(folder + QLatin1Char('/') + row.profile + QStringLiteral("/Preferences"), row.preferences));
        const std::optional<QUrl> url = BrowserSearchPreferences::searchURL("x", "google-chrome.desktop", config.path());
        if (row.expected.isEmpty()) {
            EXPECT_EQ(url, std::nullopt);
        } else {
            EXPECT_EQ(url, QUrl(row.expected));
        }
    }
}

TEST(WebSearchServiceTest, oversizedOrUnknownBrowsersGiveNothing)
{
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    QByteArray big = preferencesWith("https://e.example/?q={searchTerms}");
    // Takes off the outer closing brace, so that a long "pad" member can be added and the object
    // closed again. The file stays valid JSON with a usable engine, and its size is the only
    // reason left to refuse it.
    big.chop(1);
    big += ",\"pad\":\"" + QByteArray(int(BrowserSearchPreferences::maxFileBytes), 'p') + "\"}";
    ASSERT_TRUE(writeBrowserFile(config.path() + "/vivaldi/Default/Preferences", big));
    EXPECT_EQ(BrowserSearchPreferences::searchURL("x", "vivaldi-stable.desktop", config.path()), std::nullopt);

    // The same template in a small file gives a page. Firefox then gives none from the same
    // configuration folder, so another browser's file is not used in its place.
    ASSERT_TRUE(writeBrowserFile(config.path() + "/microsoft-edge/Default/Preferences", preferencesWith("https://e.example/?q={searchTerms}")));
    EXPECT_EQ(BrowserSearchPreferences::searchURL("x", "microsoft-edge.desktop", config.path()), QUrl("https://e.example/?q=x"));
    EXPECT_EQ(BrowserSearchPreferences::searchURL("x", "firefox.desktop", config.path()), std::nullopt);
    // A Preferences that is a symbolic link to a good file is not followed.
    ASSERT_TRUE(writeBrowserFile(config.path() + "/elsewhere", preferencesWith("https://e.example/?q={searchTerms}")));
    // `QFile::link` does not create parent folders. Its first argument is the existing file and
    // its second the link to be made.
    ASSERT_TRUE(QDir().mkpath(config.path() + "/BraveSoftware/Brave-Browser/Default"));
    ASSERT_TRUE(QFile::link(config.path() + "/elsewhere", config.path() + "/BraveSoftware/Brave-Browser/Default/Preferences"));
    EXPECT_EQ(BrowserSearchPreferences::searchURL("x", "brave-browser.desktop", config.path()), std::nullopt);
}

TEST(WebSearchServiceTest, searchRoutesByAddressProviderAndBrowser)
{
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    ASSERT_TRUE(writeBrowserFile(config.path() + "/google-chrome/Default/Preferences", preferencesWith("https://c.example/?q={searchTerms}")));

    struct Row {
        const char* name;
        QString provider; // empty: none stored
        QString browser;
        QString text;
        std::optional<QString> failure;
        QString opened; // empty: nothing
    };
    const std::vector<Row> rows {
        { "address opens", "google", "google-chrome.desktop", "  example.com \n", std::nullopt, "https://example.com" },
        { "provider searches", "google", "", " two words ", std::nullopt, "https://www.google.com/search?q=two%20words" },
        { "unknown provider is the browser", "Yahoo", "google-chrome.desktop", "cats", std::nullopt, "https://c.example/?q=cats" },
        { "no provider is the browser", "", "google-chrome.desktop", "cats", std::nullopt, "https://c.example/?q=cats" },
        { "no default browser", "browser", "", "cats",
          QStringLiteral("No default web browser is set. Set one in your desktop\u2019s default applications settings, or "
                         "with \u201Cxdg-settings set default-web-browser\u201D and the browser\u2019s .desktop file."),
          "" },
        { "browser without an engine", "browser", "firefox.desktop", "cats", WebSearchService::noBrowserEngineMessage, "" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WebSearchRig rig;
        rig.configHome = config.path();
        rig.browser = row.browser;
        if (!row.provider.isEmpty())
            rig.defaults.setValue(WebSearchService::providerKey, row.provider);
        // Kept apart from `failure`, because a search that succeeds also reports nullopt and could
        // not be told from one still running.
        bool called = false;
        std::optional<QString> failure;
        rig.service->search(row.text, [&](std::optional<QString> result) {
            called = true;
            failure = result;
        });
        ASSERT_TRUE(pierlane::testsupport::waitUntil([&] { return called; }));
        EXPECT_FALSE(rig.service->busy());
        EXPECT_EQ(failure, row.failure);
        if (row.opened.isEmpty()) {
            EXPECT_TRUE(rig.opened.isEmpty());
        } else {
            // Comparing the whole list also catches a page that is opened twice.
            EXPECT_EQ(rig.opened, QList<QUrl> { QUrl(row.opened) });
        }
        // Only the browser's own engine records its failure in `status`.
        EXPECT_EQ(rig.service->status(),
                  row.failure == WebSearchService::noBrowserEngineMessage ? row.failure : std::optional<QString>());
    }
}

TEST(WebSearchServiceTest, blankQueriesAndQueriesWhileBusyAreDropped)
{
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    WebSearchRig rig;
    rig.configHome = config.path();
    rig.browser = QStringLiteral("google-chrome.desktop");
    int calls = 0;
    // A blank query never reaches its callback: `calls` is still 1 after the next search has
    // ended.
    rig.service->search(QStringLiteral(" \n\t "), [&](std::optional<QString>) { ++calls; });
    EXPECT_FALSE(rig.service->busy());

    // No Preferences file exists yet, so this search ends with the missing-engine failure. `busy`
    // is checked before the event loop runs again, while the search is still under way.
    rig.service->search(QStringLiteral("first"), [&](std::optional<QString>) { ++calls; });
    EXPECT_TRUE(rig.service->busy());
    // A second query while the browser's files are read is dropped, address or not.
    rig.service->search(QStringLiteral("example.com"), [&](std::optional<QString>) { calls += 100; });
    ASSERT_TRUE(pierlane::testsupport::waitUntil([&] { return !rig.service->busy(); }));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(rig.opened.isEmpty());
    EXPECT_EQ(rig.service->status(), WebSearchService::noBrowserEngineMessage);

    // A later success of the same path clears the failure.
    ASSERT_TRUE(writeBrowserFile(config.path() + "/google-chrome/Default/Preferences", preferencesWith("https://c.example/?q={searchTerms}")));
    // `calls` goes from 1 to 2, which shows that the service accepts queries again after a failure
    // and reads the newly written file.
    rig.service->search(QStringLiteral("again"), [&](std::optional<QString>) { ++calls; });
    ASSERT_TRUE(pierlane::testsupport::waitUntil([&] { return calls == 2; }));
    EXPECT_EQ(rig.service->status(), std::nullopt);
    EXPECT_EQ(rig.opened, QList<QUrl> { QUrl("https://c.example/?q=again") });
}
