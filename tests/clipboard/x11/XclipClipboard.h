#pragma once

// The CLIPBOARD of a test's X server as other programs use it: read with
// `xclip -o`, owned by xclip processes (or by any owner program the test
// starts) that are ended gently when this goes.

#include "platform/x11/RunningDock.h"
#include "platform/x11/XServer.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QProcess>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace pierlane::testsupport {

class XclipClipboard {
public:
    // `folder` holds the input files of the owners.
    XclipClipboard(const XServer& server, QString folder)
        : m_server(server)
        , m_folder(std::move(folder))
    {
    }
    ~XclipClipboard()
    {
        for (const auto& owner : m_owners)
            stopGently(*owner);
    }
    XclipClipboard(const XclipClipboard&) = delete;
    XclipClipboard& operator=(const XclipClipboard&) = delete;

    // The clipboard's content as `xclip -o` gives it for `type`.
    std::optional<QByteArray> read(const QString& type) const
    {
        QProcess xclip;
        xclip.setProcessEnvironment(m_server.environment());
        xclip.start(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"),
                                              QStringLiteral("clipboard"), QStringLiteral("-t"), type});
        if (!xclip.waitForFinished(10000) || xclip.exitCode() != 0)
            return std::nullopt;
        return xclip.readAllStandardOutput();
    }

    // Whether the clipboard's owner offers `type` within ten seconds.
    bool offers(const QString& type) const
    {
        return waitUntil([&] {
            const std::optional<QByteArray> targets = read(QStringLiteral("TARGETS"));
            return targets && targets->split('\n').contains(type.toUtf8());
        }, 10000);
    }

    // xclip owning the clipboard with `bytes` (under `type`, or as text)
    // until this goes; whether it came to offer them.
    bool own(const QByteArray& bytes, const std::optional<QString>& type = std::nullopt)
    {
        const QString input = m_folder + QStringLiteral("/xclip-input-%1").arg(m_owners.size());
        QFile file(input);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            return false;
        file.close();
        QProcess& xclip = owner();
        xclip.setProcessEnvironment(m_server.environment());
        xclip.setStandardOutputFile(QProcess::nullDevice());
        xclip.setStandardErrorFile(QProcess::nullDevice());
        QStringList arguments{QStringLiteral("-quiet"), QStringLiteral("-selection"), QStringLiteral("clipboard")};
        if (type)
            arguments << QStringLiteral("-t") << *type;
        arguments << QStringLiteral("-i") << input;
        xclip.start(QStringLiteral("xclip"), arguments);
        return xclip.waitForStarted(10000) && offers(type.value_or(QStringLiteral("UTF8_STRING")));
    }

    // A process for another owner program, ended with the others.
    QProcess& owner() { return *m_owners.emplace_back(std::make_unique<QProcess>()); }

private:
    const XServer& m_server;
    QString m_folder;
    std::vector<std::unique_ptr<QProcess>> m_owners;
};

} // namespace pierlane::testsupport
