#include "permissions/PermissionWalkthrough.h"

#include "widgets/kit/PierLaneLogo.h"
#include "permissions/PermissionGuideSteps.h"
#include "platform/PermissionSettingsHandoff.h"
#include "widgets/kit/SettingsStyle.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace pierlane {

namespace {

constexpr double cardCornerRadius = 16;

// The brand mark as decoration: drawn, not announced (the card's menu names
// the guide).
class LogoMark : public QWidget {
public:
    explicit LogoMark(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(28, 18);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        PierLaneLogo::paint(painter, QRectF(rect()), SettingsStyle::primary());
    }
};

} // namespace

PermissionWalkthrough::PermissionWalkthrough(PermissionSettingsHandoff& handoff, SystemAppearance& appearance,
                                             OnboardingPermission permission, PermissionGuideRecordings recordings,
                                             QWidget* parent)
    : QWidget(parent)
    , m_handoff(handoff)
    , m_appearance(appearance)
    , m_permission(permission)
    , m_selected(permission)
    , m_recordings(std::move(recordings))
{
    setObjectName(QStringLiteral("permission-guide.walkthrough"));
    // Light ink on the dark ground wherever the card is placed.
    SettingsStyle::apply(this);
    setMinimumWidth(minimumWidth);
    setMaximumWidth(idealWidth);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);

    m_stack = new QVBoxLayout(this);
    m_stack->setContentsMargins(12, 12, 12, 12);
    m_stack->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(10);
    header->addWidget(new LogoMark(this), 0, Qt::AlignVCenter);
    auto* menuTitle = new QLabel(QStringLiteral("Permission guide"), this);
    header->addWidget(menuTitle, 0, Qt::AlignVCenter);
    m_selection = new QComboBox(this);
    m_selection->setObjectName(QStringLiteral("permission-guide.selection"));
    m_selection->setAccessibleName(QStringLiteral("Permission guide"));
    menuTitle->setBuddy(m_selection);
    for (OnboardingPermission each : allCases<OnboardingPermission>())
        m_selection->addItem(title(each), rawValue(each));
    m_selection->setCurrentIndex(m_selection->findData(rawValue(m_selected)));
    header->addWidget(m_selection, 0, Qt::AlignVCenter);
    header->addStretch(1);
    m_stack->addLayout(header);

    connect(m_selection, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (const std::optional<OnboardingPermission> chosen =
                fromRawValue<OnboardingPermission>(m_selection->itemData(index).toString()))
            select(*chosen);
    });

    rebuildSteps();
}

PermissionWalkthrough::~PermissionWalkthrough() = default;

QSize PermissionWalkthrough::sizeHint() const
{
    const QSize hint = QWidget::sizeHint();
    return QSize(idealWidth, hasHeightForWidth() ? heightForWidth(idealWidth) : hint.height());
}

void PermissionWalkthrough::setPermission(OnboardingPermission permission)
{
    // Only a change of the caller's input moves the menu.
    if (permission == m_permission)
        return;
    m_permission = permission;
    select(permission);
}

OnboardingPermission PermissionWalkthrough::selected() const
{
    return m_selected;
}

void PermissionWalkthrough::select(OnboardingPermission permission)
{
    const int index = m_selection->findData(rawValue(permission));
    if (m_selection->currentIndex() != index) {
        // Comes back here through the menu's change signal.
        m_selection->setCurrentIndex(index);
        return;
    }
    if (permission == m_selected)
        return;
    m_selected = permission;
    rebuildSteps();
}

void PermissionWalkthrough::setConnections(const PermissionGuideConnections& connections)
{
    m_connections = connections;
    m_steps->setConnection(m_connections.value(m_selected, PermissionGuideConnection{}));
}

void PermissionWalkthrough::setOnConnect(PermissionAction onConnect)
{
    m_onConnect = std::move(onConnect);
    if (m_onConnect) {
        m_steps->setOnConnect([this] {
            if (m_onConnect)
                m_onConnect(m_selected);
        });
    } else {
        m_steps->setOnConnect({});
    }
}

void PermissionWalkthrough::setOnOpenSettings(PermissionAction onOpenSettings)
{
    m_onOpenSettings = std::move(onOpenSettings);
}

bool PermissionWalkthrough::openSettings(OnboardingPermission permission) const
{
    if (m_onOpenSettings) {
        m_onOpenSettings(permission);
        return true;
    }
    return openPermissionSettings(permission, m_handoff);
}

void PermissionWalkthrough::setGuideVisible(bool visible)
{
    if (visible == m_guideVisible)
        return;
    m_guideVisible = visible;
    m_steps->setGuideVisible(visible);
}

bool PermissionWalkthrough::guideVisible() const
{
    return m_guideVisible;
}

void PermissionWalkthrough::rebuildSteps()
{
    // A new permission starts over: its own step, its recording collapsed.
    delete m_steps;
    std::optional<PermissionGuideRecording> recording;
    if (const auto found = m_recordings.constFind(m_selected); found != m_recordings.constEnd())
        recording = *found;
    PermissionGuideSteps::Connect connectAction;
    if (m_onConnect) {
        connectAction = [this] {
            if (m_onConnect)
                m_onConnect(m_selected);
        };
    }
    m_steps = new PermissionGuideSteps(
        m_appearance, m_selected, permissionGuideRule(m_selected, m_handoff), recording,
        m_connections.value(m_selected, PermissionGuideConnection{}),
        m_guideVisible, [this] { return openSettings(m_selected); }, std::move(connectAction), this);
    m_stack->addWidget(m_steps);
    if (isVisible())
        m_steps->show();
}

void PermissionWalkthrough::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), cardCornerRadius, cardCornerRadius);
    // The regular material over the dark window.
    painter.fillPath(card, QColor::fromRgbF(1, 1, 1, 0.07f));
}

} // namespace pierlane
