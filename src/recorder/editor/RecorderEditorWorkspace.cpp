/*
 * Builds its widgets once in the constructor and keeps them in step through three functions:
 * refresh() when the model changes, refreshRail() when the tab or the panel's visibility changes,
 * and relayout() when the size or that visibility changes. Rail clicks, the crop button and new
 * selections in the model end in openTab() or writeShowsInspector(), which store the new state,
 * update the widgets and then emit. The aspect picker writes to the model and is read back from
 * it, so the model holds the value. The main areas are placed by hand rather than by a layout,
 * because the panel may overlap the canvas column.
 */
#include "recorder/editor/RecorderEditorWorkspace.h"

#include "platform/SystemAppearance.h"
#include "recorder/editing/VideoEditModel.h"
#include "recorder/editing/inspectors/RecorderContextInspector.h"
#include "recorder/editor/RecorderEditorTransport.h"
#include "recorder/editor/RecorderLayerTimeline.h"
#include "recorder/editor/kit/RecorderIconButton.h"
#include "recorder/editor/kit/RecorderStyle.h"
#include "widgets/kit/SymbolCatalog.h"
#include "widgets/kit/WidgetStyle.h"

#include <QComboBox>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace pierlane {

namespace {

// The inspector panel's surface: the chrome colour with corners of 12.
class PanelSurface : public QWidget {
public:
    PanelSurface(SystemAppearance& appearance, QWidget* parent)
        : QWidget(parent)
        , m_appearance(appearance)
    {
        setObjectName(QStringLiteral("recorder.inspector"));
        // The colour is resolved at paint time, so a repaint is enough to follow a change of
        // appearance.
        connect(&m_appearance, &SystemAppearance::settingsChanged, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(RecorderStyle::chrome().resolve(m_appearance.dark()));
        // The corners outside the curve stay unpainted, so whatever lies behind the panel shows
        // there.
        p.drawRoundedRect(QRectF(rect()), 12, 12);
    }

private:
    SystemAppearance& m_appearance;
};

// The hairline between the aspect picker and the crop button.
class Separator : public QWidget {
public:
    Separator(SystemAppearance& appearance, QWidget* parent)
        : QWidget(parent)
        , m_appearance(appearance)
    {
        setFixedSize(1, 14);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), RecorderStyle::hairline(m_appearance.dark()));
    }

private:
    SystemAppearance& m_appearance;
};

} // namespace

// A null preview is allowed and leaves the canvas row empty. The model and the appearance are held
// by reference and must outlive the workspace.
RecorderEditorWorkspace::RecorderEditorWorkspace(VideoEditModel& model, SystemAppearance& appearance,
                                                 bool showsInspector, QWidget* preview, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_appearance(appearance)
    , m_showsInspector(showsInspector)
    , m_preview(preview)
    // Selections present when the workspace comes do not open a tab.
    , m_seenAnnotation(model.selectedAnnotationID())
    , m_seenCaption(model.selectedCaptionID())
    , m_seenZoom(model.selectedZoomID())
    , m_seenAudio(model.selectedAudioID())
{
    setObjectName(QStringLiteral("recorder.workspace"));

    // The tab rail.
    m_rail = new QWidget(this);
    m_rail->setObjectName(QStringLiteral("recorder.rail"));
    auto* rail = new QVBoxLayout(m_rail);
    rail->setContentsMargins(0, 12, 0, 12);
    rail->setSpacing(6);
    for (RecorderInspectorTab tab : allCases<RecorderInspectorTab>()) {
        auto* button = new RecorderIconButton(m_appearance, rawValue(tab), symbol(tab), false,
                                              [this, tab] { selectTab(tab); }, m_rail);
        button->setObjectName(accessibilityIdentifier(tab));
        rail->addWidget(button, 0, Qt::AlignHCenter);
        // The buttons are stored in the order of allCases(); railButton() and refreshRail() find a
        // tab's button by that index, so nothing else may be added to this list.
        m_tabButtons.push_back(button);
    }
    rail->addSpacing(4);
    rail->addStretch(1);
    // Goes to openTab() rather than selectTab(), so a second click leaves the panel open instead
    // of hiding it. The button is kept out of m_tabButtons and is not lit as a tab.
    m_shortcuts = new RecorderIconButton(m_appearance, QStringLiteral("Keyboard shortcuts"), QStringLiteral("keyboard"),
                                         false, [this] { openTab(RecorderInspectorTab::settings); }, m_rail);
    rail->addWidget(m_shortcuts, 0, Qt::AlignHCenter);

    // The canvas column: controls, canvas, transport.
    m_column = new QWidget(this);
    m_column->setObjectName(QStringLiteral("recorder.canvasColumn"));
    auto* column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_controls = new QWidget(m_column);
    m_controls->setObjectName(QStringLiteral("recorder.canvasControls"));
    m_controls->setFixedHeight(canvasControlsHeight);
    auto* controls = new QHBoxLayout(m_controls);
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(12);
    controls->addStretch(1);
    m_aspect = new QComboBox(m_controls);
    m_aspect->setObjectName(QStringLiteral("recorder.aspect"));
    m_aspect->setAccessibleName(QStringLiteral("Aspect ratio"));
    m_aspect->setFont(RecorderStyle::caption());
    m_aspect->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (RecorderFrameStyle::Aspect aspect : allCases<RecorderFrameStyle::Aspect>())
        m_aspect->addItem(rawValue(aspect), int(aspect));
    // activated() comes from a user's choice, not from setCurrentIndex(), so refresh() cannot
    // trigger this write. The options are copied whole and one field is changed, which keeps the
    // other render options as they are.
    connect(m_aspect, &QComboBox::activated, this, [this](int index) {
        RecorderRenderOptions options = m_model.renderOptions();
        options.frameStyle.aspect = RecorderFrameStyle::Aspect(m_aspect->itemData(index).toInt());
        m_model.setRenderOptions(std::move(options));
    });
    controls->addWidget(m_aspect);
    controls->addWidget(new Separator(m_appearance, m_controls));
    m_crop = new QToolButton(m_controls);
    m_crop->setObjectName(QStringLiteral("recorder.crop"));
    m_crop->setText(QStringLiteral("Crop video"));
    m_crop->setAccessibleName(QStringLiteral("Crop video"));
    m_crop->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_crop->setAutoRaise(true);
    m_crop->setFont(RecorderStyle::caption());
    m_crop->setIconSize(QSize(11, 11));
    // Cropping has no mode of its own here: the click brings the frame tab forward, and shows the
    // panel if it was hidden.
    connect(m_crop, &QToolButton::clicked, this, [this] { openTab(RecorderInspectorTab::frame); });
    controls->addWidget(m_crop);
    controls->addStretch(1);
    column->addWidget(m_controls);

    auto* canvas = new QHBoxLayout;
    canvas->setContentsMargins(12, 0, 12, 0);
    if (m_preview)
        canvas->addWidget(m_preview);
    // The stretch of 1 gives the canvas all the height that the controls and the transport leave
    // over.
    column->addLayout(canvas, 1);
    m_transport = new RecorderEditorTransport(m_model, m_appearance, m_column);
    column->addWidget(m_transport);

    // The panel, showing the context inspector of the chosen tab.
    m_panel = new PanelSurface(m_appearance, this);
    auto* panel = new QVBoxLayout(m_panel);
    panel->setContentsMargins(0, 0, 0, 0);
    // The inspector starts on m_tab; from then on openTab() must pass on each change, since the
    // two hold the tab separately.
    m_inspector = new RecorderContextInspector(m_appearance, m_model, m_tab, m_panel);
    panel->addWidget(m_inspector);

    m_scenes = new RecorderLayerTimeline(m_model, m_appearance, this);

    // The icon is drawn in a given colour and the palette holds a resolved one, so both have to be
    // set again when the appearance changes. The constructor calls this once for the first look.
    const auto restyle = [this] {
        const QColor secondary = WidgetStyle::secondary(m_appearance.dark());
        m_crop->setIcon(SymbolCatalog::icon(QStringLiteral("crop"), secondary, 11));
        QPalette palette = m_crop->palette();
        palette.setColor(QPalette::ButtonText, secondary);
        m_crop->setPalette(palette);
        update();
    };
    restyle();
    connect(&m_appearance, &SystemAppearance::settingsChanged, this, restyle);
    connect(&m_model, &VideoEditModel::changed, this, &RecorderEditorWorkspace::refresh);
    // These calls come last because they touch widgets made throughout the constructor. The
    // selections were already recorded as seen, so this first refresh() opens no tab.
    refresh();
    refreshRail();
    relayout();
}

RecorderEditorWorkspace::~RecorderEditorWorkspace() = default;

// The limit itself counts as wide: 820 docks the panel, 819 floats it.
bool RecorderEditorWorkspace::isWide() const
{
    return width() >= wideWidth;
}

// The panel exists for the workspace's whole life; null here means that it is hidden, not that it
// was destroyed.
QWidget* RecorderEditorWorkspace::inspectorPanel() const
{
    return m_showsInspector ? m_panel : nullptr;
}

bool RecorderEditorWorkspace::inspectorFloats() const
{
    return m_showsInspector && !isWide();
}

RecorderIconButton* RecorderEditorWorkspace::railButton(RecorderInspectorTab tab) const
{
    const auto& tabs = allCases<RecorderInspectorTab>();
    for (size_t i = 0; i < tabs.size(); ++i)
        if (tabs[i] == tab)
            return m_tabButtons[i];
    return nullptr;
}

// A host's own change is signalled back as well. Handing that signal's value to this function
// again is harmless, as the equal value stops in writeShowsInspector().
void RecorderEditorWorkspace::setShowsInspector(bool shows)
{
    writeShowsInspector(shows);
}

void RecorderEditorWorkspace::writeShowsInspector(bool shows)
{
    // This check ends the loop of a two-way binding and spares a layout pass when openTab() runs
    // with the panel already showing.
    if (m_showsInspector == shows)
        return;
    m_showsInspector = shows;
    refreshRail();
    relayout();
    // Emitted last, so a slot that reads the workspace finds the new value, rail and geometry in
    // place.
    emit showsInspectorChanged(shows);
}

void RecorderEditorWorkspace::selectTab(RecorderInspectorTab tab)
{
    if (tab != m_tab)
        openTab(tab);
    else
        writeShowsInspector(!m_showsInspector);
}

// With the panel hidden, a change of tab emits tabChanged() first and showsInspectorChanged()
// second, so a slot on the first may still find the panel hidden. The rail is then refreshed
// twice: once with no tab lit, and again from writeShowsInspector() with the new tab lit.
void RecorderEditorWorkspace::openTab(RecorderInspectorTab tab)
{
    if (m_tab != tab) {
        m_tab = tab;
        m_inspector->setTab(tab);
        refreshRail();
        emit tabChanged(tab);
    }
    writeShowsInspector(true);
}

void RecorderEditorWorkspace::followSelection(std::optional<QUuid>& seen, const std::optional<QUuid>& now,
                                              RecorderInspectorTab tab)
{
    if (seen == now)
        return;
    // Stored before the visibility test, so a selection made off screen counts as seen and does
    // not open its tab later. It also comes before openTab(), so a refresh() caused by its signals
    // finds no change.
    seen = now;
    // A change to none, or one while the workspace is off screen, opens
    // nothing.
    if (now && isVisible())
        openTab(tab);
}

void RecorderEditorWorkspace::refresh()
{
    // The order decides when several selections change at once: each opens its tab in turn and the
    // last one stays. A new annotation and a new zoom region in the same change end on the cursor
    // tab.
    followSelection(m_seenAnnotation, m_model.selectedAnnotationID(), RecorderInspectorTab::layers);
    followSelection(m_seenCaption, m_model.selectedCaptionID(), RecorderInspectorTab::captions);
    followSelection(m_seenZoom, m_model.selectedZoomID(), RecorderInspectorTab::cursor);
    followSelection(m_seenAudio, m_model.selectedAudioID(), RecorderInspectorTab::layers);

    // Nothing loaded is an exact 0.
    m_controls->setEnabled(!(m_model.isBusy() || m_model.duration() == 0));
    // setCurrentIndex() would emit currentIndexChanged(); the blocker keeps the picker silent
    // until the function returns, so reading the model back does not look like a choice.
    const QSignalBlocker quiet(m_aspect);
    m_aspect->setCurrentIndex(m_aspect->findData(int(m_model.renderOptions().frameStyle.aspect)));
}

void RecorderEditorWorkspace::refreshRail()
{
    const auto& tabs = allCases<RecorderInspectorTab>();
    // A tab is lit only while the panel shows, so hiding the panel clears the whole rail although
    // m_tab is kept for the next time.
    for (size_t i = 0; i < tabs.size(); ++i)
        m_tabButtons[i]->setSelected(m_showsInspector && tabs[i] == m_tab);
}

// At a width of 1000 the panel docks: the column starts at 52 + 264 = 316 and is 684 wide. At 700
// the panel floats: the column starts at 52, is 648 wide, and the panel covers its first 264. The
// maxima keep sizes from going negative in a very small window.
void RecorderEditorWorkspace::relayout()
{
    const int w = width();
    const int mainHeight = std::max(0, height() - RecorderLayerTimeline::stripHeight);
    m_rail->setGeometry(0, 0, railWidth, mainHeight);
    const bool docked = m_showsInspector && isWide();
    const bool floating = m_showsInspector && !isWide();
    const int columnLeft = docked ? railWidth + inspectorWidth : railWidth;
    m_column->setGeometry(columnLeft, 0, std::max(0, w - columnLeft), mainHeight);
    m_scenes->setGeometry(0, mainHeight, w, RecorderLayerTimeline::stripHeight);

    m_panel->setVisible(m_showsInspector);
    // The panel keeps a gap of 8 above and below, hence the 16 taken off its height.
    m_panel->setGeometry(railWidth, 8, inspectorWidth, std::max(0, mainHeight - 16));
    if (floating) {
        // Over the canvas's leading part, with a shadow cast to the right.
        if (!m_shadow) {
            m_shadow = new QGraphicsDropShadowEffect;
            m_shadow->setColor(QColor::fromRgbF(0, 0, 0, 0.15f));
            m_shadow->setBlurRadius(12);
            m_shadow->setOffset(8, 0);
            m_panel->setGraphicsEffect(m_shadow);
        }
        // Docked, the panel has its own space; floating, it has to be above the column it
        // overlaps.
        m_panel->raise();
    } else if (m_shadow) {
        // The panel owns its effect and deletes it here, so m_shadow has to be cleared with it and
        // a new shadow made at the next float. Hiding a floating panel comes this way too.
        m_panel->setGraphicsEffect(nullptr);
        m_shadow = nullptr;
    }
}

void RecorderEditorWorkspace::resizeEvent(QResizeEvent* event)
{
    // No layout manages the main areas, so a resize has to place them again, and may cross the
    // docking width in doing so.
    relayout();
    QWidget::resizeEvent(event);
}

void RecorderEditorWorkspace::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), WidgetStyle::withOpacity(RecorderStyle::canvas().resolve(m_appearance.dark()), 0.7));
}

} // namespace pierlane
