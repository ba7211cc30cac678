#pragma once

#include "clipboard/ClipboardManagerHistory.h"
#include "clipboard/ClipboardManagerItem.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace pierlane {

// The clipboard history: remembers copies across launches while enabled and
// not paused. Capture, the store and the network are not wired in yet.
class ClipboardManagerService : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(bool paused READ paused WRITE setPaused NOTIFY pausedChanged)

public:
    static ClipboardManagerService& shared();

    explicit ClipboardManagerService(QObject* parent = nullptr);
    // A synthetic history for previews: in memory only, enabled, loaded at
    // once from `previewItems` (ordered and capped like a restore); it never
    // captures, saves, writes the pasteboard or uses the network.
    explicit ClipboardManagerService(const QList<ClipboardManagerItem>& previewItems, QObject* parent = nullptr);

    bool isPreview() const { return m_preview; }
    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    bool paused() const { return m_paused; }
    void setPaused(bool paused);
    // The history, newest first.
    QList<ClipboardManagerItem> items() const { return m_items; }
    // The one status line; none when there is nothing to say.
    std::optional<QString> status() const { return m_status; }

    // Switches the history off; what is on the pasteboard at `baseline` is
    // not captured afterwards.
    void disableHistory(std::optional<int> baseline);

signals:
    void enabledChanged();
    void pausedChanged();
    void itemsChanged();
    void statusChanged();

private:
    bool m_preview = false;
    bool m_enabled = false;
    bool m_paused = false;
    ClipboardManagerHistory m_history;
    QList<ClipboardManagerItem> m_items;
    std::optional<QString> m_status;
};

} // namespace pierlane
