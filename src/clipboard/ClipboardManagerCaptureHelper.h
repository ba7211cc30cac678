#pragma once

// The snapshot child: this program run a second time with
// "--clipboard-manager-snapshot <changeCount>" reads the pasteboard once,
// applies the pasteboard policy and prints one snapshot as a binary
// property list; the parent decodes it. The child is silent about every
// failure: it prints nothing and exits with status 0.

#include "clipboard/ClipboardManagerSnapshot.h"
#include "platform/Pasteboard.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace pierlane::ClipboardManagerCaptureHelper {

inline const QString snapshotFlag = QStringLiteral("--clipboard-manager-snapshot");
// The watching child: this program run with "--clipboard-manager-watch"
// follows the pasteboard itself and prints one frame for each copy it could
// read and the policy allows, as soon as the copy is announced, until it is
// ended. Copies that follow each other faster than a child could be started
// are all read this way, and a copy costs a read, not a process start.
inline const QString watchFlag = QStringLiteral("--clipboard-manager-watch");

// The largest encoded snapshot the parent accepts (also the runner's output
// limit for a capture), and the capture's deadline in seconds.
inline constexpr int encodedLimit = 6324224;
inline constexpr double captureTimeout = 1.0;
inline constexpr int largestItemCount = 32;

// The snapshot mode: `arguments` are the whole command line (the program
// first). Answers the bytes to print, empty for none. `historyEnabled`
// reads the user's switch; `openPasteboard` gives the live pasteboard
// (nullptr when there is none), called only once the arguments and the
// switch allow a capture.
QByteArray snapshotMode(const QStringList& arguments, const std::function<bool()>& historyEnabled,
                        const std::function<Pasteboard*(qint64 expectedCount)>& openPasteboard);

// A change count as the parent writes it: optional sign, decimal digits, within 64 bits.
std::optional<qint64> parseCount(const QString& text);

// Reads `pasteboard` once and gives its snapshot, nothing when the count is
// not `expectedCount`, the policy refuses, or the content changed meanwhile.
std::optional<ClipboardManagerSnapshot> capture(Pasteboard& pasteboard, qint64 expectedCount);

// Builds the record from the items (their type lists, data read from
// `pasteboard` on demand); nothing when any rule refuses.
std::optional<ClipboardManagerSnapshot> snapshot(Pasteboard& pasteboard, const QList<QStringList>& items,
                                                 qint64 changeCount, const QStringList& advertisedTypes,
                                                 const std::optional<QString>& sourceBundleIdentifier);

// The binary property list the child prints; nothing when it cannot be encoded.
std::optional<QByteArray> encode(const ClipboardManagerSnapshot& snapshot);

// The parent's side: the snapshot only when `data` is within the limit,
// decodes, belongs to `expectedCount` and the policy accepts it.
std::optional<ClipboardManagerSnapshot> decode(const QByteArray& data, qint64 expectedCount);

// One frame of the watching child: the change count (eight bytes, big
// endian), the length of the snapshot (four bytes, big endian) and the
// snapshot as `encode` gives it.
QByteArray frame(qint64 changeCount, const QByteArray& encoded);

// The frame the watching child prints first, once it follows the
// pasteboard: no snapshot, and a change count of -1.
QByteArray readyFrame();
// The frame it prints each time it has read what was announced and no
// further change waits: no snapshot, and a change count of -2.
QByteArray idleFrame();

// The frame for the pasteboard as it stands: empty when the policy refuses
// it, it cannot be read or it changed while it was read.
QByteArray watchFrame(Pasteboard& pasteboard);

// Splits the watching child's output into frames. A frame longer than
// `encodedLimit` breaks the stream for good: nothing after it is trusted.
class FrameReader {
public:
    struct Frame {
        qint64 changeCount = 0;
        QByteArray encoded;
    };
    void append(const QByteArray& bytes);
    std::optional<Frame> next();
    bool broken() const { return m_broken; }

private:
    QByteArray m_pending;
    bool m_broken = false;
};

} // namespace pierlane::ClipboardManagerCaptureHelper
