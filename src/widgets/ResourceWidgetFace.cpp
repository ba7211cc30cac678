/*
 * Turns a resource reading such as storage, memory, battery or processor load into text, colours
 * and sizes, and paints it as a small face whose figure rolls when it changes. The face half
 * derives its answers from its own fields; the view keeps a copy of it and a layout that laid()
 * builds on demand for painting and geometry. A new face enters through setFace(), which drops
 * that layout, starts the roll and brings the battery cell, accessibility text and frame
 * announcement into line. Each step of the roll is drawn straight into the window's picture, or by
 * a normal repaint when that is refused. A change of face or font must drop m_laid, while laid()
 * notices a change of size itself.
 */
#include "widgets/ResourceWidgetFace.h"

#include "foundation/Animation.h"
#include "widgets/kit/WidgetFaceFrames.h"
#include "widgets/BatteryCell.h"
#include "widgets/kit/NativeTypography.h"
#include "widgets/kit/Sparkline.h"
#include "widgets/kit/WidgetStyle.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QStaticText>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

constexpr double resourceTitleSize = 10;
constexpr double resourceCaptionSize = 9;
constexpr double resourceRowSpacing = 5;
constexpr double resourceSuffixSpacing = 1;
constexpr double resourceGraphLine = 1.4;

// Rounds to whole pixels, so nearby sizes can give the same font: 16.5 and 17 both give 17. The
// floor of 1 is needed because Qt does not accept a pixel size of zero or less.
QFont resourceFontOf(const QFont& base, double size, QFont::Weight weight)
{
    QFont font = base;
    font.setPixelSize(std::max(1, int(std::lround(size))));
    font.setWeight(weight);
    return font;
}

} // namespace

ResourceWidgetFace::Layout ResourceWidgetFace::layout() const
{
    switch (kind) {
    case WidgetKind::battery:
        return Layout::battery;
    case WidgetKind::cpu:
        return Layout::processor;
    default:
        return Layout::capacity;
    }
}

QColor ResourceWidgetFace::accent() const
{
    switch (kind) {
    case WidgetKind::storage:
        return WidgetStyle::orange();
    case WidgetKind::memory:
        return WidgetStyle::purple();
    case WidgetKind::battery:
        // The 20 is inclusive, so 20 is orange and 21 is green. Charging turns a low battery green
        // as well, and so does a missing value, since the test needs a value to compare.
        return value && *value <= 20 && !charging ? WidgetStyle::orange() : WidgetStyle::green();
    default:
        return WidgetStyle::cyan();
    }
}

QString ResourceWidgetFace::reading() const
{
    // A figure that is not a number has no digits to show; it reads as none.
    if (!value || !std::isfinite(*value))
        return QStringLiteral("—");
    // Halves round away from zero; adding 0 turns a negative zero positive.
    return QString::number(std::round(*value) + 0.0, 'f', 0);
}

// The order of the tests matters: a sample says so even when it has no value, and a missing value
// is reported before any wording that presumes a figure.
QString ResourceWidgetFace::label() const
{
    if (sample)
        return title(kind) + QStringLiteral(" · demo");
    if (!value)
        return kind == WidgetKind::battery ? QStringLiteral("No battery") : QStringLiteral("Reading…");
    if (kind == WidgetKind::storage)
        return QStringLiteral("GB used");
    if (kind == WidgetKind::battery)
        return charging ? QStringLiteral("Charging") : QStringLiteral("Battery");
    return title(kind);
}

double ResourceWidgetFace::fraction() const
{
    if (!value)
        return 0;
    // A maximum of 1 or more is a total to divide by: 256 of 512 gives 0.5. With a smaller maximum
    // the value is taken as a share already, so 0.3 stays 0.3. NaN is caught first because clamp
    // would pass it through; values beyond the range end at 0 or 1.
    const double share = maximum >= 1 ? *value / maximum : *value;
    return std::isnan(share) ? 0.0 : std::clamp(share, 0.0, 1.0);
}

// Storage has no suffix because its label carries the unit, "GB used".
QString ResourceWidgetFace::suffix() const
{
    return kind == WidgetKind::storage ? QString() : QStringLiteral("%");
}

QString ResourceWidgetFace::accessibilityLabel() const { return title(kind); }

// Joins figure, unit and label, as in "42 percent. Battery". Without a value the label stands
// alone, so no unit is read out after a missing figure.
QString ResourceWidgetFace::accessibilityValue() const
{
    if (!value)
        return label();
    const QString unit = kind == WidgetKind::storage ? QStringLiteral("gigabytes used") : QStringLiteral("percent");
    return reading() + QLatin1Char(' ') + unit + QStringLiteral(". ") + label();
}

// Chooses sizes from the metrics, not from the view's current size. An empty caption or cellHeight
// means that part is absent: placement() then reserves no room for it, and syncCell() removes the
// battery cell.
ResourceWidgetFace::Sizes ResourceWidgetFace::sizes() const
{
    const bool small = compact();
    const double h = metrics.height;
    const double w = metrics.width;
    Sizes result;
    switch (layout()) {
    case Layout::processor:
        result.spacing = small ? 3 : 7;
        result.readoutSize = small ? 18 : 23;
        result.stripHeight = small ? 9 : 18;
        if (h >= processorCaptionHeight)
            result.caption = sample ? QStringLiteral("Sample history") : QStringLiteral("Recent activity");
        break;
    case Layout::battery:
        result.spacing = small ? 3 : 5;
        result.readoutSize = small ? 17 : 22;
        if (h >= batteryCellHeight)
            result.cellHeight = small ? 12 : 15;
        result.labelLine = h >= compactHeight && w >= labelWidth;
        result.readoutCentred = true;
        break;
    case Layout::capacity:
        result.spacing = small ? 4 : 7;
        result.readoutSize = small ? 17 : 22;
        result.labelLine = h >= compactHeight && w >= labelWidth;
        // A wide face starts its figure at the left, in line with the bar and label; a narrow one
        // centres it.
        result.readoutCentred = w < leadingReadoutWidth;
        break;
    }
    return result;
}

// One segment for every full 6 pixels, held between 5 and 16: a width of 60 gives 10, 20 gives 5
// and 200 gives 16. The limits are applied while the number is still a double, so a huge width is
// never converted to an int it does not fit, and a width that is not finite gives 5.
int ResourceWidgetFace::segmentCount(double width)
{
    const double whole = std::isfinite(width) ? std::trunc(width / 6) : 0;
    if (whole < 6)
        return 5;
    if (whole > 16)
        return 16;
    return int(whole);
}

// A segment lights as soon as the share reaches into it, so the count rounds up: 10 segments at
// 0.25 make 2.5, which exceeds 0, 1 and 2 and lights 3. A share of 0 lights none. paintParts()
// repeats this test for each segment, so the two must change together.
int ResourceWidgetFace::litSegments(int count, double fraction)
{
    int lit = 0;
    for (int i = 0; i < count; ++i) {
        if (count * fraction > i)
            ++lit;
    }
    return lit;
}

QPainterPath ResourceWidgetFace::historyPath(const QRectF& rect) const { return Sparkline{history}.path(rect); }

// The view.

ResourceWidgetFaceView::ResourceWidgetFaceView(const ResourceWidgetFace& face, AppNotifications& notifications,
                                               QWidget* parent)
    : QWidget(parent)
    , m_face(face)
    , m_notifications(notifications)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // Mouse events pass through the face to whatever lies under it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Progress runs from 0, the old reading in place, to 1, the new one settled. It starts at 1 so
    // the first face appears without a roll.
    m_readingProgress = new Animator(1, this);
    // The roll moves only the two readings: its frames repaint only them.
    // A frame of the running roll is drawn and sent at once, on the
    // animation timer's own turn of the event loop, which a posted repaint
    // request would wake a second time at every frame: straight into the
    // window's picture over what lay beneath the readings where nothing
    // else is drawn there, so the dock and the frame beneath are not
    // composed again for every frame. The roll's start, while the face is
    // being replaced, waits for the whole repaint.
    connect(m_readingProgress, &Animator::valueChanged, this, [this] {
        if (m_readingProgress->isRunning() && !m_replacingFace) {
            if (!drawRollFrameAtOnce())
                repaint(rollRect());
        } else {
            update(rollRect());
        }
    });
    // A roll that runs to its end is reported here; starts and early stops are covered by the
    // calls in setFace() and setEnvironment().
    connect(m_readingProgress, &Animator::finished, this, &ResourceWidgetFaceView::syncFaceFrames);
    syncCell();
    syncAccessibility();
}

ResourceWidgetFaceView::~ResourceWidgetFaceView()
{
    // A roll cut short: the frame paints as usual again.
    if (m_announcedFrames)
        announceFaceFrames(*this, false);
}

// Copies b, overwrites the fields that neither layout draws with those of a, and leaves the rest
// to the plain comparison. A field is ignored only if both layouts ignore it. A new field that
// only some layouts draw needs the same treatment, or its changes cause needless repaints.
bool ResourceWidgetFaceView::drawsSame(const ResourceWidgetFace& a, const ResourceWidgetFace& b)
{
    // The history is drawn only by the processor graph, the charging flag
    // only by the battery layout.
    ResourceWidgetFace shown = b;
    if (a.layout() != ResourceWidgetFace::Layout::processor && b.layout() != ResourceWidgetFace::Layout::processor)
        shown.history = a.history;
    if (a.layout() != ResourceWidgetFace::Layout::battery && b.layout() != ResourceWidgetFace::Layout::battery)
        shown.charging = a.charging;
    return a == shown;
}

// Returns whether the face was replaced. When only undrawn fields differ, the old face stays,
// those fields included.
bool ResourceWidgetFaceView::setFace(const ResourceWidgetFace& face)
{
    if (drawsSame(m_face, face))
        return false;
    // Taken before m_face is overwritten, since it becomes the text that rolls out. Readings are
    // compared as shown text, so a move from 41.6 to 42.3 reads "42" both times and starts no
    // roll.
    const QString previous = m_face.reading();
    m_face = face;
    // Dropped before the animator moves: its valueChanged handler asks for rollRect(), which would
    // otherwise come from the old reading.
    m_laid.reset();
    if (m_face.reading() != previous) {
        // Must be set before jumpTo(0), because a layout built during that call includes the old
        // text and the width it covers.
        m_previousReading = previous;
        m_replacingFace = true;
        m_readingProgress->setReduceMotion(m_environment.reduceMotion);
        // A roll still under way starts again from 0, with the last full reading as the old text.
        m_readingProgress->jumpTo(0);
        m_readingProgress->animateTo(1, EaseOut{readingTransition});
        m_replacingFace = false;
    }
    // The calls from here on also run when the reading is unchanged, because the label, accent,
    // history or cell may differ. syncCell() needs the new face and the dropped layout to place
    // the cell properly.
    syncCell();
    syncAccessibility();
    update();
    syncFaceFrames();
    return true;
}

// The kept layout holds no colours and nothing else from the environment, so a repaint is enough
// and m_laid stays.
void ResourceWidgetFaceView::setEnvironment(const WidgetEnvironment& environment)
{
    if (m_environment == environment)
        return;
    m_environment = environment;
    // Ends a roll in progress at once, with the new reading in place.
    if (environment.reduceMotion)
        m_readingProgress->jumpTo(1);
    if (m_cell)
        m_cell->setEnvironment(environment);
    update();
    syncFaceFrames();
}

// Reports only changes of state, so a start is never announced twice and each stop follows a
// start. The flag is stored before the call, so a nested call finds it up to date. The destructor
// reads the same flag to withdraw a start that is still open.
void ResourceWidgetFaceView::syncFaceFrames()
{
    const bool running = m_readingProgress->isRunning();
    if (running == m_announcedFrames)
        return;
    m_announcedFrames = running;
    announceFaceFrames(*this, running);
}

bool ResourceWidgetFaceView::readingTransitionRunning() const { return m_readingProgress->value() < 1; }

void ResourceWidgetFaceView::syncAccessibility()
{
    setAccessibleName(m_face.accessibilityLabel());
    setAccessibleDescription(m_face.accessibilityValue());
}

// Creates, updates or deletes the child that draws the battery, as the face requires. It has to
// run after m_face changes and after m_laid is dropped, because the geometry comes from
// cellRect().
void ResourceWidgetFaceView::syncCell()
{
    const bool wanted = m_face.layout() == ResourceWidgetFace::Layout::battery && m_face.sizes().cellHeight;
    if (!wanted) {
        delete m_cell;
        m_cell = nullptr;
        return;
    }
    const double fill = std::min(m_face.fraction(), 1.0);
    if (!m_cell) {
        m_cell = new BatteryCell(m_notifications, fill, m_face.accent(), m_face.charging, m_face.value.has_value(),
                                 m_face.sample, this);
        // A new cell must be given the current environment here, since setEnvironment() forwards
        // only later changes.
        m_cell->setEnvironment(m_environment);
        // Qt leaves a child hidden when it is added to a parent that is already visible.
        m_cell->show();
    } else {
        m_cell->setValues(fill, m_face.accent(), m_face.charging, m_face.value.has_value(), m_face.sample);
    }
    m_cell->setGeometry(cellRect().toRect());
}

void ResourceWidgetFaceView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_laid.reset();
    if (m_cell)
        m_cell->setGeometry(cellRect().toRect());
}

void ResourceWidgetFaceView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The font decides text widths and line heights, so the layout goes and the cell, whose place
    // depends on the readout's height, moves.
    if (event->type() == QEvent::FontChange) {
        m_laid.reset();
        if (m_cell)
            m_cell->setGeometry(cellRect().toRect());
    }
}

// Used for both measuring and drawing. The tightened letter spacing changes the advance, so
// measuring with another font would misplace the suffix.
QFont ResourceWidgetFaceView::readingFont(const QFont& base, double size)
{
    QFont font = resourceFontOf(base, size, QFont::Medium);
    font.setLetterSpacing(QFont::AbsoluteSpacing, -0.5);
    return font;
}

// Just under half the reading's size, but at least 9 pixels: 23 gives 11.04, drawn as 11, while 17
// gives 8.16 and is raised to 9.
QFont ResourceWidgetFaceView::suffixFont(const QFont& base, double size)
{
    return resourceFontOf(base, std::max(size * 0.48, 9.0), QFont::Medium);
}

double ResourceWidgetFaceView::readoutWidth(double size) const
{
    double width = QFontMetricsF(readingFont(font(), size)).horizontalAdvance(m_face.reading());
    // A missing value shows a dash alone, so no room is counted for a suffix.
    if (m_face.value && !m_face.suffix().isEmpty())
        width += resourceSuffixSpacing + QFontMetricsF(suffixFont(font(), size)).horizontalAdvance(m_face.suffix());
    return width;
}

// Adds up the heights of the parts present, centres that block vertically and hands out rectangles
// from the top down. If the parts need more than the height, y starts negative and the overflow is
// shared between top and bottom. Each part added to the total must advance y by the same amount,
// or the block is no longer centred.
ResourceWidgetFaceView::Placement ResourceWidgetFaceView::placement() const
{
    const ResourceWidgetFace::Sizes sizes = m_face.sizes();
    const double w = width();
    const double h = height();
    const QFontMetricsF readoutMetrics(readingFont(font(), sizes.readoutSize));
    const double readoutHeight = readoutMetrics.height();
    Placement result;
    switch (m_face.layout()) {
    case ResourceWidgetFace::Layout::processor: {
        const double captionHeight =
            sizes.caption ? QFontMetricsF(resourceFontOf(font(), resourceCaptionSize, QFont::Normal)).height() : 0;
        const double total =
            readoutHeight + sizes.spacing + sizes.stripHeight + (sizes.caption ? sizes.spacing + captionHeight : 0);
        double y = (h - total) / 2;
        const double titleWidth =
            QFontMetricsF(resourceFontOf(font(), resourceTitleSize, QFont::Medium)).horizontalAdvance(QStringLiteral("CPU"));
        result.title = QRectF(0, y, titleWidth, readoutHeight);
        const double left = titleWidth + resourceRowSpacing;
        result.readout = QRectF(left, y, std::max(w - left, 0.0), readoutHeight);
        y += readoutHeight + sizes.spacing;
        result.strip = QRectF(0, y, w, sizes.stripHeight);
        y += sizes.stripHeight + sizes.spacing;
        if (sizes.caption)
            result.caption = QRectF(0, y, w, captionHeight);
        break;
    }
    case ResourceWidgetFace::Layout::battery:
    case ResourceWidgetFace::Layout::capacity: {
        const bool battery = m_face.layout() == ResourceWidgetFace::Layout::battery;
        // The caption heights measured here must use the fonts that laid() stores in captionFont,
        // or the text will not fit its rectangle.
        const double labelHeight = sizes.labelLine ? QFontMetricsF(NativeTypography::caption()).height() : 0;
        const double cellHeight = battery && sizes.cellHeight ? *sizes.cellHeight : 0;
        double total = readoutHeight + (sizes.labelLine ? sizes.spacing + labelHeight : 0);
        if (battery && cellHeight > 0)
            total += cellHeight + sizes.spacing;
        if (!battery)
            total += sizes.spacing + ResourceWidgetFace::barHeight;
        // From the top: cell, readout and label for a battery; readout, bar and label for a
        // capacity face. With a cell of 15 and a spacing of 5, the readout starts 20 below the
        // block's top.
        double y = (h - total) / 2;
        if (cellHeight > 0) {
            result.cell = QRectF((w - ResourceWidgetFace::cellWidth) / 2, y, ResourceWidgetFace::cellWidth, cellHeight);
            y += cellHeight + sizes.spacing;
        }
        result.readout = QRectF(0, y, w, readoutHeight);
        y += readoutHeight + sizes.spacing;
        if (!battery) {
            result.bar = QRectF(0, y, w, ResourceWidgetFace::barHeight);
            y += ResourceWidgetFace::barHeight + sizes.spacing;
        }
        if (sizes.labelLine)
            result.caption = QRectF(0, y, w, labelHeight);
        break;
    }
    }
    return result;
}

QRectF ResourceWidgetFaceView::cellRect() const { return laid().place.cell; }
QRectF ResourceWidgetFaceView::barRect() const { return laid().place.bar; }
QRectF ResourceWidgetFaceView::stripRect() const { return laid().place.strip; }
QRectF ResourceWidgetFaceView::readoutRect() const { return laid().place.readout; }
QRect ResourceWidgetFaceView::rollRect() const { return laid().roll; }

// Builds the layout once and reuses it, so a roll frame measures no text. The reference is good
// only until m_laid is next reset or rebuilt.
const ResourceWidgetFaceView::Laid& ResourceWidgetFaceView::laid() const
{
    // A hidden view hears of a resize only once shown: its size is checked.
    if (m_laid && m_laid->size == size())
        return *m_laid;
    Laid result;
    result.size = size();
    result.sizes = m_face.sizes();
    result.place = placement();
    result.reading = m_face.reading();
    result.suffix = m_face.suffix();
    result.withSuffix = m_face.value && !result.suffix.isEmpty();

    // The readout: one line, shrunk down to 0.65 of its size when it does not
    // fit, placed by the layout's alignment.
    Qt::Alignment alignment = Qt::AlignLeft;
    switch (m_face.layout()) {
    case ResourceWidgetFace::Layout::processor:
        alignment = Qt::AlignRight;
        break;
    case ResourceWidgetFace::Layout::battery:
        alignment = Qt::AlignHCenter;
        break;
    case ResourceWidgetFace::Layout::capacity:
        alignment = result.sizes.readoutCentred ? Qt::AlignHCenter : Qt::AlignLeft;
        break;
    }
    const QRectF rect = result.place.readout;
    const double size = result.sizes.readoutSize;
    const double natural = readoutWidth(size);
    double scale = 1;
    // A reading 80 wide in 60 pixels scales by 0.75; in 40 pixels it would need 0.5 but stops at
    // the 0.65 minimum, and the clip in paintReadout() cuts what still sticks out.
    if (natural > rect.width() && natural > 0)
        scale = std::max(rect.width() / natural, ResourceWidgetFace::readoutMinimumScale);
    result.readingFont = readingFont(font(), size * scale);
    result.suffixFont = suffixFont(font(), size * scale);
    const QFontMetricsF readingMetrics(result.readingFont);
    result.readingWidth = readingMetrics.horizontalAdvance(result.reading);
    // Measured again instead of multiplying natural by scale: fonts round to whole pixels and the
    // suffix has a minimum size, so the real width can differ from the scaled one.
    const double total =
        result.readingWidth
        + (result.withSuffix
               ? resourceSuffixSpacing + QFontMetricsF(result.suffixFont).horizontalAdvance(result.suffix)
               : 0);
    result.readoutX = rect.left();
    if (alignment & Qt::AlignHCenter)
        result.readoutX = rect.center().x() - total / 2;
    else if (alignment & Qt::AlignRight)
        result.readoutX = rect.right() - total;
    // The ascent of the unshrunk font is used on purpose: the baseline stays put however much the
    // reading shrinks, and the "CPU" title below relies on the same value to share it.
    const double ascent = QFontMetricsF(readingFont(font(), size)).ascent();
    result.readoutBaseline = rect.top() + ascent;
    result.travel = readingMetrics.height() * 0.5;
    // Both readings start at the readout's x and move only up and down,
    // fading, inside the readout's clip: a frame changes the columns their
    // glyphs cover (ink that reaches past the advance included, and two
    // pixels each side for antialiasing and subpixel placement) and nothing
    // of the suffix or the blank beside them.
    double spanLeft = 0;
    double spanRight = 0;
    // The old reading counts too, because it may be wider: going from "100" to "99", the columns
    // of the third digit must be repainted as it fades.
    for (const QString& text : {result.reading, m_previousReading}) {
        if (text.isEmpty())
            continue;
        const QRectF ink = readingMetrics.boundingRect(text);
        spanLeft = std::min({spanLeft, ink.left()});
        spanRight = std::max({spanRight, ink.right(), readingMetrics.horizontalAdvance(text)});
    }
    const QRect readoutArea = rect.toAlignedRect();
    result.roll = QRectF(result.readoutX + spanLeft, rect.top(), spanRight - spanLeft, rect.height())
                      .toAlignedRect()
                      .adjusted(-2, 0, 2, 0)
                      .intersected(readoutArea);
    // Lays the glyphs out now, so that roll frames only draw them. This holds while the painter
    // uses the same font; Qt lays the text out again if it differs.
    const auto prepared = [](const QString& text, const QFont& font) {
        QStaticText laidOut(text);
        laidOut.setTextFormat(Qt::PlainText);
        laidOut.prepare(QTransform(), font);
        return laidOut;
    };
    result.readingText = prepared(result.reading, result.readingFont);
    result.previousText = prepared(m_previousReading, result.readingFont);
    result.readingAscent = readingMetrics.ascent();
    if (result.withSuffix) {
        result.suffixText = prepared(result.suffix, result.suffixFont);
        result.suffixAscent = QFontMetricsF(result.suffixFont).ascent();
        // Two pixels round the glyphs' own box hold their antialiasing.
        const QRectF ink = QFontMetricsF(result.suffixFont).boundingRect(result.suffix);
        result.suffixInk = ink.translated(result.readoutX + result.readingWidth + resourceSuffixSpacing,
                                          result.readoutBaseline)
                               .toAlignedRect()
                               .adjusted(-2, -2, 2, 2);
    }

    if (m_face.layout() == ResourceWidgetFace::Layout::processor) {
        result.titleFont = resourceFontOf(font(), resourceTitleSize, QFont::Medium);
        result.titleBaseline = result.place.title.top() + ascent;
        // Two pixels round the glyphs' own box hold their antialiasing.
        const QRectF ink = QFontMetricsF(result.titleFont).boundingRect(QStringLiteral("CPU"));
        result.titleInk =
            ink.translated(result.place.title.left(), result.titleBaseline).toAlignedRect().adjusted(-2, -2, 2, 2);
        result.captionFont = resourceFontOf(font(), resourceCaptionSize, QFont::Normal);
    } else {
        result.captionFont = NativeTypography::caption();
    }
    m_laid = std::move(result);
    return *m_laid;
}

// Draws the figure, in mid-roll or settled, and the suffix. At progress 0.25 with a travel of 14,
// the old text is 3.5 up at opacity 0.75 and the new one 10.5 below its place at 0.25.
void ResourceWidgetFaceView::paintReadout(QPainter& painter, const Laid& laid, const QRect& dirty) const
{
    const double x = laid.readoutX;
    const double baseline = laid.readoutBaseline;
    const bool dark = m_environment.darkAppearance;
    painter.save();
    painter.setClipRect(laid.place.readout);
    painter.setFont(laid.readingFont);
    painter.setPen(WidgetStyle::primary(dark));
    const double progress = std::clamp(m_readingProgress->value(), 0.0, 1.0);
    // Static texts are placed by their top, the readout by its baseline.
    const double top = baseline - laid.readingAscent;
    if (progress < 1) {
        // The new reading rises into place while the old one leaves upward.
        painter.setOpacity(1 - progress);
        painter.drawStaticText(QPointF(x, top - progress * laid.travel), laid.previousText);
        painter.setOpacity(progress);
        painter.drawStaticText(QPointF(x, top + (1 - progress) * laid.travel), laid.readingText);
        painter.setOpacity(1);
    } else {
        painter.drawStaticText(QPointF(x, top), laid.readingText);
    }
    // The suffix stays where it is through the roll: a frame leaves it be.
    if (laid.withSuffix && dirty.intersects(laid.suffixInk)) {
        // A frame may still reach the suffix: when "100" becomes "99" the old text covers the
        // place where the "%" now stands, so it is drawn again.
        painter.setFont(laid.suffixFont);
        painter.setPen(WidgetStyle::secondary(dark));
        painter.drawStaticText(QPointF(x + laid.readingWidth + resourceSuffixSpacing, baseline - laid.suffixAscent),
                               laid.suffixText);
    }
    painter.restore();
}

void ResourceWidgetFaceView::paintEvent(QPaintEvent* event)
{
    // Runs before any painting, so that what is kept from beneath does not contain the figure
    // about to be drawn.
    keepBeneath(event->region());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintParts(painter, event->rect());
}

void ResourceWidgetFaceView::keepBeneath(const QRegion& region)
{
    QPoint redirection;
    // For a child face this is the device Qt is really painting to, with the face's offset in it;
    // a face that is its own window passes null.
    const QPaintDevice* device = isWindow() ? nullptr : redirected(&redirection);
    m_beneath.keep(*this, device, redirection, region, laid().place.readout.toAlignedRect() & rect());
}

// Returns false before drawing anything if m_beneath does not hold the roll's area or gives no
// picture; the caller then repaints in the usual way.
bool ResourceWidgetFaceView::drawRollFrameAtOnce()
{
    const QRect roll = laid().roll;
    if (!m_beneath.holds(*this, roll))
        return false;
    QImage* picture = m_beneath.begin(*this, roll);
    if (!picture)
        return false;
    {
        // The face's own paint, placed where the window composes it.
        QPainter painter(picture);
        // A painter opened on an image does not take over the widget's font and layout direction
        // as one opened on the widget does, so both are set by hand.
        painter.setLayoutDirection(layoutDirection());
        painter.setFont(font());
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(m_beneath.at());
        paintParts(painter, roll);
    }
    // The painter's scope has closed by now, so its drawing is finished before the picture is
    // sent.
    m_beneath.send(*this, roll);
    return true;
}

// Shared by paintEvent() and drawRollFrameAtOnce(), so both give the same pixels for the same
// state. The dirty area is in the face's own coordinates.
void ResourceWidgetFaceView::paintParts(QPainter& painter, const QRect& dirty) const
{
    // What lies outside the area to repaint is not drawn (a frame of the
    // roll repaints the readout alone).
    const auto shows = [&dirty](const QRectF& part) { return dirty.intersects(part.toAlignedRect()); };
    const bool dark = m_environment.darkAppearance;
    const Laid& kept = laid();
    const ResourceWidgetFace::Sizes& sizes = kept.sizes;
    const Placement& place = kept.place;

    auto drawLine = [&](const QRectF& rect, const QFont& font, const QString& text, Qt::Alignment alignment) {
        painter.setFont(font);
        painter.setPen(WidgetStyle::secondary(dark));
        painter.drawText(rect, alignment | Qt::AlignVCenter | Qt::TextSingleLine,
                         QFontMetricsF(font).elidedText(text, Qt::ElideRight, rect.width()));
    };

    switch (m_face.layout()) {
    case ResourceWidgetFace::Layout::processor: {
        // "CPU" shares the readout's baseline.
        if (dirty.intersects(kept.titleInk)) {
            painter.setFont(kept.titleFont);
            painter.setPen(WidgetStyle::secondary(dark));
            painter.drawText(QPointF(place.title.left(), kept.titleBaseline), QStringLiteral("CPU"));
        }
        if (shows(place.readout))
            paintReadout(painter, kept, dirty);
        const QRectF strip = place.strip;
        // The line is as wide as its pen on either side of the strip's edges.
        if (shows(strip.adjusted(-resourceGraphLine, -resourceGraphLine, resourceGraphLine, resourceGraphLine))) {
            painter.fillRect(QRectF(strip.left(), strip.bottom() - 0.5, strip.width(), 0.5),
                             WidgetStyle::withOpacity(WidgetStyle::primary(dark), 0.06));
            QPen pen(m_face.accent(), resourceGraphLine);
            pen.setCapStyle(Qt::RoundCap);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(m_face.historyPath(strip));
        }
        if (sizes.caption && shows(place.caption))
            drawLine(place.caption, kept.captionFont, *sizes.caption, Qt::AlignLeft);
        break;
    }
    case ResourceWidgetFace::Layout::battery:
        // The battery cell is a child widget that paints itself; only the text is drawn here.
        if (shows(place.readout))
            paintReadout(painter, kept, dirty);
        if (sizes.labelLine && shows(place.caption))
            drawLine(place.caption, kept.captionFont, m_face.label(), Qt::AlignHCenter);
        break;
    case ResourceWidgetFace::Layout::capacity: {
        if (shows(place.readout))
            paintReadout(painter, kept, dirty);
        const QRectF bar = place.bar;
        // A bar outside the dirty area gets a count of 0, which skips the loop below.
        const int count = shows(bar) ? ResourceWidgetFace::segmentCount(bar.width()) : 0;
        const double fraction = m_face.fraction();
        // The gaps lie only between segments, so 10 segments have 9 gaps. A bar too narrow for its
        // gaps gives segments of width 0, not negative ones.
        const double segment =
            std::max((bar.width() - ResourceWidgetFace::segmentSpacing * (count - 1)) / count, 0.0);
        const QColor accent = m_face.accent();
        painter.setPen(Qt::NoPen);
        for (int i = 0; i < count; ++i) {
            painter.setBrush(count * fraction > i ? accent : WidgetStyle::withOpacity(WidgetStyle::primary(dark), 0.1));
            painter.drawRoundedRect(
                QRectF(bar.left() + i * (segment + ResourceWidgetFace::segmentSpacing), bar.top(), segment, bar.height()),
                1, 1);
        }
        if (sizes.labelLine && shows(place.caption))
            drawLine(place.caption, kept.captionFont, m_face.label(), Qt::AlignLeft);
        break;
    }
    }
}

} // namespace pierlane
