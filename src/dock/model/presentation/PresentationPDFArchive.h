#pragma once

// A strict reader of a PPTX package's ZIP central directory, and the
// package rules. The end record, the central directory and the local
// headers are read; every member is inflated once, as a stream that keeps
// nothing, to hold the package to the expanded limit and to its recorded
// sizes; the one part the rules look inside (the content types) is
// inflated here, under a small output cap, from the member the validated
// directory names.

#include "dock/model/presentation/PresentationPDFError.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

namespace pierlane {

class TaskCancellation;

namespace PresentationPDFArchive {

struct Member {
    // Lower case, as kept in the name set.
    QString name;
    quint16 method = 0;
    quint32 crc = 0;
    qint64 compressedSize = 0;
    qint64 uncompressedSize = 0;
    // Where the member's data begins, after its local header.
    qint64 dataOffset = 0;
};

inline constexpr int maximumMembers = 20'000;
inline constexpr qint64 contentTypesOutputLimit = 1'048'576;

// Every member of the archive in central directory order, or the refusal.
PresentationResult<QList<Member>> members(const QByteArray& archive, const TaskCancellation* cancellation = nullptr);
// The lower-case member names.
PresentationResult<QSet<QString>> entries(const QByteArray& archive, const TaskCancellation* cancellation = nullptr);
// A member's bytes, inflated in process: at most `limit` bytes, exactly its
// recorded size, with its recorded CRC-32.
PresentationResult<QByteArray> extract(const QByteArray& archive, const Member& member, qint64 limit,
                                       const TaskCancellation* cancellation = nullptr);
// Inflates every member once, keeping nothing of it: tooLarge as soon as
// what they give together passes the package's expanded limit (whatever
// their recorded sizes say), malformed for a member that does not give
// exactly its recorded size and CRC-32.
std::optional<PresentationPDFError> checkExpansion(const QByteArray& archive, const QList<Member>& members,
                                                   const TaskCancellation* cancellation = nullptr);
// Nothing when the package may be exported.
std::optional<PresentationPDFError> validate(const QByteArray& archive, const TaskCancellation* cancellation);

} // namespace PresentationPDFArchive

} // namespace pierlane
