#pragma once

// Which links the clipboard history may contact to show a page preview, and
// which host names and numeric addresses count as public. Only an https link
// to an ordinary public host name, without credentials, odd ports, fragments
// or anything that looks like a secret in its query or a sign-in path, passes.
// Pure functions, callable from any thread.

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace pierlane {

namespace ClipboardManagerURLPolicy {

// Says whether a query value looks like a secret (a password, a key, a token).
using SensitiveTextTest = std::function<bool(const QString&)>;

// The test publicHTTPS applies to query values. Until the pasteboard policy's
// sensitive-text test is wired in here, it counts every value as sensitive:
// a link with a query value is then not previewable rather than sent out
// unchecked.
SensitiveTextTest defaultSensitiveTextTest();

// The link when `string` is a previewable https link, else nothing.
std::optional<QUrl> publicHTTPS(const QString& string);
std::optional<QUrl> publicHTTPS(const QString& string, const SensitiveTextTest& looksSensitive);

// The host-name test; `host` must already be lower-cased (upper case fails).
bool isPublicHostname(const QString& host);

// One numeric IPv4 or IPv6 address in text form: whether it is a public
// unicast address. Anything that is not such an address is not public.
bool isPublicAddress(const QString& address);

} // namespace ClipboardManagerURLPolicy

} // namespace pierlane
