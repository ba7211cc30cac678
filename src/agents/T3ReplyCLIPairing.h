#pragma once

// A pairing token from the agent host's own command-line tool: runs
// "~/.t3/bin/t3 pair ..." once through the bounded runner, reads the one
// "Pairing URL: " line it prints and hands over the token in that URL's
// fragment, but only when the URL names exactly the endpoint the user chose.
//
// The tool gets this process's whole environment (it is the user's own tool
// and must see the user's setup) with T3CODE_HOME set to "~/.t3", the null
// device as standard input and error, its own process group, 20 seconds and
// 65,536 bytes of output. When it overruns either, its group is asked to end,
// then killed after a short grace, so that a tool ignoring the request or a
// program of its holding the pipe never keeps a worker; the run is reaped and
// the pairing fails.

#include "agents/T3ReplyPairing.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

namespace pierlane {

class UtilityProcessLifetime;

class T3ReplyCLIPairing : public QObject, public T3ReplyPairing {
    Q_OBJECT

public:
    struct Options {
        QString homeFolder;           // empty: the user's home folder
        double deadline = 20;         // seconds after the launch
        int terminationGraceMilliseconds = 1000; // between the request to end and the kill
    };

    explicit T3ReplyCLIPairing(QObject* parent = nullptr);
    T3ReplyCLIPairing(Options options, QObject* parent = nullptr);
    // Kills every tool still running for this object; nothing is delivered
    // afterwards.
    ~T3ReplyCLIPairing() override;

    std::shared_ptr<T3ReplyPairingRequest> credential(const T3ReplyEndpoint& endpoint, Handler done) override;

    // "<home>/.t3/bin/t3"; no other place, and the command path is never searched.
    static QString toolPath(const QString& homeFolder);
    // The arguments after the tool, in order.
    static QStringList arguments();
    // Set on top of the whole environment: T3CODE_HOME = "<home>/.t3".
    static QHash<QString, QString> environmentOverrides(const QString& homeFolder);

    // What the tool printed, or why there is nothing to read.
    struct Capture {
        QByteArray output;
        std::optional<T3ReplyError> error; // pairingFailed
        QString launchError;
        bool cancelled = false;
    };
    // Runs the tool at `tool` to its end under the bounds above; blocks, so
    // never on the main thread. A tool the user cannot execute is not
    // started (pairingFailed); a non-zero exit, a deadline or too much output
    // is pairingFailed.
    static Capture capture(const QString& tool, const QString& homeFolder, const Options& options,
                           const std::shared_ptr<UtilityProcessLifetime>& lifetime);

private:
    Options m_options;
    std::shared_ptr<UtilityProcessLifetime> m_lifetime;
};

} // namespace pierlane
