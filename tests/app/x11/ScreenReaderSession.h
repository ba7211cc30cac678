#pragma once

// The accessibility bus on a private session bus, and a screen reader's view
// of the running application through it (tool/ScreenReader.py over AT-SPI):
// what it hears, and pressing a control by its name. One reader process
// answers every read of a session, one request a line.

#include "app/dbus/PrivateSessionBus.h"
#include "support/TestEnvironment.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace pierlane::testsupport {

class ScreenReader {
public:
    explicit ScreenReader(const QString& busAddress)
        : m_busAddress(busAddress)
    {
        m_launcher.setProcessEnvironment(environment());
        m_launcher.setStandardOutputFile(QProcess::nullDevice());
        m_launcher.setStandardErrorFile(QProcess::nullDevice());
        m_launcher.start(QStringLiteral("/usr/libexec/at-spi-bus-launcher"), {QStringLiteral("--launch-immediately")});
        m_launcher.waitForStarted(10000);
    }
    // The listener goes first: it talks over the bus the launcher runs.
    ~ScreenReader()
    {
        stopListening();
        PrivateSessionBus::stop(m_launcher);
    }
    ScreenReader(const ScreenReader&) = delete;
    ScreenReader& operator=(const ScreenReader&) = delete;

    bool running() const { return m_launcher.state() == QProcess::Running; }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_busAddress);
        return env;
    }

    // Every showing object of the application as
    // "depth\trole\tname\tdescription", in tree order.
    QStringList dump() const
    {
        const std::optional<Answer> answer = ask({QStringLiteral("dump"), QStringLiteral("pierlane")});
        if (!answer || answer->status != 0)
            return {};
        return QString::fromUtf8(answer->output).split(QLatin1Char('\n'));
    }

    // Every object of the application as "role\tname\tdescription".
    QStringList heard() const
    {
        QStringList lines;
        for (const QString& line : dump())
            lines.append(line.section(QLatin1Char('\t'), 1));
        return lines;
    }

    // An object with this exact name (or description) is heard.
    bool hears(const QString& text) const
    {
        for (const QString& line : heard()) {
            const QStringList fields = line.split(QLatin1Char('\t'));
            if (fields.mid(1).contains(text))
                return true;
        }
        return false;
    }

    bool press(const QString& name) const
    {
        const std::optional<Answer> answer = ask({QStringLiteral("press"), QStringLiteral("pierlane"), name});
        return answer && answer->status == 0;
    }

    // Where the first showing object with this exact name is on the screen.
    std::optional<QRect> where(const QString& name) const
    {
        const std::optional<Answer> answer = ask({QStringLiteral("where"), QStringLiteral("pierlane"), name});
        if (!answer || answer->status != 0)
            return std::nullopt;
        const QStringList fields = QString::fromUtf8(answer->output).simplified().split(QLatin1Char(' '));
        if (fields.size() != 4)
            return std::nullopt;
        return QRect(fields[0].toInt(), fields[1].toInt(), fields[2].toInt(), fields[3].toInt());
    }

    // The text the first showing object with this exact name holds; none
    // when there is no such object or it holds no text.
    std::optional<QString> text(const QString& name) const
    {
        const std::optional<Answer> answer = ask({QStringLiteral("text"), QStringLiteral("pierlane"), name});
        if (!answer || answer->status != 0)
            return std::nullopt;
        return QString::fromUtf8(answer->output).trimmed();
    }

    // The reader process that answers, while one runs (a test that ends it
    // sees the next read start another).
    std::optional<qint64> listenerId() const
    {
        if (!m_listener || m_listener->state() != QProcess::Running)
            return std::nullopt;
        return m_listener->processId();
    }

private:
    // What one request printed and the exit status its one-shot run would
    // have ended with.
    struct Answer {
        int status = 0;
        QByteArray output;
    };

    // A read that takes longer than this counts as unanswered; the reader
    // is ended and the next read starts a new one.
    static constexpr int answerTimeout = 30000;

    // One request to the reader that stays running for this session (the
    // interpreter's start and the AT-SPI bindings' import cost a read about
    // as much as walking a small tree); started on first use and again
    // after it died. None when no answer came in time.
    std::optional<Answer> ask(const QStringList& request) const
    {
        for (const QString& part : request) {
            if (part.contains(QLatin1Char('\t')) || part.contains(QLatin1Char('\n')))
                return std::nullopt;
        }
        if (!listen())
            return std::nullopt;
        m_listener->write(request.join(QLatin1Char('\t')).toUtf8() + '\n');
        QDeadlineTimer deadline(answerTimeout);
        // The answer's end: a line of its own, after the output's last line.
        const QByteArray end("\0end ", 5);
        const QByteArray endAfterALine("\n\0end ", 6);
        for (;;) {
            m_unread += m_listener->readAllStandardOutput();
            qsizetype at = 0;
            if (!m_unread.startsWith(end)) {
                at = m_unread.indexOf(endAfterALine);
                if (at >= 0)
                    ++at;
            }
            const qsizetype lineEnd = at < 0 ? -1 : m_unread.indexOf('\n', at + end.size());
            if (lineEnd >= 0) {
                bool number = false;
                Answer answer;
                answer.status = m_unread.mid(at + end.size(), lineEnd - at - end.size()).toInt(&number);
                answer.output = m_unread.left(at);
                m_unread.remove(0, lineEnd + 1);
                if (!number)
                    break;
                return answer;
            }
            if (deadline.hasExpired() || m_listener->state() != QProcess::Running)
                break;
            m_listener->waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        }
        stopListening();
        return std::nullopt;
    }

    bool listen() const
    {
        if (m_listener && m_listener->state() == QProcess::Running)
            return true;
        stopListening();
        m_listener = std::make_unique<QProcess>();
        m_listener->setProcessEnvironment(environment());
        m_listener->setStandardErrorFile(QProcess::nullDevice());
        m_listener->start(QStringLiteral("/usr/bin/python3"),
                          {pierlane::testsupport::buildPath("screen_reader"), QStringLiteral("serve")});
        return m_listener->waitForStarted(10000);
    }

    // Ends the reader: its input closed, it leaves by itself; one that does
    // not is killed.
    void stopListening() const
    {
        m_unread.clear();
        if (!m_listener)
            return;
        if (m_listener->state() != QProcess::NotRunning) {
            m_listener->closeWriteChannel();
            if (!m_listener->waitForFinished(2000)) {
                m_listener->kill();
                m_listener->waitForFinished(2000);
            }
        }
        m_listener.reset();
    }

    QString m_busAddress;
    QProcess m_launcher;
    mutable std::unique_ptr<QProcess> m_listener;
    mutable QByteArray m_unread;
};

} // namespace pierlane::testsupport
