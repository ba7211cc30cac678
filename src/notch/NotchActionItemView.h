#pragma once

// One side action item of the resting notch: a 32-point black circle that
// lightens a little under the pointer. A press opens the item's notch tab;
// the context menu offers the item's own commands and a move to the other
// side of the notch. The focus item shows a countdown ring with the time
// left, ticking every second while the timer runs and the item is live.

#include "dock/model/NotchPreferences.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QPointer>

#include <functional>
#include <memory>

class QMenu;
class QTimer;

namespace pierlane {

class DockStore;
class FocusService;
class RecordingSession;

namespace NotchFocusCountdown {
// Whole minutes (rounded down) from a minute up, else seconds with "s";
// negative values count as 0.
QString label(int seconds);
} // namespace NotchFocusCountdown

// A button, so that assistive technology can press it too.
class NotchActionItemView : public QAbstractButton {
    Q_OBJECT

public:
    // The recording item stops `recording`, which outlives the view; the
    // focus item shows and drives `focus`.
    NotchActionItemView(DockStore& store, RecordingSession& recording, FocusService* focus, NotchActionItem item,
                        NotchPreferences& preferences, bool live, QWidget* parent = nullptr);

    NotchActionItem item() const { return m_item; }
    bool hovered() const { return m_hovered; }
    bool live() const { return m_live; }
    // "Focus", "Recording" or "Files".
    QString title() const;

    // The press: opens the item's tab through the store's open handler,
    // only while the store may use the notch.
    void open();
    // The context menu, top to bottom; the caller shows it.
    std::unique_ptr<QMenu> makeMenu();

    // The countdown text and whether the per-second tick runs (focus item).
    QString countdownText(const QDateTime& date) const;
    bool ticking() const;

    QSize sizeHint() const override { return QSize(32, 32); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void focusChanged();
    void paintFocusGlyph(QPainter& painter, const QRectF& circle);

    DockStore& m_store;
    QPointer<FocusService> m_focus;
    RecordingSession& m_recording;
    NotchActionItem m_item;
    NotchPreferences& m_preferences;
    bool m_live = false;
    bool m_hovered = false;
    QTimer* m_tick = nullptr;
};

} // namespace pierlane
