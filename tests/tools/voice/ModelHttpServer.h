#pragma once

// A loopback HTTP server standing in for the voice model host: each path
// has its raw answer (head and body as written, so a test can leave the
// length out, announce a wrong one or redirect); a path without one gets a
// 404. Every request is recorded with its headers.

#include <QByteArray>
#include <QMap>
#include <QMutex>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace pierlane::voicetest {

class ModelHttpServer : public QObject {
public:
    struct Request {
        QByteArray path;
        QMap<QByteArray, QByteArray> headers; // names in lower case
    };

    ModelHttpServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { readFrom(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    // The loopback address of a model address's path.
    QUrl route(const QUrl& address) const
    {
        QUrl local = address;
        local.setScheme(QStringLiteral("http"));
        local.setHost(QStringLiteral("127.0.0.1"));
        local.setPort(m_server.serverPort());
        return local;
    }

    static QByteArray answer(const QByteArray& body, const QByteArray& head = "HTTP/1.1 200 OK", bool length = true)
    {
        QByteArray raw = head + "\r\nConnection: close\r\n";
        if (length)
            raw += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
        return raw + "\r\n" + body;
    }

    void setAnswer(const QByteArray& path, const QByteArray& raw)
    {
        QMutexLocker lock(&m_mutex);
        m_answers.insert(path, raw);
    }
    QList<Request> requests() const
    {
        QMutexLocker lock(&m_mutex);
        return m_requests;
    }

private:
    void readFrom(QTcpSocket* socket)
    {
        QByteArray& pending = m_pending[socket];
        pending += socket->readAll();
        const qsizetype headEnd = pending.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        Request request;
        const QList<QByteArray> lines = pending.left(headEnd).split('\n');
        request.path = lines.value(0).trimmed().split(' ').value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        m_pending.remove(socket);
        QByteArray raw;
        {
            QMutexLocker lock(&m_mutex);
            m_requests.append(request);
            raw = m_answers.value(request.path, answer("missing", "HTTP/1.1 404 Not Found"));
        }
        socket->write(raw);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    mutable QMutex m_mutex;
    QMap<QByteArray, QByteArray> m_answers;
    QMap<QTcpSocket*, QByteArray> m_pending;
    QList<Request> m_requests;
};

} // namespace pierlane::voicetest
