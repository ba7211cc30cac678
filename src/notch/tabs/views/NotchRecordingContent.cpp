#include "notch/tabs/views/NotchRecordingContent.h"

#include "dock/model/DeskTools.h"
#include "dock/model/DockStore.h"
#include "dock/model/PermissionMonitor.h"
#include "notch/tabs/NotchStyle.h"
#include "notch/tabs/views/NotchTabKit.h"
#include "platform/ScreenCapturePermission.h"
#include "recorder/capture/RecordingLastUsed.h"
#include "recorder/capture/RecordingOptions.h"
#include "recorder/capture/RecordingSession.h"
#include "recorder/editor/kit/RecorderStyle.h"
#include "widgets/kit/PierLaneIcon.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>


namespace pierlane {

namespace {

using Primary = NotchRecordingPresentation::Primary;

const QColor recordingRed = QColor::fromRgbF(1.0f, 0.27f, 0.23f);
const QColor recordingOrange = QColor::fromRgbF(1.0f, 0.62f, 0.04f);
const QColor recordingMint = QColor::fromRgbF(0.64f, 0.89f, 0.79f);

} // namespace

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

NotchRecordingPresentation NotchRecordingPresentation::derive(Input input, bool preview)
{
    if (preview) {
        input.phase = RecordingPhase::idle;
        input.error.reset();
    }
    NotchRecordingPresentation made;
    const bool audio = input.microphone || input.systemAudio;
    switch (input.phase) {
    case RecordingPhase::failed:
        made.title = input.statusText.isEmpty() ? QStringLiteral("Recording failed") : input.statusText;
        made.subtitle = input.error.value_or(QStringLiteral("Something went wrong. Try again."));
        made.isFailure = true;
        made.primary = Primary::retry;
        made.showsOpenSettings = input.errorNeedsSettings;
        return made;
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
        made.primary = recording ? Primary::stop : Primary::none;
        made.showsDiscard = recording;
        made.showsTimer = true;
        made.showsMicrophone = audio;
        made.showsCamera = input.camera;
        return made;
    }
    case RecordingPhase::idle:
    case RecordingPhase::ready: break;
    }
    made.title = QStringLiteral("Screen recording");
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

NotchRecordingContent::NotchRecordingContent(DockStore& store, bool preview, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_preview(preview)
    , m_rebuild(new NotchRebuild(this, [this] { return build(); }))
{
    setObjectName(QStringLiteral("PierLane.Notch.Recording"));
    setAttribute(Qt::WA_TranslucentBackground);
    RecordingSession& session = m_store.recording();
    connect(&session, &RecordingSession::phaseChanged, m_rebuild, &NotchRebuild::request);
    connect(&session, &RecordingSession::changed, m_rebuild, &NotchRebuild::request);
    RecordingOptions& options = m_store.recordingOptions();
    for (auto signal : {&RecordingOptions::hideNotchChanged, &RecordingOptions::followMouseChanged,
                        &RecordingOptions::autoZoomChanged, &RecordingOptions::microphoneChanged,
                        &RecordingOptions::systemAudioChanged, &RecordingOptions::cameraChanged})
        connect(&options, signal, m_rebuild, &NotchRebuild::request);
    m_rebuild->now();
}

NotchRecordingPresentation NotchRecordingContent::state() const
{
    const RecordingSession& session = m_store.recording();
    const RecordingOptions& options = m_store.recordingOptions();
    NotchRecordingPresentation::Input input;
    input.phase = session.phase();
    input.statusText = session.statusText();
    input.error = session.error();
    input.errorNeedsSettings = session.errorNeedsSettings();
    input.canQuickStart = m_store.recordingLastUsed().canQuickStart();
    input.microphone = options.microphone();
    input.systemAudio = options.systemAudio();
    input.camera = options.camera();
    return NotchRecordingPresentation::derive(input, m_preview);
}

void NotchRecordingContent::startOrSetup()
{
    if (m_preview)
        return;
    DeskTools* tools = m_store.deskTools;
    const bool started = m_store.recording().quickStart([tools] {
        if (tools)
            tools->showRecorder();
    });
    if (!started && tools)
        tools->showRecorder();
}

QWidget* NotchRecordingContent::build()
{
    const NotchRecordingPresentation shown = state();
    RecordingSession& session = m_store.recording();
    const RecordingPhase phase = session.phase();
    const bool active = NotchRecordingPresentation::active(phase);
    SystemAppearance& appearance = m_store.appearance();

    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addStretch();

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    QString symbol = QStringLiteral("record.circle");
    QColor symbolInk = Qt::white;
    if (shown.isFailure) {
        symbol = QStringLiteral("exclamationmark.triangle.fill");
        symbolInk = recordingOrange;
    } else if (active) {
        symbol = QStringLiteral("record.circle.fill");
        symbolInk = recordingRed;
    }
    auto* icon = new PierLaneIcon(symbol, 20, body);
    QPalette iconPalette = icon->palette();
    iconPalette.setColor(QPalette::WindowText, symbolInk);
    icon->setPalette(iconPalette);
    header->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    QLabel* title = notchText(shown.title, 12, QFont::DemiBold, Qt::white, body);
    title->setObjectName(QStringLiteral("PierLane.Notch.Recording.Title"));
    texts->addWidget(title);
    const bool alarming = shown.isFailure || shown.isWarning;
    QLabel* subtitle = notchText(shown.subtitle, 10, QFont::Normal, alarming ? recordingOrange : NotchStyle::secondary(),
                                 body, alarming ? 4 : 1);
    subtitle->setObjectName(QStringLiteral("PierLane.Notch.Recording.Subtitle"));
    texts->addWidget(subtitle);
    header->addLayout(texts, 1);
    header->addSpacing(6);
    if (shown.showsMicrophone) {
        auto* mic = new PierLaneIcon(QStringLiteral("mic.fill"), 10, body);
        mic->setAccessibleName(QStringLiteral("Microphone recording"));
        mic->setPalette(iconPalette);
        QPalette red = mic->palette();
        red.setColor(QPalette::WindowText, recordingRed);
        mic->setPalette(red);
        header->addWidget(mic);
    }
    if (shown.showsCamera) {
        auto* camera = new PierLaneIcon(QStringLiteral("camera.fill"), 10, body);
        camera->setAccessibleName(QStringLiteral("Camera recording"));
        QPalette red = camera->palette();
        red.setColor(QPalette::WindowText, recordingRed);
        camera->setPalette(red);
        header->addWidget(camera);
    }
    if (shown.showsTimer) {
        QLabel* timer = notchText(RecorderStyle::timecode(session.elapsedSeconds()), 15, QFont::Medium, Qt::white, body);
        QFont mono = timer->font();
        mono.setStyleHint(QFont::Monospace);
        mono.setFamily(QStringLiteral("monospace"));
        timer->setFont(mono);
        timer->setObjectName(QStringLiteral("PierLane.Notch.Recording.Timer"));
        header->addWidget(timer);
    }
    column->addLayout(header);

    if (!shown.isFailure) {
        RecordingOptions& options = m_store.recordingOptions();
        auto* tiles = new QHBoxLayout;
        tiles->setSpacing(8);
        const struct {
            QString title;
            const char* symbol;
            bool on;
            std::function<void()> flip;
        } entries[] = {
            {QStringLiteral("Hide notch"), "rectangle.topthird.inset.filled", options.hideNotch(),
             [&options] { options.setHideNotch(!options.hideNotch()); }},
            {QStringLiteral("Follow mouse"), "cursorarrow.motionlines", options.followMouse(),
             [&options] { options.setFollowMouse(!options.followMouse()); }},
            {QStringLiteral("Auto zoom"), "plus.magnifyingglass", options.autoZoom(),
             [&options] { options.setAutoZoom(!options.autoZoom()); }},
        };
        for (const auto& entry : entries) {
            auto* tile = new NotchPressButton(appearance, QString(), QString(), body);
            const QString tileTitle = entry.title;
            const QString tileSymbol = QString::fromLatin1(entry.symbol);
            const bool on = entry.on;
            tile->setLabelPainter(
                [tileTitle, tileSymbol, on](QPainter& painter, const QRectF& rect, const QColor&) {
                    const QColor ink = on ? QColor(Qt::white) : NotchStyle::secondary();
                    PierLaneIcon::paint(painter, QRectF(rect.left(), rect.top() + 8, rect.width(), 18), tileSymbol, 16, ink);
                    QFont font = painter.font();
                    font.setPixelSize(10);
                    font.setWeight(QFont::Medium);
                    painter.setFont(font);
                    painter.setPen(ink);
                    painter.drawText(QRectF(rect.left(), rect.top() + 33, rect.width(), 14), Qt::AlignCenter, tileTitle);
                    if (on) {
                        painter.setPen(Qt::NoPen);
                        painter.setBrush(recordingMint);
                        painter.drawEllipse(QRectF(rect.right() - 11, rect.top() + 7, 4, 4));
                    }
                },
                QSize(60, 57));
            tile->setFill(on ? QColor::fromRgbF(1, 1, 1, 0.16f) : NotchStyle::control(), 10);
            tile->setFixedHeight(57);
            tile->setAccessibleName(tileTitle);
            tile->setAccessibleDescription(on ? QStringLiteral("On") : QStringLiteral("Off"));
            tile->setToolTip(active ? QStringLiteral("Change before starting a recording") : tileTitle);
            tile->setEnabled(!active && !m_preview);
            connect(tile, &QAbstractButton::clicked, this, entry.flip);
            tiles->addWidget(tile, 1);
        }
        column->addLayout(tiles);
    }

    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    const bool stopping = phase == RecordingPhase::stopping;
    auto pill = [&](const QString& text, const QString& pillSymbol, std::optional<QColor> tint, bool fixed,
                    std::function<void()> action) {
        auto* button = new NotchPressButton(appearance, text, pillSymbol, body);
        button->setFontSize(11, QFont::DemiBold);
        button->setLabelPadding(fixed ? 12 : 8);
        button->setFixedHeight(30);
        if (tint) {
            QColor fill = *tint;
            fill.setAlphaF(0.2f);
            button->setFill(fill);
            button->setInk(*tint);
        } else {
            button->setFill(NotchStyle::control());
        }
        button->setEnabled(!stopping);
        connect(button, &QAbstractButton::clicked, this, [this, action = std::move(action)] {
            if (!m_preview)
                action();
        });
        actions->addWidget(button, fixed ? 0 : 1);
    };
    switch (shown.primary) {
    case Primary::record: pill(QStringLiteral("Record"), QStringLiteral("record.circle"), recordingRed, false, [this] { startOrSetup(); }); break;
    case Primary::retry: pill(QStringLiteral("Retry"), QStringLiteral("arrow.clockwise"), recordingRed, false, [this] { startOrSetup(); }); break;
    case Primary::stop: pill(QStringLiteral("Stop"), QStringLiteral("stop.fill"), recordingRed, false, [this] { m_store.recording().stop(); }); break;
    case Primary::cancel: pill(QStringLiteral("Cancel"), QStringLiteral("xmark"), recordingRed, false, [this] { m_store.recording().stop(); }); break;
    case Primary::none: break;
    }
    if (shown.showsDiscard)
        pill(QStringLiteral("Discard"), QStringLiteral("trash"), recordingOrange, true, [this] { m_store.recording().discard(); });
    if (shown.showsOpenSettings) {
        pill(QStringLiteral("Open Settings"), QStringLiteral("gearshape"), std::nullopt, false, [this] {
            if (PermissionMonitor* permissions = m_store.permissions(); permissions && permissions->screenCapture())
                permissions->screenCapture()->openSettings();
        });
    } else if (shown.primary == Primary::record || shown.primary == Primary::retry || shown.primary == Primary::cancel) {
        pill(active ? QStringLiteral("Open recorder") : QStringLiteral("Choose source"),
             QStringLiteral("rectangle.on.rectangle"), std::nullopt, false, [this] {
                 if (m_store.deskTools)
                     m_store.deskTools->showRecorder();
             });
    }
    column->addLayout(actions);
    column->addStretch();
    return body;
}

} // namespace pierlane
