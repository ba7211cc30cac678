#pragma once

// The open requests of the dock: one record per application the user asked to
// open, so that a second click on the same icon while the open is under way,
// or within the double-click interval after it succeeded, opens nothing again.
// Records are keyed by standardized path and every operation standardizes the
// path it is given, so callers may pass a path in any form. Clock readings
// are seconds of the caller's clock (the running-apps service uses the system
// uptime).

#include <QHash>
#include <QString>
#include <QUuid>

#include <optional>

namespace pierlane {

struct AppOpenRequests {
    struct Request {
        QUuid token;         // the completion of the open must present it
        double started = 0;  // clock reading when the request began, seconds
        bool pending = true; // from the start until the completion reports success

        friend bool operator==(const Request&, const Request&) = default;
    };

    QHash<QString, Request> requests; // keyed by standardized path

    // Starts an open request for the application at `path` at clock reading
    // `now`, with `interval` seconds as the double-click guard. Returns the
    // request's token, or nothing when the open must be skipped: a request for
    // the same application is still pending, or it began no more than
    // `interval` seconds ago. A skipped open changes nothing.
    std::optional<QUuid> begin(const QString& path, double now, double interval);

    // Ends the request of `path` that carries `token`. A failed open removes
    // the request so that the next click tries again at once; a successful one
    // leaves it in place, no longer pending, to guard the rest of the
    // interval. Returns false, changing nothing, when there is no request for
    // `path` or it carries another token (a late completion of an older
    // request).
    bool finish(const QString& path, const QUuid& token, bool failed);

    friend bool operator==(const AppOpenRequests&, const AppOpenRequests&) = default;
};

} // namespace pierlane
