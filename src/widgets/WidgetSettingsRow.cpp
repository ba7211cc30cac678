/*
 * Builds and runs one row of the widget list, whose controls mirror a DockWidget that is kept
 * elsewhere. Data goes round in a loop: a control's signal writes through writeWidget or a
 * DockStore call, and the store's change signals bring refresh, which reads everything again and
 * sets the controls with their signals blocked so the loop ends there. Expansion is a second path:
 * toggleExpanded starts the Animator, whose values reach applyProgress, which turns the chevron
 * and sets how much of the sizing section the clip shows. The free functions at the top do the
 * rounding, clamping and texts without touching a view. The constructor must create the section,
 * clip and header parts before its closing refresh, which uses them all.
 */
#include "widgets/WidgetSettingsRow.h"

#include "widgets/kit/LineLimitedLabel.h"
#include "widgets/kit/PierLaneIcon.h"
#include "dock/model/DockStore.h"
#include "dock/model/WidgetKind.h"
#include "widgets/kit/SettingsStyle.h"
#include "widgets/kit/SettingsToggle.h"
#include "platform/SystemAppearance.h"
#include "widgets/kit/DeskToolBackdrop.h"
#include "widgets/kit/SymbolCatalog.h"
#include "widgets/WidgetKindRegistry.h"

#include <QAbstractButton>
#include <QEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace pierlane {

// ---- Rules ----

namespace WidgetSettingsRowRules {

DockContentTarget effectiveTarget(const std::optional<DockContentTarget>& target, const DockContentTarget& active)
{
    return target.value_or(active);
}

// Compares the id with the two ends of the list. A list of one widget turns both moves off, since
// it is first and last at once; an id that is at neither end, or not in the list, leaves both on.
MoveEnablement moveEnablement(const QList<DockWidget>& widgets, const QUuid& id)
{
    if (widgets.isEmpty())
        return {};
    return {widgets.first().id != id, widgets.last().id != id};
}

namespace {

// The whole-number part as a long long; 0 for values that have none.
long long wholePart(double value)
{
    // Converting a double that long long cannot hold is undefined behaviour, so infinities, NaN
    // and huge values are turned away before the cast.
    constexpr double limit = 9.0e18; // inside the range of long long
    if (!std::isfinite(value) || std::abs(value) >= limit)
        return 0;
    // Cuts toward zero and does not round: 152.9 gives 152 and -0.5 gives 0.
    return static_cast<long long>(std::trunc(value));
}

} // namespace

QString widthText(double width)
{
    return QString::asprintf("%lld pt", wholePart(width));
}

QString heightText(double fraction)
{
    return QString::asprintf("%lld%%", wholePart(fraction * 100));
}

QString expandLabel(bool expanded, const QString& title)
{
    return (expanded ? QStringLiteral("Collapse ") : QStringLiteral("Expand ")) + title;
}

std::optional<Spring> expandAnimation(bool expandedNow, bool reduceMotion)
{
    // An empty result tells toggleExpanded to jump to the end state instead of starting a spring.
    if (reduceMotion)
        return std::nullopt;
    return Spring{expandedNow ? 0.22 : 0.28, 1.0};
}

int heightSliderValue(double fraction)
{
    // NaN would pass through std::clamp unchanged and has no defined lround result, so it is
    // replaced first. Infinities take this branch too and land on the minimum, not on the nearer
    // end.
    if (!std::isfinite(fraction))
        fraction = minimumHeightFraction;
    fraction = std::clamp(fraction, minimumHeightFraction, maximumHeightFraction);
    // Rounding keeps a product that falls a hair under a whole number on its step. 0.655 gives
    // 655, while a stored 0.5 is first clamped to 0.65 and gives 650.
    return static_cast<int>(std::lround(fraction * heightSliderScale));
}

double heightFraction(int sliderValue)
{
    // The cast comes before the division because 655 / 1000 in integers would be 0; as doubles it
    // is 0.655, which heightSliderValue maps back to 655.
    return static_cast<double>(sliderValue) / heightSliderScale;
}

} // namespace WidgetSettingsRowRules

namespace rules = WidgetSettingsRowRules;

namespace {

// Works on a copy of the base font, so family and other traits carry over and the caller's font
// stays as it was. The size is in pixels, which replaces any point size the base had.
QFont settingsRowFont(const QFont& base, int pixelSize, QFont::Weight weight = QFont::Normal)
{
    QFont font = base;
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

// Sets both text roles because it serves labels, which draw with WindowText, as well as the flat
// push button, which draws with ButtonText. The other roles keep what the widget already had.
void setInk(QWidget* widget, const QColor& ink)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, ink);
    palette.setColor(QPalette::ButtonText, ink);
    widget->setPalette(palette);
}

// Shared by the header's ground and the row's backdrop, so both are cut along the same curve.
QPainterPath outline(const QRectF& rect)
{
    QPainterPath path;
    path.addRoundedRect(rect, rules::cornerRadius, rules::cornerRadius);
    return path;
}

// A symbol button of the header: the plain style, only the glyph.
QToolButton* symbolButton(const QIcon& icon, const QString& tooltip, const QString& name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setIcon(icon);
    button->setIconSize(QSize(12, 12));
    button->setToolTip(tooltip);
    // The button has no text, so the tooltip doubles as the name that assistive tools read out.
    button->setAccessibleName(tooltip);
    button->setCursor(Qt::ArrowCursor);
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; padding: 2px; }"));
    return button;
}

// "Width" / "Height" in a 56-point leading frame.
QLabel* lineTitle(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // The same width on the Width and Height lines makes both sliders start at the same x.
    label->setFixedWidth(56);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

// The value beside a slider, in a 45-point centred frame.
QLabel* lineValue(const QString& name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    // A fixed width keeps the slider from changing length under the pointer as its text grows, for
    // example from "99%" to "100%".
    label->setFixedWidth(45);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

// ---- Parts of the row ----

// The header's ground: raised at rest, the hover tint under the pointer,
// clipped to the row's rounded outline.
class WidgetSettingsRow::Header : public QWidget {
public:
    explicit Header(WidgetSettingsRow* row)
        : QWidget(row)
        , m_row(row)
    {
        setFixedHeight(static_cast<int>(rules::headerHeight));
    }

protected:
    // The hover state lives in the row, not here; setHovering stores it and asks this header to
    // repaint.
    void enterEvent(QEnterEvent*) override { m_row->setHovering(true); }
    void leaveEvent(QEvent*) override { m_row->setHovering(false); }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Moves the row's outline into the header's own coordinates. Collapsed, the row is as high
        // as the header and all four corners are rounded; expanded, the row's lower corners lie
        // further down, so the header's bottom edge stays straight.
        painter.setClipPath(outline(QRectF(m_row->rect()).translated(-QPointF(pos()))));
        painter.fillRect(rect(), m_row->hovering() ? SettingsStyle::hover() : SettingsStyle::raised());
    }

private:
    WidgetSettingsRow* m_row;
};

// The chevron, turned a quarter (pointing down) while expanded.
class WidgetSettingsRow::Chevron : public QWidget {
public:
    explicit Chevron(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(12, 12);
        // Lets clicks on the glyph fall through to the expand button it lies on. The icon and the
        // two labels on that button set the same attribute for the same reason.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    void setTurn(double fraction)
    {
        // Skips the repaint when nothing moved, as applyProgress may pass the same value more than
        // once.
        if (fraction == m_turn)
            return;
        m_turn = fraction;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPointF centre = QRectF(rect()).center();
        // Turns around the middle of the widget, not its top left corner: the origin moves to the
        // centre, the painter rotates, then the origin moves back. A turn of 0.5 gives 45 degrees
        // clockwise, halfway from right to down.
        painter.translate(centre);
        painter.rotate(90 * m_turn);
        painter.translate(-centre);
        SymbolCatalog::paint(painter, QRectF(rect()), QStringLiteral("chevron.right"), 9, SettingsStyle::muted());
    }

private:
    double m_turn = 0;
};

// The expand button: chevron, kind glyph, title, free space and width, the
// whole rectangle one click target.
class WidgetSettingsRow::ExpandButton : public QAbstractButton {
public:
    explicit ExpandButton(QWidget* parent)
        : QAbstractButton(parent)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // Focus comes by keyboard and not by click, so the ring in paintEvent does not appear
        // after a mouse press.
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

    void paintEvent(QPaintEvent*) override
    {
        // The visible content is made of child widgets that paint themselves, which leaves just
        // the focus ring to draw here.
        if (!hasFocus())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(SettingsStyle::accent(), 1));
        // The half-pixel offsets centre the 1-pixel pen on whole pixels, so straight edges stay
        // sharp; 4 pixels remain free above and below.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 4.5, -0.5, -4.5), 5, 5);
    }
};

// Holds the sizing section and shows as much of it as the expansion allows:
// its height follows the progress while the section slides in from the top
// edge and fades.
class WidgetSettingsRow::SizingClip : public QWidget {
public:
    SizingClip(QWidget* section, QWidget* parent)
        : QWidget(parent)
        , m_section(section)
    {
        // Reparenting makes the clip the owner of the section and cuts the section's drawing to
        // the clip's rectangle, which the slide depends on. The section in turn owns the opacity
        // effect.
        m_section->setParent(this);
        m_opacity = new QGraphicsOpacityEffect(m_section);
        m_section->setGraphicsEffect(m_opacity);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        setFixedHeight(0);
    }

    void setProgress(double progress)
    {
        m_progress = progress;
        relayout();
    }

    // Must run whenever the progress, the width or the section's content changes, since each can
    // alter the height to show.
    void relayout()
    {
        const int natural = naturalHeight();
        // With a natural height of 200 and a progress of 0.25 the clip is 50 high. The section is
        // then placed at y = -150, so its lowest 50 pixels show and it appears to slide down from
        // under the header.
        const int shown = static_cast<int>(std::lround(natural * std::clamp(m_progress, 0.0, 1.0)));
        setMinimumWidth(m_section->minimumSizeHint().width());
        // setFixedHeight can resize the clip and so call relayout again through resizeEvent; the
        // comparison ends that round. The minimum is checked too, because the current height can
        // match while the fixed height is still an older one.
        if (height() != shown || minimumHeight() != shown)
            setFixedHeight(shown);
        // The section keeps its full natural height at all times, so its controls are not squeezed
        // while the clip is partly open.
        m_section->setGeometry(0, shown - natural, width(), natural);
        m_opacity->setOpacity(std::clamp(m_progress, 0.0, 1.0));
        // The effect renders through an offscreen pixmap; only pay for it
        // while the section fades.
        m_opacity->setEnabled(m_progress < 1);
    }

protected:
    void resizeEvent(QResizeEvent*) override { relayout(); }

private:
    int naturalHeight() const
    {
        // The wrapped help text makes the height depend on the width. Measuring at no less than
        // the section's minimum width avoids an overlong result while the clip is still narrow.
        const int w = std::max(width(), m_section->minimumSizeHint().width());
        return m_section->hasHeightForWidth() ? m_section->heightForWidth(w) : m_section->sizeHint().height();
    }

    QWidget* m_section;
    QGraphicsOpacityEffect* m_opacity = nullptr;
    double m_progress = 0;
};

// The 0.5-point border stroked inside the row's rounded outline, over the
// row's content.
class WidgetSettingsRow::BorderOverlay : public QWidget {
public:
    explicit BorderOverlay(QWidget* parent)
        : QWidget(parent)
    {
        // The overlay covers the whole row, so without this it would swallow the clicks meant for
        // the controls below.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(SettingsStyle::border(), 0.5));
        painter.setBrush(Qt::NoBrush);
        // Half the pen's width: the stroke's outer edge then falls on the row's edge and is not
        // cut off. The radius shrinks by as much, from 10 to 9.75, to stay parallel to the
        // outline.
        const double inset = 0.25;
        painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), rules::cornerRadius - inset,
                                rules::cornerRadius - inset);
    }
};

// ---- The row ----

WidgetSettingsRow::WidgetSettingsRow(DockStore& store, SystemAppearance& appearance, WidgetGetter widget,
                                     WidgetSetter setWidget, std::optional<DockContentTarget> target, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_appearance(appearance)
    , m_widget(std::move(widget))
    , m_setWidget(std::move(setWidget))
    , m_target(std::move(target))
{
    SettingsStyle::apply(this);
    // Leaves the corners outside the rounded outline unpainted, so what lies behind the row shows
    // there.
    setAttribute(Qt::WA_TranslucentBackground);
    // The content decides the height; the list gives the width.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_expansion = new Animator(0, this);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    // Header.
    m_header = new Header(this);
    m_header->setFont(settingsRowFont(font(), 10));
    auto* headerRow = new QHBoxLayout(m_header);
    headerRow->setContentsMargins(14, 0, 14, 0);
    headerRow->setSpacing(10);

    m_expandButton = new ExpandButton(m_header);
    m_expandButton->setObjectName(QStringLiteral("expandButton"));
    auto* label = new QHBoxLayout(m_expandButton);
    label->setContentsMargins(0, 0, 0, 0);
    label->setSpacing(10);
    m_chevron = new Chevron(m_expandButton);
    m_icon = new PierLaneIcon(QString(), 16, m_expandButton);
    m_icon->setFixedWidth(18);
    m_icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    setInk(m_icon, SettingsStyle::muted());
    m_title = new QLabel(m_expandButton);
    m_title->setObjectName(QStringLiteral("headerTitle"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(settingsRowFont(font(), 12, QFont::Medium));
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_headerWidth = new QLabel(m_expandButton);
    m_headerWidth->setObjectName(QStringLiteral("headerWidth"));
    m_headerWidth->setFont(settingsRowFont(font(), 10));
    m_headerWidth->setAttribute(Qt::WA_TransparentForMouseEvents);
    setInk(m_headerWidth, SettingsStyle::muted());
    label->addWidget(m_chevron, 0, Qt::AlignVCenter);
    label->addWidget(m_icon, 0, Qt::AlignVCenter);
    label->addWidget(m_title, 0, Qt::AlignVCenter);
    label->addStretch(1);
    label->addWidget(m_headerWidth, 0, Qt::AlignVCenter);
    headerRow->addWidget(m_expandButton, 1);

    const QColor ink = SettingsStyle::primary();
    m_moveEarlier = symbolButton(SymbolCatalog::icon(QStringLiteral("arrow.up"), ink, 12),
                                 QStringLiteral("Move earlier"), QStringLiteral("moveEarlier"), m_header);
    m_moveLater = symbolButton(SymbolCatalog::icon(QStringLiteral("arrow.down"), ink, 12),
                               QStringLiteral("Move later"), QStringLiteral("moveLater"), m_header);
    m_remove = symbolButton(SymbolCatalog::icon(QStringLiteral("xmark"), ink, 12), QStringLiteral("Remove widget"),
                            QStringLiteral("removeWidget"), m_header);
    headerRow->addWidget(m_moveEarlier, 0, Qt::AlignVCenter);
    headerRow->addWidget(m_moveLater, 0, Qt::AlignVCenter);
    headerRow->addWidget(m_remove, 0, Qt::AlignVCenter);
    stack->addWidget(m_header);

    // Sizing section, shown through the clip while expanded.
    m_section = buildSizingSection();
    m_clip = new SizingClip(m_section, this);
    // A hidden section keeps its controls out of the tab order while collapsed; a clip of zero
    // height alone would not. toggleExpanded shows it again and applyProgress hides it.
    m_section->hide();
    stack->addWidget(m_clip);

    m_border = new BorderOverlay(this);
    m_border->raise();

    connect(m_expandButton, &QAbstractButton::clicked, this, &WidgetSettingsRow::toggleExpanded);
    // The id is read at the click, so the move applies to the widget the getter returns then. The
    // optional target is passed on unresolved, whereas the photo and remove actions resolve it
    // through effectiveTarget.
    connect(m_moveEarlier, &QAbstractButton::clicked, this,
            [this] { m_store.moveWidget(m_widget().id, -1, m_target); });
    connect(m_moveLater, &QAbstractButton::clicked, this, [this] { m_store.moveWidget(m_widget().id, 1, m_target); });
    connect(m_remove, &QAbstractButton::clicked, this, &WidgetSettingsRow::remove);
    connect(m_expansion, &Animator::valueChanged, this, &WidgetSettingsRow::applyProgress);
    // applyProgress hides the section just when the animation no longer runs. Applying the value
    // again at the end covers a last step that was reported while it was still running.
    connect(m_expansion, &Animator::finished, this, [this] { applyProgress(m_expansion->value()); });

    // Every published change that can touch what the row shows.
    connect(&m_store, &DockStore::configurationChanged, this, &WidgetSettingsRow::refresh);
    connect(&m_store, &DockStore::presetsChanged, this, &WidgetSettingsRow::refresh);
    connect(&m_store, &DockStore::activePresetIDChanged, this, &WidgetSettingsRow::refresh);
    connect(&m_store, &DockStore::photoImportingChanged, this, &WidgetSettingsRow::refresh);

    refresh();
}

WidgetSettingsRow::~WidgetSettingsRow() = default;

QWidget* WidgetSettingsRow::buildSizingSection()
{
    // Created without a parent; SizingClip adopts it right after this method returns. Its font is
    // set here so that the child controls inherit it.
    auto* section = new QWidget;
    section->setObjectName(QStringLiteral("sizingSection"));
    section->setFont(settingsRowFont(font(), 11));
    auto* stack = new QVBoxLayout(section);
    stack->setContentsMargins(18, 0, 18, 16);
    stack->setSpacing(15);

    // Photo line (photo widgets only).
    m_photoLine = new QWidget(section);
    auto* photo = new QHBoxLayout(m_photoLine);
    photo->setContentsMargins(0, 0, 0, 0);
    // Cut with an ellipsis when it does not fit, so a long photo name never
    // widens or wraps the line.
    m_photoName = new LineLimitedLabel(1, m_photoLine);
    m_photoName->setObjectName(QStringLiteral("photoName"));
    m_choosePhoto = new QPushButton(QStringLiteral("Choose photo\u2026"), m_photoLine);
    m_choosePhoto->setObjectName(QStringLiteral("choosePhoto"));
    photo->addWidget(m_photoName, 1);
    photo->addWidget(m_choosePhoto);
    stack->addWidget(m_photoLine);

    // Hairline.
    auto* hairline = new QWidget(section);
    hairline->setFixedHeight(1); // a 0.5-point rule is drawn inside the 1-pixel strip
    hairline->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    hairline->setAutoFillBackground(true);
    {
        QPalette p = hairline->palette();
        QColor line = SettingsStyle::border();
        line.setAlphaF(line.alphaF() * 0.5f); // half a pixel's coverage
        p.setColor(QPalette::Window, line);
        hairline->setPalette(p);
    }
    stack->addWidget(hairline);

    // Width line.
    auto* widthLine = new QHBoxLayout;
    widthLine->addWidget(lineTitle(QStringLiteral("Width"), section));
    m_widthSlider = new QSlider(Qt::Horizontal, section);
    m_widthSlider->setObjectName(QStringLiteral("widthSlider"));
    m_widthSlider->setSingleStep(1);
    m_widthSlider->setAccessibleName(QStringLiteral("Width"));
    widthLine->addWidget(m_widthSlider, 1);
    m_widthValue = lineValue(QStringLiteral("widthValue"), section);
    widthLine->addWidget(m_widthValue);
    stack->addLayout(widthLine);

    m_keepWidth = new SettingsToggle(QStringLiteral("Keep chosen width when crowded"), section);
    m_keepWidth->setObjectName(QStringLiteral("keepWidth"));
    stack->addWidget(m_keepWidth);

    m_defaultWidth = new QPushButton(QStringLiteral("Use compact default width"), section);
    m_defaultWidth->setObjectName(QStringLiteral("useDefaultWidth"));
    m_defaultWidth->setFlat(true);
    m_defaultWidth->setCursor(Qt::PointingHandCursor);
    m_defaultWidth->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; text-align: left; }"));
    setInk(m_defaultWidth, SettingsStyle::accent());
    stack->addWidget(m_defaultWidth, 0, Qt::AlignLeft);

    auto* help = new QLabel(
        QStringLiteral("When enabled, other widgets compress or move into overflow before this widget gets smaller."),
        section);
    help->setWordWrap(true);
    help->setFont(settingsRowFont(font(), 10));
    setInk(help, SettingsStyle::muted());
    stack->addWidget(help);

    // Height line.
    auto* heightLine = new QHBoxLayout;
    heightLine->addWidget(lineTitle(QStringLiteral("Height"), section));
    m_heightSlider = new QSlider(Qt::Horizontal, section);
    m_heightSlider->setObjectName(QStringLiteral("heightSlider"));
    // Set before valueChanged is connected below: the range pushes the slider from 0 up to 650,
    // and with the connection in place that would write a height nobody chose.
    m_heightSlider->setRange(rules::heightSliderValue(rules::minimumHeightFraction),
                             rules::heightSliderValue(rules::maximumHeightFraction));
    m_heightSlider->setSingleStep(1);
    // 1000 / 20 is 50 steps, so a page step changes the height by 5 percentage points.
    m_heightSlider->setPageStep(rules::heightSliderScale / 20);
    m_heightSlider->setAccessibleName(QStringLiteral("Height"));
    heightLine->addWidget(m_heightSlider, 1);
    m_heightValue = lineValue(QStringLiteral("heightValue"), section);
    heightLine->addWidget(m_heightValue);
    stack->addLayout(heightLine);

    m_compact = new SettingsToggle(QStringLiteral("Compact information"), section);
    m_compact->setObjectName(QStringLiteral("compactInformation"));
    stack->addWidget(m_compact);

    connect(m_choosePhoto, &QPushButton::clicked, this,
            [this] { m_store.choosePhoto(m_widget().id, effectiveTarget()); });
    // Choosing a width by hand also turns on keeping it. The second write reads the widget anew,
    // so it relies on the getter returning the width that was just set; otherwise it would put the
    // old one back.
    connect(m_widthSlider, &QSlider::valueChanged, this, [this](int value) {
        writeWidget([value](DockWidget& widget) { widget.width = value; });
        writeWidget([](DockWidget& widget) { widget.preserveWidth = true; });
    });
    connect(m_keepWidth, &QAbstractButton::toggled, this,
            [this](bool on) { writeWidget([on](DockWidget& widget) { widget.preserveWidth = on; }); });
    // Writes the fields directly and leaves the slider to refresh. Moving the slider from here
    // would run its handler and turn preserveWidth on again.
    connect(m_defaultWidth, &QPushButton::clicked, this, [this] {
        writeWidget([](DockWidget& widget) { widget.width = defaultWidth(widget.kind); });
        writeWidget([](DockWidget& widget) { widget.preserveWidth = false; });
    });
    connect(m_heightSlider, &QSlider::valueChanged, this, [this](int value) {
        writeWidget([value](DockWidget& widget) { widget.heightFraction = rules::heightFraction(value); });
    });
    connect(m_compact, &QAbstractButton::toggled, this,
            [this](bool on) { writeWidget([on](DockWidget& widget) { widget.compact = on; }); });
    return section;
}

DockContentTarget WidgetSettingsRow::effectiveTarget() const
{
    // Resolved on each call and not stored, so a row without a target of its own follows the store
    // when the active target changes.
    return rules::effectiveTarget(m_target, m_store.activeContentTarget());
}

void WidgetSettingsRow::writeWidget(const std::function<void(DockWidget&)>& change)
{
    // Starts from a fresh copy, so fields changed elsewhere since the last refresh are kept and
    // not overwritten with older values.
    DockWidget widget = m_widget();
    change(widget);
    m_setWidget(widget);
}

void WidgetSettingsRow::remove()
{
    // The page may take the row down as soon as the list changes; nothing of
    // the row is touched after the edit.
    const QUuid id = m_widget().id;
    // Matches by id, not by position, so a list reordered in the meantime loses the right widget,
    // and an id that is gone changes nothing. The id is captured by value because the row may be
    // destroyed during the call.
    m_store.updateContent(effectiveTarget(), [id](DockConfiguration& configuration) {
        configuration.widgets.removeIf([id](const DockWidget& widget) { return widget.id == id; });
    });
}

void WidgetSettingsRow::toggleExpanded()
{
    // Has to be asked before the flag flips, since the spring depends on the state being left:
    // 0.22 s when collapsing, 0.28 s when expanding.
    const std::optional<Spring> motion = rules::expandAnimation(m_expanded, m_reduceMotion);
    m_expanded = !m_expanded;
    const double target = m_expanded ? 1 : 0;
    if (m_expanded)
        m_section->show();
    if (motion)
        m_expansion->animateTo(target, *motion);
    else
        m_expansion->jumpTo(target);
    // Brings the chevron and the clip in line at once, so a jump does not depend on the animator
    // reporting it.
    applyProgress(m_expansion->value());
    // Renames the button for assistive tools ("Expand" becomes "Collapse") and lays the clip out
    // again. The signal follows last, so listeners find the row in its new state.
    refresh();
    emit expandedChanged(m_expanded);
}

void WidgetSettingsRow::setReduceMotion(bool on)
{
    m_reduceMotion = on;
    // The animator gets the setting as well as the row, which uses its own copy to choose between
    // spring and jump in toggleExpanded.
    m_expansion->setReduceMotion(on);
}

double WidgetSettingsRow::expansionProgress() const
{
    return m_expansion->value();
}

bool WidgetSettingsRow::isAnimating() const
{
    return m_expansion->isRunning();
}

void WidgetSettingsRow::applyProgress(double progress)
{
    m_chevron->setTurn(std::clamp(progress, 0.0, 1.0));
    m_clip->setProgress(progress);
    // Needs all three conditions. The first step of an expansion also has progress 0, but
    // m_expanded is already true then; and a collapse that is still running may yet be reversed.
    if (!m_expanded && progress <= 0 && !m_expansion->isRunning())
        m_section->hide();
}

void WidgetSettingsRow::setHovering(bool on)
{
    // Avoids a repaint when the state is unchanged; a change repaints the header alone, the one
    // part that shows it.
    if (m_hovering == on)
        return;
    m_hovering = on;
    m_header->update();
}

void WidgetSettingsRow::refresh()
{
    const DockWidget widget = m_widget();
    const QString kindTitle = title(widget.kind);

    // Header.
    m_icon->setSymbol(symbol(widget.kind));
    m_title->setText(kindTitle);
    m_headerWidth->setText(rules::widthText(widget.width));
    m_expandButton->setAccessibleName(rules::expandLabel(m_expanded, kindTitle));
    const std::optional<DockConfiguration> configuration = m_store.contentConfiguration(effectiveTarget());
    // When the store has no configuration for the target, an empty list goes in and both move
    // buttons stay on.
    const rules::MoveEnablement moves =
        rules::moveEnablement(configuration ? configuration->widgets : QList<DockWidget>{}, widget.id);
    m_moveEarlier->setEnabled(moves.earlier);
    m_moveLater->setEnabled(moves.later);

    // Sizing section.
    m_photoLine->setVisible(widgetKindRegistration(widget.kind).choosesPhoto);
    m_photoName->setText(widget.photoName.value_or(QStringLiteral("No photo selected")));
    m_photoName->setToolTip(widget.photoName.value_or(QString()));
    // Off as long as the store reports a photo import; photoImportingChanged runs refresh again
    // and turns it back on.
    m_choosePhoto->setEnabled(m_store.photoImporting().isEmpty());

    const WidthBounds range = bounds(widget.kind);
    {
        // Both setRange and setValue can emit valueChanged. Unblocked, merely showing the row
        // would store a rounded or clamped width, 152.6 becoming 153, and turn preserveWidth on.
        const QSignalBlocker block(m_widthSlider);
        const int lower = static_cast<int>(std::lround(range.lower));
        const int upper = static_cast<int>(std::lround(range.upper));
        m_widthSlider->setRange(lower, upper);
        m_widthSlider->setPageStep(10);
        // A width that is not finite has no defined rounding, so the slider rests at its lower
        // end. One outside the bounds is clamped by the slider, while the label shows the stored
        // number.
        m_widthSlider->setValue(std::isfinite(widget.width) ? static_cast<int>(std::lround(widget.width)) : lower);
    }
    m_widthValue->setText(rules::widthText(widget.width));
    {
        const QSignalBlocker block(m_keepWidth);
        // preserveWidth is optional; a widget that never had it set shows the toggle as off, and
        // the block keeps that from being written back as a choice.
        m_keepWidth->setChecked(widget.preserveWidth.value_or(false));
    }
    {
        const QSignalBlocker block(m_heightSlider);
        // The slider shows the clamped position and the label the stored value: a fraction of 0.5
        // puts the slider at 650 and reads "50%". The stored value stays until the user moves the
        // slider.
        m_heightSlider->setValue(rules::heightSliderValue(widget.heightFraction));
    }
    m_heightValue->setText(rules::heightText(widget.heightFraction));
    {
        const QSignalBlocker block(m_compact);
        m_compact->setChecked(widget.compact);
    }
    // Comes last because the photo line's visibility and the new texts may have changed the
    // section's natural height, which an expanded clip has to follow.
    m_clip->relayout();
}

void WidgetSettingsRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The clip keeps the backdrop inside the rounded outline; the header and the border are child
    // widgets and paint over it afterwards.
    painter.setClipPath(outline(QRectF(rect())));
    DeskToolBackdrop::paint(painter, QRectF(rect()), m_appearance.reduceTransparency());
}

void WidgetSettingsRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The border belongs to no layout, so its geometry is set by hand at each resize, and it is
    // raised to stay above the header and the clip.
    m_border->setGeometry(rect());
    m_border->raise();
}

} // namespace pierlane
