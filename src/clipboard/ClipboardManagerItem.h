#pragma once

// One clip of the clipboard history: what was copied, the pasteboard data
// kept to copy it back, an optional thumbnail and page title, when it was
// captured, and the content fingerprint that identifies the same clip when
// it is copied again.

#include "clipboard/ClipboardManagerKind.h"

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>

#include <optional>

namespace pierlane {

struct ClipboardManagerItem {
    QUuid id;
    ClipboardManagerKind kind = ClipboardManagerKind::text;
    std::optional<QString> originalText;
    std::optional<QString> originalURL;
    std::optional<QStringList> originalFileURLs;
    // Kept pasteboard data by type (see ClipboardManagerPasteboardPolicy).
    QMap<QString, QByteArray> representations;
    std::optional<QByteArray> thumbnailPNG;
    std::optional<QString> pageTitle;
    QDateTime added;
    // 64 lower-case hexadecimal digits.
    QString fingerprint;

    // What the views show as the clip's name.
    QString title() const;
    // Whether every word of `query` occurs in the clip's searchable text,
    // ignoring case and accents; a query without words matches.
    bool matches(const QString& query) const;
    // The bytes the clip accounts for in the history's budget.
    qint64 byteCost() const;

    // The keyed record of the history file; absent fields are left out.
    QVariantMap toPropertyList() const;
    // Nothing when a required key is missing, a value has the wrong type, the
    // id is no UUID or the kind is unknown. Content is not checked here.
    static std::optional<ClipboardManagerItem> fromPropertyList(const QVariant& record);

    friend bool operator==(const ClipboardManagerItem&, const ClipboardManagerItem&) = default;
};

// The first `characters` user-perceived characters of `text`.
QString clipboardManagerPrefix(const QString& text, int characters);

// The id as stored: upper case, no braces.
QString clipboardManagerIdText(const QUuid& id);

} // namespace pierlane
