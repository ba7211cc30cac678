/*
 * Shows the camera tab and keeps the camera tied to whether the tab can be seen. Show events and
 * setLive() feed one visibility answer to the model; hiding and destruction stop it outright. When
 * the model signals a change, NotchRebuild calls build(), which reads the phase afresh and makes a
 * whole new body instead of patching the old one. What must outlast a body, such as the mirror
 * choice, is therefore kept in the content widget. The buttons act on the model, not on the
 * widgets around them.
 */
#include "notch/tabs/views/NotchCameraContent.h"

#include "dock/model/DockStore.h"
#include "dock/model/OnboardingPermission.h"
#include "notch/tabs/NotchCameraModel.h"
#include "notch/tabs/NotchStyle.h"
#include "notch/tabs/views/NotchTabKit.h"
#include "platform/PermissionSettingsHandoff.h"
#include "recorder/capture/RecorderServices.h"
#include "widgets/kit/PierLaneIcon.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace pierlane {

namespace {

using Phase = NotchCameraModel::Phase;

// Handed to the model by every stop() in this file, so hiding the tab, turning the camera off and
// cancelling a start all give the same reason.
const QString cameraOff = QStringLiteral("Camera off. Nothing was recorded.");

// Used when the constructor gets no model. The result keeps pointers to the notifications and to
// the recorder's camera and device list, so both objects must outlive the model.
std::unique_ptr<NotchCameraModel> storeCameraModel(DockStore& store, AppNotifications& notifications,
                                                   RecorderServices& recorder)
{
    NotchCameraModel::Environment environment;
    CameraCapture* camera = &recorder.camera();
    CaptureDevices* devices = &recorder.captureDevices();
    // The pointers are captured by value because the factory runs after this function has
    // returned. Each call makes a new capture over the same camera and device list.
    environment.captureFactory = [camera, devices] { return std::make_unique<NotchCameraCapture>(*camera, *devices); };
    environment.presentationMode = store.presentationMode;
    environment.session = recorder.loginSession();
    environment.notifications = &notifications;
    return std::make_unique<NotchCameraModel>(std::move(environment));
}

} // namespace

NotchCameraPreview::NotchCameraPreview(NotchCameraCapturing& capture, QWidget* parent)
    : QWidget(parent)
    , m_capture(capture)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // update() only marks the widget for painting, and Qt merges several marks into one paint.
    // Frames that arrive faster than the screen is drawn are therefore skipped, not queued, since
    // paintEvent() asks for the latest one.
    connect(&m_capture, &NotchCameraCapturing::frameReady, this, qOverload<>(&QWidget::update));
}

void NotchCameraPreview::setMirrored(bool mirrored)
{
    m_mirrored = mirrored;
    setAccessibleName(mirrored ? QStringLiteral("Live mirrored camera preview") : QStringLiteral("Live camera preview"));
    update();
}

void NotchCameraPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 10, 10);
    painter.setClipPath(clip);
    const QImage frame = m_capture.latestFrame();
    // Before the first frame there is nothing to draw, and the translucent background leaves the
    // area clear.
    if (frame.isNull())
        return;
    // The whole picture, letterboxed inside the rounded clip.
    const QSizeF fitted = QSizeF(frame.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    // Half of the spare space goes on each side. A 1280 by 720 frame in a 300 by 200 view is
    // fitted to 300 by 168.75, so it starts at x 0 and y 15.625.
    const QRectF target(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    if (m_mirrored) {
        // The two steps together send x to width - x: in a view 300 wide, 40 lands on 260. The
        // order matters, as scaling first would put the picture off the left edge. The target is
        // centred, so the flipped picture covers the same area.
        painter.translate(width(), 0);
        painter.scale(-1, 1);
    }
    painter.drawImage(target, frame);
}

NotchCameraContent::NotchCameraContent(DockStore& store, SystemAppearance& appearance, AppNotifications& notifications,
                                       PermissionSettingsHandoff& permissionHandoff, RecorderServices& recorder,
                                       bool preview, bool live, std::unique_ptr<NotchCameraModel> model,
                                       QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_appearance(appearance)
    , m_permissionHandoff(permissionHandoff)
    , m_preview(preview)
    , m_live(live)
    , m_model(model ? std::move(model) : storeCameraModel(store, notifications, recorder))
    , m_rebuild(new NotchRebuild(this, [this] { return build(); }))
{
    setObjectName(QStringLiteral("PierLane.Notch.Camera"));
    setAttribute(Qt::WA_TranslucentBackground);
    connect(m_model.get(), &NotchCameraModel::changed, m_rebuild, &NotchRebuild::request);
    // Makes the first body here, so the tab has content before the model signals anything. The
    // camera is not involved yet, as m_mounted stays false until the first show event.
    m_rebuild->now();
}

NotchCameraContent::~NotchCameraContent()
{
    // Leaving the screen turns the camera off before the view goes.
    m_model->setVisibleFlag(false);
    // Possible here because members are destroyed after this body has run, so the model still
    // exists.
    m_model->stop(cameraOff);
}

void NotchCameraContent::setLive(bool live)
{
    if (live == m_live)
        return;
    // Stored before followVisibility(), which reads it. The rebuild is requested as well because
    // build() enables or disables the body by this flag, whatever the model does.
    m_live = live;
    followVisibility();
    m_rebuild->request();
}

void NotchCameraContent::presentationModeChanged(bool on)
{
    // The model hears of the switch first, so that the rebuild reads the phase it has moved to.
    // build() asks the store for the mode and does not see `on`, so the store must already report
    // the new mode by then.
    m_model->presentationModeChanged(on);
    // The start button and the sentence follow the mode either way.
    m_rebuild->request();
}

void NotchCameraContent::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_mounted = true;
    followVisibility();
}

void NotchCameraContent::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Cleared so that a later setLive(true) on a hidden tab still gives the model false. The
    // camera can then come back into play after the next show event.
    m_mounted = false;
    m_model->setVisibleFlag(false);
    m_model->stop(cameraOff);
}

void NotchCameraContent::followVisibility()
{
    // Shown and live must both hold; either one alone counts as not visible. The preview flag is
    // passed separately and does not change the first answer.
    m_model->setVisible(m_mounted && m_live, m_preview);
}

// Returns a new body parented to this widget, in one of two forms: picture and side column while
// starting or live, title, sentence and buttons in every other phase.
QWidget* NotchCameraContent::build()
{
    SystemAppearance& appearance = m_appearance;
    const Phase phase = m_model->phase();
    const bool interactive = m_live && !m_preview;
    const bool presenting = m_store.presentationMode && m_store.presentationMode();
    auto* body = new QWidget(this);
    // Qt keeps children of a disabled parent disabled even when they are enabled themselves, so
    // this one call overrules each setEnabled(true) below.
    body->setEnabled(interactive);

    if (phase == Phase::starting || phase == Phase::live) {
        const bool live = phase == Phase::live;
        auto* row = new QHBoxLayout(body);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(12);
        auto* picture = new NotchCameraPreview(m_model->captureSource(), body);
        picture->setObjectName(QStringLiteral("PierLane.Notch.Camera.Preview"));
        // A new preview starts out mirrored, so the user's choice has to be applied again after
        // each rebuild.
        picture->setMirrored(m_mirrored);
        picture->setVisible(true);
        auto* stack = new QVBoxLayout;
        stack->addWidget(picture, 1);
        if (!live) {
            QLabel* starting = notchText(QStringLiteral("…"), 12, QFont::Normal, NotchStyle::secondary(), body);
            starting->setAccessibleName(QStringLiteral("Starting camera"));
            starting->setAlignment(Qt::AlignCenter);
            stack->addWidget(starting);
        }
        row->addLayout(stack, 1);
        auto* side = new QWidget(body);
        // The fixed column leaves the rest to the picture: a body 400 wide gives it 400 - 12 - 124
        // = 264.
        side->setFixedWidth(124);
        auto* column = new QVBoxLayout(side);
        column->setContentsMargins(0, 8, 0, 8);
        column->setSpacing(8);
        auto* status = new QHBoxLayout;
        status->setSpacing(4);
        if (live) {
            QLabel* dot = notchText(QStringLiteral("●"), 5, QFont::Normal, QColor::fromRgbF(0.2f, 0.8f, 0.35f), side);
            status->addWidget(dot);
        }
        QLabel* state = notchText(live ? QStringLiteral("Camera on") : QStringLiteral("Starting…"), 12, QFont::DemiBold,
                                  Qt::white, side);
        state->setObjectName(QStringLiteral("PierLane.Notch.Camera.Status"));
        status->addWidget(state);
        status->addStretch();
        column->addLayout(status);
        if (const std::optional<QString>& name = m_model->cameraName()) {
            QLabel* camera = notchText(*name, 10, QFont::Normal, NotchStyle::secondary(), side, 2);
            camera->setToolTip(*name);
            column->addWidget(camera);
        }
        column->addWidget(notchText(QStringLiteral("No audio or recording."), 10, QFont::Normal, NotchStyle::secondary(), side));
        auto* mirror = new QCheckBox(QStringLiteral("Mirror"), side);
        mirror->setObjectName(QStringLiteral("PierLane.Notch.Camera.Mirror"));
        // Set before the signal is connected, so restoring the choice does not run the handler.
        mirror->setChecked(m_mirrored);
        mirror->setEnabled(live);
        mirror->setToolTip(QStringLiteral("Flip the preview horizontally"));
        QPalette palette = mirror->palette();
        palette.setColor(QPalette::WindowText, Qt::white);
        mirror->setPalette(palette);
        // Flips the existing picture without a rebuild and stores the choice for the next body.
        // The captured picture belongs to the same body as the checkbox, so the two go together.
        connect(mirror, &QCheckBox::toggled, this, [this, picture](bool on) {
            m_mirrored = on;
            picture->setMirrored(on);
        });
        column->addWidget(mirror);
        column->addStretch();
        auto* off = new NotchPressButton(appearance, live ? QStringLiteral("Turn off") : QStringLiteral("Cancel"),
                                         QStringLiteral("video.slash"), side);
        off->setObjectName(QStringLiteral("PierLane.Notch.Camera.Off"));
        off->setFontSize(12);
        off->setMinimumHeight(28);
        connect(off, &QAbstractButton::clicked, this, [this] { m_model->stop(cameraOff); });
        column->addWidget(off, 0, Qt::AlignLeft);
        row->addWidget(side);
        return body;
    }

    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* title = new QHBoxLayout;
    title->setSpacing(8);
    auto* icon = new PierLaneIcon(QStringLiteral("video.slash"), 14, body);
    QPalette iconPalette = icon->palette();
    iconPalette.setColor(QPalette::WindowText, NotchStyle::secondary());
    icon->setPalette(iconPalette);
    title->addWidget(icon);
    title->addWidget(notchText(QStringLiteral("Camera mirror"), 14, QFont::DemiBold, Qt::white, body));
    title->addStretch();
    column->addLayout(title);
    QString sentence = m_model->detail();
    // The preview sentence wins over the presentation one, and both win over the model's own text.
    if (m_preview)
        sentence = QStringLiteral("Camera stays off in previews.");
    else if (presenting)
        sentence = QStringLiteral("Camera is off for presentation privacy.");
    QLabel* detail = notchText(sentence, 12, QFont::Normal, NotchStyle::secondary(), body, 3);
    detail->setObjectName(QStringLiteral("PierLane.Notch.Camera.Detail"));
    column->addWidget(detail);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    const bool blocked = m_model->permissionBlocked() || phase == Phase::blocked;
    // The capture devices are chosen in the desktop's sound settings, when a
    // program for them is installed; without one there is nothing to open.
    const std::optional<SettingsTarget> captureSettings = soundSettingsTarget(
        [handoff = &m_permissionHandoff](const QString& id) { return handoff->isInstalled(id); });
    if (blocked && captureSettings) {
        auto* settings = new NotchPressButton(appearance, QStringLiteral("Sound Settings…"), QString(), body);
        settings->setObjectName(QStringLiteral("PierLane.Notch.Camera.Settings"));
        settings->setFontSize(12);
        settings->setMinimumHeight(28);
        settings->setEnabled(!m_preview);
        // The target is copied into the handler because the optional is local to build().
        // Visibility is checked again at the click, as it may have changed since the button was
        // made.
        connect(settings, &QAbstractButton::clicked, this, [this, target = *captureSettings] {
            if (m_model->visible() && !m_preview)
                m_permissionHandoff.open(target);
        });
        buttons->addWidget(settings);
    }
    // A blocked camera gets no start button, except that a request still in progress keeps its
    // Cancel. Blocked, not requesting and without a settings program, the row stays empty and the
    // sentence stands alone.
    if (!blocked || phase == Phase::requesting) {
        const bool requesting = phase == Phase::requesting;
        auto* start = new NotchPressButton(appearance, requesting ? QStringLiteral("Cancel") : m_model->startLabel(),
                                           requesting ? QStringLiteral("xmark") : QStringLiteral("video"), body);
        start->setObjectName(QStringLiteral("PierLane.Notch.Camera.Start"));
        start->setFontSize(12);
        start->setMinimumHeight(28);
        start->setEnabled(!m_preview && !presenting);
        // The phase is captured as it was when the label was chosen, so the click does what the
        // button says even if the model has moved on before the rebuild.
        connect(start, &QAbstractButton::clicked, this, [this, requesting] {
            if (requesting)
                m_model->stop(cameraOff);
            else
                m_model->start();
        });
        buttons->addWidget(start);
    }
    buttons->addStretch();
    column->addLayout(buttons);
    column->addStretch();
    return body;
}

} // namespace pierlane
