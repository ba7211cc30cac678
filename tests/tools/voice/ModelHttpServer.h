#pragma once

// The loopback HTTP server standing in for the voice model host: a model
// address's path is asked of it over plain HTTP on 127.0.0.1, each path
// with its raw answer (head and body as written, so that a test can leave
// the length out, announce a wrong one or redirect).

#include "widgets/personal/LoopbackHttpServer.h"

namespace pierlane::voicetest {

class ModelHttpServer : public testsupport::LoopbackHttpServer {
public:
    // Paths without an answer of their own are not found.
    ModelHttpServer() { LoopbackHttpServer::setAnswer(raw("missing", "HTTP/1.1 404 Not Found")); }

    // The loopback address of a model address's path.
    QUrl route(const QUrl& address) const
    {
        QUrl local = url(address.path());
        local.setQuery(address.query());
        return local;
    }

    // An answer as written: the head's first line, then the body, with its
    // length unless `length` is off.
    static QByteArray raw(const QByteArray& body, const QByteArray& head = "HTTP/1.1 200 OK", bool length = true)
    {
        QByteArray answer = head + "\r\nConnection: close\r\n";
        if (length)
            answer += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
        return answer + "\r\n" + body;
    }
};

} // namespace pierlane::voicetest
