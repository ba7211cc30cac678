#pragma once

// Giving a finished file its final name without ever replacing what is
// there: a hard link where the folder allows one, otherwise an exclusive
// copy, under the chosen name or the first free numbered variant of it
// ("Demo.mp4", "Demo.1.mp4", ... "Demo.9999.mp4"). The take's video, its
// webcam file and its pointer-motion sidecar are all published this way.

#include "foundation/NumberedPublish.h"

#include <QString>

#include <exception>
#include <functional>

namespace pierlane::NoReplacePublish {

// The names and the numbered attempts are the shared publisher's
// (NumberedPublish); the take adds its checks of the file and a copy where
// the folder takes no hard link.
using NumberedPublish::Cancelled;
using NumberedPublish::hardLink;
using NumberedPublish::highestNumber;
using NumberedPublish::Linker;
using NumberedPublish::numberedCandidate;
using NumberedPublish::pathExtension;
using NumberedPublish::withoutPathExtension;

// The chosen name is taken.
class Exists : public std::exception {
public:
    const char* what() const noexcept override { return "The name is taken."; }
};

// Copies `source` into a newly created `target` (AtomicFile::copyExclusively).
// Throws Exists when `target` is taken and RecordingException(save) for any
// other failure; a partial copy never stays at `target`.
void copyExclusively(const QString& source, const QString& target);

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
