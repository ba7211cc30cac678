/*
 * Fills a scroll area with the controls of one tab at a time and keeps them in step with the
 * model. build() deletes the previous tab's widgets, creates the new ones and registers
 * refreshers, small functions that copy model values into the widgets. The model's changed signal
 * runs refresh(), which calls them. Edits to the render options go the other way: a control copies
 * the options, changes one field and writes the whole copy back, and the model's announcement then
 * updates the display. Refreshers hold raw widget pointers, so they must be cleared before the
 * widgets are deleted.
 */
#include "recorder/editing/inspectors/RecorderContextInspector.h"

#include "platform/SystemAppearance.h"
#include "recorder/editing/VideoEditModel.h"
#include "recorder/editing/inspectors/RecorderAssistInspector.h"
#include "recorder/editing/inspectors/RecorderCaptionInspector.h"
#include "recorder/editing/inspectors/RecorderInspectorControls.h"
#include "recorder/editing/inspectors/RecorderLayersInspector.h"
#include "recorder/editing/inspectors/RecorderMotionInspector.h"
#include "recorder/editing/inspectors/RecorderSceneFields.h"
#include "recorder/editor/kit/RecorderControlGroup.h"
#include "recorder/editor/kit/RecorderStyle.h"
#include "recorder/editor/kit/RecorderValueSlider.h"
#include "widgets/kit/ElidedLabel.h"
#include "widgets/kit/WidgetStyle.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

using Background = RecorderFrameStyle::Background;

// The order must match the titles of the Fill picker, because the picker reports an index: 2
// stands for Blurred in both. The refresher uses the same list to turn the stored fill back into
// an index.
const std::vector<Background>& fills()
{
    static const std::vector<Background> order{Background::gradient, Background::solid, Background::blurred,
                                               Background::image, Background::video};
    return order;
}

// A group's rows, 12 points apart.
QWidget* groupRows(QVBoxLayout*& rows)
{
    // Created without a parent, for the caller to place in a group. The rows layout comes back
    // through the reference parameter.
    auto* widget = new QWidget;
    // The group gives its content the full width only when it asks to grow.
    widget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    rows = new QVBoxLayout(widget);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(RecorderControlGroup::spacing);
    return widget;
}

// Shows a model value without the checkbox signalling a change, so a refresh does not turn into an
// edit.
void showChecked(QCheckBox* toggle, bool checked)
{
    const QSignalBlocker quiet(toggle);
    toggle->setChecked(checked);
}

} // namespace

RecorderContextInspector::RecorderContextInspector(SystemAppearance& appearance, VideoEditModel& model,
                                                   RecorderInspectorTab tab, QWidget* parent)
    : QWidget(parent)
    , m_appearance(appearance)
    , m_model(model)
    , m_tab(tab)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    outer->addWidget(m_scroll);
    build();
    connect(&m_model, &VideoEditModel::changed, this, &RecorderContextInspector::refresh);
}

RecorderContextInspector::~RecorderContextInspector()
{
    // A slider dragged while the panel goes ends its edit group as it goes,
    // which the model announces: by then nothing here may answer.
    disconnect(&m_model, nullptr, this, nullptr);
    m_refreshers.clear();
}

// Choosing the current tab again returns early, which keeps its controls, scroll position and
// half-typed values. A different tab is rebuilt from nothing.
void RecorderContextInspector::setTab(RecorderInspectorTab tab)
{
    if (tab == m_tab)
        return;
    m_tab = tab;
    build();
}

// A duration of 0 counts as no video to edit, so the whole panel is disabled then, as it is while
// the model is busy.
bool RecorderContextInspector::responds(const VideoEditModel& model)
{
    return !model.isBusy() && model.duration() != 0;
}

// Four things must hold: a track exists, its cursor flag is set to true, it has a sample list and
// that list is not empty. An unset flag counts as false, so a take that does not record it is
// treated as already showing its pointer.
bool RecorderContextInspector::drawnPointerAvailable(const std::optional<RecordingMotionTrack>& track)
{
    return track && track->sourceCursorHidden.value_or(false) && track->pointerSamples
        && !track->pointerSamples->empty();
}

// Gives the size to store for the one the slider supplies: 4 becomes 3, 0.2 becomes 0.5.
// std::clamp hands a NaN through unchanged, so non-finite input is caught first and gives 1.
double RecorderContextInspector::pointerSizeWritten(double value)
{
    return std::isfinite(value) ? std::clamp(value, 0.5, 3.0) : 1.0;
}

// Stores 1.2 as 1 and -0.1 as 0; a value that is not finite gives the middle, 0.5, instead of an
// end of the range.
double RecorderContextInspector::fractionWritten(double value)
{
    return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.5;
}

void RecorderContextInspector::build()
{
    // The old tab's controls go, with the values typed into them and not
    // applied; takeWidget() hands it back to be deleted here. A slider of
    // theirs in a drag ends its edit group as it goes, and the model's
    // announcement must find nothing of theirs to refresh.
    m_refreshers.clear();
    // refresh() tests this pointer, so it has to be null before the delete below, during which the
    // model may announce a change.
    m_sceneControls = nullptr;
    m_motion = nullptr;
    // On the first call there is no widget yet; takeWidget() returns null and the delete does
    // nothing.
    delete m_scroll->takeWidget();

    m_stack = new QWidget;
    m_stack->setFont(RecorderStyle::caption());
    auto* stack = new QVBoxLayout(m_stack);
    stack->setContentsMargins(16, 16, 16, 16);
    stack->setSpacing(20);
    stack->setAlignment(Qt::AlignTop);
    m_heading = new QLabel(rawValue(m_tab), m_stack);
    m_heading->setFont(RecorderStyle::heading());
    stack->addWidget(m_heading);

    m_content = new QWidget(m_stack);
    auto* content = new QVBoxLayout(m_content);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(20);
    switch (m_tab) {
    case RecorderInspectorTab::frame:
        buildBackground(content);
        break;
    case RecorderInspectorTab::cursor:
        buildCursor(content);
        break;
    case RecorderInspectorTab::camera:
        buildCamera(content);
        break;
    case RecorderInspectorTab::settings:
        buildSettings(content);
        break;
    // This tab connects to the model itself, so no refresher is registered for it.
    case RecorderInspectorTab::captions:
        content->addWidget(new RecorderCaptionInspector(m_appearance, m_model, m_content));
        break;
    case RecorderInspectorTab::layers:
        content->addWidget(new RecorderLayersInspector(m_appearance, m_model, m_content));
        break;
    case RecorderInspectorTab::assist:
        content->addWidget(new RecorderAssistInspector(m_appearance, m_model, m_content));
        break;
    }
    stack->addWidget(m_content);
    stack->addStretch(1);
    // The scroll area takes ownership of the stack. The stack's layout must be set before this
    // call, or the content would not show.
    m_scroll->setWidget(m_stack);
    // Gives the new controls their first values, since several are created without a title or
    // state.
    refresh();
}

void RecorderContextInspector::refresh()
{
    // Disabling the scroll area disables its contents too. Controls that a refresher has disabled
    // for their own reason stay so when the panel is enabled again.
    m_scroll->setEnabled(responds(m_model));
    for (const auto& refresher : m_refreshers)
        refresher();
    if (m_sceneControls)
        m_sceneControls->refresh();
}

// ---- Background ---------------------------------------------------------------

void RecorderContextInspector::buildBackground(QVBoxLayout* stack)
{
    // The callbacks below capture this reference, which names the model itself, so they remain
    // usable after this method returns.
    VideoEditModel& model = m_model;
    auto* frame = new InspectorPicker(QStringLiteral("Frame"), {QStringLiteral("Original"), QStringLiteral("Graphite frame")}, [&model](int index) {
        model.setStyle(index == 1 ? VideoEditStyle::graphite : VideoEditStyle::original);
    });
    stack->addWidget(frame);
    m_refreshers.push_back([frame, &model] { frame->showOption(model.style() == VideoEditStyle::graphite ? 1 : 0); });
    stack->addWidget(new InspectorNote(
        m_appearance, QStringLiteral("Original preserves the source. Graphite adds padding and rounded corners.")));

    QVBoxLayout* rows = nullptr;
    QWidget* background = groupRows(rows);
    auto* fill = new InspectorPicker(QStringLiteral("Fill"), {QStringLiteral("Gradient"), QStringLiteral("Solid"), QStringLiteral("Blurred"), QStringLiteral("Image"), QStringLiteral("Video")},
                                     [&model](int index) {
                                         // The options are copied, changed in one field and
                                         // written back whole, which leaves the other settings as
                                         // they were.
                                         RecorderRenderOptions options = model.renderOptions();
                                         options.frameStyle.background = fills()[size_t(index)];
                                         model.setRenderOptions(options);
                                     });
    rows->addWidget(fill);

    auto* choose = new QPushButton;
    choose->setAutoDefault(false);
    connect(choose, &QAbstractButton::clicked, this,
            [&model] { model.chooseMedia(VideoEditModel::MediaPurpose::background); });
    auto* fileName = new ElidedLabel(Qt::ElideMiddle);
    SystemAppearance& appearance = m_appearance;
    const auto tint = [fileName, &appearance] {
        QPalette secondary = fileName->palette();
        secondary.setColor(QPalette::WindowText, WidgetStyle::secondary(appearance.dark()));
        fileName->setPalette(secondary);
    };
    tint();
    // The label is the connection's context, so the link goes with it when the tab is rebuilt.
    // tint() captures the appearance and not the panel.
    connect(&m_appearance, &SystemAppearance::settingsChanged, fileName, tint);
    auto* noFile = new InspectorNote(m_appearance, QStringLiteral("No file chosen. The gradient is used until you pick one."));
    auto* blur = new RecorderValueSlider(
        m_appearance, QStringLiteral("Blur"),
        {[&model] { return model.renderOptions().frameStyle.blur; },
         [&model](double value) {
             RecorderRenderOptions options = model.renderOptions();
             options.frameStyle.blur = value;
             model.setRenderOptions(options);
         }},
        {0, 40}, QStringLiteral(" px"), 1, editGroupCallback(model));
    auto* blurNote = new InspectorNote(m_appearance, QStringLiteral("Blurs the recording itself. At 0 a soft default blur is used."));
    rows->addWidget(choose, 0, Qt::AlignLeft);
    rows->addWidget(fileName);
    rows->addWidget(noFile);
    rows->addWidget(blur);
    rows->addWidget(blurNote);

    // Stored as 0 to 1 and shown as a percentage: 0.35 reads 35%. The last argument gives the
    // slider the model's edit group for a drag.
    auto* shadow = new RecorderValueSlider(
        m_appearance, QStringLiteral("Shadow"),
        {[&model] { return model.renderOptions().frameStyle.shadow; },
         [&model](double value) {
             RecorderRenderOptions options = model.renderOptions();
             options.frameStyle.shadow = value;
             model.setRenderOptions(options);
         }},
        {0, 1}, QStringLiteral("%"), 100, editGroupCallback(model));
    rows->addWidget(shadow);
    stack->addWidget(new RecorderControlGroup(m_appearance, QStringLiteral("Background"), {}, background));

    // Copies the widget pointers and refers to the model. One pass sets the fill and then shows
    // the rows that belong to it: Gradient and Solid hide the file rows and Blur, Blurred shows
    // Blur with its note, Image and Video show the file button and Blur.
    m_refreshers.push_back([=, &model] {
        const RecorderFrameStyle& style = model.renderOptions().frameStyle;
        fill->showOption(indexIn(fills(), style.background));
        const bool file = style.background == Background::image || style.background == Background::video;
        choose->setVisible(file);
        // The name of a chosen file and the note about a missing one exclude each other. An image
        // fill without a file has Choose image and the note; with one it has Replace file and the
        // name.
        if (style.mediaURL)
            choose->setText(QStringLiteral("Replace file…"));
        else
            choose->setText(style.background == Background::image ? QStringLiteral("Choose image…") : QStringLiteral("Choose video…"));
        fileName->setVisible(file && style.mediaURL.has_value());
        if (style.mediaURL)
            fileName->setText(QFileInfo(style.mediaURL->path()).fileName());
        noFile->setVisible(file && !style.mediaURL);
        blur->setVisible(file || style.background == Background::blurred);
        blurNote->setVisible(style.background == Background::blurred);
        blur->refresh();
        shadow->refresh();
    });

    stack->addWidget(new InspectorNote(
        m_appearance, QStringLiteral("Backgrounds and shadow show on Graphite, where the video sits on a padded canvas.")));
    addSceneControls(stack);
}

// ---- Cursor ---------------------------------------------------------------------

void RecorderContextInspector::buildCursor(QVBoxLayout* stack)
{
    VideoEditModel& model = m_model;
    m_motion = new RecorderMotionInspector(m_appearance, model);
    stack->addWidget(m_motion);

    // Holds just a reference to the model, so the callbacks below can take it by value and outlive
    // this method.
    const auto editCursor = [&model](const std::function<void(RecorderCursorSettings&)>& change) {
        RecorderRenderOptions options = model.renderOptions();
        change(options.cursor);
        model.setRenderOptions(options);
    };
    // Makes a checkbox for the setting that the member pointer names. The helper captures by
    // reference because it runs during this method, while the click callback, which runs later,
    // copies what it uses.
    const auto toggle = [&](const QString& title, bool RecorderCursorSettings::*field) {
        auto* box = new QCheckBox(title);
        connect(box, &QCheckBox::clicked, this,
                [editCursor, field](bool on) { editCursor([&](RecorderCursorSettings& c) { c.*field = on; }); });
        return box;
    };
    // Passes a new value through the written function before it is stored, so the model gets a
    // clamped, finite number even when the slider supplies something else.
    const auto slider = [&](const QString& title, double RecorderCursorSettings::*field,
                            RecorderValueSlider::Range range, const QString& suffix, double multiplier,
                            double (*written)(double)) {
        return new RecorderValueSlider(
            m_appearance, title,
            {[&model, field] { return model.renderOptions().cursor.*field; },
             [editCursor, field, written](double value) {
                 editCursor([&](RecorderCursorSettings& c) { c.*field = written(value); });
             }},
            range, suffix, multiplier, editGroupCallback(model));
    };

    QCheckBox* highlight = toggle(QStringLiteral("Highlight pointer"), &RecorderCursorSettings::enabled);
    QCheckBox* ripple = toggle(QStringLiteral("Click ripple"), &RecorderCursorSettings::clickEmphasis);
    RecorderValueSlider* size = slider(QStringLiteral("Pointer size"), &RecorderCursorSettings::size, {0.5, 3},
                                       RecorderValueSlider::timesSuffix, 1, &pointerSizeWritten);
    stack->addWidget(highlight);
    stack->addWidget(ripple);
    stack->addWidget(size);
    stack->addWidget(new InspectorNote(
        m_appearance, QStringLiteral("Requires saved pointer metadata; imported video cannot recover a pointer trace.")));

    QVBoxLayout* rows = nullptr;
    QWidget* drawn = groupRows(rows);
    QCheckBox* crisp = toggle(QStringLiteral("Draw crisp pointer"), &RecorderCursorSettings::drawnCursor);
    QCheckBox* bounce = toggle(QStringLiteral("Click bounce"), &RecorderCursorSettings::clickBounce);
    RecorderValueSlider* smoothing = slider(QStringLiteral("Smoothing"), &RecorderCursorSettings::smoothing, {0, 1},
                                            QStringLiteral("%"), 100, &fractionWritten);
    QCheckBox* sway = toggle(QStringLiteral("Sway with movement"), &RecorderCursorSettings::sway);
    RecorderValueSlider* swayStrength = slider(QStringLiteral("Sway"), &RecorderCursorSettings::swayStrength, {0, 1},
                                               QStringLiteral("%"), 100, &fractionWritten);
    rows->addWidget(crisp);
    rows->addWidget(bounce);
    rows->addWidget(smoothing);
    rows->addWidget(sway);
    rows->addWidget(swayStrength);
    stack->addWidget(new RecorderControlGroup(m_appearance, QStringLiteral("Drawn pointer"), {}, drawn));

    auto* unavailable = new InspectorNote(
        m_appearance, QStringLiteral("Available for takes recorded with Draw pointer in editor, which leaves the system pointer "
                         "out of the video. Other takes already show their pointer."));
    stack->addWidget(unavailable);
    auto* zoom = new QPushButton(QStringLiteral("Add zoom at playhead"));
    zoom->setAutoDefault(false);
    connect(zoom, &QAbstractButton::clicked, this, [&model] { model.addZoomRegion(); });
    stack->addWidget(zoom, 0, Qt::AlignLeft);

    // Reads the cursor settings once and derives which controls can be used. Values are shown even
    // for disabled controls, so a stored choice stays visible when the take cannot use it.
    m_refreshers.push_back([=, &model] {
        const RecorderCursorSettings& cursor = model.renderOptions().cursor;
        const bool available = drawnPointerAvailable(model.renderMotionTrack());
        showChecked(highlight, cursor.enabled);
        showChecked(ripple, cursor.clickEmphasis);
        ripple->setEnabled(cursor.enabled);
        size->refresh();
        showChecked(crisp, cursor.drawnCursor);
        showChecked(bounce, cursor.clickBounce);
        showChecked(sway, cursor.sway);
        smoothing->refresh();
        swayStrength->refresh();
        crisp->setEnabled(available);
        // These build on one another: with a usable track but the crisp pointer off, just the
        // crisp checkbox of this group can be used; with it on, bounce, smoothing and sway open
        // up, and the sway strength waits for sway as well.
        bounce->setEnabled(available && cursor.drawnCursor);
        smoothing->setEnabled(available && cursor.drawnCursor);
        sway->setEnabled(available && cursor.drawnCursor);
        swayStrength->setEnabled(available && cursor.drawnCursor && cursor.sway);
        unavailable->setVisible(!available);
    });
}

// ---- Camera ---------------------------------------------------------------------

void RecorderContextInspector::buildCamera(QVBoxLayout* stack)
{
    VideoEditModel& model = m_model;
    // Like the cursor helper, but for the whole options, because the camera settings are spread
    // over several fields of it.
    const auto editOptions = [&model](const std::function<void(RecorderRenderOptions&)>& change) {
        RecorderRenderOptions options = model.renderOptions();
        change(options);
        model.setRenderOptions(options);
    };
    stack->addWidget(new InspectorNote(
        m_appearance,
        QStringLiteral("Import a camera companion aligned at timeline start. Shorter footage ends when its source ends.")));
    auto* import = new QPushButton(QStringLiteral("Import camera video…"));
    import->setAutoDefault(false);
    connect(import, &QAbstractButton::clicked, this,
            [&model] { model.chooseMedia(VideoEditModel::MediaPurpose::webcam); });
    stack->addWidget(import, 0, Qt::AlignLeft);

    auto* show = new QCheckBox(QStringLiteral("Show camera"));
    connect(show, &QCheckBox::clicked, this,
            [editOptions](bool on) { editOptions([&](RecorderRenderOptions& o) { o.webcamStyle.enabled = on; }); });
    stack->addWidget(show);

    // Supplies both the picker's titles and the meaning of its indexes, so the two stay in the
    // same order.
    const std::vector<RecorderWebcamPosition>& positions = allCases<RecorderWebcamPosition>();
    QStringList labels;
    for (RecorderWebcamPosition position : positions)
        labels << rawValue(position);
    auto* position = new InspectorPicker(QStringLiteral("Position"), labels, [editOptions](int index) {
        editOptions([&](RecorderRenderOptions& o) {
            o.webcamPosition = allCases<RecorderWebcamPosition>()[size_t(index)];
        });
    });
    stack->addWidget(position);

    // Kept as a fraction between 0.1 and 0.5, shown as 10% to 50%.
    auto* size = new RecorderValueSlider(
        m_appearance, QStringLiteral("Size"),
        {[&model] { return model.renderOptions().webcamSize; },
         [editOptions](double value) { editOptions([&](RecorderRenderOptions& o) { o.webcamSize = value; }); }},
        {0.1, 0.5}, QStringLiteral("%"), 100, editGroupCallback(model));
    stack->addWidget(size);

    auto* mirror = new QCheckBox(QStringLiteral("Mirror camera"));
    connect(mirror, &QCheckBox::clicked, this,
            [editOptions](bool on) { editOptions([&](RecorderRenderOptions& o) { o.webcamMirror = on; }); });
    stack->addWidget(mirror);

    m_refreshers.push_back([=, &model] {
        const RecorderRenderOptions& options = model.renderOptions();
        showChecked(show, options.webcamStyle.enabled);
        position->showOption(indexIn(allCases<RecorderWebcamPosition>(), options.webcamPosition));
        size->refresh();
        showChecked(mirror, options.webcamMirror);
    });
}

// ---- Settings -------------------------------------------------------------------

void RecorderContextInspector::buildSettings(QVBoxLayout* stack)
{
    // Writes a shortcut the way the platform does; on macOS Qt::CTRL means the Command key. The
    // list is text and registers no shortcut.
    const auto keys = [](const QKeySequence& sequence) { return sequence.toString(QKeySequence::NativeText); };
    const QString separator = QStringLiteral(" · ");
    const QStringList lines{
        QStringLiteral("Space") + separator + QStringLiteral("Play / pause"),
        keys(QKeySequence(Qt::CTRL | Qt::Key_S)) + separator + QStringLiteral("Save project"),
        keys(QKeySequence(Qt::CTRL | Qt::Key_O)) + separator + QStringLiteral("Open project"),
        keys(QKeySequence(Qt::CTRL | Qt::Key_Z)) + separator + QStringLiteral("Undo"),
        keys(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)) + separator + QStringLiteral("Redo"),
    };
    auto* shortcuts = new QLabel(lines.join(QLatin1Char('\n')));
    // Plain text keeps the line breaks that join the entries.
    shortcuts->setTextFormat(Qt::PlainText);
    stack->addWidget(shortcuts);
    stack->addWidget(new InspectorNote(
        m_appearance, QStringLiteral("Projects keep media references, not copies. Keep original sources beside the project.")));
    addSceneControls(stack);
}

// Two tabs, Background and Settings, share these controls. One tab exists at a time, so a single
// pointer is enough, and build() resets it before the next.
void RecorderContextInspector::addSceneControls(QVBoxLayout* stack)
{
    m_sceneControls = new RecorderSceneControls(m_appearance, m_model);
    stack->addWidget(m_sceneControls);
}

} // namespace pierlane
