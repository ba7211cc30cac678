#include "recorder/window/RecorderPermissionView.h"

#include "platform/ScreenCapturePermission.h"
#include "platform/SystemAppearance.h"
#include "recorder/editor/kit/RecorderStyle.h"
#include "widgets/kit/NativeTypography.h"
#include "widgets/kit/PierLaneIcon.h"
#include "widgets/kit/WidgetStyle.h"
#include "widgets/kit/WindowPlacement.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace pierlane {

namespace {

void setForeground(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

} // namespace

RecorderPermissionView::RecorderPermissionView(ScreenCapturePermission& permission, SystemAppearance& appearance,
                                               bool disabled, QWidget* parent)
    : QWidget(parent)
    , m_permission(permission)
    , m_appearance(appearance)
    , m_disabled(disabled)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_icon = new PierLaneIcon(QString(), 12, this);
    m_status = new QLabel(this);
    m_status->setFont(NativeTypography::label());
    m_manage = new QPushButton(manageTitle, this);
    m_manage->setFont(NativeTypography::label()); // the small control size
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    row->addWidget(m_status, 0, Qt::AlignVCenter);
    // The flexible space: never narrower than the row's spacing of 8.
    row->addStretch(1);
    row->addWidget(m_manage, 0, Qt::AlignVCenter);

    // The popover: a pop-up that a click anywhere outside it closes. The
    // click that closes it over "Manage" is not replayed, so it does not
    // open it again at once.
    m_popover = new QFrame(this, Qt::Popup);
    m_popover->setAttribute(Qt::WA_NoMouseReplay);
    // A window of its own that keeps the look of the window it opens from.
    m_popover->setAttribute(Qt::WA_WindowPropagation);
    m_popover->setFrameShape(QFrame::StyledPanel);
    m_popover->setFixedWidth(popoverWidth);
    m_popover->setFont(NativeTypography::label());
    auto* column = new QVBoxLayout(m_popover);
    // The margin counts from the popover's outer edge, its frame included.
    const int margin = std::max(0, popoverMargin - m_popover->frameWidth());
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(12);
    m_title = new QLabel(popoverTitle, m_popover);
    m_title->setFont(RecorderStyle::heading());
    m_explanation = new QLabel(explanation, m_popover);
    m_explanation->setWordWrap(true);
    m_verify = new QPushButton(verifyTitle, m_popover);
    m_settings = new QPushButton(settingsTitle, m_popover);
    m_detail = new QLabel(m_popover);
    m_detail->setWordWrap(true);
    m_detail->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // The texts take the full width and wrap in it; the buttons keep their
    // own width at the leading edge.
    column->addWidget(m_title);
    column->addWidget(m_explanation);
    column->addWidget(m_verify, 0, Qt::AlignLeft);
    column->addWidget(m_settings, 0, Qt::AlignLeft);
    column->addWidget(m_detail);

    connect(m_manage, &QPushButton::clicked, this, [this] { setShowingDetails(!showingDetails()); });
    connect(m_verify, &QPushButton::clicked, this, [this] { m_permission.verify(); });
    connect(m_settings, &QPushButton::clicked, this, [this] { m_permission.openSettings(); });
    connect(&m_permission, &ScreenCapturePermission::allowedChanged, this, &RecorderPermissionView::refresh);
    connect(&m_permission, &ScreenCapturePermission::checkingChanged, this, &RecorderPermissionView::refresh);
    connect(&m_permission, &ScreenCapturePermission::detailChanged, this, &RecorderPermissionView::refresh);
    connect(&m_appearance, &SystemAppearance::settingsChanged, this, &RecorderPermissionView::restyle);
    restyle();
    refresh();
}

RecorderPermissionView::~RecorderPermissionView() = default;

void RecorderPermissionView::setActionsDisabled(bool disabled)
{
    if (m_disabled == disabled)
        return;
    m_disabled = disabled;
    refresh();
}

bool RecorderPermissionView::showingDetails() const
{
    return m_popover && m_popover->isVisible();
}

void RecorderPermissionView::setShowingDetails(bool showing)
{
    if (!m_popover || showing == showingDetails())
        return;
    if (!showing) {
        m_popover->hide();
        return;
    }
    fitPopover();
    // Under the button, its right edge on the button's, or above it where
    // the screen leaves no room below.
    WindowPlacement::placePopover(m_popover, m_manage, WindowPlacement::PopoverSide::below, 4, Qt::AlignRight);
    m_popover->show();
}

void RecorderPermissionView::refresh()
{
    const bool allowed = m_permission.allowed();
    const bool checking = m_permission.checking();
    m_icon->setSymbol(allowed ? allowedSymbol : requiredSymbol);
    m_status->setText(allowed ? allowedText : requiredText);
    m_verify->setText(checking ? verifyingTitle : verifyTitle);
    m_verify->setEnabled(!m_disabled && !checking);
    m_settings->setEnabled(!m_disabled);
    const QString detail = m_permission.detail();
    m_detail->setText(detail);
    m_detail->setVisible(!detail.isEmpty());
    fitPopover();
}

void RecorderPermissionView::fitPopover()
{
    // 300 wide whatever the texts; as tall as the wrapped texts need.
    QLayout* column = m_popover->layout();
    column->activate();
    const int height = column->hasHeightForWidth() ? column->totalHeightForWidth(popoverWidth)
                                                   : column->totalSizeHint().height();
    m_popover->setFixedSize(popoverWidth, height);
}

void RecorderPermissionView::restyle()
{
    const QColor secondary = WidgetStyle::secondary(m_appearance.dark());
    for (QWidget* quiet : {static_cast<QWidget*>(m_icon), static_cast<QWidget*>(m_status),
                           static_cast<QWidget*>(m_explanation), static_cast<QWidget*>(m_detail)})
        setForeground(quiet, secondary);
}

} // namespace pierlane
