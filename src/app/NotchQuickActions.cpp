#include "app/NotchQuickActions.h"

#include "dock/view/CompanionQuickActionsPresentation.h"
#include "notch/NotchNavigation.h"

#include <QPointer>
#include <QToolButton>

namespace pierlane {

void attachNotchQuickActions(NotchNavigation& navigation, DockStore& store, DeskToolsAccess* deskTools,
                             OverlayPrivacyController& privacy)
{
    const QPointer<NotchNavigation> bar(&navigation);
    // Owned by the tool button it hangs on, so it goes with the bar.
    auto* presentation = new CompanionQuickActionsPresentation(
        &store, deskTools, CompanionQuickActionsOrigin::notch, navigation.toolButton(),
        [bar](CompanionQuickAction) {
            // The palette has closed itself; a window action has also asked
            // the notch to collapse, a tab action left it open on its tab.
            if (bar)
                bar->setQuickActionsOpen(false);
        },
        &privacy);
    const QPointer<CompanionQuickActionsPresentation> palette(presentation);
    navigation.setQuickActionsPresenter([palette](bool open) {
        if (palette)
            palette->setPresented(open);
    });
    QObject::connect(presentation, &CompanionQuickActionsPresentation::isPresentedChanged, &navigation,
                     [bar](bool open) {
                         if (bar && !open)
                             bar->setQuickActionsOpen(false);
                     });
}

} // namespace pierlane
