/*
 * Lays the strip out as one row (a symbol, two lines of text, two buttons) and turns each click
 * into calls on the dock store. Showing and hiding the widget take and give back a single polling
 * claim on the permission monitor. The store and the monitor are held through guarded pointers and
 * tested before use, while the settings hand-off is a plain reference that has to outlive the
 * notice.
 */
#include "onboarding/DockPermissionNotice.h"

#include "dock/model/DockStore.h"
#include "widgets/kit/LineLimitedLabel.h"
#include "widgets/kit/SettingsPressStyle.h"
#include "dock/model/PermissionMonitor.h"
#include "platform/PermissionSettingsHandoff.h"
#include "widgets/kit/AccessibilityHiding.h"
#include "widgets/kit/SymbolCatalog.h"
#include "widgets/kit/WidgetStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace pierlane {

namespace {

// The accessibility symbol, decoration beside the title.
class NoticeSymbol : public QWidget {
public:
    explicit NoticeSymbol(QWidget* parent)
        : QWidget(parent)
    {
        // With a symbol size of 21 this gives a 24-pixel square, slightly larger than the size the
        // symbol is painted at.
        setFixedSize(DockPermissionNotice::symbolSize + 3, DockPermissionNotice::symbolSize + 3);
        setAttribute(Qt::WA_TranslucentBackground);
        hideFromAccessibility(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        SymbolCatalog::paint(p, QRectF(rect()), QStringLiteral("accessibility"), DockPermissionNotice::symbolSize,
                             WidgetStyle::secondary(true));
    }
};

// Starts from the widget's present font and palette and replaces only the pixel size, the weight
// and one colour, so the family and the other colour roles stay. The role depends on the widget:
// the labels here pass WindowText, the buttons ButtonText.
void dress(QWidget* widget, int pixelSize, QFont::Weight weight, QPalette::ColorRole role, const QColor& ink)
{
    QFont font = widget->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    widget->setFont(font);
    QPalette palette = widget->palette();
    palette.setColor(role, ink);
    widget->setPalette(palette);
}

} // namespace

// The hand-off and the appearance are dereferenced here, so `services` must carry both. A null
// monitor is accepted: the notice then shows without polling.
DockPermissionNotice::DockPermissionNotice(DockStore& store, const DockPermissionServices& services, QWidget* parent)
    : QWidget(parent)
    , m_store(&store)
    , m_permissions(services.permissions)
    , m_handoff(*services.permissionHandoff)
{
    setObjectName(QStringLiteral("dock-permission-notice"));
    setAccessibleName(title);
    setAccessibleDescription(detail);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(horizontalPadding, 0, horizontalPadding, 0);
    row->setSpacing(spacing);
    row->addWidget(new NoticeSymbol(this), 0, Qt::AlignVCenter);

    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    column->setContentsMargins(0, 0, 0, 0);
    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("dock-permission-notice.title"));
    heading->setTextFormat(Qt::PlainText);
    dress(heading, 12, QFont::DemiBold, QPalette::WindowText, WidgetStyle::primary(true));
    auto* explanation = new LineLimitedLabel(1, this);
    explanation->setText(detail);
    // The accessible name holds the whole sentence, whatever part of it the one-line label has
    // room to show.
    explanation->setAccessibleName(detail);
    explanation->setObjectName(QStringLiteral("dock-permission-notice.detail"));
    dress(explanation, 10, QFont::Normal, QPalette::WindowText, WidgetStyle::secondary(true));
    // The two lines keep together, centred in the row's height.
    column->addStretch(1);
    column->addWidget(heading);
    column->addWidget(explanation);
    column->addStretch(1);
    row->addLayout(column, 1);
    row->addSpacerItem(new QSpacerItem(4, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));

    m_continue = new SettingsPressButton(*services.appearance, continueTitle, SettingsPressStyle{}, this);
    m_continue->setObjectName(QStringLiteral("dock-permission-notice.continue"));
    dress(m_continue, 11, QFont::Normal, QPalette::ButtonText, WidgetStyle::primary(true));
    row->addWidget(m_continue, 0, Qt::AlignVCenter);

    m_settings = new SettingsPressButton(*services.appearance, settingsTitle, SettingsPressStyle{}, this);
    m_settings->setObjectName(QStringLiteral("dock-permission-notice.settings"));
    // The painted title keeps its "&"; a screen reader would otherwise take
    // it for a mnemonic marker and drop it.
    m_settings->setAccessibleName(settingsTitle);
    dress(m_settings, 11, QFont::DemiBold, QPalette::ButtonText, WidgetStyle::primary(true));
    m_settings->setPadding(10, 8);
    m_settings->setCapsule(QColor::fromRgbF(1, 1, 1, 0.08f));
    row->addWidget(m_settings, 0, Qt::AlignVCenter);

    connect(m_continue, &QAbstractButton::clicked, this, &DockPermissionNotice::runWithLimitations);
    connect(m_settings, &QAbstractButton::clicked, this, &DockPermissionNotice::openSettingsAndGuide);
}

// A widget destroyed while visible no longer reaches this class's hideEvent, because the derived
// part is gone by the time QWidget tears itself down. Without this call the monitor would keep a
// claim that nobody gives back.
DockPermissionNotice::~DockPermissionNotice()
{
    setPolling(false);
}

// Acts only on a change, so begin and end calls stay paired. A hide followed by destruction, for
// example, ends polling once: the second call finds the flag already false and returns.
void DockPermissionNotice::setPolling(bool polling)
{
    if (polling == m_polling)
        return;
    // With no monitor the flag stays untouched, so a notice that was given none does not report
    // that it polls.
    PermissionMonitor* monitor = m_permissions.data();
    if (!monitor)
        return;
    m_polling = polling;
    if (polling)
        monitor->beginActivePolling();
    else
        monitor->endActivePolling();
}

void DockPermissionNotice::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // While the notice is up it shows live state: a window manager that
    // starts meanwhile takes it away at the next reading.
    setPolling(true);
}

void DockPermissionNotice::hideEvent(QHideEvent* event)
{
    setPolling(false);
    QWidget::hideEvent(event);
}

DockStore* DockPermissionNotice::store() const
{
    return m_store;
}

void DockPermissionNotice::runWithLimitations()
{
    // The notice can outlive the store; a click then does nothing.
    if (m_store)
        m_store->acknowledgeLimitedPermissions();
}

void DockPermissionNotice::openSettingsAndGuide()
{
    if (!m_store)
        return;
    // Nothing is stored: the notice may come back if access stays missing.
    m_store->setPermissionNoticeVisible(false);
    // The guide is brought up before the settings are tried, so it has already been asked for when
    // a failure is signalled.
    m_store->setOnboardingVisible(true);
    m_store->setOnboardingExpanded(true);
    const OnboardingPermission permission = OnboardingPermission::accessibility;
    PermissionSettingsHandoff& handoff = m_handoff;
    // A rule without a target ends the test early: nothing is opened and no failure is reported.
    // The signal goes out only when there was a target and opening it returned false.
    if (permissionGuideRule(permission, handoff).target && !openPermissionSettings(permission, handoff))
        emit handoffFailed(permission, PermissionSettingsHandoff::failedText);
}

void DockPermissionNotice::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The symbol, texts and buttons are child widgets and paint on top of this fill.
    painter.fillRect(rect(), WidgetStyle::surface());
}

} // namespace pierlane
