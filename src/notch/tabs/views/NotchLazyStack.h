#pragma once

// A row or a column of items of one size inside a scroll area, of which only
// those inside the scroll area's viewport are made: an item is built the
// first time it scrolls into view, hidden while it is out of view (so that
// what it shows can let go, as a view that leaves the screen does) and shown
// again when it comes back. Nothing is built while the stack is not on
// screen. Items are known by keys: when the list of keys changes, an item
// whose key stays keeps its widget and, unless motion is reduced, glides
// from its old place to its new one along the stack's ease-out; items whose
// key went are deleted later (one of them may be handling its own event),
// and new entries fade in along the same ease-out.
// Main thread only.

#include "foundation/Animation.h"

#include <QHash>
#include <QList>
#include <QMargins>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class QScrollArea;

namespace pierlane {

class NotchLazyStack : public QWidget {
    Q_OBJECT

public:
    struct Layout {
        Qt::Orientation orientation = Qt::Horizontal;
        // The size of every item along the stack, and the gap between two.
        int extent = 0;
        int spacing = 0;
        QMargins margins;
        // Across the stack: items fill the stack's breadth, or keep their
        // size hint and stand centred.
        bool fillAcross = false;
        // A horizontal stack only: the items flow into rows of as many as
        // the viewport's width holds, `lineExtent` high and `lineSpacing`
        // apart, which scroll vertically; what a row's width has to spare
        // goes into the gaps, so that a full row spans the width.
        bool wraps = false;
        int lineExtent = 0;
        int lineSpacing = 0;
    };
    // Makes the item at `index`, a child of `parent`.
    using Factory = std::function<QWidget*(int index, QWidget* parent)>;

    // Becomes `scroll`'s widget; `scroll` sizes it no more, the stack does.
    NotchLazyStack(QScrollArea& scroll, Layout layout, Factory factory);

    const Layout& layout() const { return m_layout; }
    // Lays the items out anew in `layout`.
    void setStackLayout(const Layout& layout);
    // How many items stand side by side: all of them without wrapping, else
    // as many as a row holds (at least one).
    int columns() const;
    // How the items move to new places when the keys change; reduced motion
    // moves them at once.
    void setMotion(EaseOut ease, bool reduceMotion);

    int count() const { return int(m_keys.size()); }
    const QStringList& keys() const { return m_keys; }
    // A new list of items. An item whose key stays keeps its widget (the
    // first of equal keys goes to the first place with that key); `animated`
    // lets it glide to its new place.
    void setKeys(const QStringList& keys, bool animated);
    // Drops every built item; the visible ones are made again.
    void clear();

    // The item at `index` when it was built, else none.
    QWidget* item(int index) const;
    // The built items in order, whether in view or not.
    QList<QWidget*> builtItems() const;
    // Where the item at `index` stands in the stack when at rest.
    QRect itemRect(int index) const;
    // The indices in view, first and last; none when nothing is.
    std::optional<std::pair<int, int>> visibleRange() const;
    // The motion of the items to their new places.
    Animator& motion() { return m_motion; }

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct Glide {
        QPoint from;
        QPoint to;
    };
    void fitToViewport();
    bool wrapping() const;
    // The gap between two items of a wrapped row.
    int wrappedGap() const;
    void follow();
    QRect placed(int index, QWidget* widget) const;
    void glide(double progress);
    void fadeIn(int index, QWidget* widget);
    void endFades();
    // Ends the motion: every item at its place, drawn without an effect.
    void settle();

    QScrollArea& m_scroll;
    Layout m_layout;
    Factory m_factory;
    QStringList m_keys;
    QList<QPointer<QWidget>> m_items;
    QHash<QWidget*, Glide> m_glides;
    QSet<int> m_fresh; // indices of entries the last change added
    QList<QPointer<QWidget>> m_fading;
    Animator m_motion{0, this};
    EaseOut m_ease;
    bool m_reduceMotion = false;
    bool m_following = false;
};

} // namespace pierlane
