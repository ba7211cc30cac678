#pragma once

// The click-to-copy and drag-out overlay of a clip. It lies over a card's
// main button and takes the left press: a release inside without a move of 5
// points is a click and calls the card's copy action; a move of 5 points or
// more carries the clip into another application. Right presses and presses
// with Ctrl held go through to the card, as does everything while the overlay
// is disabled. A drag offers copying only: a file manager must never move the
// user's file because it was dragged out of the history. What a drag carries:
// the clip's valid file URLs as a text/uri-list, or its stored
// representations; a picture also as a file, as a browser's image drag
// offers it, so that a file manager creates one where it is dropped: a PNG
// written for the drag into a private folder of the cache
// (dragFilesFolder()), whose files go once they are old. Nothing is copied to the pasteboard and no status is set,
// whatever the drop did. Main thread only.

#include "clipboard/ClipboardManagerItem.h"
#include "platform/Pasteboard.h"

#include <QColor>
#include <QUrl>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QDrag;
class QMimeData;

namespace pierlane {

class ClipboardDragSource;

// The drag running out of one window (a clip of a clipboard screen or of a
// notch tab, a shelf file), if any. Each top-level window keeps its own, as
// a child object made on first use, so that a surface asks its own window
// whether a drag began in it.
class ClipboardDragSession : public QObject {
    Q_OBJECT
public:
    // The session of `widget`'s window, made when it has none.
    static ClipboardDragSession* of(QWidget* widget);
    // The source of the drag running out of `widget`'s window; none when
    // there is none.
    static QWidget* runningIn(const QWidget* widget);

    QWidget* source() const { return m_source.data(); }
    // A drag of `source` begins; it is the window's newest.
    void begin(QWidget* source) { m_source = source; }
    // The drag of `source` has ended; a newer one keeps the session.
    void end(const QWidget* source)
    {
        if (m_source == source)
            m_source = nullptr;
    }

private:
    using QObject::QObject;
    QPointer<QWidget> m_source;
};

class ClipboardDragSource : public QWidget {
    Q_OBJECT

public:
    // The least move, in points, that turns a press into a drag.
    static constexpr double dragDistance = 5;
    // The longer side of a thumbnail's drag image.
    static constexpr int imageSide = 96;
    // The ink of the kind's symbol when the clip has no thumbnail.
    static inline const QColor symbolInk = QColor(40, 40, 44);

    // Runs a prepared drag to its end with the actions it offers and answers
    // what the drop did; the default runs Qt's drag loop. The drag stays
    // after the run until the program it was dropped on has read the data.
    // Tests run it without a loop.
    using DragRunner = std::function<Qt::DropAction(QDrag& drag, Qt::DropActions offered, Qt::DropAction preferred)>;

    ClipboardDragSource(const ClipboardManagerItem& item, std::function<void()> copy, QWidget* parent = nullptr);

    // The card's values, followed on every change, also during a press.
    void setItem(const ClipboardManagerItem& item) { m_item = item; }
    void setCopy(std::function<void()> copy) { m_copy = std::move(copy); }
    const ClipboardManagerItem& item() const { return m_item; }
    void setDragRunner(DragRunner runner) { m_runDrag = std::move(runner); }

    bool pressed() const { return m_origin.has_value(); }
    bool dragging() const { return m_dragging; }

    // What a drag of `item` carries; none when there is nothing to carry.
    static QMimeData* mimeData(const QList<PasteboardItem>& writers);
    // Where the files written for drags go: "Drags" in the application's
    // cache folder ($XDG_CACHE_HOME/PierLane), mode 0700.
    static QString dragFilesFolder();
    // How long a file written for a drag is kept: a drop has long been
    // taken by then.
    static constexpr int dragFileLifetimeSeconds = 600;
    // Writes `png` for one drag as a file of its own (mode 0600, in a new
    // folder of dragFilesFolder(), named after `name`), after removing the
    // files of earlier drags that are older than the lifetime; its URL, or
    // nothing when it could not be written.
    static std::optional<QUrl> writeDragFile(const QByteArray& png, const QString& name);
    // The drag image of one writer: the thumbnail scaled to at most 96 points
    // (never enlarged), else the kind's symbol, else an empty 28-point square.
    static QPixmap dragImage(const ClipboardManagerItem& item, qreal devicePixelRatio = 1);
    // Where each writer's image lies from the pointer: 0, 3, 6, 9 points
    // down and right, then 0 again.
    static QList<QPoint> fanOut(qsizetype writers);
    // The images of every writer laid out by fanOut() in one picture, and the
    // pointer's place in it.
    static QPixmap fannedImage(const QPixmap& image, qsizetype writers);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent*) override {}

private:
    void startDrag();

    ClipboardManagerItem m_item;
    std::function<void()> m_copy;
    DragRunner m_runDrag;
    std::optional<QPointF> m_origin;
    bool m_dragging = false;
};

} // namespace pierlane
