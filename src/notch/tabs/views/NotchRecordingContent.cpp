/*
 * Shows the screen recorder's state in the notch and passes clicks on to the recorder. state()
 * gathers the session, the options and the last used source into one input, derive() turns that
 * into texts, flags and a single primary action, and refresh() writes the result into widgets that
 * build() made once. Clicks don't alter the widgets themselves: they act on the session or the
 * options, whose signals lead back to refresh(). The tiles and pills are matched by position
 * between build() and refresh(), so both orders have to stay in step.
 */
#include "notch/tabs/views/NotchRecordingContent.h"

#include "dock/model/DeskTools.h"
#include "dock/model/PermissionMonitor.h"
#include "notch/tabs/NotchStyle.h"
#include "notch/tabs/views/NotchTabKit.h"
#include "platform/ScreenCapturePermission.h"
#include "platform/SystemAppearance.h"
#include "recorder/capture/RecorderServices.h"
#include "recorder/capture/RecordingLastUsed.h"
#include "recorder/capture/RecordingOptions.h"
#include "recorder/capture/RecordingSession.h"
#include "recorder/editor/kit/RecorderStyle.h"
#include "widgets/kit/PierLaneIcon.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>


namespace pierlane {

namespace {

using Primary = NotchRecordingPresentation::Primary;

// Red marks a running take and the main pills, orange a failure, a warning and Discard, mint the
// dot of an option that is on.
const QColor recordingRed = QColor::fromRgbF(1.0f, 0.27f, 0.23f);
const QColor recordingOrange = QColor::fromRgbF(1.0f, 0.62f, 0.04f);
const QColor recordingMint = QColor::fromRgbF(0.64f, 0.89f, 0.79f);

} // namespace

// True from the first preparation until the take is saved, which is the time the option tiles are
// locked. A phase not listed counts as inactive.
bool NotchRecordingPresentation::active(RecordingPhase phase)
{
    switch (phase) {
    case RecordingPhase::preparing:
    case RecordingPhase::countdown:
    case RecordingPhase::starting:
    case RecordingPhase::recording:
    case RecordingPhase::stopping: return true;
    default: return false;
    }
}

// Works on its own copy of the input and touches no widget or recorder, so equal inputs give equal
// results.
NotchRecordingPresentation NotchRecordingPresentation::derive(Input input, bool preview)
{
    // A preview stands still: whatever the session does, it shows the idle texts, and a pending
    // error is dropped so that no warning appears either.
    if (preview) {
        input.phase = RecordingPhase::idle;
        input.error.reset();
    }
    NotchRecordingPresentation made;
    // One indicator serves both sound sources: system audio without a microphone lights it too.
    const bool audio = input.microphone || input.systemAudio;
    switch (input.phase) {
    case RecordingPhase::failed:
        // The session's own words come first; the fixed texts stand in when it has an empty status
        // or no error text.
        made.title = input.statusText.isEmpty() ? QStringLiteral("Recording failed") : input.statusText;
        made.subtitle = input.error.value_or(QStringLiteral("Something went wrong. Try again."));
        made.isFailure = true;
        made.primary = Primary::retry;
        made.showsOpenSettings = input.errorNeedsSettings;
        return made;
    // The three steps before a take look alike but for the session's status text, and all offer
    // Cancel, which the subtitle names.
    case RecordingPhase::preparing:
    case RecordingPhase::countdown:
    case RecordingPhase::starting:
        made.title = input.statusText;
        made.subtitle = QStringLiteral("Click Cancel to abort");
        made.primary = Primary::cancel;
        return made;
    case RecordingPhase::recording:
    case RecordingPhase::stopping: {
        // A take that is being saved keeps its timer and indicators.
        const bool recording = input.phase == RecordingPhase::recording;
        made.title = input.statusText;
        made.subtitle = recording ? QStringLiteral("Stop to save, or discard to throw it away")
                                  : QStringLiteral("Saving the recording…");
        // While saving there is no primary action and no Discard, so a take can't be stopped twice
        // or thrown away half saved from here.
        made.primary = recording ? Primary::stop : Primary::none;
        made.showsDiscard = recording;
        made.showsTimer = true;
        made.showsMicrophone = audio;
        made.showsCamera = input.camera;
        return made;
    }
    // Both leave the switch for the common texts below. As there is no default, a compiler that
    // checks switches can point out a phase left without a case.
    case RecordingPhase::idle:
    case RecordingPhase::ready: break;
    }
    made.title = QStringLiteral("Screen recording");
    // An error outside the failed phase is only a warning: its text replaces the hint, while
    // Record and the option tiles stay.
    if (input.error) {
        made.subtitle = *input.error;
        made.isWarning = true;
        made.showsOpenSettings = input.errorNeedsSettings;
    } else {
        made.subtitle = input.canQuickStart ? QStringLiteral("Record starts with your last source.")
                                            : QStringLiteral("Pick a source to start.");
    }
    made.primary = Primary::record;
    return made;
}

NotchRecordingContent::NotchRecordingContent(SystemAppearance& appearance, PermissionMonitor* permissions,
                                             DeskToolsAccess* deskTools, RecorderServices& recorder, bool preview,
                                             QWidget* parent)
    : QWidget(parent)
    , m_appearance(appearance)
    , m_permissions(permissions)
    , m_deskTools(deskTools)
    , m_recorder(recorder)
    , m_preview(preview)
{
    setObjectName(QStringLiteral("PierLane.Notch.Recording"));
    setAttribute(Qt::WA_TranslucentBackground);
    // Has to come before the connections and the first refresh(), which uses the widgets without
    // checking them.
    build();
    RecordingSession& session = m_recorder.session();
    connect(&session, &RecordingSession::phaseChanged, this, &NotchRecordingContent::refresh);
    connect(&session, &RecordingSession::changed, this, &NotchRecordingContent::refresh);
    RecordingOptions& options = m_recorder.options();
    // The microphone, system audio and camera have no tile, but they decide the indicators shown
    // during a take, so they refresh as well. The signals can share one list because their types
    // are the same.
    for (auto signal : {&RecordingOptions::hideNotchChanged, &RecordingOptions::followMouseChanged,
                        &RecordingOptions::autoZoomChanged, &RecordingOptions::microphoneChanged,
                        &RecordingOptions::systemAudioChanged, &RecordingOptions::cameraChanged})
        connect(&options, signal, this, &NotchRecordingContent::refresh);
    // build() leaves the texts empty and every pill in place; this first pass brings them to the
    // present state.
    refresh();
}

// Reads everything anew on each call and caches nothing, so refresh() may run at any time and
// after any signal.
NotchRecordingPresentation NotchRecordingContent::state() const
{
    const RecordingSession& session = m_recorder.session();
    const RecordingOptions& options = m_recorder.options();
    NotchRecordingPresentation::Input input;
    input.phase = session.phase();
    input.statusText = session.statusText();
    input.error = session.error();
    input.errorNeedsSettings = session.errorNeedsSettings();
    input.canQuickStart = m_recorder.lastUsed().canQuickStart();
    input.microphone = options.microphone();
    input.systemAudio = options.systemAudio();
    input.camera = options.camera();
    return NotchRecordingPresentation::derive(input, m_preview);
}

// Record and Retry both come here: start at once with the last source if the session can, else
// open the recorder to pick one.
void NotchRecordingContent::startOrSetup()
{
    if (m_preview)
        return;
    DeskTools* tools = DeskToolsAccess::of(m_deskTools);
    // The recorder can be opened from two places: by the session through this callback, or below
    // when quickStart returns false. The callback holds a plain pointer, so the tools have to live
    // as long as the session may call it. Without tools a start that fails opens nothing.
    const bool started = m_recorder.session().quickStart([tools] {
        if (tools)
            tools->showRecorder();
    });
    if (!started && tools)
        tools->showRecorder();
}

namespace {

void setInk(QWidget* widget, const QColor& ink)
{
    // Changes a copy of the widget's palette and sets it back, so its other colours stay.
    // WindowText is the role Qt's labels draw their text in.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, ink);
    widget->setPalette(palette);
}

} // namespace

NotchPressButton* NotchRecordingContent::makePill(const QString& text, const QString& symbol,
                                                  std::optional<QColor> tint, bool fixed, std::function<void()> action)
{
    auto* button = new NotchPressButton(m_appearance, text, symbol, this);
    button->setFontSize(11, QFont::DemiBold);
    // A fixed pill gets no share of the row's spare width, so it brings wider padding of its own;
    // the row's stretch factors in build() do the rest.
    button->setLabelPadding(fixed ? 12 : 8);
    button->setFixedHeight(30);
    // A tint colours the label in full and the fill at a fifth of its strength. Without one, the
    // pill takes the neutral control fill and keeps the button's own ink.
    if (tint) {
        QColor fill = *tint;
        fill.setAlphaF(0.2f);
        button->setFill(fill);
        button->setInk(*tint);
    } else {
        button->setFill(NotchStyle::control());
    }
    // The preview test wraps every action in one place, so a pill added later through this method
    // is inert in a preview without a test of its own.
    connect(button, &QAbstractButton::clicked, this, [this, action = std::move(action)] {
        if (!m_preview)
            action();
    });
    return button;
}

// Makes each widget once, whatever the state; texts, colours and visibility are left to refresh().
// To be called once, from the constructor, as it installs the widget's layout.
void NotchRecordingContent::build()
{
    SystemAppearance& appearance = m_appearance;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // Together with the stretch at the end, this keeps the content centred vertically when there
    // is height to spare.
    column->addStretch();

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    m_symbol = new PierLaneIcon(QStringLiteral("record.circle"), 20, this);
    header->addWidget(m_symbol);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    m_title = notchText(QString(), 12, QFont::DemiBold, Qt::white, this);
    m_title->setObjectName(QStringLiteral("PierLane.Notch.Recording.Title"));
    texts->addWidget(m_title);
    m_subtitle = notchText(QString(), 10, QFont::Normal, NotchStyle::secondary(), this);
    m_subtitle->setObjectName(QStringLiteral("PierLane.Notch.Recording.Subtitle"));
    texts->addWidget(m_subtitle);
    // The texts take all the spare width, which pushes the indicators and the timer to the right
    // edge.
    header->addLayout(texts, 1);
    header->addSpacing(6);
    m_microphone = new PierLaneIcon(QStringLiteral("mic.fill"), 10, this);
    m_microphone->setAccessibleName(QStringLiteral("Microphone recording"));
    setInk(m_microphone, recordingRed);
    header->addWidget(m_microphone);
    m_camera = new PierLaneIcon(QStringLiteral("camera.fill"), 10, this);
    m_camera->setAccessibleName(QStringLiteral("Camera recording"));
    setInk(m_camera, recordingRed);
    header->addWidget(m_camera);
    m_timer = notchDigits(QString(), 15, QFont::Medium, Qt::white, this);
    QFont mono = m_timer->font();
    // Digits of equal width keep the timer from shifting as it counts. The hint steers Qt to a
    // fixed-width font where no family has the name set below.
    mono.setStyleHint(QFont::Monospace);
    mono.setFamily(QStringLiteral("monospace"));
    m_timer->setFont(mono);
    m_timer->setObjectName(QStringLiteral("PierLane.Notch.Recording.Timer"));
    header->addWidget(m_timer);
    column->addLayout(header);

    // One holder for the three tiles, so that a failure can hide them all with a single call.
    m_options = new QWidget(this);
    m_options->setAttribute(Qt::WA_TranslucentBackground);
    auto* tiles = new QHBoxLayout(m_options);
    tiles->setContentsMargins(0, 0, 0, 0);
    tiles->setSpacing(8);
    RecordingOptions& options = m_recorder.options();
    // One row per tile: its title, its symbol, how to read the option and how to flip it. The
    // order is that of the on[] array in refresh(). The functions refer to the recorder's options
    // object, not to anything local, so they work after build() returns for as long as the
    // recorder lives.
    const struct {
        QString title;
        const char* symbol;
        std::function<bool()> on;
        std::function<void()> flip;
    } entries[] = {
        {QStringLiteral("Hide notch"), "rectangle.topthird.inset.filled", [&options] { return options.hideNotch(); },
         [&options] { options.setHideNotch(!options.hideNotch()); }},
        {QStringLiteral("Follow mouse"), "cursorarrow.motionlines", [&options] { return options.followMouse(); },
         [&options] { options.setFollowMouse(!options.followMouse()); }},
        {QStringLiteral("Auto zoom"), "plus.magnifyingglass", [&options] { return options.autoZoom(); },
         [&options] { options.setAutoZoom(!options.autoZoom()); }},
    };
    for (const auto& entry : entries) {
        auto* tile = new NotchPressButton(appearance, QString(), QString(), m_options);
        // Copies for the painter below, which outlives the table: the entries are gone once
        // build() returns.
        const QString tileTitle = entry.title;
        const QString tileSymbol = QString::fromLatin1(entry.symbol);
        // The tile draws the option as it is at each paint.
        tile->setLabelPainter(
            [tileTitle, tileSymbol, on = entry.on](QPainter& painter, const QRectF& rect, const QColor&) {
                const bool isOn = on();
                // The painter chooses its ink by the option and leaves the colour it is handed
                // unused.
                const QColor ink = isOn ? QColor(Qt::white) : NotchStyle::secondary();
                // From the top of a rectangle 57 high, the symbol takes 8 to 26 and the title 33
                // to 47, which leaves 10 below.
                PierLaneIcon::paint(painter, QRectF(rect.left(), rect.top() + 8, rect.width(), 18), tileSymbol, 16, ink);
                QFont font = painter.font();
                font.setPixelSize(10);
                font.setWeight(QFont::Medium);
                painter.setFont(font);
                painter.setPen(ink);
                painter.drawText(QRectF(rect.left(), rect.top() + 33, rect.width(), 14), Qt::AlignCenter, tileTitle);
                if (isOn) {
                    painter.setPen(Qt::NoPen);
                    painter.setBrush(recordingMint);
                    // A dot 4 wide whose left side lies 11 in from the right edge, so 7 remain
                    // beside it as well as above it.
                    painter.drawEllipse(QRectF(rect.right() - 11, rect.top() + 7, 4, 4));
                }
            },
            QSize(60, 57));
        tile->setFixedHeight(57);
        tile->setAccessibleName(tileTitle);
        // Flipping only sets the option; the option's change signal then runs refresh(), which
        // updates the fill and the spoken state.
        connect(tile, &QAbstractButton::clicked, this, entry.flip);
        tiles->addWidget(tile, 1);
        m_tiles.append(tile);
    }
    column->addWidget(m_options);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    // The tools are looked up at each click rather than once here, and a click does nothing when
    // there are none.
    const auto source = [this] {
        if (DeskTools* tools = DeskToolsAccess::of(m_deskTools))
            tools->showRecorder();
    };
    // Shared by Stop and Cancel: the session gets the same call, and what differs is the phase it
    // arrives in.
    const auto stop = [this] { m_recorder.session().stop(); };
    // The order has to follow the Pill enumeration, by which the pills are looked up, and the
    // visible[] array in refresh(): Record, Retry, Stop, Cancel, Discard, Open Settings, source.
    m_pills = {
        makePill(QStringLiteral("Record"), QStringLiteral("record.circle"), recordingRed, false, [this] { startOrSetup(); }),
        makePill(QStringLiteral("Retry"), QStringLiteral("arrow.clockwise"), recordingRed, false, [this] { startOrSetup(); }),
        makePill(QStringLiteral("Stop"), QStringLiteral("stop.fill"), recordingRed, false, stop),
        makePill(QStringLiteral("Cancel"), QStringLiteral("xmark"), recordingRed, false, stop),
        makePill(QStringLiteral("Discard"), QStringLiteral("trash"), recordingOrange, true,
                 [this] { m_recorder.session().discard(); }),
        makePill(QStringLiteral("Open Settings"), QStringLiteral("gearshape"), std::nullopt, false,
                 [this] {
                     // Checked at the click, not when the pill is made: both the monitor and its
                     // screen capture part may be absent, and then nothing happens.
                     if (PermissionMonitor* permissions = m_permissions; permissions && permissions->screenCapture())
                         permissions->screenCapture()->openSettings();
                 }),
        makePill(QStringLiteral("Choose source"), QStringLiteral("rectangle.on.rectangle"), std::nullopt, false, source),
    };
    // All pills stand in the row at once, and the layout gives hidden ones no room. The visible
    // ones share the width equally, except Discard, which with a stretch of 0 stays at its own
    // size.
    for (NotchPressButton* pill : std::as_const(m_pills))
        actions->addWidget(pill, pill == m_pills.at(int(Pill::discard)) ? 0 : 1);
    column->addLayout(actions);
    column->addStretch();
}

// Writes the whole state into the widgets on each call instead of tracking what changed, so
// calling it twice does no harm and a missed step is made good by the next signal.
void NotchRecordingContent::refresh()
{
    const NotchRecordingPresentation shown = state();
    RecordingSession& session = m_recorder.session();
    const RecordingPhase phase = session.phase();
    const bool active = NotchRecordingPresentation::active(phase);

    QString symbol = QStringLiteral("record.circle");
    QColor symbolInk = Qt::white;
    // A failed phase isn't an active one, so the two branches never compete; an idle recorder
    // keeps the white outline symbol.
    if (shown.isFailure) {
        symbol = QStringLiteral("exclamationmark.triangle.fill");
        symbolInk = recordingOrange;
    } else if (active) {
        symbol = QStringLiteral("record.circle.fill");
        symbolInk = recordingRed;
    }
    m_symbol->setSymbol(symbol);
    setInk(m_symbol, symbolInk);
    m_title->setText(shown.title);
    const bool alarming = shown.isFailure || shown.isWarning;
    m_subtitle->setText(shown.subtitle);
    setInk(m_subtitle, alarming ? recordingOrange : NotchStyle::secondary());
    m_subtitle->setWordWrap(alarming);
    // An error text may wrap, but only to about four lines, so it can't push the pills away: at a
    // line spacing of 12 the limit is 12 * 4 + 2 = 50. Ordinary subtitles get the limit lifted
    // again.
    m_subtitle->setMaximumHeight(alarming ? QFontMetrics(m_subtitle->font()).lineSpacing() * 4 + 2 : QWIDGETSIZE_MAX);
    m_microphone->setVisible(shown.showsMicrophone);
    m_camera->setVisible(shown.showsCamera);
    m_timer->setVisible(shown.showsTimer);
    // The text is set only while the timer is shown, so a hidden timer doesn't count.
    if (shown.showsTimer) {
        // The elapsed time rolls its changed digits upward as it counts,
        // unless motion is reduced.
        m_timer->setCountingText(RecorderStyle::timecode(session.elapsedSeconds()), false,
                                 m_appearance.reduceMotion());
    }

    m_options->setVisible(!shown.isFailure);
    const RecordingOptions& options = m_recorder.options();
    // In the order of the tiles made in build(); a tile added there needs its value here, as the
    // loop runs over the tiles.
    const bool on[] = {options.hideNotch(), options.followMouse(), options.autoZoom()};
    for (int i = 0; i < m_tiles.size(); ++i) {
        NotchPressButton* tile = m_tiles.at(i);
        tile->setFill(on[i] ? QColor::fromRgbF(1, 1, 1, 0.16f) : NotchStyle::control(), 10);
        // The dot and the brighter fill are only painted, so the state is put into words for
        // assistive technology too.
        tile->setAccessibleDescription(on[i] ? QStringLiteral("On") : QStringLiteral("Off"));
        // During a take the tip explains why the tile is locked; otherwise it repeats the title,
        // which was stored as the accessible name.
        tile->setToolTip(active ? QStringLiteral("Change before starting a recording") : tile->accessibleName());
        tile->setEnabled(!active && !m_preview);
        // The label painter reads the option itself while painting, so a changed option shows only
        // after a repaint.
        tile->update();
    }

    const auto pill = [this](Pill which) { return m_pills.at(int(which)); };
    // Picking another source is offered where it can help, and gives way to Open Settings when a
    // permission is the obstacle. An idle recorder shows Record and the source pill, a failure
    // that needs settings shows Retry and Open Settings, and a running take shows Stop and
    // Discard.
    const bool offersSource = !shown.showsOpenSettings
                              && (shown.primary == Primary::record || shown.primary == Primary::retry
                                  || shown.primary == Primary::cancel);
    // One entry per pill, in the order of m_pills; the loop below reads it by the same index.
    const bool visible[] = {
        shown.primary == Primary::record, shown.primary == Primary::retry, shown.primary == Primary::stop,
        shown.primary == Primary::cancel, shown.showsDiscard,           shown.showsOpenSettings,
        offersSource,
    };
    // In an active phase the source pill accompanies only Cancel, when the source is already
    // chosen, so it speaks of opening the recorder instead.
    const QString sourceText = active ? QStringLiteral("Open recorder") : QStringLiteral("Choose source");
    pill(Pill::source)->setText(sourceText);
    pill(Pill::source)->setAccessibleName(sourceText);
    // While the take is being saved every pill is disabled, so no further command reaches the
    // session from here until its phase changes and refresh() runs again.
    const bool stopping = phase == RecordingPhase::stopping;
    for (int i = 0; i < m_pills.size(); ++i) {
        m_pills.at(i)->setVisible(visible[i]);
        m_pills.at(i)->setEnabled(!stopping);
    }
}
} // namespace pierlane
