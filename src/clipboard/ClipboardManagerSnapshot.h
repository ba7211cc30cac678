#pragma once

// What one capture of the pasteboard yields, and what the snapshot child
// prints: a binary property list with the five keys below, nothing else.

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace pierlane {

struct ClipboardManagerSnapshot {
    // The pasteboard change count the snapshot belongs to.
    qint64 changeCount = 0;
    // Every type seen on the pasteboard and its items; sorted, no duplicates.
    QStringList advertisedTypes;
    // The kept data by type; empty for a file snapshot.
    QMap<QString, QByteArray> representations;
    // Who owned the copy (on X11 the owner window's WM_CLASS class).
    std::optional<QString> sourceBundleIdentifier;
    // The file URL strings of a file snapshot, in item order.
    std::optional<QStringList> originalFileURLs;

    QVariantMap toPropertyList() const;
    // Nothing when a key is missing (the two optional ones may be) or a value
    // has the wrong type.
    static std::optional<ClipboardManagerSnapshot> fromPropertyList(const QVariant& value);

    friend bool operator==(const ClipboardManagerSnapshot&, const ClipboardManagerSnapshot&) = default;
};

} // namespace pierlane
