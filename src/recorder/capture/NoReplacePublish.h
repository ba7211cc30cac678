#pragma once

// Giving a finished file its final name without ever replacing what is
// there: a hard link where the folder allows one, otherwise an exclusive
// copy, under the chosen name or the first free numbered variant of it
// ("Demo.mp4", "Demo.1.mp4", ... "Demo.9999.mp4"). The take's video, its
// webcam file and its pointer-motion sidecar are all published this way.

#include <QString>

#include <exception>
#include <functional>

namespace pierlane::NoReplacePublish {

// The first attempt at a name: 0 when `target` now names the data of
// `source`, anything else with errno set (EEXIST: the name is taken).
using Linker = std::function<int(const QString& source, const QString& target)>;
// Whether the work that publishes was cancelled; checked before each name.
using Cancelled = std::function<bool()>;

inline constexpr int highestNumber = 9999;

// The system's link(): a second name for `source` at `target`. It never
// replaces; an existing `target` (a link included) fails with EEXIST.
int hardLink(const QString& source, const QString& target);

// The chosen name is taken.
class Exists : public std::exception {
public:
    const char* what() const noexcept override { return "The name is taken."; }
};

// Copies `source` into a newly created `target` (AtomicFile::copyExclusively).
// Throws Exists when `target` is taken and RecordingException(save) for any
// other failure; a partial copy never stays at `target`.
void copyExclusively(const QString& source, const QString& target);

// Candidate `number` for `preferred`: itself for 0, otherwise the name
// without its extension, a dot, the number, a dot and the extension.
QString numberedCandidate(const QString& preferred, int number);

// The extension of a file name as paths count it: what follows the last dot,
// unless that dot starts the name or ends it. Empty when there is none.
QString pathExtension(const QString& fileName);
// `path` without its extension and the dot before it.
QString withoutPathExtension(const QString& path);

// Publishes the regular, non-empty file `source` (a symbolic link there is
// refused) under `preferred` or its first free numbered variant and answers
// the name used. The file is flushed to disk first, and the folder after.
// Throws RecordingException(save) when the file will not do, a name cannot
// be made or all 10000 names are taken; RecordingCancelledException when
// `cancelled` answers true before a name is tried. `source` keeps its name:
// the caller removes it.
QString publish(const QString& source, const QString& preferred, const Linker& linker = hardLink,
                const Cancelled& cancelled = {});

} // namespace pierlane::NoReplacePublish
