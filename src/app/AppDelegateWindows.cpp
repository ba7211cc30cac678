// The settings window and the dock customizer: created on first use, kept for
// the life of the process, shown only on an ordinary desktop, one at a time.

#include "app/AppDelegate.h"

#include "app/DesktopWindowPresentation.h"
#include "app/FloatingDockPanel.h"
#include "app/ShellWindows.h"
#include "dock/model/DockStore.h"
#include "settings/SettingsNavigation.h"
#include "widgets/kit/WindowToFront.h"

#include <QWidget>

namespace pierlane {

void AppDelegate::openEditor()
{
    desktopWindows().present(DesktopWindowTarget::settings);
}

// The presenter is told only which window to show, so the target and page are left in members for
// showCustomizer() to read. They must be set before present(). Without a target the store's active
// one is used.
void AppDelegate::openCustomizer(const std::optional<DockContentTarget>& target, SettingsPage page)
{
    m_contentEditorTarget = target ? *target : m_store->activeContentTarget();
    m_contentEditorPage = page;
    desktopWindows().present(DesktopWindowTarget::customizer);
}

void AppDelegate::showEditor(QScreen* screen)
{
    // Created on the first call and reused later, so closing or hiding the window must not be
    // taken as its end. release() gives up the unique_ptr's ownership to the member.
    if (!m_editor)
        m_editor = ShellWindows::createSettingsWindow(*m_store, *m_editorNavigation, *m_settingsPages, m_widgetServices)
                       .release();
    if (m_customizer)
        m_customizer->hide();
    // Only a visible dock has a frame to keep clear of; otherwise no area is passed.
    std::optional<QRect> avoiding;
    if (m_dock && m_dock->isVisible())
        avoiding = m_dock->frameGeometry();
    DesktopWindowPresentation::prepare(m_editor, screen, avoiding);
    bringWindowToFront(*m_editor, m_environment.windowActivation.get());
}

void AppDelegate::showCustomizer(QScreen* screen)
{
    if (!m_customizer)
        m_customizer = ShellWindows::createCustomizerWindow().release();
    // Unlike the window, its content and title are set on every call, because the target or page
    // may have changed since the last one.
    ShellWindows::setCustomizerContent(m_customizer, *m_store, m_contentEditorPage, m_contentEditorTarget,
                                      *m_settingsPages, m_widgetServices);
    m_customizer->setWindowTitle(ShellWindows::customizerTitle(*m_store, m_contentEditorTarget));
    if (m_editor)
        m_editor->hide();
    DesktopWindowPresentation::prepare(m_customizer, screen, std::nullopt);
    bringWindowToFront(*m_customizer, m_environment.windowActivation.get());
}

} // namespace pierlane
