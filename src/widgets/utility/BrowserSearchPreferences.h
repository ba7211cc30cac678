#pragma once

// The default search engine of a Chromium-family browser, read from the
// browser's own profile files. Reading is blocking (run it off the main
// thread); parsing and template expansion are pure.

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

namespace pierlane::BrowserSearchPreferences {

// A profile file larger than this is refused before any of it is read.
inline constexpr qint64 maxFileBytes = 9'999'999;
inline const QString searchTermsPlaceholder = QStringLiteral("{searchTerms}");

// The folder of a known browser's data under the user's configuration folder,
// by the desktop-file ID of the browser; nothing for any other browser.
std::optional<QString> dataFolder(const QString& desktopId);

// The profile folder named by the content of a "Local State" file: its
// profile.last_used, unless missing, not text, or holding "/" or "..";
// "Default" in every other case.
QString profileFolder(const QByteArray& localState);

// The URL template of the default engine in the content of a "Preferences"
// file: "url" (else "search_url") of default_search_provider, or of
// default_search_provider_data.template_url_data.
std::optional<QString> searchTemplate(const QByteArray& preferences);

// The template with every "{searchTerms}" replaced by the percent-encoded
// query (letters, marks, digits of every script and "-._~" stay as they are);
// nothing when the template has no placeholder, another "{" remains, or the
// result is no https URL with a host.
std::optional<QUrl> expand(const QString& urlTemplate, const QString& query);

// The search page of `query` with the default engine of the browser with
// `desktopId`, its data looked for under `configHome` (the XDG configuration
// folder). Reads files: off the main thread.
std::optional<QUrl> searchURL(const QString& query, const QString& desktopId, const QString& configHome);

} // namespace pierlane::BrowserSearchPreferences
