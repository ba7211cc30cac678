#pragma once

// What a check against a real feed needs, in a temporary folder of its own:
// a certificate authority and server certificate made by openssl for this
// run only, two Ed25519 feed keys, feeds signed with `openssl pkeyutl -sign
// -rawin`, and the loopback HTTPS server (python3) that serves them. The
// tools are the ones the update trial uses (tool/).

#include "platform/linux/QtHttpTransport.h"
#include "support/FeedUpdater.h"
#include "support/TestEnvironment.h"
#include "support/UpdateService.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace pierlane::testsupport {

class UpdateFeedFixture {
public:
    UpdateFeedFixture()
    {
        m_ok = m_folder.isValid() && run(tool("make-test-keys"), {m_folder.path()});
    }
    ~UpdateFeedFixture()
    {
        if (m_server.state() != QProcess::NotRunning) {
            m_server.closeWriteChannel();
            if (!m_server.waitForFinished(5000))
                m_server.kill();
            m_server.waitForFinished(5000);
        }
    }

    bool ok() const { return m_ok; }
    QString path(const QString& name) const { return m_folder.filePath(name); }
    QByteArray read(const QString& name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void write(const QString& name, const QByteArray& bytes) const
    {
        QFile file(path(name));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(bytes);
    }
    // The raw public key of "feed" or "other".
    QByteArray publicKey(const QString& key = QStringLiteral("feed")) const
    {
        return QByteArray::fromBase64(read(key + QStringLiteral(".pub")).trimmed());
    }
    QString publicKeyBase64(const QString& key = QStringLiteral("feed")) const
    {
        return QString::fromLatin1(read(key + QStringLiteral(".pub")).trimmed());
    }
    // Writes `name` as `body` signed by `key`, as the feed server serves it.
    bool sign(const QString& name, const QByteArray& body, const QString& key = QStringLiteral("feed")) const
    {
        write(name + QStringLiteral(".body"), body);
        return run(tool("sign-feed"), {path(key + QStringLiteral(".key")), path(name + QStringLiteral(".body")), path(name)});
    }
    // The test authority's certificate (PEM).
    QList<QByteArray> authority() const { return {read(QStringLiteral("ca.pem"))}; }

    // Sound update settings for the feed `name` of this server and its key.
    QVariantMap updateSettings(const QString& name) const
    {
        return {
            {UpdateService::feedUrlKey, url(name)},
            {UpdateService::publicKeyKey, publicKeyBase64()},
            {UpdateService::requireSignedFeedKey, true},
            {UpdateService::verifyBeforeExtractionKey, true},
            {UpdateService::failureExpirationKey, 0},
        };
    }
    // A feed checker's settings for this server: its key, installed version
    // 1.0, the test's certificate authority trusted, the real network.
    FeedUpdater::Settings updaterSettings(const SignatureVerifier& verifier) const
    {
        FeedUpdater::Settings settings;
        settings.publicKey = publicKey();
        settings.installedVersion = QStringLiteral("1.0");
        settings.verifier = &verifier;
        settings.trustedCertificates = authority();
        settings.transport = std::make_shared<QtHttpTransport>();
        return settings;
    }

    // Starts the server over the folder; false when it did not come up.
    bool serve()
    {
        m_server.setProgram(QStringLiteral("python3"));
        m_server.setArguments({tool("feed_server.py"), path(QStringLiteral("server.pem")),
                               path(QStringLiteral("server.key")), m_folder.path()});
        m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_server.start();
        if (!m_server.waitForStarted(5000))
            return false;
        if (!waitUntil([this] { return m_server.canReadLine() || m_server.state() == QProcess::NotRunning; }, 10000))
            return false;
        m_port = m_server.readLine().trimmed().toInt();
        return m_port > 0;
    }
    QString url(const QString& name) const
    {
        return QStringLiteral("https://127.0.0.1:%1/%2").arg(m_port).arg(name);
    }

    static QString tool(const char* name)
    {
        return buildPath("source_dir") + QStringLiteral("/tests/support/updates/tool/") + QString::fromLatin1(name);
    }

private:
    static bool run(const QString& program, const QStringList& arguments)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(QStringLiteral("sh"), QStringList{program} + arguments);
        return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit
            && process.exitCode() == 0;
    }

    QTemporaryDir m_folder;
    QProcess m_server;
    int m_port = 0;
    bool m_ok = false;
};

// An appcast with one item per version, each downloaded from `download`
// (with "%1" for the version).
inline QByteArray appcast(const QStringList& versions,
                          const QString& download = QStringLiteral("https://downloads.example.org/PierLane-%1.tar.gz"))
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                     "<rss version=\"2.0\" xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\">\n"
                     "<channel><title>PierLane</title>\n";
    for (const QString& version : versions) {
        xml += QStringLiteral("<item><title>PierLane %1</title>"
                              "<sparkle:releaseNotesLink>https://downloads.example.org/notes-%1.html"
                              "</sparkle:releaseNotesLink>"
                              "<enclosure url=\"%2\" sparkle:version=\"%1\" length=\"1\" type=\"application/gzip\"/>"
                              "</item>\n")
                   .arg(version, download.arg(version))
                   .toUtf8();
    }
    xml += "</channel>\n</rss>\n";
    return xml;
}

} // namespace pierlane::testsupport
