/*
 * Draws the eye button, turns left clicks on it into opening and closing a popover, and carries
 * the popover's two switches over to the privacy controller and the recording options. The state
 * lives in those objects: a toggled switch writes to them, their change signals call refresh, and
 * refresh brings the icon, texts and switches back in line. The popover is built at the first
 * opening, then kept and merely hidden. As a Qt popup window it can also close by itself, so an
 * event filter on it keeps the open flag in step.
 */
#include "notch/NotchSharingControl.h"

#include "notch/tabs/NotchStyle.h"
#include "recorder/capture/RecordingOptions.h"
#include "recorder/capture/RecordingSession.h"
#include "widgets/OverlayPrivacyController.h"
#include "widgets/kit/PierLaneIcon.h"
#include "widgets/kit/WindowPlacement.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace pierlane {

namespace {

constexpr double sharingControlHeight = 26;
constexpr double sharingIconSize = 16;
constexpr int sharingPopoverWidth = 290;
constexpr int sharingPopoverPadding = 18;
constexpr int sharingPopoverSpacing = 12;

QFont sharingFont(int pointSize, QFont::Weight weight = QFont::Normal)
{
    QFont font;
    font.setPixelSize(pointSize);
    font.setWeight(weight);
    return font;
}

// The popover has no parent to inherit colours from, so it carries its own dark palette, which the
// widgets created inside it take over. Disabled text is white at alpha 100 of 255, about 39 %.
QPalette sharingDarkPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(30, 30, 32));
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::Base, QColor(45, 45, 48));
    palette.setColor(QPalette::Button, QColor(45, 45, 48));
    palette.setColor(QPalette::ButtonText, Qt::white);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(255, 255, 255, 100));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(255, 255, 255, 100));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(255, 255, 255, 100));
    return palette;
}

QLabel* sharingSecondaryText(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(sharingFont(11));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, NotchStyle::secondary());
    label->setPalette(palette);
    return label;
}

} // namespace

NotchSharingControl::NotchSharingControl(OverlayPrivacyController& privacy, RecordingOptions& options,
                                         RecordingSession& recording, double width, QWidget* parent)
    : QWidget(parent), m_privacy(privacy), m_options(options), m_recording(recording), m_width(width)
{
    setObjectName(QStringLiteral("PierLane.Notch.Sharing"));
    setAccessibleName(QStringLiteral("Notch screen sharing"));
    setCursor(Qt::ArrowCursor);
    connect(&m_privacy, &OverlayPrivacyController::hideNotchFromCaptureChanged, this, &NotchSharingControl::refresh);
    connect(&m_options, &RecordingOptions::hideNotchChanged, this, &NotchSharingControl::refresh);
    connect(&m_recording, &RecordingSession::phaseChanged, this, &NotchSharingControl::refresh);
    // No popover exists yet, so this first call sets just the tooltip and the description and asks
    // for a repaint.
    refresh();
}

NotchSharingControl::~NotchSharingControl()
{
    // The popover has no Qt parent that would delete it. The QPointer is null if it was never
    // built, and deleting null does nothing.
    delete m_popover;
}

bool NotchSharingControl::hidingRequested() const
{
    return m_privacy.hideNotchFromCapture();
}

bool NotchSharingControl::recordingInProgress() const
{
    return RecordingSession::isBusy(m_recording.phase());
}

QString NotchSharingControl::symbolName() const
{
    return hidingRequested() ? QStringLiteral("eye.slash") : QStringLiteral("eye");
}

QColor NotchSharingControl::symbolColour() const
{
    return hidingRequested() ? QColor::fromRgbF(0.69f, 0.91f, 0.75f, 1.0f) : NotchStyle::secondary();
}

QString NotchSharingControl::accessibilityValue() const
{
    return hidingRequested() ? QStringLiteral("Hide requested") : QStringLiteral("Visible");
}

void NotchSharingControl::setSlotWidth(double width)
{
    if (width == m_width)
        return;
    m_width = width;
    // The size hint is derived from the slot width, so the layout has to be told to ask for it
    // again.
    updateGeometry();
    update();
}

QSize NotchSharingControl::sizeHint() const
{
    // Rounds to whole pixels: a slot 30.5 wide asks for 31 × 26.
    return QSize(qRound(m_width), qRound(sharingControlHeight));
}

void NotchSharingControl::setOpen(bool open)
{
    if (open == m_isOpen)
        return;
    m_isOpen = open;
    if (open) {
        // The order matters: refresh fills a popover only if it exists, and whether the stop note
        // shows changes the height that adjustSize and then the placement work with.
        buildPopover();
        refresh();
        m_popover->adjustSize();
        WindowPlacement::placePopover(m_popover, this, WindowPlacement::PopoverSide::below, 4);
        m_popover->show();
    } else if (m_popover) {
        m_popover->hide();
    }
}

void NotchSharingControl::buildPopover()
{
    if (m_popover)
        return;
    auto* popover = new QFrame(nullptr, Qt::Popup | Qt::FramelessWindowHint);
    popover->setObjectName(QStringLiteral("PierLane.Notch.SharingPopover"));
    popover->setPalette(sharingDarkPalette());
    popover->setAutoFillBackground(true);
    popover->setFont(sharingFont(12));
    popover->setFixedWidth(sharingPopoverWidth);
    // Lets eventFilter see the popover being hidden, whoever hides it.
    popover->installEventFilter(this);

    auto* column = new QVBoxLayout(popover);
    column->setContentsMargins(sharingPopoverPadding, sharingPopoverPadding, sharingPopoverPadding,
                               sharingPopoverPadding);
    column->setSpacing(sharingPopoverSpacing);

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(6);
    auto* titleIcon = new PierLaneIcon(QStringLiteral("rectangle.on.rectangle"), 14, popover);
    auto* title = new QLabel(QStringLiteral("Screen sharing"), popover);
    title->setFont(sharingFont(14, QFont::DemiBold));
    titleRow->addWidget(titleIcon);
    titleRow->addWidget(title);
    titleRow->addStretch();
    column->addLayout(titleRow);

    m_captureSwitch = new QCheckBox(QStringLiteral("Hide notch from capture"), popover);
    // Writes only a real change. The comparison and the signal blockers in refresh together keep
    // the switch and the controller from answering each other.
    connect(m_captureSwitch, &QCheckBox::toggled, this, [this](bool on) {
        if (on != m_privacy.hideNotchFromCapture())
            m_privacy.setHideNotchFromCapture(on);
    });
    column->addWidget(m_captureSwitch);

    m_status = sharingSecondaryText(QString(), popover);
    column->addWidget(m_status);

    auto* note = sharingSecondaryText(QStringLiteral("Some meeting apps ignore system capture hiding. Share a window "
                                                     "or tab to reliably keep the notch private."),
                                      popover);
    note->setWordWrap(true);
    column->addWidget(note);

    auto* divider = new QFrame(popover);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);

    m_recordingsSwitch = new QCheckBox(QStringLiteral("Hide in PierLane recordings"), popover);
    connect(m_recordingsSwitch, &QCheckBox::toggled, this, [this](bool on) {
        if (on != m_options.hideNotch())
            m_options.setHideNotch(on);
    });
    column->addWidget(m_recordingsSwitch);

    m_stopNote = sharingSecondaryText(QStringLiteral("Stop recording to change its capture setting."), popover);
    column->addWidget(m_stopNote);
    // Assigned last: refresh takes a non-null popover as proof that both switches and both labels
    // exist.
    m_popover = popover;
}

void NotchSharingControl::refresh()
{
    setToolTip(hidingRequested() ? QStringLiteral("Capture hiding on · click to change")
                                 : QStringLiteral("Notch visible in screen capture · click to change"));
    setAccessibleDescription(accessibilityValue());
    // A hidden popover is kept up to date too. Without the blockers, setChecked would emit toggled
    // and run the writing handlers in the middle of an update.
    if (m_popover) {
        const QSignalBlocker captureBlock(m_captureSwitch);
        const QSignalBlocker recordingsBlock(m_recordingsSwitch);
        m_captureSwitch->setChecked(hidingRequested());
        m_status->setText(hidingRequested() ? QStringLiteral("Hiding requested · still visible to you")
                                            : QStringLiteral("Notch may appear in screen shares"));
        m_recordingsSwitch->setChecked(m_options.hideNotch());
        // During a take the recordings switch is locked and the stop note says why; the capture
        // switch stays usable.
        m_recordingsSwitch->setEnabled(!recordingInProgress());
        m_stopNote->setVisible(recordingInProgress());
    }
    update();
}

void NotchSharingControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_pressed)
        painter.setOpacity(0.6);
    PierLaneIcon::paint(painter, QRectF(rect()), symbolName(), sharingIconSize, symbolColour());
}

void NotchSharingControl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressed = true;
    update();
}

void NotchSharingControl::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_pressed)
        return;
    m_pressed = false;
    update();
    // A release outside the button drops the click, though the pressed look has already been
    // cleared.
    if (rect().contains(event->position().toPoint()))
        setOpen(!m_isOpen);
}

bool NotchSharingControl::eventFilter(QObject* watched, QEvent* event)
{
    // Covers setOpen(false) as well as Qt closing the popup after a click elsewhere. Without it
    // the flag would stay true after such a click, and the next click on the eye would try to
    // close a popover that is already gone.
    if (watched == m_popover && event->type() == QEvent::Hide)
        m_isOpen = false;
    return QWidget::eventFilter(watched, event);
}

} // namespace pierlane
