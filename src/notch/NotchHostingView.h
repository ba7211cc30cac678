#pragma once

// The content view of the notch panel. It hosts the drawn notch (the
// surface) and adds what the surface cannot do by itself: it reports pointer
// movement over the panel, lets clicks outside the notch's outline pass
// (nothing in the view is hit there), takes files dragged from other
// applications and stays transparent. It decides nothing itself: the
// controller installs four callbacks that say where the notch is and what a
// drop means.
//
// Files arrive as a "text/uri-list" body, read by NotchFileDrop: a drop is
// taken whole or not at all.

#include "notch/NotchFileDrop.h"

#include <QByteArray>
#include <QList>
#include <QPointF>
#include <QUrl>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QDropEvent;
class QMimeData;

namespace pierlane {

class NotchSurface;

class NotchHostingView : public QWidget {
    Q_OBJECT

public:
    static inline const QString uriListType = NotchFileDrop::uriListType;
    static constexpr int maximumDroppedItems = NotchFileDrop::maximumItems;
    static constexpr int maximumItemBytes = NotchFileDrop::maximumItemBytes;
    static constexpr qsizetype maximumBodyBytes = NotchFileDrop::maximumBodyBytes;

    // Takes the surface as its child, filling the view.
    explicit NotchHostingView(NotchSurface* rootView, QWidget* parent = nullptr);

    NotchSurface* rootView() const { return m_rootView; }

    // Whether a point in global screen coordinates belongs to the notch now.
    std::function<bool(const QPointF&)> acceptsPoint = [](const QPointF&) { return false; };
    // The pointer moved over the panel (entered, left or moved).
    std::function<void()> pointerMoved = [] {};
    // An acceptable file drag is over the notch, or no longer.
    std::function<void(bool)> dragTargetChanged = [](bool) {};
    // Files were dropped, in order; answers whether the drop was taken.
    std::function<bool(const QList<QUrl>&)> filesDropped = [](const QList<QUrl>&) { return false; };

    // The view draws nothing of its own.
    bool isOpaque() const { return false; }

    // What a click at `point` (in the parent's coordinates, or the window's
    // for a top-level view) reaches: nothing when the view has no window or
    // the notch refuses the point, else the child under it or the view.
    QWidget* hitTest(const QPointF& point) const;

    // Whether a drag carrying `data` at `globalPosition` from `source` (an
    // object of this application, or none) may be dropped here now.
    bool acceptsDrag(const QMimeData& data, const QPointF& globalPosition, const QObject* source) const;

    // The file URLs of a dropped body in order, or nothing when the drop is
    // refused whole (NotchFileDrop).
    static std::optional<QList<QUrl>> droppedFileURLs(const QByteArray& uriList);
    // Whether a body names at least one local file among its first entries.
    static bool offersFileURL(const QByteArray& uriList);
    // One entry as a local file URL without host, or nothing.
    static std::optional<QUrl> localFileURL(const QByteArray& entry);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool evaluateDrag(QDropEvent* event);
    void watchWindow();

    NotchSurface* m_rootView = nullptr;
    // Cleared by Qt when the window goes, which may happen while this view
    // itself is being destroyed.
    QPointer<QObject> m_watchedWindow;
};

} // namespace pierlane
