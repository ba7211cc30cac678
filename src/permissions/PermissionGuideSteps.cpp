/*
 * Builds the written part of the guide as one vertical stack and keeps it up to date. The
 * illustration sets the pace: its stepChanged signal goes through setStep to updateStep, which
 * rewrites the heading and instruction. The connection state takes a separate path, from
 * setConnection to updateConnection, which sets the access row, the detail line and which buttons
 * can be pressed. Guide visibility is handed down to the illustration and to the recording's view
 * while that is open. The recording's view and both buttons may be absent, so code that uses them
 * checks first.
 */
#include "permissions/PermissionGuideSteps.h"

#include "permissions/PermissionGuideMedia.h"
#include "permissions/PermissionSettingsIllustration.h"
#include "permissions/PermissionViewParts.h"
#include "widgets/kit/SettingsStyle.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace pierlane {

namespace {

constexpr int captionSize = 10;
constexpr int stepBlockMinimumHeight = 65;
const QString accessTitle = QStringLiteral("Access on this computer");

// "Access on this computer" and the state word on one line, read by a screen
// reader as one element.
class AccessRow : public QWidget {
public:
    explicit AccessRow(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("permission-guide.access"));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    // The text is painted rather than held by a child label, so the accessible name has to be set
    // by hand. The size hint depends on the label too, hence the new geometry as well as the
    // repaint.
    void setLabel(const QString& label)
    {
        m_label = label;
        setAccessibleName(accessTitle + QStringLiteral(": ") + label);
        updateGeometry();
        update();
    }
    QString label() const { return m_label; }

    QSize sizeHint() const override
    {
        const QFontMetrics title(titleFont());
        const QFontMetrics state(stateFont());
        // The 12 pixels are the least gap between title and state word. Both are drawn into the
        // same rectangle from opposite edges, and using this size as the minimum as well asks
        // layouts for enough room to keep them apart.
        return QSize(title.horizontalAdvance(accessTitle) + 12 + state.horizontalAdvance(m_label),
                     qMax(title.height(), state.height()));
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(SettingsStyle::primary());
        painter.setFont(titleFont());
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, accessTitle);
        painter.setPen(PermissionViewParts::secondaryText());
        painter.setFont(stateFont());
        painter.drawText(rect(), Qt::AlignRight | Qt::AlignVCenter, m_label);
    }

private:
    // Starts from the application's default font, not the widget's own. sizeHint and paintEvent
    // both take their fonts from these helpers, so the measured width matches the drawn text.
    static QFont titleFont()
    {
        QFont font;
        font.setPixelSize(captionSize);
        font.setWeight(QFont::DemiBold);
        return font;
    }
    static QFont stateFont()
    {
        QFont font;
        font.setPixelSize(captionSize);
        return font;
    }

    QString m_label;
};

} // namespace

// Widgets are created in the order they appear from top to bottom. The heading, instruction,
// access state and detail start out empty and are filled by the update calls at the end.
PermissionGuideSteps::PermissionGuideSteps(SystemAppearance& appearance, OnboardingPermission permission,
                                           PermissionGuideRule rule, std::optional<PermissionGuideRecording> recording,
                                           PermissionGuideConnection connection, bool guideVisible,
                                           OpenSettings onOpenSettings, Connect onConnect, QWidget* parent)
    : QWidget(parent)
    , m_appearance(appearance)
    , m_permission(permission)
    , m_recording(std::move(recording))
    , m_connection(std::move(connection))
    , m_guideVisible(guideVisible)
    , m_onOpenSettings(std::move(onOpenSettings))
    , m_onConnect(std::move(onConnect))
{
    setObjectName(QStringLiteral("permission-guide.steps"));
    const QColor primary = SettingsStyle::primary();
    const QColor secondary = PermissionViewParts::secondaryText();

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);

    QLabel* purposeLabel = PermissionViewParts::text(purpose(permission), 11, primary, this, QFont::Normal, true);
    purposeLabel->setObjectName(QStringLiteral("permission-guide.purpose"));
    stack->addWidget(purposeLabel);

    m_illustration = new PermissionSettingsIllustration(m_appearance, permission, guideVisible, this);
    stack->addWidget(m_illustration);
    // setStep writes to the heading and instruction labels, which are created further down, so
    // nothing before them may make the illustration report a step.
    connect(m_illustration, &PermissionSettingsIllustration::stepChanged, this, &PermissionGuideSteps::setStep);

    // Tests the member because the parameter has been moved from. Without a recording neither the
    // toggle nor its area is created, and setShowRecording returns before it touches them.
    if (m_recording) {
        m_recordingToggle = new QToolButton(this);
        m_recordingToggle->setObjectName(QStringLiteral("permission-guide.recording"));
        m_recordingToggle->setText(QStringLiteral("Optional screen recording"));
        m_recordingToggle->setAccessibleName(m_recordingToggle->text());
        m_recordingToggle->setCheckable(true);
        m_recordingToggle->setAutoRaise(true);
        m_recordingToggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        m_recordingToggle->setArrowType(Qt::RightArrow);
        QFont font = m_recordingToggle->font();
        font.setPixelSize(captionSize);
        m_recordingToggle->setFont(font);
        stack->addWidget(m_recordingToggle, 0, Qt::AlignLeft);
        m_recordingArea = new QWidget(this);
        // setShowRecording reaches this layout through m_recordingArea->layout() and puts the
        // media view in it.
        auto* area = new QVBoxLayout(m_recordingArea);
        area->setContentsMargins(0, 0, 0, 0);
        m_recordingArea->setVisible(false);
        stack->addWidget(m_recordingArea);
        connect(m_recordingToggle, &QToolButton::toggled, this, &PermissionGuideSteps::setShowRecording);
    }

    auto* stepBlock = new QWidget(this);
    stepBlock->setObjectName(QStringLiteral("permission-guide.step"));
    // Steps whose text fits in this height leave the widgets below where they are when the step
    // changes. The stretch at the end of the block takes up the spare room.
    stepBlock->setMinimumHeight(stepBlockMinimumHeight);
    auto* stepStack = new QVBoxLayout(stepBlock);
    stepStack->setContentsMargins(0, 0, 0, 0);
    stepStack->setSpacing(4);
    m_heading = PermissionViewParts::text(QString(), captionSize, primary, stepBlock, QFont::DemiBold);
    m_heading->setObjectName(QStringLiteral("permission-guide.heading"));
    stepStack->addWidget(m_heading);
    // Set once: the path belongs to the rule as a whole, and updateStep leaves it alone.
    m_path = PermissionViewParts::text(rule.check, 10, secondary, stepBlock, QFont::Normal, true);
    m_path->setObjectName(QStringLiteral("permission-guide.path"));
    m_path->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    stepStack->addWidget(m_path);
    m_instruction = PermissionViewParts::text(QString(), 11, primary, stepBlock, QFont::Normal, true);
    m_instruction->setObjectName(QStringLiteral("permission-guide.instruction"));
    m_instruction->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    stepStack->addWidget(m_instruction);
    stepStack->addStretch(1);
    stack->addWidget(stepBlock);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    QPalette dividerPalette = divider->palette();
    // Both roles get the border colour, so the one-pixel line looks the same whether the
    // background fill or the frame's own line covers it.
    dividerPalette.setColor(QPalette::Window, SettingsStyle::border());
    dividerPalette.setColor(QPalette::WindowText, SettingsStyle::border());
    divider->setPalette(dividerPalette);
    stack->addWidget(divider);

    auto* row = new AccessRow(this);
    // accessText and updateConnection cast this member back with static_cast, so it must not point
    // to anything but an AccessRow.
    m_accessRow = row;
    stack->addWidget(m_accessRow);
    m_detail = PermissionViewParts::text(QString(), captionSize, secondary, this, QFont::Normal, true);
    m_detail->setObjectName(QStringLiteral("permission-guide.detail"));
    stack->addWidget(m_detail);

    m_actionsArea = new QWidget(this);
    m_actionsArea->setObjectName(QStringLiteral("permission-guide.actions"));
    m_actions = new PermissionViewParts::FittingRowLayout(m_actionsArea);
    // The button is there only when this desktop has something to open
    // for the permission.
    if (rule.target) {
        m_openSettings = PermissionViewParts::smallButton(rule.actionLabel, m_actionsArea);
        m_openSettings->setObjectName(QStringLiteral("permission-guide.open-settings"));
        m_openSettings->setAccessibleName(rule.actionLabel);
        m_actions->addWidget(m_openSettings);
    }
    stack->addWidget(m_actionsArea);
    m_failure = PermissionViewParts::failureCaption(this);
    stack->addWidget(m_failure);

    if (m_openSettings) {
        // The handler is looked up at click time, so setOnOpenSettings can replace it without a
        // new connection.
        connect(m_openSettings, &QPushButton::clicked, this, [this] {
            // Clears the caption of an earlier attempt before the handler runs.
            PermissionViewParts::showFailure(m_failure, false);
            // A missing handler counts as a failure to open, so the click still gets a visible
            // answer.
            const bool opened = m_onOpenSettings ? m_onOpenSettings() : false;
            PermissionViewParts::showFailure(m_failure, !opened);
        });
    }

    // This has to come before updateConnection, because a new connect button has no text until
    // that call gives it a label and an enabled state.
    rebuildConnectButton();
    updateStep();
    updateConnection();
}

PermissionGuideSteps::~PermissionGuideSteps()
{
    // The illustration finishes its run when it is hidden on the way out;
    // this view no longer listens by then.
    m_illustration->disconnect(this);
}

QString PermissionGuideSteps::instruction() const
{
    return PermissionGuideStep::instruction(m_permission, m_step);
}

QString PermissionGuideSteps::accessText() const
{
    return static_cast<const AccessRow*>(m_accessRow)->label();
}

void PermissionGuideSteps::setStep(int step)
{
    // Steps outside 0 to count - 1 are ignored rather than clamped, so the last valid step stays
    // shown. A repeated step changes nothing.
    if (step < 0 || step >= PermissionGuideStep::count || step == m_step)
        return;
    m_step = step;
    updateStep();
}

void PermissionGuideSteps::updateStep()
{
    m_heading->setText(PermissionGuideStep::heading(m_step));
    m_instruction->setText(instruction());
}

void PermissionGuideSteps::setShowRecording(bool show)
{
    if (!m_recording || show == m_showRecording)
        return;
    // Must be stored before setChecked below, which emits toggled and so calls this method again.
    // With setShowRecording(true) from code, the inner call finds the value already true and
    // returns, so only one media view is made. After a user's click the toggle is already checked
    // and setChecked is skipped.
    m_showRecording = show;
    if (m_recordingToggle->isChecked() != show)
        m_recordingToggle->setChecked(show);
    m_recordingToggle->setArrowType(show ? Qt::DownArrow : Qt::RightArrow);
    // The recording's view exists only while the group is open: closing it
    // releases the player and forgets an earlier failure.
    if (show) {
        // The view starts with the current guide visibility; setGuideVisible passes on later
        // changes.
        m_media = new PermissionGuideMedia(m_appearance, m_permission, m_recording, m_guideVisible, m_recordingArea);
        m_recordingArea->layout()->addWidget(m_media);
        // The area is still hidden while the view is added, so the view appears together with it
        // and needs no show() of its own.
        m_recordingArea->setVisible(true);
    } else {
        // Deleting the widget also takes it out of the area's layout. The pointer is cleared
        // because setGuideVisible uses it to tell whether the view exists.
        delete m_media;
        m_media = nullptr;
        m_recordingArea->setVisible(false);
    }
}

void PermissionGuideSteps::setConnection(const PermissionGuideConnection& connection)
{
    if (connection == m_connection)
        return;
    m_connection = connection;
    updateConnection();
}

void PermissionGuideSteps::setOnConnect(Connect onConnect)
{
    const bool had = bool(m_onConnect);
    m_onConnect = std::move(onConnect);
    // The button is made or removed only when a handler appears or disappears. Swapping one
    // handler for another keeps the button, since its click reads m_onConnect at that moment.
    if (had != bool(m_onConnect))
        rebuildConnectButton();
    // Gives a newly made button its label and enabled state.
    updateConnection();
}

void PermissionGuideSteps::setOnOpenSettings(OpenSettings onOpenSettings)
{
    m_onOpenSettings = std::move(onOpenSettings);
}

void PermissionGuideSteps::setGuideVisible(bool visible)
{
    if (visible == m_guideVisible)
        return;
    // Stored even while the recording is closed, so a view opened later starts with the right
    // value.
    m_guideVisible = visible;
    m_illustration->setGuideVisible(visible);
    if (m_media)
        m_media->setGuideVisible(visible);
}

void PermissionGuideSteps::rebuildConnectButton()
{
    if (m_onConnect && !m_connect) {
        m_connect = PermissionViewParts::smallButton(QString(), m_actionsArea);
        m_connect->setObjectName(QStringLiteral("permission-guide.connect"));
        // The connect button comes first.
        if (m_openSettings)
            delete m_actions->takeAt(m_actions->indexOf(m_openSettings));
        // takeAt removes only the layout item, which the caller then owns and deletes. The Open
        // Settings button itself lives on and is added again behind this one.
        m_actions->addWidget(m_connect);
        if (m_openSettings)
            m_actions->addWidget(m_openSettings);
        // A child created under a parent that is already on screen stays hidden until it is shown,
        // which is the case when setOnConnect adds the button later.
        m_connect->show();
        connect(m_connect, &QPushButton::clicked, this, [this] {
            if (m_onConnect)
                m_onConnect();
        });
    } else if (!m_onConnect && m_connect) {
        delete m_connect;
        m_connect = nullptr;
    }
    // The set of buttons may have changed, so sizes the layout has worked out for the old set must
    // not be used again.
    m_actions->invalidate();
}

void PermissionGuideSteps::updateConnection()
{
    static_cast<AccessRow*>(m_accessRow)->setLabel(m_connection.label());
    m_detail->setText(m_connection.detail.value_or(QString()));
    // Without a detail the label is hidden and takes no room in the stack. A detail that is
    // present but empty still counts and keeps the label visible.
    m_detail->setVisible(m_connection.detail.has_value());
    if (m_connect) {
        m_connect->setText(connectLabel(m_permission, m_connection.isRequesting));
        m_connect->setAccessibleName(m_connect->text());
        // While a request runs, both buttons are disabled. Once access is allowed and no request
        // is running, Connect stays disabled but Open Settings can be used again.
        m_connect->setEnabled(!m_connection.isRequesting && m_connection.access != AccessState::allowed);
    }
    if (m_openSettings)
        m_openSettings->setEnabled(!m_connection.isRequesting);
}

} // namespace pierlane
