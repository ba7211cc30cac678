/*
 * Builds the recorder's capture page and keeps it in step with the recording session and the
 * stored options. User input is written to those two objects, and their change signals lead back
 * to refresh(), which re-reads everything and sets the widgets. Whether displays or windows are
 * listed is this widget's own state, m_captureWindow, which follows the session's selection when
 * that changes. Signal blockers and the m_filling flag keep refresh() from being taken for user
 * input. The camera preview follows the widget's showing and hiding as well as the camera options.
 */
#include "recorder/window/RecorderCaptureControls.h"

#include "platform/SystemAppearance.h"
#include "recorder/editor/kit/RecorderCaptureButtonStyle.h"
#include "recorder/editor/kit/RecorderStyle.h"
#include "recorder/window/RecorderCameraPreview.h"
#include "recorder/window/RecorderPermissionView.h"
#include "recorder/capture/RecordingCameraCapture.h"
#include "recorder/capture/RecordingOptions.h"
#include "recorder/capture/RecordingSession.h"
#include "recorder/editing/VideoEditModel.h"
#include "widgets/kit/NativeTypography.h"
#include "widgets/kit/PierLaneIcon.h"
#include "widgets/kit/SymbolCatalog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QShowEvent>
#include <QHideEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace pierlane {

namespace {

const QColor captureSecondaryInk = QColor::fromRgbF(1, 1, 1, 0.55f);

QFont captionFont()
{
    return NativeTypography::systemFont(11);
}

QFont headingFont()
{
    return NativeTypography::systemFont(13, QFont::DemiBold);
}

QLabel* secondaryLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(captionFont());
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, captureSecondaryInk);
    label->setPalette(palette);
    return label;
}

QCheckBox* toggle(const QString& text, QWidget* parent, const char* name)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

// The stored device id the entry at `index` stands for; none: the default.
std::optional<QString> deviceAt(const QComboBox* picker, int index)
{
    // An entry without data, such as the "System default" row that fillDevices() adds, means no
    // stored choice. An index outside the picker gives an invalid value too and ends the same way.
    const QVariant id = picker->itemData(index);
    if (!id.isValid() || id.isNull())
        return std::nullopt;
    return id.toString();
}

// The source card's face: the inset colour in a rounded rectangle with a
// hairline inside its edge.
class SourceCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A pen one pixel wide is centred on its path. Moving the path in by half a pixel keeps
        // the whole line inside the widget: at width 300 it runs from 0.5 to 299.5, and the stroke
        // covers 0 to 300.
        const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(RecorderStyle::hairline(true), 1));
        painter.setBrush(RecorderStyle::inset().resolve(true));
        painter.drawRoundedRect(bounds, 14, 14);
    }
};

} // namespace

// Creates all widgets first, then connects the stores, and calls refresh() last. That order
// matters because refresh() touches nearly every member widget, so a store signal handled earlier
// would meet widgets not yet made.
RecorderCaptureControls::RecorderCaptureControls(const RecorderWindowServices& services,
                                                 std::function<bool()> editorBusy, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_editorBusy(std::move(editorBusy))
{
    // The session and the options are used without checks throughout. The camera, permission,
    // editor, device lists and floating controls are optional, and each is tested before use.
    Q_ASSERT(m_services.session && m_services.options);
    // With no shared appearance supplied, one is made and owned here. Putting its pointer into
    // m_services lets the rest of the constructor use a single reference in both cases.
    if (!m_services.appearance) {
        m_ownAppearance = std::make_unique<SystemAppearance>();
        m_services.appearance = m_ownAppearance.get();
    }
    SystemAppearance& appearance = *m_services.appearance;
    setObjectName(QStringLiteral("recorder.capture"));
    setFont(NativeTypography::systemFont(13));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(16);

    // The source card.
    auto* card = new SourceCard(this);
    card->setObjectName(QStringLiteral("recorder.capture.card"));
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(16, 16, 16, 16);
    cardLayout->setSpacing(12);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(8);
    // Left empty here; refresh() sets the picture to match the capture type.
    m_typeIcon = new QLabel(card);
    m_typeIcon->setFixedSize(14, 14);
    heading->addWidget(m_typeIcon);
    auto* title = new QLabel(QStringLiteral("Capture"), card);
    title->setFont(headingFont());
    heading->addWidget(title);
    heading->addStretch(1);
    auto* refreshButton = new RecorderCaptureQuietButton(appearance, QString(), card);
    refreshButton->setSymbol(QStringLiteral("arrow.clockwise"), 14);
    m_refresh = refreshButton;
    m_refresh->setObjectName(QStringLiteral("recorder.capture.refresh"));
    m_refresh->setFixedSize(28, 28);
    m_refresh->setToolTip(QStringLiteral("Refresh displays and windows"));
    m_refresh->setAccessibleName(QStringLiteral("Refresh capture sources"));
    connect(m_refresh, &QAbstractButton::clicked, this, [this] { m_services.session->refreshSources(); });
    heading->addWidget(m_refresh);
    cardLayout->addLayout(heading);

    auto* typeRow = new QHBoxLayout;
    typeRow->setSpacing(0);
    m_type = new QButtonGroup(this);
    m_type->setExclusive(true);
    m_displayType = new QPushButton(SymbolCatalog::icon(QStringLiteral("display"), Qt::white, 14),
                                    QStringLiteral("Display"), card);
    m_windowType = new QPushButton(SymbolCatalog::icon(QStringLiteral("macwindow"), Qt::white, 14),
                                   QStringLiteral("Window"), card);
    m_displayType->setObjectName(QStringLiteral("recorder.capture.type.display"));
    m_windowType->setObjectName(QStringLiteral("recorder.capture.type.window"));
    for (QPushButton* segment : {m_displayType, m_windowType}) {
        segment->setCheckable(true);
        segment->setAccessibleDescription(QStringLiteral("Capture type"));
        typeRow->addWidget(segment, 1);
    }
    // The ids carry meaning: 0 is display and 1 is window, which is what the idClicked handler
    // tests for.
    m_type->addButton(m_displayType, 0);
    m_type->addButton(m_windowType, 1);
    m_displayType->setChecked(true);
    // idClicked comes from a user's click and not from setChecked(), so the checks set in code
    // don't pass through here.
    connect(m_type, &QButtonGroup::idClicked, this, [this](int id) { setCaptureWindow(id == 1); });
    cardLayout->addLayout(typeRow);

    m_source = new QComboBox(card);
    m_source->setObjectName(QStringLiteral("recorder.capture.source"));
    m_source->setAccessibleName(QStringLiteral("Source"));
    // Sizes the picker for about twelve characters instead of its longest entry, so a long window
    // title can't widen the page.
    m_source->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_source->setMinimumContentsLength(12);
    connect(m_source, &QComboBox::activated, this, [this](int index) {
        if (m_filling)
            return;
        const QVariant kind = m_source->itemData(index);
        // The first row is the prompt and carries no data; choosing it clears the selection.
        if (!kind.isValid()) {
            m_services.session->setSelectedSource(std::nullopt);
            return;
        }
        // The row stores a position in this list, not the source itself. The list is read again
        // here and may have changed since the picker was filled, hence the range check before it
        // is indexed.
        const QList<RecordingSource> sources = availableSources();
        const int at = kind.toInt();
        if (at >= 0 && at < sources.size())
            m_services.session->setSelectedSource(sources.at(at).kind);
    });
    cardLayout->addWidget(m_source);
    // Takes the picker's place while the session knows no sources at all; refresh() shows one or
    // the other and sets this button's text.
    m_find = new QPushButton(card);
    m_find->setObjectName(QStringLiteral("recorder.capture.find"));
    connect(m_find, &QPushButton::clicked, this, [this] { m_services.session->refreshSources(); });
    cardLayout->addWidget(m_find);
    root->addWidget(card);

    // The options section: a disclosure row and its content.
    m_optionsToggle = new QToolButton(this);
    m_optionsToggle->setObjectName(QStringLiteral("recorder.capture.options"));
    m_optionsToggle->setCheckable(true);
    m_optionsToggle->setAutoRaise(true);
    m_optionsToggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_optionsToggle->setArrowType(Qt::RightArrow);
    m_optionsToggle->setText(QStringLiteral("Recording options"));
    m_optionsToggle->setFont(captionFont());
    auto* optionsRow = new QHBoxLayout;
    optionsRow->setSpacing(8);
    optionsRow->addWidget(m_optionsToggle);
    optionsRow->addStretch(1);
    optionsRow->addSpacing(8);
    // The order here is tied to the indicatorOn array in refresh(), which shows or hides these
    // labels by position. An entry added or moved here needs the same change there.
    const std::pair<const char*, const char*> indicators[] = {
        {"cursorarrow", "Pointer visible"},
        {"rectangle.topthird.inset.filled", "Notch hidden"},
        {"cursorarrow.motionlines", "Follow pointer"},
        {"plus.magnifyingglass", "Automatic zoom"},
    };
    for (const auto& [symbol, text] : indicators) {
        auto* indicator = new QLabel(this);
        indicator->setPixmap(SymbolCatalog::icon(QString::fromLatin1(symbol), captureSecondaryInk, 11).pixmap(11, 11));
        indicator->setToolTip(QString::fromUtf8(text));
        indicator->setAccessibleName(QString::fromUtf8(text));
        optionsRow->addWidget(indicator);
        m_indicators.append(indicator);
    }
    root->addLayout(optionsRow);
    // A click arrives here after the button has changed its own check state, and
    // setShowingOptions() brings the arrow and the content into line with it.
    connect(m_optionsToggle, &QToolButton::toggled, this, [this](bool open) { setShowingOptions(open); });

    m_options = new QWidget(this);
    m_options->setObjectName(QStringLiteral("recorder.capture.optionsContent"));
    auto* options = new QVBoxLayout(m_options);
    options->setContentsMargins(0, 12, 0, 0);
    options->setSpacing(12);
    m_showPointer = toggle(QStringLiteral("Show pointer"), m_options, "recorder.capture.showPointer");
    m_drawPointer = toggle(QStringLiteral("Draw pointer in editor"), m_options, "recorder.capture.drawPointer");
    options->addWidget(m_showPointer);
    options->addWidget(m_drawPointer);
    auto* pointerNote =
        secondaryLabel(QStringLiteral("Hides the system pointer in the video so the editor can draw a crisp, smoothed one."),
                       m_options);
    pointerNote->setWordWrap(true);
    options->addWidget(pointerNote);
    m_hideNotch = toggle(QStringLiteral("Hide notch while recording"), m_options, "recorder.capture.hideNotch");
    m_followMouse = toggle(QStringLiteral("Follow pointer"), m_options, "recorder.capture.followMouse");
    m_autoZoom = toggle(QStringLiteral("Automatic zoom"), m_options, "recorder.capture.autoZoom");
    options->addWidget(m_hideNotch);
    options->addWidget(m_followMouse);
    options->addWidget(m_autoZoom);
    auto* divider = new QFrame(m_options);
    divider->setFrameShape(QFrame::HLine);
    options->addWidget(divider);
    m_systemAudio = toggle(QStringLiteral("System audio"), m_options, "recorder.capture.systemAudio");
    m_microphone = toggle(QStringLiteral("Microphone"), m_options, "recorder.capture.microphone");
    options->addWidget(m_systemAudio);
    options->addWidget(m_microphone);
    m_microphoneDevice = new QComboBox(m_options);
    m_microphoneDevice->setObjectName(QStringLiteral("recorder.capture.microphoneDevice"));
    m_microphoneDevice->setAccessibleName(QStringLiteral("Microphone device"));
    options->addWidget(m_microphoneDevice);
    m_camera = toggle(QStringLiteral("Camera (webcam overlay)"), m_options, "recorder.capture.camera");
    options->addWidget(m_camera);
    m_cameraDevice = new QComboBox(m_options);
    m_cameraDevice->setObjectName(QStringLiteral("recorder.capture.cameraDevice"));
    m_cameraDevice->setAccessibleName(QStringLiteral("Camera device"));
    options->addWidget(m_cameraDevice);
    // The camera preview (160 x 90) goes into this slot.
    m_cameraPreview = new QWidget(m_options);
    m_cameraPreview->setObjectName(QStringLiteral("recorder.capture.cameraPreview"));
    m_cameraPreview->setAccessibleName(QStringLiteral("Camera preview"));
    m_cameraPreview->setFixedSize(160, 90);
    {
        auto* slot = new QVBoxLayout(m_cameraPreview);
        slot->setContentsMargins(0, 0, 0, 0);
        // Without a camera service the preview gets no session and stays black. The layout fills
        // the fixed 160x90 slot with it, and hiding the slot hides the preview too.
        slot->addWidget(new RecorderCameraPreview(
            m_services.camera ? &m_services.camera->previewSession() : nullptr, m_cameraPreview));
    }
    options->addWidget(m_cameraPreview, 0, Qt::AlignHCenter);
    m_scopeNote = secondaryLabel(QString(), m_options);
    m_scopeNote->setObjectName(QStringLiteral("recorder.capture.scopeNote"));
    m_scopeNote->setWordWrap(true);
    options->addWidget(m_scopeNote);
    // Matches the toggle above, which starts unchecked with its arrow pointing right.
    m_options->setVisible(false);
    root->addWidget(m_options);

    RecordingSession* session = m_services.session;
    RecordingOptions* store = m_services.options;
    // The two pointer settings belong to the session, while the toggles after them write to the
    // options. Each handler captures the session pointer by value, as the local variable is gone
    // once the constructor returns.
    connect(m_showPointer, &QCheckBox::toggled, this, [session](bool on) { session->setShowsCursor(on); });
    connect(m_drawPointer, &QCheckBox::toggled, this, [session](bool on) { session->setDrawsCursorInEditor(on); });
    connect(m_hideNotch, &QCheckBox::toggled, store, &RecordingOptions::setHideNotch);
    connect(m_followMouse, &QCheckBox::toggled, store, &RecordingOptions::setFollowMouse);
    connect(m_autoZoom, &QCheckBox::toggled, store, &RecordingOptions::setAutoZoom);
    connect(m_systemAudio, &QCheckBox::toggled, store, &RecordingOptions::setSystemAudio);
    connect(m_microphone, &QCheckBox::toggled, store, &RecordingOptions::setMicrophone);
    connect(m_camera, &QCheckBox::toggled, store, &RecordingOptions::setCamera);
    // The row is turned into a device id, or into none for the system default, before it is
    // stored. Rows set while fillDevices() rebuilds the picker must not be stored, which is what
    // the flag guards.
    connect(m_microphoneDevice, &QComboBox::activated, this, [this, store](int index) {
        if (!m_filling)
            store->setMicrophoneDeviceID(deviceAt(m_microphoneDevice, index));
    });
    connect(m_cameraDevice, &QComboBox::activated, this, [this, store](int index) {
        if (!m_filling)
            store->setCameraDeviceID(deviceAt(m_cameraDevice, index));
    });

    // The start block.
    auto* record = new RecorderCapturePrimaryButton(appearance, QString(), this);
    record->setLabelPainter(
        [](QPainter& painter, const QRectF& rect, const QColor& ink) {
            // The icon is 18 high and centred: in a rectangle 20 high its top lies at 10 - 9 = 1,
            // which leaves one unit above and below.
            PierLaneIcon::paint(painter, QRectF(rect.left(), rect.center().y() - 9, 18, 18),
                                QStringLiteral("record.circle"), 18, ink);
            painter.setPen(ink);
            painter.setFont(RecorderStyle::heading());
            // The text starts 28 from the left, past the 18 of the icon and a gap of 10.
            painter.drawText(rect.adjusted(28, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Record video"));
            QColor faded = ink;
            // Scales the ink's own alpha instead of setting a fixed one, so a translucent ink is
            // dimmed further: 0.5 becomes 0.325.
            faded.setAlphaF(faded.alphaF() * 0.65f);
            painter.setPen(faded);
            painter.setFont(RecorderStyle::caption());
            painter.drawText(rect, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("3s"));
        },
        QSize(200, 20));
    m_record = record;
    m_record->setObjectName(QStringLiteral("recorder.capture.record"));
    m_record->setContentsMargins(16, 0, 16, 0);
    m_record->setFixedHeight(44);
    m_record->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The button is made with an empty text and its label is painted, so assistive tools need the
    // name given here.
    m_record->setAccessibleName(QStringLiteral("Record video"));
    connect(m_record, &QAbstractButton::clicked, this, [session] { session->chooseDestinationAndStart(); });
    root->addWidget(m_record);
    auto* floating = new RecorderCaptureQuietButton(appearance, QStringLiteral("Use floating controls"), this);
    floating->setSymbol(QStringLiteral("rectangle.on.rectangle"), 14);
    m_floating = floating;
    m_floating->setObjectName(QStringLiteral("recorder.capture.floating"));
    m_floating->setContentsMargins(10, 0, 10, 0);
    m_floating->setFixedHeight(28);
    m_floating->setToolTip(QStringLiteral("A draggable recording button. Hover or pin to reveal more controls."));
    // The callback is looked up at the click, and without one the button does nothing.
    connect(m_floating, &QAbstractButton::clicked, this, [this] {
        if (m_services.showFloatingControls)
            m_services.showFloatingControls();
    });
    root->addWidget(m_floating, 0, Qt::AlignHCenter);
    m_summary = secondaryLabel(QString(), this);
    m_summary->setObjectName(QStringLiteral("recorder.capture.summary"));
    root->addWidget(m_summary, 0, Qt::AlignHCenter);

    // The permission row.
    if (m_services.permission) {
        // The state passed in is the one at construction; later changes reach the view through
        // setActionsDisabled() in refresh().
        m_permission = new RecorderPermissionView(*m_services.permission, appearance, takeInProgress(), this);
        root->addWidget(m_permission);
    }

    // Slots run in the order they were connected, so on a change the widgets are refreshed first.
    // selectionChanged() then switches the capture type if the new selection calls for it, which
    // refreshes once more.
    connect(session, &RecordingSession::changed, this, &RecorderCaptureControls::refresh);
    connect(session, &RecordingSession::phaseChanged, this, &RecorderCaptureControls::refresh);
    connect(session, &RecordingSession::changed, this, &RecorderCaptureControls::selectionChanged);
    for (auto signal : {&RecordingOptions::hideNotchChanged, &RecordingOptions::followMouseChanged,
                        &RecordingOptions::autoZoomChanged, &RecordingOptions::systemAudioChanged,
                        &RecordingOptions::microphoneChanged, &RecordingOptions::cameraChanged})
        connect(store, signal, this, &RecorderCaptureControls::refresh);
    connect(store, &RecordingOptions::microphoneDeviceIDChanged, this, &RecorderCaptureControls::refresh);
    connect(store, &RecordingOptions::cameraDeviceIDChanged, this, &RecorderCaptureControls::refresh);
    // The preview depends on the camera toggle and the chosen device, so either change starts it,
    // restarts it for the other device, or stops it.
    connect(store, &RecordingOptions::cameraChanged, this, &RecorderCaptureControls::syncPreview);
    connect(store, &RecordingOptions::cameraDeviceIDChanged, this, &RecorderCaptureControls::syncPreview);
    // The editor's busy state blocks a take: its changes re-read the view.
    if (m_services.editor)
        connect(m_services.editor, &VideoEditModel::changed, this, &RecorderCaptureControls::refresh);
    // Records the starting selection, so the first change signal is compared with a real value and
    // doesn't count as a new selection by itself. The first showing matches the capture type to
    // it.
    m_lastSelection = session->selectedSource();
    refresh();
}

RecorderCaptureControls::~RecorderCaptureControls() = default;

// Joins the parts that are on: system audio and microphone without camera give "Video + system
// audio + microphone". With all three off, the fixed text is returned instead.
QString RecorderCaptureControls::avSummary(bool systemAudio, bool microphone, bool camera)
{
    QStringList parts;
    if (systemAudio)
        parts << QStringLiteral("system audio");
    if (microphone)
        parts << QStringLiteral("microphone");
    if (camera)
        parts << QStringLiteral("camera overlay");
    if (parts.isEmpty())
        return QStringLiteral("Video only \u00B7 No microphone or system audio");
    return QStringLiteral("Video + ") + parts.join(QStringLiteral(" + "));
}

QString RecorderCaptureControls::captureScopeNote(bool captureWindow, bool hideNotch)
{
    // Tested first because the choice of a window outweighs the notch setting: the note is then
    // the same whether the notch is hidden or not.
    if (captureWindow)
        return QStringLiteral("Only the selected app window is captured.");
    if (hideNotch)
        return QStringLiteral("PierLane windows and floating controls are excluded from capture.");
    return QStringLiteral("PierLane overlays are included. Floating controls hide before capture starts.");
}

bool RecorderCaptureControls::takeInProgress() const
{
    return RecordingSession::isBusy(m_services.session->phase());
}

QList<RecordingSource> RecorderCaptureControls::availableSources() const
{
    // Both the picker's rows and the handler that reads them use this filtered list, so positions
    // refer to sources of the current type and not to the session's full list.
    const auto wanted = m_captureWindow ? RecordingSource::Kind::Type::window : RecordingSource::Kind::Type::display;
    QList<RecordingSource> sources;
    for (const RecordingSource& source : m_services.session->sources())
        if (source.kind.type == wanted)
            sources.append(source);
    return sources;
}

void RecorderCaptureControls::setCaptureWindow(bool window)
{
    // A click on the segment that is already chosen ends here and leaves the selection alone.
    if (m_captureWindow == window)
        return;
    // Must be set before typeChanged(), which looks for sources of the new type through
    // availableSources().
    m_captureWindow = window;
    typeChanged();
    refresh();
}

void RecorderCaptureControls::setShowingOptions(bool showing)
{
    // Opening and closing are immediate here: a layout that jumps is the
    // reduced-motion form, and the full one stays short enough not to need
    // an animation on this toolkit.
    m_showingOptions = showing;
    {
        // The toggle's signal is connected to this very method, so setting it from code without
        // the blocker would call the method a second time.
        const QSignalBlocker block(m_optionsToggle);
        m_optionsToggle->setChecked(showing);
    }
    m_optionsToggle->setArrowType(showing ? Qt::DownArrow : Qt::RightArrow);
    m_options->setVisible(showing);
    // The device pickers are filled only while the options are open, so opening them has to
    // refresh, and m_showingOptions must already be set by then.
    refresh();
}

void RecorderCaptureControls::syncCaptureType()
{
    const std::optional<RecordingSource::Kind>& selected = m_services.session->selectedSource();
    // With nothing selected there is no type to follow, and the one the user last chose stays.
    if (!selected)
        return;
    const bool window = selected->type == RecordingSource::Kind::Type::window;
    if (m_captureWindow != window) {
        // Set directly and not through setCaptureWindow(), because that would run typeChanged(),
        // which can replace the very selection being followed.
        m_captureWindow = window;
        refresh();
    }
}

void RecorderCaptureControls::typeChanged()
{
    // Keeps a selection that is listed under the new type. Otherwise the first listed source takes
    // over: going from a display to windows selects the first window, and with no windows the
    // selection is cleared.
    const QList<RecordingSource> sources = availableSources();
    const std::optional<RecordingSource::Kind>& selected = m_services.session->selectedSource();
    if (selected)
        for (const RecordingSource& source : sources)
            if (source.kind == *selected)
                return;
    m_services.session->setSelectedSource(sources.isEmpty() ? std::nullopt
                                                            : std::optional<RecordingSource::Kind>(sources.first().kind));
}

void RecorderCaptureControls::selectionChanged()
{
    // The session's changed signal also arrives for things other than the selection. Comparing
    // with the last one seen makes sure the capture type moves only when the selection itself did.
    const std::optional<RecordingSource::Kind> selected = m_services.session->selectedSource();
    if (selected == m_lastSelection)
        return;
    m_lastSelection = selected;
    syncCaptureType();
}

void RecorderCaptureControls::syncPreview()
{
    if (!m_services.camera)
        return;
    // Needs the camera option on and no take in progress; any other state stops the preview. The
    // device id may be empty, which stands for the default device.
    if (m_services.options->camera() && !takeInProgress())
        m_services.camera->startPreview(m_services.options->cameraDeviceID());
    else
        m_services.camera->stopPreview();
}

void RecorderCaptureControls::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, for example when a minimised window returns.
    // They leave the type and the preview as they are; only a showing made by the program itself
    // goes on.
    if (event->spontaneous())
        return;
    syncCaptureType();
    syncPreview();
}

void RecorderCaptureControls::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // The counterpart of showEvent(): a hide that comes from the window system doesn't stop the
    // preview, while hiding the page from the program does.
    if (event->spontaneous())
        return;
    if (m_services.camera)
        m_services.camera->stopPreview();
}

void RecorderCaptureControls::fillSources()
{
    const QList<RecordingSource> sources = availableSources();
    const std::optional<RecordingSource::Kind>& selected = m_services.session->selectedSource();
    // Stays raised until the current row is set, so that the picker's handler ignores the whole
    // rebuild.
    m_filling = true;
    m_source->clear();
    m_source->addItem(sources.isEmpty() ? QStringLiteral("No available sources") : QStringLiteral("Choose a source"));
    int current = 0;
    for (int i = 0; i < sources.size(); ++i) {
        // The row's data is the position in the list, which is one less than the row because of
        // the prompt above it. If the second of three displays is selected, i is 1 and row 2
        // becomes current. A selection that isn't listed leaves the prompt showing.
        m_source->addItem(sources.at(i).title, i);
        if (selected && sources.at(i).kind == *selected)
            current = i + 1;
    }
    m_source->setCurrentIndex(current);
    m_filling = false;
}

// Rebuilds a device picker from a freshly fetched list; a missing list function counts as no
// devices. A stored device that isn't connected shows as row 0, and the stored id is not touched,
// so the device is picked again once it is back.
void RecorderCaptureControls::fillDevices(QComboBox* picker, const std::function<QList<CaptureDevice>()>& list,
                                          const std::optional<QString>& chosen, const QString& noDevice)
{
    m_filling = true;
    picker->clear();
    const QList<CaptureDevice> devices = list ? list() : QList<CaptureDevice>();
    // With nothing connected there is no default to stand for either: the
    // picker says so and offers nothing (a stored choice stays stored).
    picker->setEnabled(!devices.isEmpty());
    picker->addItem(devices.isEmpty() ? noDevice : QStringLiteral("System default"), QVariant());
    int current = 0;
    for (const CaptureDevice& device : devices) {
        // Here the row carries the device id itself, so the handler needs no list to look it up
        // in, unlike the source picker.
        picker->addItem(device.name, device.id);
        // The row just added is the last one. With two devices and the second one chosen, the
        // count is 3 by then and row 2 becomes current.
        if (chosen && device.id == *chosen)
            current = picker->count() - 1;
    }
    picker->setCurrentIndex(current);
    m_filling = false;
}

// Brings the whole page in line with the session, the options and the editor's state. It writes to
// widgets and never to the stores, so it can be connected to any of their signals and run
// repeatedly without changing a setting.
void RecorderCaptureControls::refresh()
{
    const RecordingSession& session = *m_services.session;
    const RecordingOptions& options = *m_services.options;
    const bool busy = takeInProgress();
    const bool loading = session.loadingSources();

    m_typeIcon->setPixmap(SymbolCatalog::icon(m_captureWindow ? QStringLiteral("macwindow") : QStringLiteral("display"),
                                              QColor::fromRgbF(0.24f, 0.39f, 0.94f), 14)
                              .pixmap(14, 14));
    m_refresh->setEnabled(!busy && !loading);
    {
        // Silences the group while the segment is checked from code, so the update can't be
        // mistaken for a choice of type.
        const QSignalBlocker block(m_type);
        (m_captureWindow ? m_windowType : m_displayType)->setChecked(true);
    }
    m_displayType->setEnabled(!busy);
    m_windowType->setEnabled(!busy);
    // Looks at sources of both types. With displays known but no windows, the picker stays visible
    // in window mode and reads "No available sources", and the find button stays hidden.
    const bool listed = !session.sources().isEmpty();
    m_source->setVisible(listed);
    m_find->setVisible(!listed);
    if (listed)
        fillSources();
    m_source->setEnabled(!busy && !loading);
    // "&&" is a plain ampersand on a button.
    m_find->setText(loading ? QStringLiteral("Finding sources\u2026") : QStringLiteral("Find displays && windows"));
    m_find->setEnabled(!busy && !loading);

    // Must keep the order and length of the indicators built in the constructor, since the loop
    // below pairs the two by position.
    const bool indicatorOn[] = {session.showsCursor(), options.hideNotch(), options.followMouse(), options.autoZoom()};
    for (int i = 0; i < m_indicators.size(); ++i)
        m_indicators.at(i)->setVisible(indicatorOn[i]);

    // The blocker is what stops a loop: without it, setChecked() would emit toggled and write the
    // value straight back to the store it came from.
    auto set = [](QCheckBox* box, bool on) {
        const QSignalBlocker block(box);
        box->setChecked(on);
    };
    set(m_showPointer, session.showsCursor());
    set(m_drawPointer, session.drawsCursorInEditor());
    // Drawing the pointer in the editor can be chosen only while the pointer is shown. The box
    // keeps its check mark while it is disabled.
    m_drawPointer->setEnabled(session.showsCursor());
    set(m_hideNotch, options.hideNotch());
    set(m_followMouse, options.followMouse());
    set(m_autoZoom, options.autoZoom());
    set(m_systemAudio, options.systemAudio());
    set(m_microphone, options.microphone());
    set(m_camera, options.camera());
    m_microphoneDevice->setVisible(options.microphone());
    // The device list is fetched only when the picker can be seen, that is, with the microphone on
    // and the options open. The camera list below follows the same rule.
    if (options.microphone() && m_showingOptions)
        fillDevices(m_microphoneDevice, m_services.microphones, options.microphoneDeviceID(), noMicrophoneText);
    m_cameraDevice->setVisible(options.camera());
    m_cameraPreview->setVisible(options.camera());
    if (options.camera() && m_showingOptions)
        fillDevices(m_cameraDevice, m_services.cameras, options.cameraDeviceID(), noCameraText);
    m_scopeNote->setText(captureScopeNote(m_captureWindow, options.hideNotch()));
    // Disabling the container disables everything in it, so the toggles and pickers can't be
    // changed during a take. Their own enabled states come back afterwards.
    m_options->setEnabled(!busy);

    // Asked anew at each refresh, as the callback is the only source of this state here. Without a
    // callback the editor counts as idle.
    const bool editorBusy = m_editorBusy && m_editorBusy();
    // All four conditions must hold: a source selected while the list is still loading keeps the
    // button disabled, and the refresh after loading enables it.
    m_record->setEnabled(session.selectedSource().has_value() && !busy && !loading && !editorBusy);
    if (m_permission)
        m_permission->setActionsDisabled(busy);
    m_summary->setText(avSummary(options.systemAudio(), options.microphone(), options.camera()));
}

} // namespace pierlane
