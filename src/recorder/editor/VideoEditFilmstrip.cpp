/*
 * Shows a video's timeline as a ruler over a row of thumbnails, with two draggable trim handles
 * and a playhead laid on top as child widgets. Pointer, key and screen reader input is turned into
 * times and sent to the model as a seek, a frame step or a trim. The model's change signal then
 * runs refresh, which places the children anew and repaints, so the positions on screen come from
 * the model and not from the input. The strip itself keeps only passing state: the hovered handle,
 * the scrub flag and the edge times at which a trim drag began.
 */
#include "recorder/editor/VideoEditFilmstrip.h"

#include "platform/SystemAppearance.h"
#include "recorder/editing/VideoEditModel.h"
#include "recorder/editing/VideoEditTimelineMath.h"
#include "recorder/editor/kit/RecorderStyle.h"
#include "widgets/kit/SymbolCatalog.h"
#include "widgets/kit/WidgetStyle.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleWidget>
#include <QEasingCurve>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <functional>

namespace pierlane {

namespace {

constexpr double handleBarWidth = 9;
// The handle takes the pointer over 24 points although its bar is only 9 wide, which makes it
// easier to grab.
constexpr double handleReach = 24;
constexpr double shadeOpacity = 0.44;
const QString handleHelp = QStringLiteral("Drag to trim. Arrow keys adjust by one frame.");

// Screen readers hear the strip and each handle as one adjustable element
// with a value (the playhead or the trim edge) and increment and decrement
// actions of one frame.
struct AdjustableAccess {
    std::function<QString()> value;
    // Called with 1 for a step forward and -1 for a step back.
    std::function<void(int)> step;
};

// The value is given as text, so a screen reader reads a timecode and not a bare number. What is
// read and what a step does come from the two functions, which lets the strip and the handles
// share this class.
class AdjustableAccessible : public QAccessibleWidget {
public:
    AdjustableAccessible(QWidget* widget, AdjustableAccess access)
        : QAccessibleWidget(widget, QAccessible::Slider)
        , m_access(std::move(access))
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value)
            return m_access.value();
        return QAccessibleWidget::text(kind);
    }
    QStringList actionNames() const override
    {
        return {QAccessibleActionInterface::increaseAction(), QAccessibleActionInterface::decreaseAction()};
    }
    void doAction(const QString& name) override
    {
        // Assistive tools can ask for an action at any time, so a disabled widget has to refuse it
        // here.
        if (!widget()->isEnabled())
            return;
        if (name == QAccessibleActionInterface::increaseAction())
            m_access.step(1);
        else if (name == QAccessibleActionInterface::decreaseAction())
            m_access.step(-1);
    }

private:
    AdjustableAccess m_access;
};

} // namespace

// ---- a trim handle --------------------------------------------------------

class VideoEditFilmstrip::Handle : public QWidget {
public:
    Handle(VideoEditFilmstrip& strip, bool isStart)
        : QWidget(&strip)
        , m_strip(strip)
        , m_isStart(isStart)
    {
        setObjectName(isStart ? QStringLiteral("recorder.trim.start") : QStringLiteral("recorder.trim.end"));
        setAccessibleName(isStart ? QStringLiteral("Trim start") : QStringLiteral("Trim end"));
        setToolTip(handleHelp);
        setAttribute(Qt::WA_Hover);
        setFocusPolicy(Qt::StrongFocus);
        m_hover.setDuration(120);
        m_hover.setEasingCurve(QEasingCurve::OutCubic);
        m_hover.setStartValue(0.0);
        m_hover.setEndValue(1.0);
        // Painting reads only m_level, so each animation step stores its value there and asks for
        // a repaint.
        connect(&m_hover, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            m_level = value.toDouble();
            update();
        });
    }

    bool isStart() const { return m_isStart; }
    double level() const { return m_level; }
    // The edge's time, and a move of it by one frame earlier (-1) or later (+1).
    double edge() const { return m_isStart ? m_strip.m_model.trimStart() : m_strip.m_model.trimEnd(); }
    void nudge(int direction)
    {
        const float rate = m_strip.m_model.frameRate();
        // One frame at the model's rate, about 0.033 s at 30 frames a second, or a tenth of a
        // second when the rate isn't above zero. The sum isn't limited here but goes to setTrim as
        // it is.
        const double step = rate > 0 ? 1.0 / rate : 0.1;
        m_strip.m_model.setTrim(edge() + direction * step, m_isStart, true);
    }

    // Eases the hover highlight towards shown or hidden.
    void showHighlight(bool shown)
    {
        const double target = shown ? 1 : 0;
        // The level alone doesn't settle it: an animation that has just started may still stand at
        // the old level, and it must be stopped when the pointer has already left.
        if (m_level == target && m_hover.state() != QAbstractAnimation::Running)
            return;
        m_hover.stop();
        if (m_strip.m_appearance.reduceMotion()) {
            m_level = target;
            update();
            return;
        }
        // Starts from the present level, so a highlight turned back halfway, say at 0.4, fades
        // from 0.4 without a jump.
        m_hover.setStartValue(m_level);
        m_hover.setEndValue(target);
        m_hover.start();
    }

    // The bar inside the hit area: at its trailing edge for the start
    // handle, its leading edge for the end handle.
    QRectF bar() const
    {
        // The start bar covers 15 to 24 in the handle and the end bar 0 to 9, so each touches its
        // trim edge and lies outside the kept range. The 4 points above match the offset that
        // place gives the handle.
        const double x = m_isStart ? width() - handleBarWidth : 0;
        return QRectF(x, 4, handleBarWidth, m_strip.m_stripHeight);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF shape = bar();
        const bool enabled = isEnabled();
        QColor fill = RecorderStyle::selection();
        fill.setAlphaF(enabled ? 1.0 : 0.5);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(shape, 4, 4);
        if (enabled && m_level > 0) {
            // White over the fill, rising with the hover level to 14 percent.
            p.setBrush(QColor::fromRgbF(1, 1, 1, float(0.14 * m_level)));
            p.drawRoundedRect(shape, 4, 4);
        }
        // The grip.
        p.setBrush(Qt::white);
        const QRectF grip(shape.center() - QPointF(1, 8), QSizeF(2, 16));
        p.drawRoundedRect(grip, 1, 1);
        if (hasFocus()) {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(WidgetStyle::primary(m_strip.m_appearance.dark()), 2));
            p.drawRoundedRect(shape.adjusted(1, 1, -1, -1), 3, 3);
        }
    }

    void enterEvent(QEnterEvent* event) override
    {
        m_strip.setHovered(m_isStart);
        QWidget::enterEvent(event);
    }
    void leaveEvent(QEvent* event) override
    {
        // Clears the hover only if it is still this handle's, so a leave can't wipe out what the
        // other handle has set.
        if (m_strip.m_hoveredHandle == m_isStart)
            m_strip.setHovered(std::nullopt);
        QWidget::leaveEvent(event);
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return QWidget::mousePressEvent(event);
        // Global coordinates, because the handle moves along with the drag and a position within
        // it would shift under the pointer.
        m_pressX = event->globalPosition().x();
        // A drag of zero records the edge's time as the origin before the pointer moves.
        drag(0);
        event->accept();
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!m_pressX || !(event->buttons() & Qt::LeftButton))
            return QWidget::mouseMoveEvent(event);
        drag(event->globalPosition().x() - *m_pressX);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton || !m_pressX)
            return QWidget::mouseReleaseEvent(event);
        m_pressX.reset();
        // Any handle's drag ending forgets both origins.
        m_strip.m_startOrigin.reset();
        m_strip.m_endOrigin.reset();
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
            nudge(event->key() == Qt::Key_Left ? -1 : 1);
            event->accept();
            return;
        }
        // Other keys go to the base class, which leaves them unaccepted, so they travel on to the
        // strip.
        QWidget::keyPressEvent(event);
    }
    void focusInEvent(QFocusEvent* event) override
    {
        update();
        QWidget::focusInEvent(event);
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        update();
        QWidget::focusOutEvent(event);
    }

private:
    // Works from the edge's time at the press plus the whole distance since then, not step by
    // step, so rounding or limits applied on the way don't add up. On a strip 600 points wide for
    // 60 s, a drag of 30 points adds 3 s, taking an edge from 5 s to 8 s.
    void drag(double translation)
    {
        // The origins live in the strip, and a release on either handle clears both, so the next
        // press reads the edge afresh.
        std::optional<double>& origin = m_isStart ? m_strip.m_startOrigin : m_strip.m_endOrigin;
        if (!origin)
            origin = edge();
        const double value = *origin + translation / m_strip.stripWidth() * m_strip.scaleDuration();
        m_strip.m_model.setTrim(value, m_isStart, true);
    }

    VideoEditFilmstrip& m_strip;
    bool m_isStart;
    QVariantAnimation m_hover;
    double m_level = 0;
    std::optional<double> m_pressX;
};

// ---- the playhead -----------------------------------------------------------

// A white cap above the strip over a bar that runs 8 points past its
// bottom; it takes no pointer events, so drags reach what lies under it.
class VideoEditFilmstrip::Playhead : public QWidget {
public:
    explicit Playhead(QWidget* parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF cap(1, 1, 10, 8);
        // The bar starts at 9, level with the top of the frames, because place puts this widget 9
        // points above them. It ends a point short of the bottom to leave room for the shadow.
        const QRectF line(5, 9, 2, height() - 10);
        // A one-point shadow of black at 0.45 all round.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgbF(0, 0, 0, 0.45f));
        p.drawRoundedRect(cap.adjusted(-1, -1, 1, 1), 3, 3);
        p.drawRect(line.adjusted(-1, 0, 1, 1));
        p.setBrush(Qt::white);
        p.drawRoundedRect(cap, 2, 2);
        p.drawRect(line);
    }
};

// ---- the strip ----------------------------------------------------------------

QAccessibleInterface* VideoEditFilmstrip::accessibleFor(const QString&, QObject* object)
{
    // The functions hold plain pointers to the widget, and each value is read when it is asked
    // for, so it follows the model.
    if (auto* strip = qobject_cast<VideoEditFilmstrip*>(object))
        return new AdjustableAccessible(strip, {[strip] { return strip->accessibleValue(); },
                                                [strip](int direction) { strip->stepByAccessibility(direction); }});
    // Qt asks this factory about other objects too; null passes them on to the next one. The test
    // for a widget has to come before the static cast below.
    if (!object || !object->isWidgetType())
        return nullptr;
    // Asked for already while the handle is made (its name is set), so
    // told by its type rather than by the strip's members.
    auto* handle = dynamic_cast<Handle*>(static_cast<QWidget*>(object));
    if (!handle)
        return nullptr;
    return new AdjustableAccessible(handle, {[handle] { return RecorderStyle::timecode(handle->edge()); },
                                             [handle](int direction) { handle->nudge(direction); }});
}

VideoEditFilmstrip::VideoEditFilmstrip(VideoEditModel& model, SystemAppearance& appearance, double stripHeight,
                                       QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_appearance(appearance)
    , m_stripHeight(stripHeight)
{
    // Qt's accessibility factories are process-wide plain functions.
    static const bool accessible = [] {
        QAccessible::installFactory(&VideoEditFilmstrip::accessibleFor);
        return true;
    }();
    (void)accessible;
    setObjectName(QStringLiteral("recorder.filmstrip"));
    setAccessibleName(QStringLiteral("Video timeline"));
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The 32 points beyond the frames hold the ruler above and the overhang of the handles and the
    // playhead. A strip of 56 makes the widget 88 high.
    setFixedHeight(int(std::ceil(stripHeight)) + 32);

    m_start = new Handle(*this, true);
    m_end = new Handle(*this, false);
    m_playhead = new Playhead(this);
    // Tab moves from the frames to the start handle, then the end handle.
    setTabOrder(this, m_start);
    setTabOrder(m_start, m_end);

    connect(&m_model, &VideoEditModel::changed, this, &VideoEditFilmstrip::refresh);
    connect(&m_appearance, &SystemAppearance::settingsChanged, this, qOverload<>(&QWidget::update));
    // Comes after all three children are made, since place moves each of them.
    refresh();
}

VideoEditFilmstrip::~VideoEditFilmstrip() = default;

QWidget* VideoEditFilmstrip::startHandle() const
{
    return m_start;
}

QWidget* VideoEditFilmstrip::endHandle() const
{
    return m_end;
}

// At least 0.1 s, so an empty model doesn't lead to a division by zero. A NaN or infinite duration
// passes through the maximum unchanged, which is why position tests the span again.
double VideoEditFilmstrip::scaleDuration() const
{
    return std::max(m_model.duration(), 0.1);
}

double VideoEditFilmstrip::stripWidth() const
{
    // Stays at 1 point or more even when the widget is narrower than its margins, because drag
    // divides by it.
    return std::max(1.0, double(width()) - 2 * sideMargin);
}

// Turns a time into a distance from the strip's left edge, not from the widget's, so callers add
// strip.left(). With 60 s over 600 points, 15 s gives 150. Negative, NaN and infinite times give
// 0, and times past the end give the full width.
double VideoEditFilmstrip::position(double time) const
{
    const double span = scaleDuration();
    if (!std::isfinite(span))
        return 0;
    const double clamped = (std::isfinite(time) && time > 0) ? std::min(time, span) : 0;
    return stripWidth() * clamped / span;
}

QRectF VideoEditFilmstrip::stripRect() const
{
    return QRectF(sideMargin, rulerHeight, stripWidth(), m_stripHeight);
}

QRectF VideoEditFilmstrip::frameRect(qsizetype index, qsizetype count) const
{
    const QRectF strip = stripRect();
    const double n = double(std::max<qsizetype>(count, 1));
    // Cells share what is left after a 1 point gap between neighbours: 10 cells in 609 points are
    // 60 wide, and the cell at index 3 starts 183 points in. With very many cells the 1 point
    // minimum can run past the strip, where the clip in paintEvent cuts them off.
    const double frameWidth = std::max(1.0, (strip.width() - (n - 1)) / n);
    return QRectF(strip.left() + double(index) * (frameWidth + 1), strip.top(), frameWidth, m_stripHeight);
}

double VideoEditFilmstrip::hoverLevel(bool isStart) const
{
    return (isStart ? m_start : m_end)->level();
}

QString VideoEditFilmstrip::accessibleValue() const
{
    return RecorderStyle::timecode(m_model.playhead());
}

void VideoEditFilmstrip::stepByAccessibility(int direction)
{
    // Any size of step is reduced to one frame in its direction, and zero counts as forward.
    m_model.stepFrame(direction < 0 ? -1 : 1);
}

QSize VideoEditFilmstrip::sizeHint() const
{
    return QSize(480, height());
}

QSize VideoEditFilmstrip::minimumSizeHint() const
{
    // No minimum width, so a layout may squeeze the strip; the height is the fixed one set in the
    // constructor.
    return QSize(0, height());
}

void VideoEditFilmstrip::refresh()
{
    place();
    update();
}

void VideoEditFilmstrip::place()
{
    const QRectF strip = stripRect();
    const int handleHeight = int(std::ceil(m_stripHeight)) + 8;
    const double startX = strip.left() + position(m_model.trimStart());
    const double endX = strip.left() + position(m_model.trimEnd());
    const double playheadX = strip.left() + position(m_model.playhead());
    // The start handle ends at its edge and the end handle begins at its own, so neither covers
    // the kept range. With the trim start at 100 the handle spans 76 to 100, and its bar 91 to
    // 100.
    m_start->setGeometry(int(std::lround(startX - handleReach)), int(strip.top()) - 4, int(handleReach),
                         handleHeight);
    m_end->setGeometry(int(std::lround(endX)), int(strip.top()) - 4, int(handleReach), handleHeight);
    // The cap's 10 points centred on the playhead, with a point of shadow
    // each side.
    m_playhead->setGeometry(int(std::lround(playheadX)) - 6, int(strip.top()) - 9, 12,
                            int(std::ceil(m_stripHeight)) + 17);
    // Keeps the playhead visible where it meets a handle; it lets the pointer through, so the
    // handle below can still be dragged.
    m_playhead->raise();
    m_start->update();
    m_end->update();
}

void VideoEditFilmstrip::setHovered(std::optional<bool> handle)
{
    // The hovered handle is remembered even while the strip is disabled, so changeEvent can bring
    // the highlight back when it is enabled again.
    m_hoveredHandle = handle;
    const bool enabled = isEnabled();
    // An empty optional equals neither true nor false, so with no handle hovered both highlights
    // fade out.
    m_start->showHighlight(enabled && handle == true);
    m_end->showHighlight(enabled && handle == false);
}

void VideoEditFilmstrip::resizeEvent(QResizeEvent* event)
{
    place();
    QWidget::resizeEvent(event);
}

void VideoEditFilmstrip::changeEvent(QEvent* event)
{
    // The hover hasn't changed, but whether it may show has, so the same value is applied again.
    if (event->type() == QEvent::EnabledChange)
        setHovered(m_hoveredHandle);
    QWidget::changeEvent(event);
}

void VideoEditFilmstrip::seekAt(double x)
{
    // The event's x counts from the widget's edge, so the margin comes off first. During a drag
    // the result can be negative or wider than the strip.
    m_model.seek(VideoEditTimelineMath::time(x - sideMargin, stripWidth(), scaleDuration()), false);
}

void VideoEditFilmstrip::mousePressEvent(QMouseEvent* event)
{
    // Presses on the ruler or in the margins don't seek and go to the base class instead.
    if (event->button() != Qt::LeftButton || !stripRect().contains(event->position())) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_scrubbing = true;
    seekAt(event->position().x());
    event->accept();
}

void VideoEditFilmstrip::mouseMoveEvent(QMouseEvent* event)
{
    // Only a drag that began on the frames seeks, wherever it goes.
    if (m_scrubbing && (event->buttons() & Qt::LeftButton))
        seekAt(event->position().x());
}

void VideoEditFilmstrip::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_scrubbing = false;
    QWidget::mouseReleaseEvent(event);
}

void VideoEditFilmstrip::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
        // Arrow keys move the playhead here but the trim edge on a handle, which accepts them
        // before they reach the strip.
        m_model.stepFrame(event->key() == Qt::Key_Left ? -1 : 1);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The order matters: the shades have to darken the finished frames, and the outline has to lie
// over both. The handles and the playhead are child widgets and so appear above all of it.
void VideoEditFilmstrip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = m_appearance.dark();
    const QColor secondary = WidgetStyle::secondary(dark);
    const QRectF strip = stripRect();
    const double w = strip.width();
    const double span = scaleDuration();

    // The ruler: 0, a quarter, half, three quarters and the whole timeline.
    QFont rulerFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    rulerFont.setPointSizeF(10);
    p.setFont(rulerFont);
    // Ticks are 5 points high and start 9 above the frames, which leaves a gap of 4.
    const double tickTop = rulerHeight - 9;
    for (int i = 0; i < 5; ++i) {
        // A span of 60 s gives labels for 0, 15, 30, 45 and 60 s.
        const QString label = RecorderStyle::rulerTime(i * span * 0.25);
        const double at = strip.left() + w * i / 4.0;
        Qt::Alignment align = Qt::AlignHCenter;
        QRectF box(at - 60, 0, 120, tickTop - 2);
        double tickX = at - 0.5;
        // The first and last labels align inwards, so they don't stick out past the strip as
        // centred ones would. The last tick moves back by its own width to end at the strip's
        // edge.
        if (i == 0) {
            align = Qt::AlignLeft;
            box = QRectF(at, 0, 120, tickTop - 2);
            tickX = at;
        } else if (i == 4) {
            align = Qt::AlignRight;
            box = QRectF(at - 120, 0, 120, tickTop - 2);
            tickX = at - 1;
        }
        p.setPen(secondary);
        p.drawText(box, align | Qt::AlignBottom, label);
        p.fillRect(QRectF(tickX, tickTop, 1, 5), RecorderStyle::hairline(dark));
    }

    // The frames, clipped to the strip's rounded shape.
    QPainterPath clip;
    clip.addRoundedRect(strip, 5, 5);
    p.save();
    p.setClipPath(clip);
    const std::vector<VideoEditThumbnail>& thumbnails = m_model.thumbnails();
    if (thumbnails.empty()) {
        p.fillRect(strip, RecorderStyle::inset().resolve(dark));
        SymbolCatalog::paintLabel(p, strip, RecorderStyle::caption(), QStringLiteral("film"), 11,
                                  QStringLiteral("Video"), secondary);
    } else {
        const qsizetype count = qsizetype(thumbnails.size());
        for (qsizetype i = 0; i < count; ++i) {
            const VideoEditThumbnail& thumbnail = thumbnails[size_t(i)];
            const QRectF cell = frameRect(i, count);
            // A thumbnail without a picture leaves its cell blank but keeps its place, so the
            // others don't shift.
            if (!thumbnail.image.isNull()) {
                // Scaled to fill the cell, the overflow cut off.
                const QSizeF filled = QSizeF(thumbnail.image.size()).scaled(cell.size(), Qt::KeepAspectRatioByExpanding);
                // A picture of 1600 x 900 in a cell of 60 x 60 grows to about 107 x 60 and is
                // centred, so some 23 points are cut off on each side.
                const QRectF target(cell.center() - QPointF(filled.width() / 2, filled.height() / 2), filled);
                p.save();
                // Intersecting keeps the rounded outline in force; replacing the clip would let
                // the end cells paint over the corners.
                p.setClipRect(cell, Qt::IntersectClip);
                p.setRenderHint(QPainter::SmoothPixmapTransform);
                p.drawImage(target, thumbnail.image);
                p.restore();
            }
        }
    }
    // Ends the rounded clip, so the shades and the outline are drawn without it.
    p.restore();

    // The shades outside the trim and the outline of the kept range.
    const double startX = position(m_model.trimStart());
    const double endX = position(m_model.trimEnd());
    const QColor shade = QColor::fromRgbF(0, 0, 0, float(shadeOpacity));
    p.fillRect(QRectF(strip.left(), strip.top(), startX, m_stripHeight), shade);
    // The maximum keeps the width from turning negative through rounding.
    p.fillRect(QRectF(strip.left() + endX, strip.top(), std::max(w - endX, 0.0), m_stripHeight), shade);
    // Stays at least 2 points wide, so the outline has a place even when both trim edges meet.
    const QRectF range(strip.left() + startX, strip.top(), std::max(endX - startX, 2.0), m_stripHeight);
    p.setPen(QPen(RecorderStyle::selection(), 2));
    p.setBrush(Qt::NoBrush);
    // Drawn 1 point inside, since half of the 2 point pen falls on each side of the path and would
    // otherwise reach beyond the range.
    p.drawRoundedRect(range.adjusted(1, 1, -1, -1), 4, 4);
}

} // namespace pierlane
