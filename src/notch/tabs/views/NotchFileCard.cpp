/*
 * Puts one shelf file on screen and turns mouse input into calls on the tab's callbacks. The card
 * holds the state, and its thumbnail button and badge read the selection from it when they paint.
 * Pointer movement sets a hover target; the animator's value then drives both the lift in
 * layoutParts() and the highlight in paintEvent(). Selection comes from outside: a badge click
 * asks the tab through a callback, and setSelected() brings the answer back. A press on the
 * thumbnail ends either as a click or, after enough movement, as a drag through startDrag().
 */
#include "notch/tabs/views/NotchFileCard.h"

#include "clipboard/views/ClipboardDragSource.h"
#include "notch/tabs/NotchStyle.h"
#include "notch/tabs/views/NotchFileThumbnailView.h"
#include "notch/tabs/views/NotchTabKit.h"
#include "platform/FileReveal.h"
#include "platform/SystemAppearance.h"
#include "widgets/kit/PierLaneIcon.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDrag>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

// Longer than Qt waits for a program to finish a drop (five seconds).
constexpr int leftoverDragMs = 10000;
constexpr double cardRadius = 12;
constexpr double thumbnailRadius = 9;
constexpr int thumbnailInset = 4;
// Clear margin around the badge's disc. With a 22 point disc the button measures 28 by 28, so the
// clickable area is larger than what is drawn.
constexpr int badgeInset = 3;
constexpr double highlightOpacity = 0.055;
constexpr double liftPoints = 1;
constexpr double checkSize = 9;

QString nameOf(const QUrl& url)
{
    return QFileInfo(url.path()).fileName();
}

} // namespace

// The preview as a button: a click shows the file's actions, a move of 5
// points drags the original out.
class NotchFileCardThumbnailButton : public QAbstractButton {
public:
    explicit NotchFileCardThumbnailButton(NotchFileCard& card)
        : QAbstractButton(&card)
        , m_card(card)
    {
        // A click on the preview does not take the keyboard focus from where it was.
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double width = NotchFileCard::borderWidth(m_card.m_selected);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), thumbnailRadius, thumbnailRadius);
        painter.fillPath(shape, NotchStyle::control());
        // The border lies inside the shape.
        QPainterPath edge;
        // A pen paints half its width on each side of the path, so the path is moved in by that
        // half. Selected, a width of 1.5 gives an inset of 0.75 and a corner radius of 8.25, and
        // the stroke's outer edge meets the shape's.
        const QRectF inner = QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2);
        edge.addRoundedRect(inner, thumbnailRadius - width / 2, thumbnailRadius - width / 2);
        painter.setPen(QPen(NotchFileCard::borderColour(m_card.m_selected, m_card.m_environment.increasedContrast),
                            width));
        painter.drawPath(edge);
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            m_origin = event->position();
        QAbstractButton::mousePressEvent(event);
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        // Distance is the sum of the horizontal and vertical moves, so 3 right and 2 down already
        // count as 5. The origin exists after a left press only, and clearing it first allows one
        // drag per press.
        if (m_origin && (event->position() - *m_origin).manhattanLength() >= NotchFileCard::dragDistance) {
            m_origin.reset();
            // The drag takes over the mouse and the button may not see the release. Raising it
            // here keeps the press from ending as a click that would open the actions.
            setDown(false);
            // The call can run a whole drag loop, during which other code runs, so nothing of the
            // button is touched after it returns.
            m_card.startDrag();
            return;
        }
        QAbstractButton::mouseMoveEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        m_origin.reset();
        QAbstractButton::mouseReleaseEvent(event);
    }

private:
    NotchFileCard& m_card;
    std::optional<QPointF> m_origin;
};

NotchFileCard::NotchFileCard(const QUrl& url, bool selected, Actions actions, Environment environment,
                             QWidget* parent)
    : QWidget(parent)
    , m_url(url)
    , m_selected(selected)
    , m_actions(std::move(actions))
    , m_environment(std::move(environment))
    , m_runDrag([](QDrag& drag, Qt::DropActions offered, Qt::DropAction preferred) {
        return drag.exec(offered, preferred);
    })
{
    const QString name = nameOf(url);
    setObjectName(QStringLiteral("PierLane.Notch.File.") + url.toString(QUrl::FullyEncoded));
    setAttribute(Qt::WA_Hover);

    auto* button = new NotchFileCardThumbnailButton(*this);
    button->setAccessibleName(QStringLiteral("Actions for ") + name);
    button->setToolTip(QStringLiteral("Click for actions · Drag the original to another app"));
    connect(button, &QAbstractButton::clicked, this, [this] {
        if (m_actions.open)
            m_actions.open();
    });
    m_thumbnailButton = button;
    // A child of the button, not of the card, so it moves with the button when the card lifts and
    // is placed in the button's coordinates.
    m_thumbnail = new NotchFileThumbnailView(url, m_environment.decoder, m_environment.live, button);

    m_badge = NotchPressButton::make(m_environment.appearance, QString(), QString(), this);
    // The badge draws its own disc, so that its press feedback moves it.
    m_badge->setLabelPainter([this](QPainter& painter, const QRectF& rect, const QColor&) { paintBadge(painter, rect); },
                             QSize(badgeSide + 2 * badgeInset, badgeSide + 2 * badgeInset));
    connect(m_badge, &QAbstractButton::clicked, this, [this] {
        if (m_actions.toggleSelection)
            m_actions.toggleSelection();
    });

    m_name = new QLabel(this);
    QFont nameFont = m_name->font();
    nameFont.setPixelSize(10);
    nameFont.setWeight(QFont::Medium);
    m_name->setFont(nameFont);
    m_name->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    // Shortened once, to the fixed 82 points of the label. Cutting the middle keeps the start of
    // the name and its extension, and the tooltip has the whole name.
    m_name->setText(QFontMetrics(nameFont).elidedText(name, Qt::ElideMiddle, contentWidth));
    m_name->setToolTip(name);
    QPalette palette = m_name->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    m_name->setPalette(palette);

    connect(&m_hover, &Animator::valueChanged, this, [this] {
        layoutParts();
        update();
    });
    if (m_environment.appearance)
        connect(m_environment.appearance, &SystemAppearance::settingsChanged, this, [this] { followHover(); });
    // Comes last because syncSelection() needs the badge and the thumbnail button, and
    // layoutParts() needs the label too.
    syncSelection();
    layoutParts();
}

// The system's setting wins when there is one; the environment's own flag counts only without it.
bool NotchFileCard::reduceMotion() const
{
    return m_environment.appearance ? m_environment.appearance->reduceMotion() : m_environment.reduceMotion;
}

double NotchFileCard::currentHighlight() const
{
    // Proportional to the hover value: halfway in, 0.055 * 0.5 = 0.0275. The clamp keeps the
    // opacity in range whatever the animator reports.
    return highlightOpacity * std::clamp(m_hover.value(), 0.0, 1.0);
}

double NotchFileCard::currentLift() const
{
    return reduceMotion() ? 0 : liftPoints * std::clamp(m_hover.value(), 0.0, 1.0);
}

void NotchFileCard::followHover()
{
    // Set before animateTo(), so that the new motion already follows the current setting.
    m_hover.setReduceMotion(reduceMotion());
    m_hover.animateTo(m_hovered ? 1 : 0, hoverEase());
    // Done here as well as on each animation step, because the lift can change while the hover
    // value does not. If Reduce Motion is switched on over a fully hovered card, the value stays 1
    // but the lift drops from 1 to 0.
    layoutParts();
    update();
}

QColor NotchFileCard::borderColour(bool selected, bool increasedContrast)
{
    // Selection is tested first, so increased contrast changes the border of unselected cards
    // alone.
    if (selected)
        return QColor::fromRgbF(1, 1, 1, 0.75f);
    return QColor::fromRgbF(1, 1, 1, increasedContrast ? 0.5f : 0.12f);
}

// Changes what the card shows and does not call toggleSelection, so the tab can call it freely in
// answer to that callback.
void NotchFileCard::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    syncSelection();
}

void NotchFileCard::syncSelection()
{
    const QString name = nameOf(m_url);
    m_badge->setAccessibleName((m_selected ? QStringLiteral("Deselect ") : QStringLiteral("Select ")) + name);
    m_badge->setAccessibleDescription(m_selected ? QStringLiteral("Selected") : QStringLiteral("Not selected"));
    m_badge->setCheckable(true);
    // Setting the state in code emits toggled but not clicked, so it does not reach the callback
    // connected to the badge.
    m_badge->setChecked(m_selected);
    // The selected trait of the whole card.
    setAccessibleDescription(m_selected ? QStringLiteral("Selected") : QString());
    m_badge->update();
    m_thumbnailButton->update();
    update();
}

QSize NotchFileCard::sizeHint() const
{
    // 82 + 6 = 88 wide and 6 + 64 + 5 + 14 = 89 high. The lift is not part of it, as it stays
    // within the top padding of 3.
    return QSize(contentWidth + 2 * padding, 2 * padding + thumbnailHeight + nameSpacing + nameHeight);
}

void NotchFileCard::resizeEvent(QResizeEvent*)
{
    layoutParts();
}

void NotchFileCard::layoutParts()
{
    // Lifted by a point while hovered, unless motion is reduced.
    const int lift = int(std::lround(currentLift()));
    // Positions are whole points, so the lift is a single step: below a hover value of 0.5 the
    // thumbnail sits at y 3, from 0.5 on at y 2.
    const QRect thumbnail(padding, padding - lift, contentWidth, thumbnailHeight);
    m_thumbnailButton->setGeometry(thumbnail);
    // Relative to the button, so it starts from its own origin: 82 by 64 less 4 on each side
    // leaves 74 by 56.
    m_thumbnail->setGeometry(QRect(QPoint(), thumbnail.size()).adjusted(thumbnailInset, thumbnailInset,
                                                                         -thumbnailInset, -thumbnailInset));
    const int badge = badgeSide + 2 * badgeInset;
    // QRect::right() is the last column inside the rectangle, hence the + 1. The thumbnail spans x
    // 3 to 84, so the badge starts at 85 - 28 = 57 and ends flush with it.
    m_badge->setGeometry(thumbnail.right() + 1 - badge, thumbnail.top(), badge, badge);
    // The badge overlaps the thumbnail's corner and must lie above it to be seen and to get the
    // clicks there.
    m_badge->raise();
    // Measured from the thumbnail's bottom, so the name rises with it. At rest it starts at 66 + 1
    // + 5 = 72 and ends at 86, which leaves the padding of 3 below.
    m_name->setGeometry(padding, thumbnail.bottom() + 1 + nameSpacing, contentWidth, nameHeight);
}

void NotchFileCard::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    followHover();
    QWidget::enterEvent(event);
}

void NotchFileCard::leaveEvent(QEvent* event)
{
    m_hovered = false;
    followHover();
    QWidget::leaveEvent(event);
}

void NotchFileCard::hideEvent(QHideEvent* event)
{
    // A card that comes back (scrolled away and back, the notch reopened)
    // does not start highlighted, and nothing moves off screen.
    m_hovered = false;
    m_hover.jumpTo(0);
    QWidget::hideEvent(event);
}

void NotchFileCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (const double highlight = currentHighlight(); highlight > 0) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), cardRadius, cardRadius);
        painter.fillPath(shape, QColor::fromRgbF(1, 1, 1, float(highlight)));
    }
}

void NotchFileCard::paintBadge(QPainter& painter, const QRectF& rect) const
{
    // A dark disc, its ring brighter when selected, the check mark inside.
    const QRectF badge = rect.adjusted(badgeInset, badgeInset, -badgeInset, -badgeInset);
    painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.8f));
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, m_selected ? 0.7f : 0.3f), 1));
    // Half a point inward on each side, so that the ring's one point stroke stays inside the 22
    // point disc.
    painter.drawEllipse(badge.adjusted(0.5, 0.5, -0.5, -0.5));
    if (m_selected)
        PierLaneIcon::paint(painter,
                            QRectF(badge.center() - QPointF(checkSize / 2, checkSize / 2), QSizeF(checkSize, checkSize)),
                            QStringLiteral("checkmark"), checkSize, Qt::white);
}

QMenu* NotchFileCard::buildMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->addAction(QStringLiteral("View file actions"), this, [this] {
        if (m_actions.open)
            m_actions.open();
    });
    // Asked on each call, so a menu lists what can be converted at that moment. Without the
    // callback the list is empty, and available() decides from the URL alone.
    const QList<FileConversionCapability> capabilities =
        m_environment.capabilities ? m_environment.capabilities() : QList<FileConversionCapability>{};
    for (const NotchFileAction& action : NotchFileAction::available(m_url, capabilities)) {
        // The card is the context of each connection, so a menu that outlives it no longer calls
        // into it. The action is copied, as the loop variable is gone by the time of the click.
        menu->addAction(action.title(), this, [this, action] {
            if (m_actions.perform)
                m_actions.perform(action);
        });
    }
    menu->addSeparator();
    // The clipboard takes ownership of the new data.
    menu->addAction(QStringLiteral("Copy original file"), this,
                    [url = m_url] { QGuiApplication::clipboard()->setMimeData(copyData(url)); });
    menu->addAction(QStringLiteral("Show in Folder"), this, [this] {
        if (m_environment.reveal)
            m_environment.reveal->reveal(m_url.toLocalFile());
    });
    menu->addAction(QStringLiteral("Remove from shelf"), this, [this] {
        if (m_actions.remove)
            m_actions.remove();
    });
    return menu;
}

void NotchFileCard::contextMenuEvent(QContextMenuEvent* event)
{
    if (!isEnabled())
        return;
    QMenu* menu = buildMenu(this);
    // popup() returns at once while the menu is still open, so the menu has to delete itself when
    // it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

QMimeData* NotchFileCard::dragData(const QUrl& url)
{
    auto* data = new QMimeData;
    data->setUrls({url});
    return data;
}

QMimeData* NotchFileCard::copyData(const QUrl& url)
{
    QMimeData* data = dragData(url);
    // GNOME's file managers paste this as a copy of the file.
    data->setData(QStringLiteral("x-special/gnome-copied-files"), "copy\n" + url.toEncoded());
    return data;
}

QPixmap NotchFileCard::dragImage() const
{
    // A small card: the preview 80 by 60 above the name, on dark grey.
    QFont font = this->font();
    font.setPixelSize(11);
    const QFontMetrics metrics(font);
    const QString name = nameOf(m_url);
    // Kept between 80 and 240 points: a name 150 wide gives a card of 170, one 300 wide is cut to
    // 240 and gives 260. The lower limit makes room for the preview.
    const int textWidth = std::max(80, std::min(metrics.horizontalAdvance(name), 240));
    const QSize size(textWidth + 20, 10 + 60 + 5 + metrics.height() + 10);
    const qreal ratio = devicePixelRatioF();
    QPixmap pixmap(size * ratio);
    // The pixmap has physical pixels, twice as many each way at a ratio of 2. Setting the ratio
    // before the painter opens lets everything below be measured in points.
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap's content is undefined, so the corners outside the rounded shape must be
    // cleared first.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(QPointF(), QSizeF(size)), cardRadius, cardRadius);
    painter.fillPath(shape, QColor::fromRgbF(0.12f, 0.12f, 0.12f, 1));
    const QRect preview((size.width() - 80) / 2, 10, 80, 60);
    // The picture already loaded for the card is reused. If there is none yet, or it is null, the
    // file's symbol stands in, so a drag can start at any time.
    if (const std::optional<QImage>& image = m_thumbnail->image(); image && !image->isNull()) {
        const QSize fitted = image->size().scaled(preview.size(), Qt::KeepAspectRatio);
        painter.drawImage(QRect(preview.center() - QPoint(fitted.width() / 2, fitted.height() / 2), fitted), *image);
    } else {
        PierLaneIcon::paint(painter, QRectF(preview.center() - QPointF(12, 12), QSizeF(24, 24)),
                            NotchFileThumbnailView::placeholderSymbol(m_url), 24, Qt::white);
    }
    painter.setFont(font);
    painter.setPen(Qt::white);
    // The text starts at 10 + 60 + 5 = 75, below the preview, matching the height summed up for
    // the card above.
    painter.drawText(QRect(10, 75, textWidth, metrics.height()), Qt::AlignCenter | Qt::TextSingleLine,
                     metrics.elidedText(name, Qt::ElideMiddle, textWidth));
    return pixmap;
}

void NotchFileCard::startDrag()
{
    if (!isEnabled())
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(dragData(m_url));
    drag->setPixmap(dragImage());
    // Holds the picture at the middle of its top edge, so it hangs below the pointer.
    drag->setHotSpot(QPoint(drag->pixmap().width() / 2, 10));
    // The notch stays open under its own drag.
    const QPointer<NotchFileCard> self(this);
    // May be null when the card is in no session. The loop below runs other events, so the card or
    // the session can go meanwhile; the guarded pointers then turn null and end() is skipped.
    const QPointer<ClipboardDragSession> session = ClipboardDragSession::of(this);
    if (session)
        session->begin(this);
    // Copy only: a move would let a file manager take the user's file off
    // its place.
    m_runDrag(*drag, Qt::CopyAction, Qt::CopyAction);
    // The drag outlives its loop: on X11 the program it was dropped on asks
    // for the data only after the drop, when the loop has returned; Qt
    // deletes the drag once that program is done, and no one deletes one
    // dropped where no program took it, so it goes a while later.
    QTimer::singleShot(leftoverDragMs, drag, &QObject::deleteLater);
    // A newer drag of another view keeps the session.
    if (self && session)
        session->end(this);
}

} // namespace pierlane
