/*
 * Draws a row of the face table as a button: a glyph or picture on the left, up to two blocks of
 * text beside it, and an optional glow behind the glyph. The row's functions turn the kit, and the
 * store where there is one, into a set of lines; the face keeps the last set and repaints when a
 * new one differs. Signals and an optional timeline both lead to refresh(), and clicks lead to
 * run(). Visibility and environment decide whether the timeline and the glow animation run, so
 * both are checked again whenever either changes.
 */
#include "widgets/UtilityWidgetFace.h"

#include "widgets/kit/PainterPixelRatio.h"

#include "dock/model/DockStore.h"
#include "widgets/kit/AlignedTimeline.h"
#include "widgets/kit/SymbolCatalog.h"
#include "widgets/kit/NativeTypography.h"
#include "widgets/kit/NinePatchShadow.h"
#include "widgets/kit/ViewRelease.h"
#include "widgets/kit/WindowPlacement.h"
#include "widgets/kit/WidgetStyle.h"
#include "widgets/utility/UtilityKit.h"

#include <QFontDatabase>
#include <QMenu>
#include <QMetaMethod>
#include <QVariantAnimation>
#include <QPainter>
#include <QSet>
#include <QTextLayout>

#include <cmath>

namespace pierlane {

namespace {

constexpr int utilityTitleSize = 11;

} // namespace

// Breaks the text into lines no wider than width. A limit of 0 means as many lines as it takes;
// otherwise the last permitted line receives all the remaining text, elided. With a limit of 1
// that is already the first line, so the whole text is elided at once. Empty text or a width of 0
// or less gives no lines.
QStringList UtilityWidgetFace::layoutLines(const QString& text, const QFont& font, double width, int limit)
{
    QStringList result;
    if (text.isEmpty() || width <= 0)
        return result;
    const QFontMetricsF metrics(font);
    QTextLayout layout(text, font);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        if (limit > 0 && result.size() == limit - 1) {
            // The rest may span several lines of the source, so runs of white space, line breaks
            // included, become single spaces before it is elided as one line.
            const QString rest = text.mid(line.textStart()).simplified();
            result.append(metrics.elidedText(rest, Qt::ElideRight, width));
            break;
        }
        // Trimming drops the space at which the line was broken.
        result.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return result;
}

UtilityWidgetFace::UtilityWidgetFace(const UtilityFaces::Spec& spec, UtilityKit* kit, WidgetMetrics metrics,
                                     QWidget* parent, DockStore* store)
    : QAbstractButton(parent)
    , m_spec(spec)
    , m_kit(kit)
    , m_store(store)
    , m_metrics(metrics)
{
    setObjectName(m_spec.view);
    // Like other dock controls, a click does not take the keyboard focus.
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QAbstractButton::clicked, this, &UtilityWidgetFace::run);
    // Without a kit the row's functions cannot be called, so the face shows the row's glyph and
    // accent, the title of its kind and an empty status.
    if (m_kit)
        m_lines = UtilityFaces::lines(m_spec, *m_kit, m_store);
    else
        m_lines = {m_spec.glyph, m_spec.accent, title(m_spec.kind), QString()};
    setAccessibleName(m_lines.first);
    setAccessibleDescription(m_lines.second);
    follow();
    syncGlow();
}

void UtilityWidgetFace::follow()
{
    if (m_store && m_spec.storeTitle)
        connect(m_store, &DockStore::configurationChanged, this, &UtilityWidgetFace::refresh);
    if (!m_kit)
        return;
    // A kit turned on after the face came on screen may have dropped what
    // the face asked for then: a face on screen asks again.
    if (m_spec.appear) {
        connect(m_kit, &UtilityKit::activated, this, [this] {
            if (m_kit && isVisible() && !m_environment.widgetSnapshot)
                m_spec.appear(*m_kit);
        });
    }
    // Every published value of the kit: the face decides by its own lines
    // whether a change concerns it.
    const QMetaObject* meta = m_kit->metaObject();
    // The slot is looked up by name at run time. If refresh() were renamed or no longer declared
    // as a slot, this would still compile, but the connections below would fail.
    const QMetaMethod slot = metaObject()->method(metaObject()->indexOfSlot("refresh()"));
    // Several properties may share one notify signal. Connecting once per signal keeps refresh()
    // from running once per property: three properties with the same signal give one connection.
    QSet<int> seen;
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (property.hasNotifySignal() && !seen.contains(property.notifySignalIndex())) {
            seen.insert(property.notifySignalIndex());
            connect(m_kit, property.notifySignal(), this, slot);
        }
    }
}

void UtilityWidgetFace::refresh()
{
    if (!m_kit)
        return;
    // Many signals have nothing to do with this row, so the lines are worked out anew and
    // compared; equal lines cost no repaint.
    UtilityFaces::Lines now = UtilityFaces::lines(m_spec, *m_kit, m_store);
    if (now == m_lines)
        return;
    m_lines = std::move(now);
    syncGlow();
    setAccessibleName(m_lines.first);
    setAccessibleDescription(m_lines.second);
    ++m_repaintRequests;
    update();
}

void UtilityWidgetFace::run()
{
    // A still picture is never acted on.
    if (!m_kit || m_environment.widgetSnapshot)
        return;
    // A row with a menu opens it and returns, so its taps are not reached.
    if (m_spec.menu) {
        std::unique_ptr<QMenu> menu = makeMenu();
        // exec() runs an event loop of its own, so other events are handled before it returns. The
        // hold is a local taken before that and lasts until the menu has closed.
        const ViewRelease::NestedLoopHold hold(this);
        // Below the face where there is room, else above its panel, on the screen.
        menu->exec(WindowPlacement::popoverFrame(menu->sizeHint(), WindowPlacement::panelBand(this), this,
                                                 WindowPlacement::PopoverSide::below, 0, Qt::AlignLeft)
                       .topLeft());
        return;
    }
    // The store's action goes first; a row that has one but no store at hand falls back to the
    // kit's action.
    if (m_spec.storeTap && m_store)
        m_spec.storeTap(*m_store);
    else if (m_spec.tap)
        m_spec.tap(*m_kit);
}

// The menu is filled anew for each call, so its entries reflect the kit at that moment. The result
// is null without a kit or a menu function; run() has checked both before it uses the menu.
std::unique_ptr<QMenu> UtilityWidgetFace::makeMenu()
{
    if (!m_kit || !m_spec.menu)
        return nullptr;
    auto menu = std::make_unique<QMenu>();
    m_spec.menu(*m_kit, *menu);
    return menu;
}

void UtilityWidgetFace::setEnvironment(const WidgetEnvironment& environment)
{
    if (m_environment == environment)
        return;
    // Store the new environment first: both sync methods read it. The repaint is asked for in any
    // case, since a change of appearance alters colours without altering the lines.
    m_environment = environment;
    syncTimeline();
    syncGlow();
    update();
}

bool UtilityWidgetFace::glowRunning() const
{
    return m_glow && m_glow->state() == QAbstractAnimation::Running;
}

// Brings the glow in line with the row's flag and the environment. It moves only on a visible,
// live face that is no snapshot and has no reduced motion. Otherwise the animation stops and the
// strength is fixed: 1.0 with the flag on, 0.0 with it off.
void UtilityWidgetFace::syncGlow()
{
    const bool on = m_kit && m_spec.glowing && m_spec.glowing(*m_kit);
    const bool moving = on && isVisible() && m_environment.widgetLive && !m_environment.widgetSnapshot
        && !m_environment.reduceMotion;
    if (!moving) {
        // Stop first, so that no further animation step overwrites the fixed strength set below.
        if (m_glow)
            m_glow->stop();
        // Without motion the glow stands still at full strength.
        const double strength = on ? 1.0 : 0.0;
        if (strength != m_glowStrength) {
            m_glowStrength = strength;
            update();
        }
        return;
    }
    if (!m_glow) {
        m_glow = new QVariantAnimation(this);
        // There and back again, ease in and out each way, for as long as the
        // flag stays on.
        const int swing = int(m_spec.glowPeriod * 1000);
        // glowPeriod is in seconds and covers one direction. A period of 1.5 gives a swing of 1500
        // ms and a loop of 3000 ms, with full strength at the halfway key.
        m_glow->setDuration(2 * swing);
        m_glow->setStartValue(0.0);
        m_glow->setKeyValueAt(0.5, 1.0);
        m_glow->setEndValue(0.0);
        m_glow->setEasingCurve(QEasingCurve::InOutSine);
        m_glow->setLoopCount(-1);
        connect(m_glow, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            m_glowStrength = value.toDouble();
            update();
        });
    }
    if (m_glow->state() != QAbstractAnimation::Running)
        m_glow->start();
}

void UtilityWidgetFace::paintGlow(QPainter& painter, const QRectF& glyph)
{
    if (m_glowStrength <= 0 || m_spec.glowRadius <= 0)
        return;
    const QColor colour = accentColour(m_lines.accent, m_environment.darkAppearance);
    // The glow's picture is made at the pixels it lands on, also when the face
    // is drawn into a picture of another ratio.
    const qreal ratio = painterPixelRatio(painter);
    const int margin = int(std::ceil(NinePatchShadow::reach(m_spec.glowRadius / 2, 1)));
    // The strength is left out of the key on purpose. It is applied as opacity when drawing, so an
    // animation step reuses the blurred picture; a new glyph, colour or pixel ratio makes a new
    // one.
    const QString key = m_lines.glyph + colour.name() + QString::number(ratio);
    if (key != m_glowPictureKey) {
        // The blur spreads past the glyph, so the margin is added on both sides before scaling to
        // device pixels. A margin of 8 at ratio 2 adds 32 pixels to each dimension.
        const int side = int(std::ceil((glyphSize + 2 * margin) * ratio));
        QImage shape(side, side, QImage::Format_ARGB32_Premultiplied);
        shape.fill(Qt::transparent);
        {
            // The inner scope ends this painter before the image is passed on to be blurred.
            QPainter shapePainter(&shape);
            shapePainter.setRenderHint(QPainter::Antialiasing);
            shapePainter.scale(ratio, ratio);
            SymbolCatalog::paint(shapePainter, QRectF(margin, margin, glyphSize, glyphSize), m_lines.glyph, glyphSize,
                                 Qt::black);
        }
        // The image is in device pixels, so the radius is scaled too. Setting the ratio afterwards
        // makes drawImage lay the picture out at its logical size.
        m_glowPicture = NinePatchShadow::blurred(shape, m_spec.glowRadius / 2 * ratio, colour);
        m_glowPicture.setDevicePixelRatio(ratio);
        m_glowPictureKey = key;
    }
    painter.save();
    painter.setOpacity(m_spec.glowOpacity * m_glowStrength);
    painter.drawImage(glyph.topLeft() - QPointF(margin, margin), m_glowPicture);
    painter.restore();
}

bool UtilityWidgetFace::timelineRunning() const
{
    return m_timeline && m_timeline->isRunning();
}

// The timeline is created the first time it is needed and then kept, merely switched on and off. A
// row without a period does not get one.
void UtilityWidgetFace::syncTimeline()
{
    const bool live = m_spec.timelineSeconds > 0 && isVisible() && m_environment.widgetLive
        && !m_environment.widgetSnapshot;
    if (!live && !m_timeline)
        return;
    if (!m_timeline) {
        m_timeline = new AlignedTimeline(this);
        m_timeline->setPeriod(m_spec.timelineSeconds);
        connect(m_timeline, &AlignedTimeline::ticked, this, &UtilityWidgetFace::refresh);
    }
    m_timeline->setLive(live);
}

void UtilityWidgetFace::showEvent(QShowEvent* event)
{
    QAbstractButton::showEvent(event);
    // Runs on every show, not just the first, so the row can ask the kit again for what it
    // displays. A snapshot asks for nothing.
    if (m_kit && m_spec.appear && !m_environment.widgetSnapshot)
        m_spec.appear(*m_kit);
    syncTimeline();
    syncGlow();
}

void UtilityWidgetFace::hideEvent(QHideEvent* event)
{
    QAbstractButton::hideEvent(event);
    // isVisible() is already false at this point, so these two calls halt the ticking and the
    // glow's motion.
    syncTimeline();
    syncGlow();
}

QFont UtilityWidgetFace::titleFont() const
{
    if (m_spec.readoutFont)
        return readoutFont(font(), m_metrics.height);
    QFont result = font();
    if (m_spec.monospacedValue)
        result = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Size and weight come after the choice of family, because the fixed font replaces the whole
    // font and would discard them.
    result.setPixelSize(utilityTitleSize);
    result.setWeight(QFont::Medium);
    return result;
}

QFont UtilityWidgetFace::statusFont() const
{
    return NativeTypography::caption();
}

QFont UtilityWidgetFace::readoutFont(const QFont& base, double metricsHeight)
{
    QFont result = base;
    result.setPixelSize(metricsHeight < tallHeight ? 15 : 18);
    result.setWeight(QFont::Medium);
    return result;
}

QColor UtilityWidgetFace::accentColour(UtilityFaces::Accent accent, bool dark)
{
    switch (accent) {
    case UtilityFaces::Accent::blue:
        return WidgetStyle::blue();
    case UtilityFaces::Accent::cyan:
        return WidgetStyle::cyan();
    case UtilityFaces::Accent::green:
        return WidgetStyle::green();
    case UtilityFaces::Accent::orange:
        return WidgetStyle::orange();
    case UtilityFaces::Accent::purple:
        return WidgetStyle::purple();
    case UtilityFaces::Accent::primary:
        return WidgetStyle::primary(dark);
    case UtilityFaces::Accent::secondary:
        return WidgetStyle::secondary(dark);
    }
    // Reached only by a value outside the enumerators listed above.
    return WidgetStyle::primary(dark);
}

// The 0 returned for other layouts means no limit to layoutLines; fitLines may still shorten the
// text to the height.
int UtilityWidgetFace::firstLineLimit(UtilityFaces::Layout layout)
{
    return layout == UtilityFaces::Layout::valueClipped ? 1 : 0;
}

int UtilityWidgetFace::secondLineLimit(UtilityFaces::Layout layout)
{
    return layout == UtilityFaces::Layout::statusClipped ? 1 : 0;
}

double UtilityWidgetFace::verticalPadding(double height)
{
    return height < tallHeight ? 8 : 12;
}

// Fits both texts into the height, the first before the second: the title is shortened without
// regard to the status, which then gets what room is left, possibly none. The top offset centres
// the remaining block.
UtilityWidgetFace::FittedLines UtilityWidgetFace::fitLines(const UtilityFaces::Lines& lines, const QFont& first,
                                                           const QFont& second, UtilityFaces::Layout layout,
                                                           double width, double height)
{
    const QFontMetricsF firstMetrics(first);
    const QFontMetricsF secondMetrics(second);
    // The blank above the title's capitals may reach into the padding, and
    // as much of the last line's descenders: a block that much taller than
    // the room between the paddings still reads whole, centred in it.
    const double slack = 2 * std::max(0.0, firstMetrics.ascent() - firstMetrics.capHeight());
    // With height 60, padding 8, ascent 11 and capital height 8, the slack is 6 and the room 60 -
    // 16 + 6 = 50. A block of 50 starts at 5, which is 3 into the padding on either side.
    const double room = height - 2 * verticalPadding(height) + slack;
    auto blockHeight = [&](qsizetype firstCount, qsizetype secondCount) {
        double total = firstCount * firstMetrics.lineSpacing() + secondCount * secondMetrics.lineSpacing();
        if (firstCount > 0 && secondCount > 0)
            total += lineSpacing;
        return total;
    };

    FittedLines result;
    result.first = layoutLines(lines.first, first, width, firstLineLimit(layout));
    qsizetype firstRoom = result.first.size();
    // Stops at one line, so a title is kept even where that line alone exceeds the room. With a
    // room of 50 and a line spacing of 14, four lines need 56 and are cut to three, which need 42.
    while (firstRoom > 1 && blockHeight(firstRoom, 0) > room)
        --firstRoom;
    // Laid out again with the lower limit instead of dropping lines, so the last one kept takes up
    // the rest and ends in an ellipsis.
    if (firstRoom < result.first.size())
        result.first = layoutLines(lines.first, first, width, int(firstRoom));

    result.second = layoutLines(lines.second, second, width, secondLineLimit(layout));
    qsizetype secondRoom = result.second.size();
    while (secondRoom > 0 && blockHeight(result.first.size(), secondRoom) > room)
        --secondRoom;
    // No room must be handled apart, since a limit of 0 would tell layoutLines to return every
    // line.
    if (secondRoom < result.second.size())
        result.second = secondRoom > 0 ? layoutLines(lines.second, second, width, int(secondRoom)) : QStringList();

    result.top = (height - blockHeight(result.first.size(), result.second.size())) / 2;
    return result;
}

QSize UtilityWidgetFace::sizeHint() const
{
    return QSize(int(std::ceil(m_metrics.width)), int(std::ceil(m_metrics.height)));
}

void UtilityWidgetFace::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Look gathers what can change between two paints and serves as the cache's key. A new value
    // that affects the drawing belongs in it; the glow strength is there so that each animation
    // step counts as a change.
    Look look;
    look.lines = m_lines;
    look.title = titleFont();
    look.status = statusFont();
    look.dark = m_environment.darkAppearance;
    look.glowStrength = m_glowStrength;
    look.picture = m_spec.picture && m_spec.pictureSide > 0;
    m_faceCache.paint(painter, QRectF(rect()), std::move(look), [this](QPainter& face, const QRectF& area) {
        // look has been moved into the call, so the drawing reads its values back from the cache's
        // key.
        const Look& shown = *m_faceCache.key();
        if (shown.picture) {
            const QIcon picture = m_spec.picture(shown.lines.glyph);
            // A picture in place of the symbol: no accent, no glow.
            paintFace(face, area, shown.lines, shown.title, shown.status, m_spec.layout, shown.dark,
                      [&picture](QPainter& glyphPainter, const QRectF& square) {
                          glyphPainter.setRenderHint(QPainter::SmoothPixmapTransform);
                          picture.paint(&glyphPainter, square.toAlignedRect(), Qt::AlignCenter);
                      },
                      m_spec.pictureSide);
            return;
        }
        paintFace(face, area, shown.lines, shown.title, shown.status, m_spec.layout, shown.dark,
                  [this, &shown](QPainter& glyphPainter, const QRectF& square) {
                      // The glow is painted first so that it lies beneath the symbol.
                      paintGlow(glyphPainter, square);
                      SymbolCatalog::paint(glyphPainter, square, shown.lines.glyph, glyphSize,
                                           accentColour(shown.lines.accent, shown.dark));
                  });
    });
}

void UtilityWidgetFace::paintFace(QPainter& painter, const QRectF& area, const UtilityFaces::Lines& lines,
                                  const QFont& first, const QFont& second, UtilityFaces::Layout layout, bool dark,
                                  const std::function<void(QPainter&, const QRectF&)>& glyph, double glyphSide)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    const QFontMetricsF firstMetrics(first);
    const QFontMetricsF secondMetrics(second);
    // An area narrower than the glyph and its gap gives a text width of 0, for which layoutLines
    // returns nothing, so just the glyph is drawn.
    const double textWidth = std::max(0.0, area.width() - glyphSide - spacing);
    const FittedLines fitted = fitLines(lines, first, second, layout, textWidth, area.height());
    const QStringList& firstLines = fitted.first;
    const QStringList& secondLines = fitted.second;

    // The glyph sits on the leading edge, centred; the text block beside it.
    const double centre = area.center().y();
    const QRectF glyphSquare(area.left(), centre - glyphSide / 2, glyphSide, glyphSide);
    // Without a function of the caller's own the plain symbol is drawn in its accent, with no
    // glow.
    if (glyph)
        glyph(painter, glyphSquare);
    else
        SymbolCatalog::paint(painter, glyphSquare, lines.glyph, glyphSize, accentColour(lines.accent, dark));

    const double left = area.left() + glyphSide + spacing;
    double y = area.top() + fitted.top;
    painter.setFont(first);
    painter.setPen(WidgetStyle::primary(dark));
    for (const QString& line : firstLines) {
        // drawText takes the baseline while y is the top of the line, hence the added ascent.
        painter.drawText(QPointF(left, y + firstMetrics.ascent()), line);
        y += firstMetrics.lineSpacing();
    }
    if (!firstLines.isEmpty())
        y += lineSpacing;
    painter.setFont(second);
    painter.setPen(WidgetStyle::secondary(dark));
    for (const QString& line : secondLines) {
        painter.drawText(QPointF(left, y + secondMetrics.ascent()), line);
        y += secondMetrics.lineSpacing();
    }
}

} // namespace pierlane
