#pragma once

// Where the local agent host listens: a plain "http" URL on a loopback
// address with an explicit port and nothing else, as in
// "http://127.0.0.1:3773" or "http://[::1]:3773". Every request that carries
// a token goes to such an address.

#include <QJsonValue>
#include <QString>
#include <QUrl>

#include <optional>

namespace pierlane {

class T3ReplyEndpoint {
public:
    // Checks the text as written and keeps the URL of its scheme, host and
    // port alone. Throws T3ReplyException(invalidEndpoint) on any other text.
    explicit T3ReplyEndpoint(const QString& text);

    // The same check without throwing.
    static std::optional<T3ReplyEndpoint> parse(const QString& text);

    const QUrl& url() const { return m_url; }
    // The scheme, the host and the port: "http://127.0.0.1:3773".
    QString absoluteString() const;

    // A single JSON text, the absolute string.
    QJsonValue toJson() const;
    // Throws JsonDecodeError when the value is not a text, and
    // T3ReplyException(invalidEndpoint) when the text is not acceptable.
    static T3ReplyEndpoint fromJson(const QJsonValue& value);

    friend bool operator==(const T3ReplyEndpoint&, const T3ReplyEndpoint&) = default;

private:
    struct Checked {};
    T3ReplyEndpoint(Checked, QUrl url);

    QUrl m_url;
};

} // namespace pierlane
