/*
 * Builds a fixed column of widgets once, in the constructor, and afterwards only moves the notch
 * surface and switches the two companion buttons. The presentation's change signal and a resize of
 * the companion area both lead to the same placement routine, which reads the presentation afresh
 * each time, so neither route carries state of its own. Clicks run the callbacks handed in at
 * construction; expanding by a button shows here only once the presentation reports the change.
 * The services are held by plain pointer and have to outlive the view.
 */
#include "devtools/render/NativeToolsPreviewView.h"
#include "widgets/AreaWidgetServices.h"
#include "devtools/render/NativeNotchHousing.h"
#include "dock/model/DeskTools.h"
#include "notch/NotchPresentation.h"
#include "notch/NotchSurface.h"
#include "widgets/kit/DeskToolParts.h"
#include "widgets/kit/NativeTypography.h"
#include "widgets/kit/WidgetStyle.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

namespace pierlane {

namespace {

// The window's own background: sRGB white 0.105, opaque.
QColor background()
{
    return QColor::fromRgbF(0.105f, 0.105f, 0.105f);
}

// Makes a label owned by `parent`, but leaves adding it to a layout to the caller.
QLabel* text(const QString& words, const QFont& font, const QColor& colour, QWidget* parent)
{
    QLabel* label = DeskToolParts::wrappingLabel(words, parent);
    label->setFont(font);
    DeskToolParts::setTextColour(label, colour);
    label->setAccessibleName(words);
    return label;
}

// The store's session services, what plays, and the tool windows the
// companion's surface opens.
WidgetServices nativeToolsSurfaceServices(const NativeToolsPreviewView::Companion& companion)
{
    // The store is dereferenced here and so must be set, while a null `nowPlaying` or `deskTools`
    // is passed along as it is.
    WidgetServices services = withSessionServices(*companion.store, WidgetServices{nullptr, companion.nowPlaying});
    services.deskTools = companion.deskTools;
    return services;
}

} // namespace

NativeToolsPreviewView::NativeToolsPreviewView(DeskTools* tools, std::function<void()> openEditor,
                                               Companion companion, QWidget* parent)
    : QWidget(parent)
    , m_presentation(companion.presentation)
{
    // These six are dereferenced below. The other members of `companion` may be empty and are
    // either tested before use or handed on as they are.
    Q_ASSERT(companion.store && companion.recorder && companion.clipboard && companion.presentation && companion.preferences && companion.privacy);
    setObjectName(QStringLiteral("nativeToolsPreview.view"));
    // Dark whatever the system's look: the window's background fills every
    // edge, and the controls take the dark palette.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, background());
    palette.setColor(QPalette::WindowText, WidgetStyle::primary(true));
    palette.setColor(QPalette::Button, WidgetStyle::control());
    palette.setColor(QPalette::ButtonText, WidgetStyle::primary(true));
    // Has to follow the line above: setting ButtonText without a colour group sets it for every
    // group, the disabled one included, and would overwrite this colour.
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, WidgetStyle::tertiary(true));
    palette.setColor(QPalette::Base, WidgetStyle::inner());
    palette.setColor(QPalette::Text, WidgetStyle::primary(true));
    palette.setColor(QPalette::ToolTipBase, WidgetStyle::surface());
    palette.setColor(QPalette::ToolTipText, WidgetStyle::primary(true));
    setPalette(palette);
    setAutoFillBackground(true);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(inset, inset, inset, inset);
    column->setSpacing(rowSpacing);

    // The title and what this process leaves off.
    auto* heading = new QVBoxLayout;
    heading->setSpacing(4);
    heading->addWidget(text(title, NativeTypography::systemFont(22, QFont::DemiBold), WidgetStyle::primary(true), this));
    heading->addWidget(text(subtitle, NativeTypography::systemFont(12), WidgetStyle::secondary(true), this));
    column->addLayout(heading);

    // The companion's controls.
    auto* companionRow = new QWidget(this);
    auto* companionButtons = new QHBoxLayout(companionRow);
    companionButtons->setContentsMargins(0, 0, 0, 0);
    companionButtons->setSpacing(8);
    // Copied out of the parameter so that the click handlers own their callback; `companion`
    // itself is gone once the constructor returns.
    const auto setExpanded = companion.setExpanded;
    // Turns the one two-way callback into an action for a single direction. Without a callback the
    // action is empty, because a lambda around an empty std::function would throw when clicked.
    const auto expandTo = [setExpanded](bool expanded) -> std::function<void()> {
        if (!setExpanded)
            return {};
        return [setExpanded, expanded] { setExpanded(expanded); };
    };
    m_expand = addButton(companionRow, expandLabel, expandTo(true));
    m_collapse = addButton(companionRow, collapseLabel, expandTo(false));
    companionButtons->addStretch(1);
    addButton(companionRow, saveLabel, companion.render);
    column->addWidget(companionRow);

    // The companion area: its fixed height, with the fixture surface
    // hanging from its top edge over the synthetic screen's housing.
    m_companion = new QWidget(this);
    m_companion->setObjectName(QStringLiteral("nativeToolsPreview.companion"));
    m_companion->setFixedHeight(companionHeight);
    m_companion->installEventFilter(this);
    std::function<void()> expand = expandTo(true);
    std::function<void()> collapse = expandTo(false);
    // The surface is given do-nothing functions where the buttons get empty actions, so it can
    // call either one without testing it.
    m_surface = new NotchSurface(*companion.store, *companion.recorder, *companion.clipboard, *companion.presentation, *companion.preferences,
                                 *companion.privacy, expand ? expand : [] {}, nullptr, collapse ? collapse : [] {},
                                 m_companion,
                                 nativeToolsSurfaceServices(companion));
    if (companion.appearance)
        m_surface->setAppearance(companion.appearance);
    column->addWidget(m_companion);
    connect(m_presentation, &NotchPresentation::changed, this, &NativeToolsPreviewView::follow);
    // The signal tells only of later changes, so the starting place and button states are set by
    // hand. The call comes after the surface and both buttons exist, since follow() uses all
    // three.
    follow();

    // What works here and what stays off in a process without the live dock.
    column->addWidget(text(navigationNote, NativeTypography::label(), WidgetStyle::secondary(true), this));

    // The tools: the product's own windows, and the editor demo.
    auto* toolRow = new QWidget(this);
    auto* toolButtons = new QHBoxLayout(toolRow);
    toolButtons->setContentsMargins(0, 0, 0, 0);
    toolButtons->setSpacing(8);
    // Binds one DeskTools method to `tools`, whose pointer is kept and used at each click. With no
    // `tools` the action is empty: the button stays enabled and clicking it does nothing.
    const auto open = [tools](void (DeskTools::*show)()) -> std::function<void()> {
        if (!tools)
            return {};
        return [tools, show] { (tools->*show)(); };
    };
    addButton(toolRow, extractTextLabel, open(&DeskTools::showTextRecognition));
    addButton(toolRow, recorderLabel, open(&DeskTools::showRecorder));
    addButton(toolRow, editorDemoLabel, std::move(openEditor));
    addButton(toolRow, localUtilitiesLabel, open(&DeskTools::showLocalUtilities));
    addButton(toolRow, pdfWorkbenchLabel, open(&DeskTools::showPDFWorkbench));
    QPushButton* script = addButton(toolRow, scriptEditorLabel, {});
    script->setEnabled(false);
    script->setToolTip(scriptEditorHelp);
    toolButtons->addStretch(1);
    column->addWidget(toolRow);

    // What the bitmaps are, and that closing the window ends this process.
    column->addWidget(text(closingNote, NativeTypography::label(), WidgetStyle::tertiary(true), this));
    column->addStretch(1);
}

// `row` must already have a layout, to which the button is appended. An empty action leaves the
// click unconnected and does not disable the button; a caller that wants it disabled does so
// through the returned pointer.
QPushButton* NativeToolsPreviewView::addButton(QWidget* row, const QString& label, std::function<void()> action)
{
    auto* button = new QPushButton(label, row);
    // The small control size.
    button->setFont(NativeTypography::label());
    button->setAccessibleName(label);
    button->setCursor(Qt::ArrowCursor);
    if (action)
        connect(button, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
    row->layout()->addWidget(button);
    return button;
}

void NativeToolsPreviewView::follow()
{
    const bool expanded = m_presentation->expanded();
    m_expand->setEnabled(!expanded);
    m_collapse->setEnabled(expanded);
    // The size is rounded to whole points and cut to the area, then centred. In an area 600 wide,
    // a presentation of 400.6 by 300 becomes 401 by 266 and is placed at x = (600 - 401) / 2 = 99,
    // y = 0.
    const QSize size = m_presentation->size().toSize().boundedTo(QSize(m_companion->width(), companionHeight));
    const QRect place(QPoint((m_companion->width() - size.width()) / 2, 0), size);
    if (m_surface->geometry() != place)
        m_surface->setGeometry(place);
}

// Both branches add to the event without consuming it: the base returns false, so the area still
// handles it. The filter sees the paint event first and Qt paints children after their parent,
// which is why the surface ends up over the housing.
bool NativeToolsPreviewView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_companion && event->type() == QEvent::Resize)
        follow();
    // The synthetic screen's housing, which the resting notch leaves its
    // body to, beneath the surface.
    if (watched == m_companion && event->type() == QEvent::Paint)
        NativeToolsPreview::paintHousing(*m_companion);
    return QWidget::eventFilter(watched, event);
}

// Searches the whole tree under the view, push buttons inside the surface included, and compares
// the full text exactly. If two share a label, the first one found is returned.
QPushButton* NativeToolsPreviewView::button(const QString& label) const
{
    for (QPushButton* candidate : findChildren<QPushButton*>()) {
        if (candidate->text() == label)
            return candidate;
    }
    return nullptr;
}

} // namespace pierlane
