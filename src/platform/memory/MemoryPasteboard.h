#pragma once

// A pasteboard in memory for tests: items with data, an owner, a change
// count that grows with each new content, a log of every data read, and a
// hook that runs on each read so a test can change the content mid-capture.

#include "platform/Pasteboard.h"

#include <QPair>

#include <functional>

namespace pierlane {

class MemoryPasteboard : public Pasteboard {
    Q_OBJECT
public:
    using Pasteboard::Pasteboard;

    QString name() const override { return QStringLiteral("CLIPBOARD"); }
    qint64 changeCount() override { return m_changeCount; }
    QStringList types() override;
    std::optional<QList<QStringList>> itemTypes() override;
    std::optional<QByteArray> data(int index, const QString& type) override;
    std::optional<QString> ownerIdentifier() override { return m_owner; }
    bool write(const QList<PasteboardItem>& items) override;
    // `changed` comes with every new content; whether watchers may rely on
    // it instead of polling is the test's choice (false by default).
    bool announcesChanges() const override { return m_announces; }
    void setAnnouncesChanges(bool announces) { m_announces = announces; }

    // New content from another program: the count grows, `changed` is emitted.
    void setContent(const QList<PasteboardItem>& items, const std::optional<QString>& owner = std::nullopt);
    // Types the pasteboard lists beyond its items' (empty by default).
    void setExtraTypes(const QStringList& types) { m_extraTypes = types; }
    // Whether the pasteboard gives an item list (true by default).
    void setGivesItems(bool gives) { m_givesItems = gives; }
    // Refuses every write from now on.
    void setWritable(bool writable) { m_writable = writable; }
    // Runs after each data read.
    void setReadHook(std::function<void(int index, const QString& type)> hook) { m_readHook = std::move(hook); }

    const QList<PasteboardItem>& items() const { return m_items; }
    // Every (item, type) read, in order.
    const QList<QPair<int, QString>>& reads() const { return m_reads; }

private:
    QList<PasteboardItem> m_items;
    QStringList m_extraTypes;
    std::optional<QString> m_owner;
    qint64 m_changeCount = 0;
    bool m_givesItems = true;
    bool m_writable = true;
    bool m_announces = false;
    std::function<void(int, const QString&)> m_readHook;
    QList<QPair<int, QString>> m_reads;
};

} // namespace pierlane
