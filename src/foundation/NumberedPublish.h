#pragma once

// Giving a finished file a further name without ever replacing what is
// there: the preferred name, or when that is taken the first free numbered
// variant of it ("Demo.mp4", "Demo.1.mp4", ... "Demo.9999.mp4"). Each name
// is tried by an operation that fails rather than replace (a hard link by
// default), so a name taken between two attempts is skipped, never
// overwritten. Recordings and converted copies are published this way.

#include <QString>

#include <functional>
#include <optional>

namespace pierlane::NumberedPublish {

inline constexpr int highestNumber = 9999;

// One attempt at a name: 0 when `target` now names the data of `source`,
// anything else with errno set (EEXIST: the name is taken).
using Linker = std::function<int(const QString& source, const QString& target)>;
// Whether the work that publishes was given up; asked before each name.
using Cancelled = std::function<bool()>;

// The system's link(): a second name for `source` at `target`. It never
// replaces; an existing `target` (a link included) fails with EEXIST.
int hardLink(const QString& source, const QString& target);

// The extension of a file name as paths count it: what follows the last dot,
// unless that dot starts the name or ends it. Empty when there is none.
QString pathExtension(const QString& fileName);
// `path` without its extension and the dot before it.
QString withoutPathExtension(const QString& path);
// Candidate `number` for `preferred`: itself for 0, otherwise the name
// without its extension, a dot, the number, a dot and the extension
// (photo.png: photo.1.png); a name without extension just gets the number.
QString numberedCandidate(const QString& preferred, int number);

struct Outcome {
    enum class Status {
        published,
        // `cancelled` answered true before a name was tried.
        cancelled,
        // A name could not be tried for another reason than being taken
        // (`error`), or all of them are taken (`error` is EEXIST).
        failed,
    };
    Status status = Status::failed;
    // The name now given to the file, when published.
    QString path;
    int error = 0;
};

// Tries `preferred` and then its numbered variants 1 ... highestNumber, in
// order, with `linker`, and stops at the first that succeeds, then flushes
// the folder so that the new name survives a crash (a folder that will not
// flush is not a failure: the data is named already). The caller makes the
// data durable first and removes `source` afterwards if it wants.
Outcome publish(const QString& source, const QString& preferred, const Linker& linker = hardLink,
                const Cancelled& cancelled = {});

// The name of attempt `attempt` (0 first) of a publication whose names are
// spelt otherwise; nothing once every name has been offered.
using Naming = std::function<std::optional<QString>(int attempt)>;
// The same walk over the names `naming` offers, in order.
Outcome publishNamed(const QString& source, const Naming& naming, const Linker& linker = hardLink,
                     const Cancelled& cancelled = {});

} // namespace pierlane::NumberedPublish
