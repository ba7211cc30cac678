/*
 * Draws one clip as a lifted, hover-aware card built from stacked child widgets. The constructor
 * settles what the tile shows: a decoded picture first, then a file view, then text or a symbol
 * that the tile paints itself. Above that content lies the drag source, which takes the mouse, and
 * above the tile sits the optional mark control; each of them calls back into the caller's
 * actions. Later changes arrive through setState, which goes through applyState to refresh borders
 * and spoken names without rebuilding a child. Hover takes a separate path: setHovered calls
 * placeTile, which moves the tile, mark and title together and tells the tile which area the mark
 * covers.
 */
#include "clipboard/notch/NotchClipboardCard.h"

#include "clipboard/ClipboardManagerPasteboardPolicy.h"
#include "clipboard/views/ClipboardDragSource.h"
#include "clipboard/views/ClipboardManagerThumbnail.h"
#include "notch/tabs/NotchFileThumbnail.h"
#include "notch/tabs/views/NotchPressStyle.h"
#include "notch/tabs/NotchStyle.h"
#include "widgets/kit/AccessibilityHiding.h"
#include "widgets/kit/NativeTypography.h"
#include "widgets/kit/PierLaneIcon.h"
#include "widgets/kit/WidgetStyle.h"

#include <QContextMenuEvent>
#include <QEnterEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace pierlane {

namespace {

constexpr int cardPadding = 3;
constexpr int stackSpacing = 4;
constexpr int titleHeight = 14;
// Keep this a whole number: placeTile and sizeHint cast it to int, while paintEvent uses lift()
// uncast. At 0.5 the tile would not move but the hover background would.
constexpr double liftPoints = 1;

// An item without file URLs and a list the policy turns down both come back as an empty list, so
// callers have one case to test for "no usable file".
QList<QUrl> validatedURLs(const ClipboardManagerItem& item)
{
    return ClipboardManagerPasteboardPolicy::validatedFileURLs(item.originalFileURLs.value_or(QStringList()))
        .value_or(QList<QUrl>());
}

qsizetype validatedFiles(const ClipboardManagerItem& item)
{
    return validatedURLs(item).size();
}

// The picture of a file clip's first file, padded inside the tile: the
// decoded preview when the host gave a maker of it, else the file symbol.
// It names the file to screen readers either way.
class FileThumbnailView : public QWidget {
public:
    // The view stays a child of the tile. The URL goes into m_thumbnail first because the
    // accessible name is read back from it.
    FileThumbnailView(const QUrl& url, const NotchClipboardFileThumbnail& preview, QWidget* parent)
        : QWidget(parent)
        , m_thumbnail(url)
    {
        // Clicks and drags belong to the tile beneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAccessibleName(m_thumbnail.fileName());
        // The maker may be absent or may return null. In both cases m_preview stays null and
        // paintEvent draws the symbol instead.
        if (preview)
            m_preview = preview(url, this);
        if (m_preview) {
            // The layout makes the preview a child of this view, which then deletes it, and
            // stretches it over the whole area with no margin.
            auto* fill = new QVBoxLayout(this);
            fill->setContentsMargins(0, 0, 0, 0);
            fill->addWidget(m_preview);
        }
    }

    const NotchFileThumbnail& thumbnail() const { return m_thumbnail; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (m_preview)
            return;
        QPainter painter(this);
        m_thumbnail.paint(painter, QRectF(rect()), NotchStyle::secondary());
    }

private:
    NotchFileThumbnail m_thumbnail;
    QWidget* m_preview = nullptr;
};

// The tile: the clip's preview on the control fill, edged by the state's
// border. Clicks on it are the drag source's; the keyboard and screen
// readers press the button itself.
class Tile : public QAbstractButton {
public:
    // Kind, excerpt, file count and the presence of a picture are fixed here for the tile's life.
    // Only the border and the covered area change later, through the two setters.
    Tile(const ClipboardManagerItem& item, const QString& excerpt, NotchClipboardCard::Border border, QWidget* parent)
        : QAbstractButton(parent)
        , m_kind(item.kind)
        , m_excerpt(excerpt)
        , m_files(validatedFiles(item))
        , m_picture(item.thumbnailPNG.has_value())
        , m_border(border)
    {
        setFixedSize(NotchClipboardCard::tileWidth, NotchClipboardCard::tileHeight);
        setFocusPolicy(Qt::NoFocus);
    }

    void setBorder(NotchClipboardCard::Border border)
    {
        if (border == m_border)
            return;
        m_border = border;
        update();
    }

    // The part of the tile that something over it covers (the mark
    // control's circle, in the tile's coordinates): the excerpt's lines
    // beside it end short of it, as text flows around a badge.
    void setKeepClear(const QRectF& area)
    {
        // The area is in tile coordinates, so the hover lift, which moves tile and mark by the
        // same amount, gives the same rectangle again and costs no repaint.
        if (area == m_keepClear)
            return;
        m_keepClear = area;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box(rect());
        QPainterPath shape;
        shape.addRoundedRect(box, 8, 8);
        painter.fillPath(shape, NotchStyle::control());
        // A file clip with a valid file draws it through its own view.
        if (!m_picture && !(m_kind == ClipboardManagerKind::file && m_files > 0)) {
            // The clip keeps excerpt and symbol inside the rounded corners. It is undone by the
            // restore below, before the border is drawn.
            painter.save();
            painter.setClipPath(shape);
            if (m_kind == ClipboardManagerKind::text) {
                paintExcerpt(painter, box.adjusted(7, 7, -7, -7));
            } else {
                const QString symbol = NotchClipboardCard::placeholderSymbol(m_kind);
                const QString caption = NotchClipboardCard::placeholderCaption(m_kind, m_files);
                const QFont font = NativeTypography::systemFont(8);
                const double captionHeight = QFontMetricsF(font).height();
                // Symbol, a gap of 3 and caption are centred as one block. With a caption 10 high
                // the total is 33, so in the 50-high tile the symbol starts at 8.5 and the caption
                // at 31.5.
                const double total = 20 + 3 + captionHeight;
                const double top = (box.height() - total) / 2;
                PierLaneIcon::paint(painter, QRectF((box.width() - 20) / 2, top, 20, 20), symbol, 20,
                                    NotchStyle::secondary());
                painter.setFont(font);
                painter.setPen(NotchStyle::secondary());
                painter.drawText(QRectF(0, top + 23, box.width(), captionHeight), Qt::AlignHCenter, caption);
            }
            painter.restore();
        }
        QColor edge = Qt::white;
        edge.setAlphaF(float(m_border.opacity));
        // A pen straddles its path, so the path moves in by half the pen's width to keep the whole
        // stroke inside the tile. A width of 1.5 gives an inset of 0.75 and a corner radius of
        // 7.25, concentric with the fill's radius of 8.
        const double inset = m_border.width / 2;
        painter.setPen(QPen(edge, m_border.width));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box.adjusted(inset, inset, -inset, -inset), 8 - inset, 8 - inset);
    }

private:
    void paintExcerpt(QPainter& painter, const QRectF& area)
    {
        // At most five lines of the cut excerpt, one point apart.
        QFont font = NativeTypography::systemFont(7);
        // The clip's own line breaks stay breaks: a text layout joins the
        // lines of a plain newline.
        QString text = m_excerpt;
        // The pair must go first. If the single characters were replaced before it, "a\r\nb" would
        // get two separators and show a blank line between a and b.
        text.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
        text.replace(QLatin1Char('\n'), QChar::LineSeparator);
        text.replace(QLatin1Char('\r'), QChar::LineSeparator);
        QTextLayout layout(text, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        double y = 0;
        // Counts the lines that end inside the area. As y only grows, these are the first ones, so
        // the count alone tells the drawing loop where to stop.
        int fitting = 0;
        // What the excerpt leaves clear beside the covered part, and above
        // and below it.
        constexpr double clearance = 3;
        constexpr double lineClearance = 1;
        // Text beyond the fifth line is never laid out. An empty text or one that runs out sooner
        // ends the loop through the invalid line.
        for (int lines = 0; lines < 5; ++lines) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            double width = area.width();
            if (!m_keepClear.isEmpty()) {
                // A line's height is known before its width is set: the
                // font's, for the excerpt's single font.
                const double top = area.top() + y;
                const double bottom = top + QFontMetricsF(font).height();
                // The area is 68 wide and starts at 7; the mark's circle spans 57 to 79 across and
                // 3 to 25 down. A line whose top is above 26 is therefore cut to 57 - 3 - 7 = 47,
                // and lines further down get the full 68. The clamp keeps the width from going
                // negative or past the area.
                if (bottom > m_keepClear.top() - lineClearance && top < m_keepClear.bottom() + lineClearance)
                    width = std::clamp(m_keepClear.left() - clearance - area.left(), 0.0, area.width());
            }
            line.setLineWidth(width);
            line.setPosition(QPointF(0, y));
            y += line.height() + 1;
            // A line the tile would cut in half is left out whole.
            if (line.y() + line.height() <= area.height())
                ++fitting;
        }
        layout.endLayout();
        painter.setPen(QColor::fromRgbF(1, 1, 1, 0.85f));
        // Drawing waits until endLayout has closed the layout. Line positions are relative to the
        // text area, hence the offset by its top left corner.
        for (int i = 0; i < fitting; ++i)
            layout.lineAt(i).draw(&painter, area.topLeft());
    }

    ClipboardManagerKind m_kind;
    QString m_excerpt;
    qsizetype m_files;
    bool m_picture;
    NotchClipboardCard::Border m_border;
    QRectF m_keepClear;
};

// The round mark control at the tile's corner, with the press style's
// feedback over its padded frame.
class MarkControl : public QAbstractButton {
public:
    // The widget is 28 square: the 22-wide circle plus 3 on each side. The padding belongs to the
    // control, so it takes clicks and carries the press surface and border.
    MarkControl(bool marked, const NotchClipboardCardLook& look, QWidget* parent)
        : QAbstractButton(parent)
        , m_marked(marked)
        , m_feedback(new NotchPressFeedback(*this))
    {
        setFixedSize(22 + 2 * cardPadding, 22 + 2 * cardPadding);
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_Hover);
        // Read once from the look; the control is not told of later changes to these settings.
        m_feedback->setSettings(look.reduceMotion, look.increasedContrast);
        // Both signals lead to the same slot, which reads isDown() afresh, so the feedback follows
        // the button's actual state instead of the signal's name.
        for (auto signal : {&QAbstractButton::pressed, &QAbstractButton::released})
            connect(this, signal, this, [this] { m_feedback->follow(m_hovered, isDown()); });
    }

    double drawnOpacity() const { return m_feedback->opacity(); }
    const NotchPressFeedback& feedback() const { return *m_feedback; }

    void setMarked(bool marked)
    {
        if (marked == m_marked)
            return;
        m_marked = marked;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box(rect());
        // The scale has to be on the painter before anything is drawn, so that surface, circle,
        // checkmark and border shrink or grow as one.
        m_feedback->applyScale(painter, box);
        painter.setOpacity(drawnOpacity());
        NotchPressStyle::paintSurface(painter, box, m_feedback->surfaceOpacity());
        // The hover's brightness is added to each channel of every colour
        // the label draws.
        const double brightness = m_feedback->brightness();
        const QRectF circle(cardPadding, cardPadding, 22, 22);
        painter.setBrush(WidgetStyle::brightened(QColor::fromRgbF(0, 0, 0, 0.8f), brightness));
        painter.setPen(QPen(WidgetStyle::brightened(QColor::fromRgbF(1, 1, 1, m_marked ? 0.7f : 0.3f), brightness), 1));
        // The half-point inset keeps the 1-wide outline within the 22-wide circle.
        painter.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
        if (m_marked)
            PierLaneIcon::paint(painter, QRectF(circle.center() - QPointF(4.5, 4.5), QSizeF(9, 9)),
                                QStringLiteral("checkmark"), 9, WidgetStyle::brightened(Qt::white, brightness));
        NotchPressStyle::paintBorder(painter, box, m_feedback->borderOpacity());
    }

    void enterEvent(QEnterEvent* event) override
    {
        m_hovered = true;
        m_feedback->follow(m_hovered, isDown());
        QAbstractButton::enterEvent(event);
    }

    void leaveEvent(QEvent* event) override
    {
        m_hovered = false;
        m_feedback->follow(m_hovered, isDown());
        QAbstractButton::leaveEvent(event);
    }

    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::EnabledChange)
            m_feedback->follow(m_hovered, isDown());
        QAbstractButton::changeEvent(event);
    }

    void hideEvent(QHideEvent* event) override
    {
        // A control that comes back does not start in the hover state.
        m_hovered = false;
        m_feedback->reset();
        QAbstractButton::hideEvent(event);
    }

private:
    bool m_marked;
    bool m_hovered = false;
    NotchPressFeedback* m_feedback;
};

} // namespace

// Selection or a mark outranks the contrast setting: {0.75, 1.5} applies with or without increased
// contrast. Contrast only decides between 0.5 and 0.12 for a plain card.
NotchClipboardCard::Border NotchClipboardCard::border(bool selected, bool marked, bool increasedContrast)
{
    if (selected || marked)
        return {0.75, 1.5};
    return {increasedContrast ? 0.5 : 0.12, 1};
}

// Text shares the final return, although the tile paints an excerpt for that kind and does not ask
// for a symbol. With no default label, a compiler that checks switches can warn when a kind is
// added.
QString NotchClipboardCard::placeholderSymbol(ClipboardManagerKind kind)
{
    switch (kind) {
    case ClipboardManagerKind::image:
        return QStringLiteral("photo");
    case ClipboardManagerKind::link:
        return QStringLiteral("link");
    case ClipboardManagerKind::file:
        return QStringLiteral("doc");
    case ClipboardManagerKind::text:
        break;
    }
    return QStringLiteral("doc");
}

// In the tile a file clip gets here only when it has neither a picture nor a valid file, so the
// caption it shows is "0 file(s)". Text yields an empty string.
QString NotchClipboardCard::placeholderCaption(ClipboardManagerKind kind, qsizetype files)
{
    switch (kind) {
    case ClipboardManagerKind::image:
        return QStringLiteral("Image");
    case ClipboardManagerKind::link:
        return QStringLiteral("Link");
    case ClipboardManagerKind::file:
        return QString::number(files) + QStringLiteral(" file(s)");
    case ClipboardManagerKind::text:
        break;
    }
    return {};
}

// Creation order matters here. Later siblings lie on top, so the drag source must follow the
// picture inside the tile, and the mark must follow the tile to receive its own clicks. The
// children belong to their parent widgets, and the callbacks are stored in m_actions, which the
// lambdas read when they fire.
NotchClipboardCard::NotchClipboardCard(const ClipboardManagerItem& item, bool copied, Actions actions, bool selected,
                                       bool marked, ClipboardManagerThumbnailDecoder& decoder, Look look,
                                       QWidget* parent)
    : QWidget(parent)
    , m_item(item)
    , m_copied(copied)
    , m_actions(std::move(actions))
    , m_selected(selected)
    , m_marked(marked)
    , m_look(look)
{
    setObjectName(QStringLiteral("PierLane.Notch.Clipboard.Card.") + clipboardManagerIdText(item.id));
    setAttribute(Qt::WA_Hover);
    setFixedSize(sizeHint());
    // Must be set before the tile is built, since the tile takes its own copy. A text clip that
    // also has a picture shows the picture and leaves the excerpt empty.
    if (item.kind == ClipboardManagerKind::text && !item.thumbnailPNG)
        m_excerpt = clipboardManagerPrefix(item.originalText.value_or(QString()), excerptCharacters);

    auto* tile = new Tile(item, m_excerpt, border(selected, marked, look.increasedContrast), this);
    tile->setToolTip(QStringLiteral("Click to copy · Drag to another app"));
    connect(tile, &QAbstractButton::clicked, this, [this] {
        if (m_actions.copy)
            m_actions.copy();
    });
    m_tile = tile;
    if (item.thumbnailPNG) {
        auto* thumbnail = new ClipboardManagerThumbnail(*item.thumbnailPNG, thumbnailPixels,
                                                        ClipboardManagerThumbnail::ContentMode::fit, decoder, tile);
        thumbnail->setGeometry(tile->rect());
        thumbnail->setAttribute(Qt::WA_TransparentForMouseEvents);
        // A child widget is not clipped by the rounded shape its parent paints, so the picture
        // needs a mask of its own to lose its square corners.
        QPainterPath shape;
        shape.addRoundedRect(QRectF(tile->rect()), 8, 8);
        thumbnail->setMask(QRegion(shape.toFillPolygon().toPolygon()));
        hideFromAccessibility(thumbnail);
        m_thumbnail = thumbnail;
    } else if (item.kind == ClipboardManagerKind::file) {
        const QList<QUrl> files = validatedURLs(item);
        if (!files.isEmpty()) {
            // Left to screen readers: it names the file.
            auto* file = new FileThumbnailView(files.first(), look.fileThumbnail, tile);
            file->setGeometry(tile->rect().adjusted(3, 3, -3, -3));
            m_fileThumbnail = file;
        }
    }
    auto* source = new ClipboardDragSource(item, [this] {
        if (m_actions.copy)
            m_actions.copy();
    }, tile);
    source->setGeometry(tile->rect());
    hideFromAccessibility(source);
    // Right clicks and Control-clicks reach the card for its menu.
    source->installEventFilter(this);
    m_dragSource = source;

    // Whether the callback is present is decided once, here. A card made without it has a null
    // m_mark for good, and the other methods test for that.
    if (m_actions.toggleSelection) {
        auto* mark = new MarkControl(marked, m_look, this);
        mark->setObjectName(objectName() + QStringLiteral(".Select"));
        connect(mark, &QAbstractButton::clicked, this, [this] {
            if (m_actions.toggleSelection)
                m_actions.toggleSelection();
        });
        m_mark = mark;
    }

    m_title = new QLabel(this);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(NativeTypography::systemFont(10, QFont::Medium));
    m_title->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    // The font is set above because the elision measures with it. The middle is cut so that both
    // ends of a long title stay readable; the tooltip and accessible name keep the full text.
    m_title->setText(m_title->fontMetrics().elidedText(item.title(), Qt::ElideMiddle, tileWidth));
    m_title->setToolTip(item.title());
    m_title->setAccessibleName(item.title());
    QPalette palette = m_title->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    m_title->setPalette(palette);
    // These two come last: applyState needs the tile and any mark, and placeTile needs the title
    // as well.
    applyState();
    placeTile();
}

// Only the state is replaced; the item and its children stay as built. An unchanged state returns
// early, so a caller may pass it on every refresh.
void NotchClipboardCard::setState(bool copied, bool selected, bool marked)
{
    if (copied == m_copied && selected == m_selected && marked == m_marked)
        return;
    m_copied = copied;
    m_selected = selected;
    m_marked = marked;
    applyState();
}

// Run at construction and after each state change. The copied flag affects only the tile's spoken
// name, while the mark speaks its action as its name ("Deselect ...") and its state as its
// description.
void NotchClipboardCard::applyState()
{
    // The card reads as selected while highlighted or marked.
    setAccessibleDescription(m_selected || m_marked ? QStringLiteral("Selected") : QString());
    // The cast holds because the constructor stores nothing but a Tile in m_tile. The same goes
    // for MarkControl and m_mark.
    static_cast<Tile*>(m_tile)->setBorder(border(m_selected, m_marked, m_look.increasedContrast));
    m_tile->setAccessibleName((m_copied ? QStringLiteral("Copied ") : QStringLiteral("Copy ")) + m_item.title());
    if (m_mark) {
        static_cast<MarkControl*>(m_mark)->setMarked(m_marked);
        m_mark->setAccessibleName((m_marked ? QStringLiteral("Deselect ") : QStringLiteral("Select ")) + m_item.title());
        m_mark->setAccessibleDescription(m_marked ? QStringLiteral("Selected") : QStringLiteral("Not selected"));
    }
}

const NotchPressFeedback* NotchClipboardCard::markFeedback() const
{
    return m_mark ? &static_cast<MarkControl*>(m_mark)->feedback() : nullptr;
}

double NotchClipboardCard::markOpacity() const
{
    return m_mark ? static_cast<MarkControl*>(m_mark)->drawnOpacity() : 1.0;
}

double NotchClipboardCard::lift() const
{
    return m_hovered && !m_look.reduceMotion ? liftPoints : 0;
}

// The sum is 6 + 50 + 4 + 14 + 1 = 75. The lift's point is counted at all times, so hovering never
// changes the size and the list need not be laid out again.
QSize NotchClipboardCard::sizeHint() const
{
    return {cardWidth, cardPadding * 2 + tileHeight + stackSpacing + titleHeight + int(liftPoints)};
}

// At rest the top is 1 - 0 + 3 = 4, when lifted 1 - 1 + 3 = 3. The title hangs from the same
// value, at 58 or 57, so everything rises together.
void NotchClipboardCard::placeTile()
{
    const int top = int(liftPoints) - int(lift()) + cardPadding;
    m_tile->move(cardPadding, top);
    if (m_mark) {
        m_mark->move(cardPadding + tileWidth - m_mark->width(), top);
        // The mark's circle lies over the tile's top-trailing corner; the
        // excerpt keeps out from under it.
        const QRectF circle = QRectF(m_mark->geometry()).adjusted(cardPadding, cardPadding, -cardPadding, -cardPadding);
        // Turns the circle from card into tile coordinates. The tile must already have been moved,
        // or the offset would be taken from its old position.
        static_cast<Tile*>(m_tile)->setKeepClear(circle.translated(-QPointF(m_tile->pos())));
    }
    m_title->setGeometry(cardPadding, top + tileHeight + stackSpacing, tileWidth, titleHeight);
}

// Only the children move while the card's own rectangle stays put, so the lift cannot carry the
// card away from the pointer and make the hover flicker. The repaint is needed even under reduced
// motion, because the background depends on the flag.
void NotchClipboardCard::setHovered(bool hovered)
{
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    placeTile();
    update();
}

void NotchClipboardCard::enterEvent(QEnterEvent* event)
{
    setHovered(true);
    QWidget::enterEvent(event);
}

void NotchClipboardCard::leaveEvent(QEvent* event)
{
    setHovered(false);
    QWidget::leaveEvent(event);
}

void NotchClipboardCard::paintEvent(QPaintEvent*)
{
    if (!m_hovered)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The background is 74 high in both cases: lifted it spans 0 to 74, under reduced motion 1 to
    // 75, and so keeps the same distance to the tile and title.
    const QRectF frame = QRectF(rect()).adjusted(0, int(liftPoints) - lift(), 0, -lift());
    shape.addRoundedRect(frame, 11, 11);
    painter.fillPath(shape, QColor::fromRgbF(1, 1, 1, 0.055f));
}

// Built at the first request, then reused; the card owns it. The entries look up m_actions when
// triggered, so an absent callback leaves its entry visible but without effect.
QMenu* NotchClipboardCard::contextMenu()
{
    if (!m_menu) {
        m_menu = new QMenu(this);
        QAction* copy = m_menu->addAction(QStringLiteral("Copy original"));
        connect(copy, &QAction::triggered, this, [this] {
            if (m_actions.copy)
                m_actions.copy();
        });
        QAction* details = m_menu->addAction(QStringLiteral("View details"));
        connect(details, &QAction::triggered, this, [this] {
            if (m_actions.details)
                m_actions.details();
        });
        QAction* remove = m_menu->addAction(QStringLiteral("Remove from history"));
        remove->setProperty("destructive", true);
        connect(remove, &QAction::triggered, this, [this] {
            if (m_actions.remove)
                m_actions.remove();
        });
    }
    return m_menu;
}

void NotchClipboardCard::contextMenuEvent(QContextMenuEvent* event)
{
    // popup returns at once instead of waiting for a choice; the actions run later through the
    // connected signals.
    contextMenu()->popup(event->globalPos());
}

bool NotchClipboardCard::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_dragSource && event->type() == QEvent::MouseButtonPress) {
        auto* press = static_cast<QMouseEvent*>(event);
        // A right click arrives as a context-menu event; a Control-click is
        // the other way to the menu and must not copy.
        if (press->button() == Qt::LeftButton && press->modifiers().testFlag(Qt::ControlModifier)) {
            contextMenu()->popup(press->globalPosition().toPoint());
            // Consuming the press keeps it from the drag source, so it can begin neither a click
            // nor a drag. Every other event goes on to the base class.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace pierlane
