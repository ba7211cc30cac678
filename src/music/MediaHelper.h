#pragma once

// The media helper is this program itself started in a helper mode
// ("--media-helper" and the words of one run): it follows the MPRIS players
// on the session bus, prints the playing item as JSON lines and carries
// transport commands to the player. Here is what the service side needs to
// start it and read its one-shot answers.

#include "music/PlayingItem.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace pierlane {

class MediaPlayerBus;

struct MediaHelper {
    static constexpr const char* modeFlag = "--media-helper";
    // A "get" answer of this many bytes or more counts as no answer.
    static constexpr qsizetype replyLimit = 64000;
    static constexpr double preflightTimeout = 1.5;
    static constexpr double snapshotTimeout = 2.4;

    // The running program's own executable, as the kernel knows it; never a
    // path relative to the working directory. Empty when it cannot be told.
    static QString executablePath();
    // The helper to run in this session: executablePath(), but none in a
    // session without a bus, where the helper (which reads the players over
    // the session bus) could only exit at once, and be started again a
    // second later, for as long as the dock runs.
    static QString sessionExecutablePath();

    // The full argument list of one run: the mode flag, then `words`.
    static QStringList arguments(const QStringList& words);
    static QStringList streamWords();
    static QStringList sendWords(int command);
    static QStringList seekWords(qint64 microseconds);
    static QStringList preflightWords();
    static QStringList snapshotWords();

    // The players on the session bus, made once the mode's application
    // exists; none when the bus cannot be reached.
    using SessionBus = std::function<std::unique_ptr<MediaPlayerBus>()>;

    // Runs the helper mode over the words that follow the mode flag in
    // `arguments` (element 0 is the executable); answers the exit status.
    static int runMode(int argc, char* argv[], const SessionBus& sessionBus);
};

// Reads the player's state once, outside the stream.
struct MediaRemoteSnapshot {
    // Runs `program` with `arguments` under a time limit; the standard output
    // when it exited with status 0 in time, nothing otherwise.
    using Runner = std::function<std::optional<QByteArray>(const QString& program, const QStringList& arguments,
                                                           double timeout)>;

    // The item of one snapshot "get" run of the helper at `executable`;
    // nothing on any failure (no helper, no answer, an answer of
    // `MediaHelper::replyLimit` bytes or more, or one that does not decode).
    // Blocks up to the snapshot time-out: call it off the main thread.
    static std::optional<PlayingItem> read(const QString& executable, const Runner& run);
};

} // namespace pierlane
