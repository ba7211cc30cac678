/*
 * Shows the camera motion controls when the model has a motion track, and an explanation when it
 * has none. The segment callbacks copy the model's settings, change one field and write the copy
 * back; the model's change signal then leads to refresh(), which sets the controls from the model.
 * The zoom slider needs two values in between: m_zoom is the one on screen and m_modelZoom the
 * last one taken from the model, and they part during a drag until commitZoom() writes. Rows for
 * added focus are rebuilt only when their ids or times change.
 */
#include "recorder/editing/inspectors/RecorderMotionInspector.h"

#include "platform/SystemAppearance.h"
#include "recorder/editing/VideoEditModel.h"
#include "recorder/editing/inspectors/RecorderInspectorControls.h"
#include "recorder/editor/kit/RecorderCaptureButtonStyle.h"
#include "recorder/editor/kit/RecorderStyle.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

constexpr int spacing = 16;
// The span from lowest to highest is 1, which lets zoomPosition() and zoomAt() scale by
// zoomPositions alone. Another span would need both formulas changed.
constexpr double lowestZoom = 1;
constexpr double highestZoom = 2;
// Slider positions: one per 0.05 of zoom.
constexpr int zoomPositions = 20;

// The order must match the labels of the Movement segments, because a segment's index is used
// directly as an index here and indexIn() turns a preset back into a segment.
const std::vector<RecorderMotionPreset>& presets()
{
    static const std::vector<RecorderMotionPreset> order{RecorderMotionPreset::gentle, RecorderMotionPreset::balanced,
                                                         RecorderMotionPreset::quick};
    return order;
}

// Tied to the labels of the Zoom easing segments in the same way: index 2 is both "Cinematic" and
// RecorderZoomEasing::cinematic.
const std::vector<RecorderZoomEasing>& easings()
{
    static const std::vector<RecorderZoomEasing> order{RecorderZoomEasing::smooth, RecorderZoomEasing::snappy,
                                                       RecorderZoomEasing::cinematic, RecorderZoomEasing::linear};
    return order;
}

QString describe(RecorderMotionPreset preset)
{
    switch (preset) {
    case RecorderMotionPreset::gentle:
        return QStringLiteral("Slow, settled movement for a walkthrough.");
    case RecorderMotionPreset::balanced:
        return QStringLiteral("Smooth movement that keeps pace with your actions.");
    case RecorderMotionPreset::quick:
        return QStringLiteral("A faster response for short, focused demonstrations.");
    }
    // Reached only by a value outside the cases above, which gets an empty note.
    return {};
}

QString describe(RecorderZoomEasing easing)
{
    switch (easing) {
    case RecorderZoomEasing::smooth:
        return QStringLiteral("Even ease in and out.");
    case RecorderZoomEasing::snappy:
        return QStringLiteral("Fast launch, soft landing.");
    case RecorderZoomEasing::cinematic:
        return QStringLiteral("Slow, deliberate push.");
    case RecorderZoomEasing::linear:
        return QStringLiteral("Constant speed, mechanical.");
    }
    return {};
}

// Gives the nearest slider position: 1.5 becomes 10, and 1.37 becomes 7.4 and so 7, which zoomAt()
// reads as 1.35. Values out of range land on an end, but the value must be finite, since clamping
// does not remove a NaN; showZoom() sees to that through committedZoom().
int zoomPosition(double zoom)
{
    const double clamped = std::clamp(zoom, lowestZoom, highestZoom);
    return int(std::lround((clamped - lowestZoom) * zoomPositions));
}

double zoomAt(int position)
{
    // The cast keeps the division from being done in integers, where 13 / 20 would be 0 and not
    // 0.65.
    return lowestZoom + double(position) / zoomPositions;
}

QVBoxLayout* column(QWidget* widget)
{
    auto* stack = new QVBoxLayout(widget);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(spacing);
    // Keeps the contents at the top when the widget is taller than they need.
    stack->setAlignment(Qt::AlignTop);
    return stack;
}

} // namespace

RecorderMotionInspector::RecorderMotionInspector(SystemAppearance& appearance, VideoEditModel& model, QWidget* parent)
    : QWidget(parent)
    , m_appearance(appearance)
    , m_model(model)
{
    QVBoxLayout* stack = column(this);
    m_heading = new QLabel(QStringLiteral("Camera motion"), this);
    m_heading->setFont(RecorderStyle::section());
    stack->addWidget(m_heading);

    // ---- with a camera path -------------------------------------------------
    m_controls = new QWidget(this);
    QVBoxLayout* controls = column(m_controls);
    m_enabled = new QCheckBox(QStringLiteral("Use camera motion"), m_controls);
    m_enabled->setObjectName(QStringLiteral("recorder.motion.enabled"));
    // clicked comes from the user alone, whereas toggled would also fire when refresh() calls
    // setChecked() and would write the model's value back to it.
    connect(m_enabled, &QCheckBox::clicked, this, [this](bool on) { m_model.setMotionEnabled(on); });
    controls->addWidget(m_enabled);

    // A widget apart from m_controls, so that refresh() can disable the settings while the check
    // box, the reset button and the focus list stay usable.
    m_settings = new QWidget(m_controls);
    QVBoxLayout* settings = column(m_settings);
    m_preset = new InspectorSegments(QStringLiteral("Movement"), {QStringLiteral("Gentle"), QStringLiteral("Balanced"), QStringLiteral("Quick")},
                                     [this](int index) {
                                         // Starts from the model's current settings, so the easing
                                         // and zoom strength are kept when only the preset
                                         // changes.
                                         RecorderMotionSettings changed = m_model.motionSettings();
                                         changed.preset = presets()[size_t(index)];
                                         m_model.setMotionSettings(changed);
                                     },
                                     m_settings);
    m_preset->setObjectName(QStringLiteral("recorder.motion.preset"));
    m_presetText = new InspectorNote(m_appearance, QString(), m_settings);
    m_easing = new InspectorSegments(QStringLiteral("Zoom easing"), {QStringLiteral("Smooth"), QStringLiteral("Snappy"), QStringLiteral("Cinematic"), QStringLiteral("Linear")},
                                     [this](int index) {
                                         RecorderMotionSettings changed = m_model.motionSettings();
                                         changed.easing = easings()[size_t(index)];
                                         m_model.setMotionSettings(changed);
                                     },
                                     m_settings);
    m_easing->setObjectName(QStringLiteral("recorder.motion.easing"));
    m_easingText = new InspectorNote(m_appearance, QString(), m_settings);

    auto* zoomRow = new QHBoxLayout;
    zoomRow->setContentsMargins(0, 0, 0, 0);
    zoomRow->addWidget(new QLabel(QStringLiteral("Maximum zoom"), m_settings));
    zoomRow->addStretch(1);
    m_zoomReadout = new QLabel(m_settings);
    const QFont digits = inspectorDigitsFont();
    m_zoomReadout->setFont(digits);
    zoomRow->addWidget(m_zoomReadout);

    m_zoomSlider = new QSlider(Qt::Horizontal, m_settings);
    m_zoomSlider->setRange(0, zoomPositions);
    m_zoomSlider->setSingleStep(1);
    // A page step is 4 positions, or 0.2 of zoom.
    m_zoomSlider->setPageStep(4);
    m_zoomSlider->setAccessibleName(QStringLiteral("Maximum camera zoom"));
    m_zoomSlider->setObjectName(QStringLiteral("recorder.motion.zoom"));
    // Runs for drags and keys but not for showZoom(), which blocks the slider's signals. The
    // readout therefore follows a drag while the model is left alone.
    connect(m_zoomSlider, &QSlider::valueChanged, this, [this](int position) {
        showZoom(zoomAt(position));
        // A drag commits when it ends; a key press is its own whole change.
        if (!m_zoomSlider->isSliderDown())
            commitZoom();
    });
    // Writes the value a drag ended on. A press and release without movement commits m_zoom as it
    // stood, so a stored 1.37 is not rounded to the slider's 1.35.
    connect(m_zoomSlider, &QSlider::sliderReleased, this, &RecorderMotionInspector::commitZoom);

    settings->addWidget(m_preset);
    settings->addWidget(m_presetText);
    settings->addWidget(m_easing);
    settings->addWidget(m_easingText);
    settings->addLayout(zoomRow);
    settings->addWidget(m_zoomSlider);
    settings->addWidget(new InspectorNote(m_appearance, QStringLiteral("1× keeps the full frame. Higher values bring the action closer."),
                                          m_settings));
    controls->addWidget(m_settings);

    auto* reset = new RecorderCaptureQuietButton(m_appearance, QStringLiteral("Reset motion edits"), m_controls);
    reset->setContentsMargins(8, 4, 8, 4);
    reset->setObjectName(QStringLiteral("recorder.motion.reset"));
    m_reset = reset;
    connect(m_reset, &QAbstractButton::clicked, this, [this] { m_model.resetMotionEdits(); });
    controls->addWidget(m_reset, 0, Qt::AlignLeft);

    // Holds the rule and heading as well as the rows, so hiding this one widget removes the whole
    // section when there is no added focus.
    m_focusList = new QWidget(m_controls);
    m_focusRows = column(m_focusList);
    m_focusRows->addWidget(new InspectorHairline(m_appearance, m_focusList));
    m_focusHeading = new QLabel(m_focusList);
    m_focusHeading->setFont(RecorderStyle::heading());
    m_focusRows->addWidget(m_focusHeading);
    controls->addWidget(m_focusList);

    controls->addWidget(new InspectorNote(
        m_appearance, QStringLiteral("Changes appear in your preview and exported copy. Your original recording stays intact."),
        m_controls));
    controls->addWidget(new InspectorNote(
        m_appearance, QStringLiteral("Export before closing or starting another recording to keep these edits."), m_controls));
    stack->addWidget(m_controls);

    // ---- without one ----------------------------------------------------------
    m_explanation = new QWidget(this);
    QVBoxLayout* explanation = column(m_explanation);
    auto* none = new QLabel(QStringLiteral("This video has no saved camera movement."), m_explanation);
    none->setFont(RecorderStyle::body());
    none->setWordWrap(true);
    explanation->addWidget(none);
    explanation->addWidget(new InspectorNote(
        m_appearance,
        QStringLiteral("Turn on automatic zoom when recording, or use Assist to find a text moment and add focus."),
        m_explanation));
    stack->addWidget(m_explanation);

    // On screen the slider starts from the model's value.
    m_modelZoom = m_model.motionSettings().zoomStrength;
    // refresh() redraws the zoom only when the model's value differs from m_modelZoom, which has
    // just been set to it, so the first display has to happen here.
    showZoom(m_modelZoom);
    connect(&m_model, &VideoEditModel::changed, this, &RecorderMotionInspector::refresh);
    refresh();
}

QString RecorderMotionInspector::zoomText(double zoom)
{
    return QString::number(zoom, 'f', 2) + QStringLiteral("\u00D7");
}

// Brings a zoom into the range that may be written: 0.4 becomes 1 and 2.6 becomes 2. NaN and both
// infinities become initialZoom, so an infinite value does not end at the upper limit.
double RecorderMotionInspector::committedZoom(double zoom)
{
    return std::isfinite(zoom) ? std::clamp(zoom, lowestZoom, highestZoom) : initialZoom;
}

void RecorderMotionInspector::showZoom(double zoom)
{
    m_zoom = zoom;
    m_zoomReadout->setText(zoomText(zoom));
    m_zoomSlider->setAccessibleDescription(QString::number(zoom, 'f', 2) + QStringLiteral(" times"));
    // Without the blocker, a stored 1.37 would move the slider to 7, and its valueChanged would
    // show 1.35 and commit that over the stored value.
    const QSignalBlocker quiet(m_zoomSlider);
    m_zoomSlider->setValue(zoomPosition(committedZoom(zoom)));
}

void RecorderMotionInspector::commitZoom()
{
    RecorderMotionSettings changed = m_model.motionSettings();
    // Uses the exact value in m_zoom, as the slider's position holds only steps of 0.05. It is
    // copied before the write, during which refresh() may already set m_zoom anew.
    changed.zoomStrength = committedZoom(m_zoom);
    m_model.setMotionSettings(changed);
    // A refused write (during an export) springs the slider back.
    m_modelZoom = m_model.motionSettings().zoomStrength;
    // Needed even when the model kept its old value: m_modelZoom is then unchanged, and refresh()
    // would see no reason to redraw the slider.
    showZoom(m_modelZoom);
}

void RecorderMotionInspector::refresh()
{
    const bool hasTrack = m_model.motionTrack().has_value();
    m_controls->setVisible(hasTrack);
    m_explanation->setVisible(!hasTrack);

    m_enabled->setChecked(m_model.motionEnabled());
    m_settings->setEnabled(m_model.motionEnabled());
    const RecorderMotionSettings& settings = m_model.motionSettings();
    // A value missing from the list gives -1, which leaves no segment chosen. showChosen() does
    // not call back, so nothing is written from here.
    m_preset->showChosen(indexIn(presets(), settings.preset));
    m_easing->showChosen(indexIn(easings(), settings.easing));
    m_presetText->setText(describe(settings.preset));
    m_easingText->setText(describe(settings.easing) + QStringLiteral(" Applies to manual zoom regions and added focus."));
    // Compared with the model's last value and not with m_zoom, so a change elsewhere in the model
    // does not disturb a zoom being dragged.
    if (settings.zoomStrength != m_modelZoom) {
        m_modelZoom = settings.zoomStrength;
        // During a drag the new model value is noted but not shown; the release then commits the
        // user's value.
        if (!m_zoomSlider->isSliderDown())
            showZoom(m_modelZoom);
    }
    rebuildFocusRows();
}

void RecorderMotionInspector::rebuildFocusRows()
{
    const std::vector<RecorderMotionFocus>& edits = m_model.motionFocusEdits();
    std::vector<std::pair<QUuid, double>> shown;
    shown.reserve(edits.size());
    // The time is compared along with the id because each row shows it and its button jumps to it,
    // so a moved focus needs a new row.
    for (const RecorderMotionFocus& focus : edits)
        shown.emplace_back(focus.id, focus.time);
    // Set before the early return: on the first call with no edits both lists are empty and equal,
    // yet the section must still be hidden.
    m_focusList->setVisible(!edits.empty());
    if (shown == m_shownFocus)
        return;
    m_shownFocus = std::move(shown);
    m_focusHeading->setText(QStringLiteral("Added focus · ") + QString::number(qulonglong(edits.size())));

    // A row's own button may be what brought us here: the old rows go once
    // its signal is over.
    for (QWidget* row : m_rowWidgets) {
        // deleteLater() waits for the event loop, so without hiding them the old rows would show
        // together with the new ones for a moment.
        row->hide();
        row->deleteLater();
    }
    m_rowWidgets.clear();
    // These point to buttons inside the rows just given up, so they are emptied along with
    // m_rowWidgets.
    m_jumps.clear();
    m_removes.clear();
    const QFont digits = inspectorDigitsFont();
    for (const RecorderMotionFocus& focus : edits) {
        auto* row = new QWidget(m_focusList);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        const QString time = RecorderStyle::timecode(focus.time);
        auto* jump = new QPushButton(time, row);
        jump->setFlat(true);
        // Keeps Return in a surrounding dialog from pressing this button as its default.
        jump->setAutoDefault(false);
        jump->setFont(digits);
        jump->setToolTip(QStringLiteral("Jump to this focus"));
        auto* remove = new QPushButton(QStringLiteral("Remove"), row);
        remove->setFlat(true);
        remove->setAutoDefault(false);
        // Every row's button reads "Remove", so the time is added to tell them apart for assistive
        // technology.
        remove->setAccessibleName(QStringLiteral("Remove focus at ") + time);
        line->addWidget(jump);
        line->addStretch(1);
        line->addWidget(remove);
        // Copied for the lambdas, which run long after this loop, when the model's list may have
        // changed and a reference into it may no longer hold.
        const double at = focus.time;
        const QUuid id = focus.id;
        connect(jump, &QAbstractButton::clicked, this, [this, at] { m_model.seek(at, false); });
        connect(remove, &QAbstractButton::clicked, this, [this, id] { m_model.removeMotionFocus(id); });
        m_focusRows->addWidget(row);
        m_rowWidgets.push_back(row);
        m_jumps.push_back(jump);
        m_removes.push_back(remove);
    }
}

} // namespace pierlane
