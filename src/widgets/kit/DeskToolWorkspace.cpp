/*
 * Places a content widget and a side panel in one rectangle and slides the panel in and out. The
 * static layout() decides whether the panel fits beside the content or floats over it. A resize, a
 * new panel, a change of presentation and each step of the slide all end in relayout(), which
 * works out the geometry afresh from the width, the presented flag and the slide's value. A click
 * on the dimming button only emits a signal; the panel stays until setPanelPresented(false) is
 * called. The toggle is independent of the workspace: it flips its own flag and reports it, and
 * its owner has to connect the two.
 */
#include "widgets/kit/DeskToolWorkspace.h"

#include "foundation/Animation.h"
#include "platform/SystemAppearance.h"
#include "widgets/kit/AccessibilityHiding.h"
#include "widgets/kit/AccessibleSelection.h"
#include "widgets/kit/DeskToolBackdrop.h"
#include "widgets/kit/DeskToolStyle.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

// The dimming over content that a panel lies on: black at 0.16.
constexpr double dimmingOpacity = 0.16;
// However narrow the window, this much beside the panel stays uncovered, so
// the dimming layer can always be clicked.
constexpr int uncoveredWidth = 44;
// The separator on the panel's inner edge.
constexpr int separatorWidth = 1;

const Spring openingSpring{0.28, 1};
const Spring closingSpring{0.22, 1};

// Paints the backdrop behind the panel, so that content the panel lies over
// does not show through it. The backdrop's black thins towards the bottom,
// made for a blurred window material that X11 does not give: over content
// it lies on the window's own colour first, or the content's lines would
// read through the panel's lower half.
class PanelBackdrop : public QWidget {
public:
    PanelBackdrop(SystemAppearance& appearance, bool paints, QWidget* parent)
        : QWidget(parent)
        , m_appearance(appearance)
        , m_paints(paints)
    {
        // Lets the mouse pass through, as the backdrop is there only to be painted.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // Reduce Transparency is read at paint time, so a changed setting needs nothing more than
        // a repaint.
        connect(&appearance, &SystemAppearance::settingsChanged, this, [this] { update(); });
    }

    void setOverContent(bool over)
    {
        if (m_over == over)
            return;
        m_over = over;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!m_paints)
            return;
        QPainter painter(this);
        if (m_over)
            painter.fillRect(rect(), palette().color(QPalette::Window));
        DeskToolBackdrop::paint(painter, QRectF(rect()), m_appearance.reduceTransparency());
    }

private:
    SystemAppearance& m_appearance;
    bool m_paints;
    bool m_over = false;
};

class PanelSeparator : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), DeskToolStyle::separator());
    }
};

// The dimming layer: a flat black face at the given opacity, the whole
// rectangle clickable.
class DimmingButton : public QPushButton {
public:
    using QPushButton::QPushButton;

    void setFade(double fade)
    {
        if (m_fade == fade)
            return;
        m_fade = fade;
        update();
    }
    double fade() const { return m_fade; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The fade scales the dimming: at 0.5 the black is drawn at 0.16 * 0.5 = 0.08.
        painter.fillRect(rect(), QColor::fromRgbF(0, 0, 0, float(dimmingOpacity * m_fade)));
    }

private:
    double m_fade = 1;
};

} // namespace

DeskToolWorkspace::Layout DeskToolWorkspace::layout(int width, bool presented, int panelWidth,
                                                    int minimumContentWidth)
{
    // With a panel of 240 and a least content width of 400, a width of 641 still fits and 640 does
    // not, because the separator counts too.
    const bool fits = panelWidth + minimumContentWidth + separatorWidth <= width;
    Layout result;
    // Applies whether or not the panel is presented: a width of 200 cuts a panel of 240 down to
    // 156, and below 44 the inner max keeps the result at 0 instead of negative.
    result.panelWidth = std::min(std::max(width - uncoveredWidth, 0), panelWidth);
    result.contentInset = presented && fits ? result.panelWidth + separatorWidth : 0;
    result.floating = presented && !fits;
    return result;
}

DeskToolWorkspace::DeskToolWorkspace(SystemAppearance& appearance, bool panelPresented, Edge edge, int panelWidth,
                                     int minimumContentWidth, bool paintsPanelBackdrop, QWidget* content,
                                     QWidget* panel, QWidget* parent)
    : QWidget(parent)
    , m_appearance(appearance)
    , m_presented(panelPresented)
    , m_edge(edge)
    , m_panelWidth(panelWidth)
    , m_minimumContentWidth(minimumContentWidth)
    , m_content(content)
{
    // Must come before setPanel(), which puts the panel into the column and calls relayout(); both
    // need the widgets and the animator made here.
    build(paintsPanelBackdrop);
    setPanel(panel);
}

DeskToolWorkspace::DeskToolWorkspace(bool panelPresented, Edge edge, int panelWidth, int minimumContentWidth,
                                     bool paintsPanelBackdrop, QWidget* content, QWidget* panel, QWidget* parent)
    // Made before the workspace exists; the workspace adopts it as its child.
    : DeskToolWorkspace(*new MemorySystemAppearance(), panelPresented, edge, panelWidth, minimumContentWidth,
                        paintsPanelBackdrop, content, panel, parent)
{
    // As a child, the settings object is deleted along with the workspace, so the reference stays
    // valid for as long as the workspace is in use.
    m_appearance.setParent(this);
}

DeskToolWorkspace::~DeskToolWorkspace() = default;

void DeskToolWorkspace::build(bool paintsPanelBackdrop)
{
    // The moved-out panel must never be drawn outside the window: children
    // are clipped to the workspace, and the column lies outside it while
    // hidden.
    if (m_content)
        m_content->setParent(this);
    m_dismiss = new DimmingButton(this);
    m_dismiss->setAccessibleName(QStringLiteral("Dismiss side panel"));
    m_dismiss->setObjectName(QStringLiteral("workspace.dismiss-panel"));
    // Clicking the dimming layer leaves the keyboard focus where it is, and Tab does not stop at
    // it.
    m_dismiss->setFocusPolicy(Qt::NoFocus);
    connect(m_dismiss, &QPushButton::clicked, this, [this] { emit panelPresentedWritten(false); });

    m_column = new QWidget(this);
    m_backdrop = new PanelBackdrop(m_appearance, paintsPanelBackdrop, m_column);
    m_separator = new PanelSeparator(m_column);
    hideFromAccessibility(m_separator);

    // Starts at the end that matches the initial state, so a panel presented from the beginning is
    // there at once and does not slide in.
    m_slide = new Animator(m_presented ? 1 : 0, this);
    m_slide->setReduceMotion(m_appearance.reduceMotion());
    connect(&m_appearance, &SystemAppearance::settingsChanged, this,
            [this](const AppearanceSettings& settings) { m_slide->setReduceMotion(settings.reduceMotion); });
    connect(m_slide, &Animator::valueChanged, this, [this] { relayout(); });
}

void DeskToolWorkspace::setPanelPresented(bool presented)
{
    if (m_presented == presented)
        return;
    // Changed before the slide starts, so that a relayout caused by the slide already sees the new
    // state.
    m_presented = presented;
    m_slide->animateTo(presented ? 1 : 0, presented ? openingSpring : closingSpring);
    // The enabled states and the dimming layer's click handling depend on the flag and not on the
    // slide, so they are brought up to date right away.
    relayout();
}

void DeskToolWorkspace::setPanel(QWidget* panel)
{
    if (m_panel == panel)
        return;
    // The old panel disappears now but is deleted only once control returns to the event loop, so
    // a panel may be replaced from one of its own signal handlers.
    if (m_panel) {
        m_panel->hide();
        m_panel->deleteLater();
    }
    m_panel = panel;
    if (m_panel) {
        m_panel->setParent(m_column);
        // setParent() hides a widget, so it has to be shown again. While the column is hidden this
        // only marks the panel to appear with it.
        m_panel->show();
    }
    relayout();
}

bool DeskToolWorkspace::overlays() const
{
    return m_panel && layout(width(), m_presented, m_panelWidth, m_minimumContentWidth).floating;
}

DeskToolWorkspace::Layout DeskToolWorkspace::currentLayout() const
{
    // Without a panel the presented flag counts as false: the content gets no inset and is never
    // treated as covered.
    return layout(width(), m_presented && m_panel, m_panelWidth, m_minimumContentWidth);
}

double DeskToolWorkspace::presentation() const
{
    return m_slide->value();
}

bool DeskToolWorkspace::isSliding() const
{
    return m_slide->isRunning();
}

void DeskToolWorkspace::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void DeskToolWorkspace::relayout()
{
    const QRect area = rect();
    // Keeps a spring value outside 0 to 1 from pushing the column past its resting places or
    // giving an invalid opacity.
    const double shown = std::clamp(m_slide->value(), 0.0, 1.0);
    const Layout target = currentLayout();
    // Asked as if the panel were presented, whatever the flag says, so that a closing panel still
    // gives its room back step by step. An inset above 0 means that it fits, since the separator
    // alone adds 1.
    const bool fits = layout(area.width(), true, m_panelWidth, m_minimumContentWidth).contentInset > 0;
    const int columnWidth = target.panelWidth + separatorWidth;
    // Every part of the layout moves with the slide: the content's inset, the
    // column's offset and opacity, the dimming layer's fade.
    const int inset = m_panel && fits ? int(std::lround(shown * columnWidth)) : 0;
    // With a panel of 240 the column is 241 wide. At a quarter of the slide the content gives up
    // 60 and the column is still 181 outside; 60 + 181 = 241, so their edges meet.
    const int outwards = int(std::lround((1 - shown) * columnWidth));
    // An opening panel is visible from the first step, while shown is still 0; a closing one stays
    // visible until shown reaches 0.
    const bool visible = m_panel && (m_presented || shown > 0);

    if (m_content) {
        QRect contentRect = area;
        if (m_edge == Edge::trailing)
            contentRect.setRight(area.right() - inset);
        else
            contentRect.setLeft(area.left() + inset);
        m_content->setGeometry(contentRect);
        // Follows the target state and not the slide, so the content can be used again as soon as
        // a dismissal begins, while the panel is still moving out.
        m_content->setEnabled(!target.floating);
        setHiddenFromAccessibility(m_content, target.floating);
    }

    // The cast holds because build() makes m_dismiss a DimmingButton; the member has the base type
    // since the class is local to this file.
    auto* dimming = static_cast<DimmingButton*>(m_dismiss);
    const bool dims = m_panel && !fits && visible;
    dimming->setVisible(dims);
    // Fading out it no longer takes clicks: they reach the content again.
    dimming->setAttribute(Qt::WA_TransparentForMouseEvents, !target.floating);
    dimming->setFade(shown);
    if (dims) {
        dimming->setGeometry(area);
        // Puts the layer above the content. The column is raised at the end of this method and so
        // comes to lie above the layer in turn.
        dimming->raise();
    }

    // The column: the separator on the inner edge, then the panel.
    const int columnLeft = m_edge == Edge::trailing ? area.right() + 1 - columnWidth + outwards
                                                    : area.left() - outwards;
    // QRect::right() is the last pixel inside, hence the + 1 in columnLeft. In a workspace 800
    // wide, a trailing column of 241 rests at 559 when shown and at 800, just outside, when
    // hidden.
    m_column->setGeometry(columnLeft, area.top(), columnWidth, area.height());
    const int panelLeft = m_edge == Edge::trailing ? separatorWidth : 0;
    const QRect panelRect(panelLeft, 0, target.panelWidth, area.height());
    m_separator->setGeometry(m_edge == Edge::trailing ? 0 : target.panelWidth, 0, separatorWidth, area.height());
    static_cast<PanelBackdrop*>(m_backdrop)->setOverContent(!fits);
    m_backdrop->setGeometry(panelRect);
    if (m_panel)
        m_panel->setGeometry(panelRect);
    m_column->setVisible(visible);
    // A panel on its way out takes no more input, although it can still be seen.
    m_column->setEnabled(m_presented);
    if (m_panel)
        setHiddenFromAccessibility(m_column, !m_presented);
    // The effect is made on the first step that needs it and reused for the rest of the slide. The
    // column owns it, so setting null further down also deletes it.
    if (shown < 1) {
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(m_column->graphicsEffect());
        if (!effect) {
            effect = new QGraphicsOpacityEffect(m_column);
            m_column->setGraphicsEffect(effect);
        }
        effect->setOpacity(shown);
    } else if (m_column->graphicsEffect()) {
        // Fully shown draws without the effect's offscreen pass.
        m_column->setGraphicsEffect(nullptr);
    }
    // Has to follow the dimming layer's raise(); otherwise the layer would cover the panel and
    // take its clicks.
    m_column->raise();
}

DeskToolPanelToggle::DeskToolPanelToggle(SystemAppearance& appearance, const QString& title, bool isPresented,
                                         DeskToolWorkspace::Edge edge, QWidget* parent)
    : CompanionButton(appearance, CompanionControlStyle{true, DeskToolStyle::primaryLabel(), 8, 28}, parent)
    , m_title(title)
    , m_presented(isPresented)
{
    exposeSelectionToAccessibility(
        QString::fromLatin1(staticMetaObject.className()),
        AccessibleSelection{
            QAccessible::Button,
            [](const QWidget* widget) { return static_cast<const DeskToolPanelToggle*>(widget)->isPresented(); },
            true,
            [](const QWidget* widget) { return static_cast<const DeskToolPanelToggle*>(widget)->accessibleValue(); },
        });
    setText(title);
    setFont(DeskToolStyle::caption());
    setSymbol(edge == DeskToolWorkspace::Edge::trailing ? QStringLiteral("sidebar.right")
                                                         : QStringLiteral("sidebar.left"));
    // The flag flips before the signal goes out, so the signal carries the new state.
    // setPresented() itself does not emit isPresentedWritten, so an owner that hands the same
    // value back ends in its early return and no loop arises.
    connect(this, &QAbstractButton::clicked, this, [this] {
        setPresented(!m_presented);
        emit isPresentedWritten(m_presented);
    });
    refresh();
}

void DeskToolPanelToggle::setPresented(bool presented)
{
    if (m_presented == presented)
        return;
    m_presented = presented;
    // Name, tooltip and colours are renewed before the announcement, so a screen reader that asks
    // in response gets the new ones.
    refresh();
    announceSelectionChange(this);
}

QString DeskToolPanelToggle::accessibleValue() const
{
    return m_presented ? QStringLiteral("Shown") : QStringLiteral("Hidden");
}

void DeskToolPanelToggle::refresh()
{
    // The name says what a click will do and the value says what is so now: with the title
    // "Sidebar" and the panel shown, they are "Hide sidebar" and "Shown".
    const QString name = (m_presented ? QStringLiteral("Hide ") : QStringLiteral("Show ")) + m_title.toLower();
    setAccessibleName(name);
    setToolTip(name);
    QPalette palette = this->palette();
    const QColor ink = m_presented ? DeskToolStyle::primaryLabel() : DeskToolStyle::secondaryLabel();
    palette.setColor(QPalette::ButtonText, ink);
    palette.setColor(QPalette::WindowText, ink);
    setPalette(palette);
    update();
}

} // namespace pierlane
