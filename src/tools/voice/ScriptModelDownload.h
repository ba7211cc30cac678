#pragma once

// Brings one voice model tier onto the disk: every file the manifest names
// ends up in the tier's folder, verified against its size and digest.
// Files already there that verify are kept; every other file is written to
// a private staging file (".download-" and a UUID) beside its place,
// verified, and renamed over its name in one step. A file this machine
// already has in a local model folder (the speech package's) is copied
// from there when its size and digest match; otherwise it is fetched over
// HTTPS from the model host, one GET per file, redirects refused; without
// a model host (the build setting's default) such a file fails with the
// name of the package that brings it. A
// failure or a cancellation stops the work; the files finished before it
// stay in place.
//
// ensure() blocks its calling thread, which must not be the main thread: the
// transfer runs in an exchange of its own on that thread.

#include "platform/HttpTransport.h"
#include "tools/voice/ScriptModelSecurity.h"

#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

namespace pierlane {

class TaskCancellation;

class ScriptModelDownload {
public:
    struct Settings {
        // Folders searched, in order, for a file of the entry's name to copy
        // instead of downloading it.
        QStringList localFolders;
        // Where the request for an entry's address goes: the address itself,
        // or for tests a loopback server standing in for the model host.
        std::function<QUrl(const QUrl& address)> route;
        // What the files are fetched through; absent: a file to download
        // fails as one that reached no host.
        std::shared_ptr<HttpTransport> transport;
    };

    // A fraction of the tier's bytes done and a status text: "Verified "
    // and a file's name, or a file's name, " · " and its bytes so far.
    using Progress = std::function<void(double fraction, const QString& text)>;

    // The usual local folder: the US English model of the speech package.
    static Settings standardSettings();

    // Brings every file of `tier` into place; nothing on success, else the
    // first failure. `progress` is called on the calling thread.
    static std::optional<ScriptModelFailure> ensure(const ScriptModelSecurity& security, ScriptModelTier tier,
                                                    const Settings& settings, const Progress& progress,
                                                    const TaskCancellation& cancel);

    // Whether every file of the tier can be had: from the model host, or
    // else from a local folder holding a file of its name and size.
    static bool hasSource(const ScriptModelSecurity& security, ScriptModelTier tier, const Settings& settings);

    // Fetches one entry to `target` (a path in a tier folder named as the
    // entry); `received` gets the byte count of the file so far.
    static std::optional<ScriptModelFailure> fetch(const ScriptModelSecurity& security, const ScriptModelAsset& asset,
                                                   const QString& target, const Settings& settings,
                                                   const std::function<void(qint64 received)>& received,
                                                   const TaskCancellation& cancel);
};

} // namespace pierlane
