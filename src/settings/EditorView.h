#pragma once

// The settings window's root view: a sidebar listing the pages of the
// selected surface and the selected page beside it. It follows the
// navigation: choosing a page in the sidebar selects it there, and a page
// selected elsewhere shows here.

#include "settings/SettingsNavigation.h"

#include <QPointer>
#include <QWidget>

#include <vector>

class QLabel;
class QListWidget;
class QVBoxLayout;

namespace pierlane {

class DockStore;
class SettingsPageContent;
class SettingsPageRegistry;
class UserDefaults;

class EditorView : public QWidget {
    Q_OBJECT
public:
    // `navigation`, `defaults` and the features' `pages` are not owned and
    // must outlive the view.
    EditorView(DockStore& store, SettingsNavigation& navigation, bool showsSidebar, UserDefaults& defaults,
               const SettingsPageRegistry& pages, QWidget* parent = nullptr);

    bool showsSidebar() const { return m_showsSidebar; }
    QListWidget* sidebar() const { return m_sidebar; }
    // The pages the sidebar lists, in order.
    const std::vector<SettingsPage>& sidebarPages() const { return m_pages; }
    // The selected page's content.
    SettingsPageContent* content() const { return m_content; }
    // The heading above the page: its title and its subtitle.
    QLabel* pageTitle() const { return m_pageTitle; }
    QLabel* pageSubtitle() const { return m_pageSubtitle; }

private:
    void follow(const SettingsNavigation::Selection& selection);
    void pick(int row);

    QPointer<DockStore> m_store;
    SettingsNavigation& m_navigation;
    UserDefaults& m_defaults;
    const SettingsPageRegistry& m_featurePages;
    bool m_showsSidebar = true;
    QListWidget* m_sidebar = nullptr;
    std::vector<SettingsPage> m_pages;
    std::optional<SettingsSurface> m_listedSurface;
    SettingsPageContent* m_content = nullptr;
    QVBoxLayout* m_column = nullptr;
    QLabel* m_pageTitle = nullptr;
    QLabel* m_pageSubtitle = nullptr;
};

} // namespace pierlane
