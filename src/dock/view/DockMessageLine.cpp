/*
 * Mirrors the store's message in a small window of its own that follows the dock panel. follow()
 * takes over the trimmed text, and place() decides from the text and the anchor's visibility
 * whether the window shows, and where; the anchor's events lead to place() as well. Expiry and a
 * click do not hide the window themselves: they clear the store's message, and the change signal
 * leads back through follow() to hiding it.
 */
#include "dock/view/DockMessageLine.h"

#include "dock/model/DockStore.h"
#include "widgets/kit/NativeTypography.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include <algorithm>

namespace pierlane {

namespace {

constexpr double plateRadius = 8;

QFont messageFont()
{
    return NativeTypography::systemFont(DockMessageLine::fontSize);
}

} // namespace

DockMessageLine::DockMessageLine(DockStore& store, QWidget& anchor, int displayMilliseconds)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                           | Qt::WindowDoesNotAcceptFocus)
    , m_store(&store)
    , m_anchor(&anchor)
{
    setObjectName(QStringLiteral("PierLane.DockMessageLine"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAttribute(Qt::WA_QuitOnClose, false);
    setFont(messageFont());
    setCursor(Qt::PointingHandCursor);

    m_expiry.setSingleShot(true);
    m_expiry.setInterval(displayMilliseconds);
    connect(&m_expiry, &QTimer::timeout, this, &DockMessageLine::expire);
    connect(&store, &DockStore::messageChanged, this, &DockMessageLine::follow);
    anchor.installEventFilter(this);
    // Takes up a message the store already held before the signal was connected.
    follow();
}

DockMessageLine::~DockMessageLine() = default;

void DockMessageLine::follow()
{
    const std::optional<QString> message = m_store ? m_store->message() : std::nullopt;
    const QString text = message ? message->trimmed() : QString();
    // The same sentence set again does not restart its time. No message and a blank one both count
    // as empty text.
    if (text == m_text)
        return;
    // A new sentence is shown for the whole display time.
    m_expiry.stop();
    m_text = text;
    setAccessibleName(m_text);
    place();
}

void DockMessageLine::place()
{
    // A dock slid off its screen counts as hidden.
    const bool anchorShown = m_anchor && m_anchor->isVisible()
        && (!m_anchor->screen() || m_anchor->screen()->geometry().intersects(m_anchor->frameGeometry()));
    if (m_text.isEmpty() || !anchorShown) {
        // The time counts only while the sentence can be read.
        m_expiry.stop();
        hide();
        return;
    }
    const QRect dock = m_anchor->frameGeometry();
    const QFontMetrics metrics(font());
    // Beside a dock 400 wide the text may take 384, beside one 1000 wide 544; a dock 60 wide still
    // leaves it 80, so the plate can be wider than the dock.
    const int widest = std::max(80, std::min(maximumWidth, dock.width()) - 2 * padding);
    const QRect textBounds =
        metrics.boundingRect(QRect(0, 0, widest, 10000), Qt::TextWordWrap | Qt::AlignHCenter, m_text);
    const QSize size(textBounds.width() + 2 * padding, textBounds.height() + 2 * padding);
    // With the dock's top at 900 and text 14 high, the plate is 30 high and starts at 900 - 6 - 30
    // = 864.
    const QPoint topLeft(dock.center().x() - size.width() / 2, dock.top() - gap - size.height());
    setGeometry(QRect(topLeft, size));
    update();
    if (!isVisible())
        show();
    raise();
    // A running timer is left alone, so moving the dock does not prolong the message. After
    // hiding, which stops the timer, the full time starts again.
    if (!m_expiry.isActive())
        m_expiry.start();
}

void DockMessageLine::expire()
{
    // The store's message is shown long enough; it goes, and the line with it.
    if (m_store && m_store->message() && m_store->message()->trimmed() == m_text)
        m_store->setMessage(std::nullopt);
}

bool DockMessageLine::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_anchor) {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::Move:
        case QEvent::Resize:
            place();
            break;
        default:
            break;
        }
    }
    // The anchor's events are only watched; they go on to the anchor.
    return QWidget::eventFilter(watched, event);
}

void DockMessageLine::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath plate;
    plate.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), plateRadius, plateRadius);
    painter.fillPath(plate, QColor(28, 28, 30, 235));
    painter.setPen(QColor::fromRgbF(1, 1, 1, 0.72f));
    // The padding matches the one place() added around the measured text, so the lines wrap at the
    // measured width.
    painter.drawText(rect().adjusted(padding, padding, -padding, -padding), Qt::TextWordWrap | Qt::AlignCenter,
                     m_text);
}

void DockMessageLine::mousePressEvent(QMouseEvent* event)
{
    // A click puts the message away.
    event->accept();
    m_expiry.stop();
    if (m_store)
        m_store->setMessage(std::nullopt);
}

} // namespace pierlane
