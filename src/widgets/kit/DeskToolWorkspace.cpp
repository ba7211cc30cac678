#include "widgets/kit/DeskToolWorkspace.h"

#include "widgets/kit/DeskToolBackdrop.h"

#include <QPainter>
#include <QPushButton>

namespace pierlane {

namespace {

// The dimming over content that a panel lies on: black at 0.16.
constexpr double dimmingOpacity = 0.16;

// Paints the backdrop behind the panel, so that content the panel lies over
// does not show through it. The backdrop's black thins towards the bottom,
// made for a blurred window material that X11 does not give: over content
// it lies on the window's own colour first, or the content's lines would
// read through the panel's lower half.
class PanelBackdrop : public QWidget {
public:
    PanelBackdrop(bool paints, QWidget* parent)
        : QWidget(parent)
        , m_paints(paints)
    {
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
        DeskToolBackdrop::paint(painter, QRectF(rect()), false);
    }

private:
    bool m_paints;
    bool m_over = false;
};

} // namespace

DeskToolWorkspace::DeskToolWorkspace(bool panelPresented, Edge edge, int panelWidth, int minimumContentWidth,
                                     bool paintsPanelBackdrop, QWidget* content, QWidget* panel, QWidget* parent)
    : QWidget(parent)
    , m_presented(panelPresented)
    , m_edge(edge)
    , m_panelWidth(panelWidth)
    , m_minimumContentWidth(minimumContentWidth)
    , m_content(content)
{
    if (m_content)
        m_content->setParent(this);
    m_backdrop = new PanelBackdrop(paintsPanelBackdrop, this);
    m_dismiss = new QPushButton(this);
    m_dismiss->setFlat(true);
    m_dismiss->setAccessibleName(QStringLiteral("Dismiss side panel"));
    m_dismiss->setFocusPolicy(Qt::NoFocus);
    m_dismiss->setStyleSheet(QStringLiteral("QPushButton { border: none; background: rgba(0, 0, 0, %1); }")
                                 .arg(int(dimmingOpacity * 255)));
    connect(m_dismiss, &QPushButton::clicked, this, [this] { emit panelPresentedWritten(false); });
    setPanel(panel);
}

void DeskToolWorkspace::setPanelPresented(bool presented)
{
    if (m_presented == presented)
        return;
    m_presented = presented;
    relayout();
}

void DeskToolWorkspace::setPanel(QWidget* panel)
{
    if (m_panel == panel)
        return;
    if (m_panel) {
        m_panel->hide();
        m_panel->deleteLater();
    }
    m_panel = panel;
    if (m_panel) {
        m_panel->setParent(this);
        m_panel->show();
    }
    relayout();
}

bool DeskToolWorkspace::overlays() const
{
    return m_presented && m_panel && width() < m_panelWidth + m_minimumContentWidth + 1;
}

void DeskToolWorkspace::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void DeskToolWorkspace::relayout()
{
    const QRect area = rect();
    const bool shown = m_presented && m_panel;
    const bool over = overlays();
    const int panelWidth = std::min(m_panelWidth, area.width());
    const QRect panelRect = m_edge == Edge::trailing
        ? QRect(area.right() + 1 - panelWidth, area.top(), panelWidth, area.height())
        : QRect(area.left(), area.top(), panelWidth, area.height());
    if (m_content) {
        QRect contentRect = area;
        if (shown && !over) {
            contentRect.setWidth(area.width() - panelWidth);
            if (m_edge == Edge::leading)
                contentRect.moveLeft(area.left() + panelWidth);
        }
        m_content->setGeometry(contentRect);
        m_content->setEnabled(!over);
    }
    m_dismiss->setVisible(over);
    if (over) {
        m_dismiss->setGeometry(area);
        m_dismiss->raise();
    }
    static_cast<PanelBackdrop*>(m_backdrop)->setOverContent(over);
    m_backdrop->setVisible(shown);
    m_backdrop->setGeometry(panelRect);
    m_backdrop->raise();
    if (m_panel) {
        m_panel->setVisible(shown);
        m_panel->setGeometry(panelRect);
        m_panel->raise();
    }
}

} // namespace pierlane
