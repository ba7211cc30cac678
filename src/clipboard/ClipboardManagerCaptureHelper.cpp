/*
 * Reads the pasteboard into one policy-checked snapshot and packs encoded snapshots into
 * length-prefixed frames. A single run enters at snapshotMode and a watching run at watchFrame;
 * both go through capture, which reads the change count before and after snapshot does the
 * collecting. A refusal along that path comes out as an empty result without a reason. FrameReader
 * is the receiving end: append takes chunks cut at any point, and next is called until it yields
 * nothing.
 */
#include "clipboard/ClipboardManagerCaptureHelper.h"

#include "clipboard/ClipboardManagerPasteboardPolicy.h"

#include <QStringDecoder>
#include <QtEndian>

#include <algorithm>

namespace pierlane::ClipboardManagerCaptureHelper {

namespace Policy = ClipboardManagerPasteboardPolicy;

QByteArray snapshotMode(const QStringList& arguments, const std::function<bool()>& historyEnabled,
                        const std::function<Pasteboard*(qint64 expectedCount)>& openPasteboard)
{
    // Exactly program, flag and count: a further argument refuses the run just as a missing one
    // does.
    if (arguments.size() != 3 || arguments.at(1) != snapshotFlag)
        return {};
    if (!historyEnabled || !historyEnabled())
        return {};
    const std::optional<qint64> count = parseCount(arguments.at(2));
    if (!count)
        return {};
    Pasteboard* pasteboard = openPasteboard ? openPasteboard(*count) : nullptr;
    if (!pasteboard)
        return {};
    const std::optional<ClipboardManagerSnapshot> captured = capture(*pasteboard, *count);
    if (!captured)
        return {};
    return encode(*captured).value_or(QByteArray());
}

std::optional<ClipboardManagerSnapshot> capture(Pasteboard& pasteboard, qint64 expectedCount)
{
    // A newer copy is refused here, before its types or data are read.
    if (pasteboard.changeCount() != expectedCount)
        return std::nullopt;
    const std::optional<QString> source = pasteboard.ownerIdentifier();
    const QStringList types = pasteboard.types();
    if (!Policy::allows(types, source))
        return std::nullopt;
    const std::optional<QList<QStringList>> items = pasteboard.itemTypes();
    if (!items)
        return std::nullopt;
    std::optional<ClipboardManagerSnapshot> result = snapshot(pasteboard, *items, expectedCount, types, source);
    if (!result)
        return std::nullopt;
    // The content must not have changed while it was read.
    if (pasteboard.changeCount() != expectedCount || pasteboard.types() != types)
        return std::nullopt;
    return result;
}

std::optional<ClipboardManagerSnapshot> snapshot(Pasteboard& pasteboard, const QList<QStringList>& items,
                                                 qint64 changeCount, const QStringList& advertisedTypes,
                                                 const std::optional<QString>& sourceBundleIdentifier)
{
    if (items.isEmpty() || items.size() > largestItemCount)
        return std::nullopt;
    if (!Policy::allows(advertisedTypes, sourceBundleIdentifier))
        return std::nullopt;
    // The policy judges the union, so a type carried by a single item counts too. Sorting comes
    // first because std::unique drops only adjacent duplicates: advertised {b, a} with one item
    // {a, c} becomes {a, b, c}, which is also what the snapshot records.
    QStringList observed = advertisedTypes;
    for (const QStringList& types : items)
        observed += types;
    std::sort(observed.begin(), observed.end());
    observed.erase(std::unique(observed.begin(), observed.end()), observed.end());
    if (!Policy::allows(observed, sourceBundleIdentifier))
        return std::nullopt;
    for (const QStringList& types : items) {
        if (!Policy::allows(types, sourceBundleIdentifier))
            return std::nullopt;
    }

    ClipboardManagerSnapshot result;
    result.changeCount = changeCount;
    result.advertisedTypes = observed;
    result.sourceBundleIdentifier = sourceBundleIdentifier;

    // One file URL makes the whole copy a file copy. If two of three items carry one, the result
    // is nothing, not two files.
    if (observed.contains(Policy::fileURLType)) {
        for (const QStringList& types : items) {
            if (!types.contains(Policy::fileURLType))
                return std::nullopt;
        }
        QStringList strings;
        qint64 total = 0;
        // The position in `items` is also the index asked of the pasteboard, so the list must keep
        // the pasteboard's item order.
        for (int index = 0; index < items.size(); ++index) {
            const std::optional<QByteArray> data = pasteboard.data(index, Policy::fileURLType);
            if (!data || data->isEmpty() || data->size() > Policy::fileURLLimit)
                return std::nullopt;
            total += data->size();
            if (total > Policy::fileURLBudget)
                return std::nullopt;
            // Stateless makes an incomplete sequence at the end an error. Otherwise a URL cut
            // inside a multi-byte character would wait for more input and pass hasError().
            QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            const QString text = decoder.decode(*data);
            if (decoder.hasError())
                return std::nullopt;
            strings.append(text);
        }
        result.originalFileURLs = strings;
    } else {
        if (items.size() != 1)
            return std::nullopt;
        const QStringList& types = items.first();
        qint64 total = 0;
        for (const QString& type : Policy::preferredTypes()) {
            if (!types.contains(type))
                continue;
            const std::optional<QByteArray> data = pasteboard.data(0, type);
            // A listed type without data is skipped and the others still count, whereas one over
            // its limit refuses the whole snapshot.
            if (!data || data->isEmpty())
                continue;
            if (data->size() > Policy::limit(type))
                return std::nullopt;
            total += data->size();
            if (total > Policy::representationBudget)
                return std::nullopt;
            result.representations.insert(type, *data);
        }
    }
    // The loop above may have skipped every type, so the finished record is judged as a whole.
    if (!Policy::valid(result))
        return std::nullopt;
    return result;
}

namespace {

// Eight bytes of change count, then four of length.
constexpr qsizetype frameHeaderSize = 12;

} // namespace

QByteArray frame(qint64 changeCount, const QByteArray& encoded)
{
    QByteArray bytes(frameHeaderSize, Qt::Uninitialized);
    qToBigEndian<qint64>(changeCount, bytes.data());
    // The length field holds 32 bits, so a caller must bound `encoded` first, as watchFrame does.
    // Five bytes of content make a frame of 17.
    qToBigEndian<quint32>(quint32(encoded.size()), bytes.data() + 8);
    return bytes + encoded;
}

QByteArray readyFrame() { return frame(-1, QByteArray()); }

QByteArray idleFrame() { return frame(-2, QByteArray()); }

QByteArray watchFrame(Pasteboard& pasteboard)
{
    // This count is both what capture must still find at its end and the label of the frame, so
    // the two agree when the receiver compares them.
    const qint64 count = pasteboard.changeCount();
    const std::optional<ClipboardManagerSnapshot> captured = capture(pasteboard, count);
    if (!captured)
        return {};
    const std::optional<QByteArray> encoded = encode(*captured);
    // FrameReader gives up the stream at a longer frame, so an oversized copy is dropped here and
    // later ones still get through.
    if (!encoded || encoded->size() > encodedLimit)
        return {};
    return frame(count, *encoded);
}

void FrameReader::append(const QByteArray& bytes)
{
    // Once broken, input is discarded, so the buffer cannot grow again.
    if (!m_broken)
        m_pending.append(bytes);
}

std::optional<FrameReader::Frame> FrameReader::next()
{
    if (m_broken || m_pending.size() < frameHeaderSize)
        return std::nullopt;
    const quint32 length = qFromBigEndian<quint32>(m_pending.constData() + 8);
    // Checked before waiting for the content; a false length could otherwise keep the reader
    // buffering towards 4 GiB.
    if (length > quint32(encodedLimit)) {
        m_broken = true;
        m_pending.clear();
        return std::nullopt;
    }
    // An incomplete frame stays pending. With a length of 5, 16 bytes wait; 20 bytes yield a frame
    // and leave 3 for the next.
    if (m_pending.size() < frameHeaderSize + qsizetype(length))
        return std::nullopt;
    Frame result;
    result.changeCount = qFromBigEndian<qint64>(m_pending.constData());
    result.encoded = m_pending.mid(frameHeaderSize, qsizetype(length));
    m_pending.remove(0, frameHeaderSize + qsizetype(length));
    return result;
}

} // namespace pierlane::ClipboardManagerCaptureHelper
