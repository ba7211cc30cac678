#pragma once

// The clipboard history in memory: newest first, one entry per fingerprint,
// at most the effective cap of entries and at most the byte budget of
// content. A plain value owned by the history service.

#include "clipboard/ClipboardManagerItem.h"

#include <QList>
#include <QUuid>

#include <optional>

namespace pierlane {

struct ClipboardManagerHistory {
    static constexpr int largestCap = 100;
    static constexpr qint64 byteBudget = 33554432;
    static constexpr int pageTitleCharacters = 200;

    QList<ClipboardManagerItem> items;
    int cap = 50;

    // `cap` within 1 ... 100.
    int effectiveCap() const;

    // Puts a capture in front; an entry with the same fingerprint is merged
    // into it (its id, and its thumbnail and page title where the new one has
    // none). Then trims.
    void insert(ClipboardManagerItem item);
    // Drops the oldest entries until the cap and the byte budget hold.
    void trim();
    // Replaces the list with `items`, inserted oldest first.
    void restore(const QList<ClipboardManagerItem>& items);
    // Stores a link preview's title (first 200 characters, when not empty)
    // and image on the entry with `id`, then trims; nothing for an unknown id.
    void enrich(const QUuid& id, const std::optional<QString>& title, const std::optional<QByteArray>& image);
    // Deletes the entries with `id`; the list is not trimmed.
    void remove(const QUuid& id);

    friend bool operator==(const ClipboardManagerHistory&, const ClipboardManagerHistory&) = default;
};

} // namespace pierlane
