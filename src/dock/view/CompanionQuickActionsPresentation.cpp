#include "dock/view/CompanionQuickActionsPresentation.h"

#include "dock/model/DockStore.h"
#include "dock/view/CompanionQuickActionsPopover.h"
#include "platform/AppNotifications.h"
#include "platform/SystemAppearance.h"
#include "widgets/OverlayPrivacyController.h"
#include "widgets/kit/WindowPlacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

namespace pierlane {

CompanionQuickActionsPresentation::CompanionQuickActionsPresentation(
    DockStore* store, DeskToolsAccess* deskTools, CompanionQuickActionsOrigin origin, QWidget* anchor,
    std::function<void(CompanionQuickAction)> selected, OverlayPrivacyController* privacy)
    : QObject(anchor)
    , m_store(store)
    , m_deskTools(deskTools)
    , m_origin(origin)
    , m_anchor(anchor)
    , m_selected(std::move(selected))
    , m_privacy(privacy)
{
    if (m_store) {
        connect(&m_store->notifications(), &AppNotifications::posted, this, [this](const QString& name) {
            // From any sender: the desktop changed, or the system is about to
            // show a permission prompt that must not be covered.
            if (name == NotificationName::spaceTransition || name == NotificationName::permissionFocusBegan)
                setPresented(false);
        });
    }
    if (m_privacy) {
        connect(m_privacy, &OverlayPrivacyController::presentationModeChanged, this, [this](bool on) {
            if (on)
                setPresented(false);
        });
    }
    if (anchor)
        anchor->installEventFilter(this);
}

CompanionQuickActionsPresentation::~CompanionQuickActionsPresentation()
{
    // The view the palette hangs on is going: a palette still shown closes
    // and says so.
    if (m_presented) {
        m_presented = false;
        announce(false);
    }
    delete m_popup;
}

bool CompanionQuickActionsPresentation::dark() const
{
    if (m_origin == CompanionQuickActionsOrigin::notch)
        return true;
    return m_store && m_store->appearance().dark();
}

void CompanionQuickActionsPresentation::announce(bool open)
{
    if (!m_store)
        return;
    m_store->notifications().post(
        NotificationName::companionQuickActionsVisibility, QVariant::fromValue(static_cast<QObject*>(m_store)),
        {{QStringLiteral("open"), open},
         {QStringLiteral("origin"),
          m_origin == CompanionQuickActionsOrigin::notch ? QStringLiteral("notch") : QStringLiteral("dock")}});
}

void CompanionQuickActionsPresentation::setPresented(bool presented)
{
    if (presented == m_presented)
        return;
    // A palette cannot be shown without the store it acts for.
    if (presented && !m_store)
        return;
    m_presented = presented;
    if (!presented)
        closePopup();
    announce(presented);
    emit isPresentedChanged(presented);
    // Opened after the announcement: in presentation mode the registry
    // withdraws the popup the moment it is shown, which closes the palette
    // again and announces that in turn.
    if (presented)
        open();
}

void CompanionQuickActionsPresentation::open()
{
    delete m_popup;
    m_popup = new QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint);
    m_popup->setObjectName(QStringLiteral("PierLane.CompanionQuickActions"));
    m_popup->setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(m_popup);
    layout->setContentsMargins(0, 0, 0, 0);
    QPointer<CompanionQuickActionsPresentation> self(this);
    m_palette = new CompanionQuickActionsPopover(
        *m_store, m_deskTools, m_origin, dark(),
        [self] {
            if (self)
                self->setPresented(false);
        },
        [self](CompanionQuickAction action) {
            if (!self)
                return;
            const auto selected = self->m_selected;
            self->setPresented(false);
            if (selected)
                selected(action);
        },
        m_popup);
    layout->addWidget(m_palette);
    m_popup->adjustSize();
    place();
    m_popup->installEventFilter(this);
    m_popup->show();
    if (m_privacy)
        m_privacy->registerWindow(m_popup);
}

void CompanionQuickActionsPresentation::closePopup()
{
    if (!m_popup)
        return;
    m_popup->removeEventFilter(this);
    m_popup->hide();
    // The palette may be the sender of the close: it goes once control is
    // back in the event loop.
    m_popup->deleteLater();
    m_popup = nullptr;
    m_palette = nullptr;
}

void CompanionQuickActionsPresentation::place()
{
    if (!m_anchor || !m_popup)
        return;
    // The notch's palette hangs below the control; the dock's stands on the
    // dock above it, clear of the whole strip. Either stays on the screen.
    const bool below = m_origin == CompanionQuickActionsOrigin::notch;
    const QRect anchor = below ? QRect(m_anchor->mapToGlobal(QPoint(0, 0)), m_anchor->size())
                               : WindowPlacement::panelBand(m_anchor);
    m_popup->move(WindowPlacement::popoverFrame(m_popup->sizeHint(), anchor, m_anchor,
                                                below ? WindowPlacement::PopoverSide::below
                                                      : WindowPlacement::PopoverSide::above,
                                                4)
                      .topLeft());
}

bool CompanionQuickActionsPresentation::eventFilter(QObject* watched, QEvent* event)
{
    // A click outside closes the popup; presentation mode withdraws it; the
    // view it hangs on hides: the palette is then no longer presented.
    const bool hidden = event->type() == QEvent::Hide;
    if (hidden && m_presented && (watched == m_popup || watched == m_anchor))
        setPresented(false);
    return QObject::eventFilter(watched, event);
}

} // namespace pierlane
