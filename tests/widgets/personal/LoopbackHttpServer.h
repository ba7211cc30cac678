#pragma once

// A one-answer HTTP server on 127.0.0.1 for the GitHub client's tests: it
// reads each request whole (head and declared body), records it and writes
// back the raw answer it was given, then closes the connection. An empty
// answer keeps the connection open without a reply. A path may have an
// answer of its own (the voice model download's files).

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace pierlane::testsupport {

struct LoopbackHttpRequest {
    QByteArray method;
    QByteArray path;
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
};

class LoopbackHttpServer : public QObject {
public:
    LoopbackHttpServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                ++m_connections;
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { readFrom(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    bool listening() const { return m_server.isListening(); }
    QUrl url(const QString& path = QStringLiteral("/graphql")) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }

    // The raw bytes written for every following request.
    void setAnswer(const QByteArray& raw) { m_answer = raw; }
    // The raw bytes written for every following request of `path`, in place
    // of the common answer.
    void setAnswer(const QByteArray& path, const QByteArray& raw) { m_pathAnswers.insert(path, raw); }
    // A complete answer with a status, a body and a matching length.
    static QByteArray answer(int status, const QByteArray& body, const QByteArray& extraHeaders = {})
    {
        return "HTTP/1.1 " + QByteArray::number(status) + " Status\r\nContent-Type: application/json\r\nContent-Length: "
            + QByteArray::number(body.size()) + "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body;
    }

    const QList<LoopbackHttpRequest>& requests() const { return m_requests; }
    int connections() const { return m_connections; }

private:
    void readFrom(QTcpSocket* socket)
    {
        QByteArray& pending = m_pending[socket];
        pending += socket->readAll();
        const qsizetype headEnd = pending.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        LoopbackHttpRequest request;
        const QList<QByteArray> lines = pending.left(headEnd).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.path = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        const qsizetype length = request.headers.value("content-length", "0").toLongLong();
        if (pending.size() < headEnd + 4 + length)
            return;
        request.body = pending.mid(headEnd + 4, length);
        m_pending.remove(socket);
        m_requests.append(request);
        const QByteArray answer = m_pathAnswers.value(request.path, m_answer);
        if (answer.isEmpty())
            return; // hold the connection without answering
        socket->write(answer);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QByteArray m_answer;
    QMap<QByteArray, QByteArray> m_pathAnswers;
    QMap<QTcpSocket*, QByteArray> m_pending;
    QList<LoopbackHttpRequest> m_requests;
    int m_connections = 0;
};

} // namespace pierlane::testsupport
