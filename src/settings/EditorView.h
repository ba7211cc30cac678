#pragma once

// The whole content of the settings window: a 44-point toolbar (sidebar
// toggle, surface picker, the page's path, search, the surface's enable
// switch), a rule, and a workspace whose leading panel is the sidebar (brand
// header, search field, the chosen surface's pages in their groups) and
// whose content is the selected page under its heading, in the page host.
//
// Which surface and page show is the navigation's selection: the view only
// asks the navigation to change it and follows what it publishes, so other
// parts of the application choose a page before they open the window. The
// view owns the search query, the sidebar's presence and the window's keys:
// Ctrl+F searches, Ctrl+Alt+S shows or hides the sidebar, Return opens the
// first match and Escape empties the query, then hides the sidebar. Below
// 881 points the sidebar floats over the page, and picking a page hides it.
//
// The sidebar's list scrolls without scroll bars: while more rows lie past
// its top or bottom edge, a fade with a chevron along that edge says so. At
// the window's default height every row of either surface fits.

#include "settings/SettingsNavigation.h"
#include "widgets/WidgetServices.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <vector>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace pierlane {

class Animator;
class DeskToolPanelToggle;
class DeskToolWorkspace;
class DockStore;
class NotchToolBackdrop;
class SettingsChoices;
class SettingsKeycap;
class SettingsMessage;
class SettingsNavButton;
class SettingsPageContainer;
class SettingsPageContent;
class SettingsPageRegistry;
class SettingsPressButton;
class SettingsSurfaceToggle;
class UserDefaults;

class EditorView : public QWidget {
    Q_OBJECT
public:
    static constexpr int toolbarHeight = 44;
    static constexpr int sidebarWidth = 210;
    static constexpr int minimumContentWidth = 670;
    // Below this width the sidebar floats over the page.
    static constexpr int compactBelow = sidebarWidth + minimumContentWidth + 1;
    static constexpr int surfacePickerWidth = 148;
    // The sidebar's gaps: between the header, the search field and the
    // list, and between the list's groups.
    static constexpr int sidebarSpacing = 12;
    static constexpr int sidebarGroupSpacing = 12;
    // The height of the fade that shows more rows lie past an edge.
    static constexpr int moreRowsFade = 24;

    // `navigation`, `defaults` and the features' `pages` are not owned and
    // must outlive the view; the pages' widget previews draw from `services`.
    EditorView(DockStore& store, SettingsNavigation& navigation, bool showsSidebar, UserDefaults& defaults,
               const SettingsPageRegistry& pages, QWidget* parent = nullptr, WidgetServices services = {});
    ~EditorView() override;

    // The sidebar's search text; setting it narrows the lists.
    QString query() const { return m_query; }
    void setQuery(const QString& query);
    // The pages of the selected surface that match the query, in the
    // surface's order: what Return opens the first of.
    std::vector<SettingsPage> matchingPages() const;

    bool showsSidebar() const { return m_showsSidebar; }
    void setShowsSidebar(bool shows);
    bool isCompact() const { return width() < compactBelow; }

    // The sidebar's rows shown now, in order, and its group headers.
    std::vector<SettingsNavButton*> sidebarButtons() const;
    QStringList groupHeaders() const;
    // "No settings found" with its hint, shown when nothing matches.
    QWidget* noResults() const { return m_noResults; }

    // Picks a page as a sidebar row does: on the surface its kind chooses.
    void pick(SettingsPage page);
    // The toolbar's search button and Ctrl+F: shows the sidebar, then
    // focuses the search field on the next turn.
    void requestSearch();
    std::int64_t searchRequest() const { return m_searchRequest; }

    QLineEdit* searchField() const { return m_search; }
    SettingsPressButton* clearButton() const { return m_clear; }
    SettingsKeycap* searchKeycap() const { return m_keycap; }
    DeskToolPanelToggle* sidebarToggle() const { return m_sidebarToggle; }
    // The surface picker's choices, dock then notch.
    const std::vector<QAbstractButton*>& surfaceChoices() const { return m_surfaceChoices; }
    QAbstractButton* searchButton() const { return m_searchButton; }
    SettingsSurfaceToggle* surfaceToggle() const { return m_surfaceToggle; }
    QLabel* toolbarTitle() const { return m_toolbarTitle; }
    DeskToolWorkspace* workspace() const { return m_workspace; }
    SettingsPageContainer* pageHost() const { return m_host; }
    SettingsMessage* message() const { return m_message; }
    // The selected page's view in the host (after the host's next turn).
    SettingsPageContent* content() const;
    // The heading above the page: its title and its subtitle.
    QLabel* pageTitle() const { return m_pageTitle; }
    QLabel* pageSubtitle() const { return m_pageSubtitle; }
    // The notch's fade behind the whole view, drawn unless the view sits on
    // a tool window's surface, which paints it already.
    NotchToolBackdrop* backdrop() const { return m_backdrop; }
    QWidget* sidebar() const { return m_sidebar; }
    // The sidebar's scrolling list of pages, and the signs along its top and
    // bottom edges, shown while more rows lie past that edge.
    QScrollArea* sidebarList() const { return m_sidebarList; }
    QWidget* moreRowsAbove() const { return m_moreAbove; }
    QWidget* moreRowsBelow() const { return m_moreBelow; }

    // Drawn as a still picture: the search row shows its placeholder text
    // and key cap instead of the text field, and nothing animates.
    bool isSnapshot() const { return m_snapshot; }
    void setSnapshot(bool snapshot);
    QLabel* searchPlaceholder() const { return m_searchPlaceholder; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildToolbar();
    QWidget* buildPageColumn(UserDefaults& defaults, const SettingsPageRegistry& pages);
    QWidget* buildSidebar();
    QWidget* buildSearchRow(QWidget* parent);
    void listSurface(SettingsSurface surface);
    void filter();
    void follow(const SettingsNavigation::Selection& selection);
    void returnPressed();
    void escape();
    void clearSearchFocus();
    void paintSearchRow(QWidget* row);
    void paintSidebar(QWidget* sidebar);
    static void paintMoreRows(QWidget* edge, bool below);
    void followSidebarScroll();
    void followSurface();
    void showSearchRowContent();

    QPointer<DockStore> m_store;
    SettingsNavigation& m_navigation;
    QString m_query;
    bool m_showsSidebar = true;
    WidgetServices m_services;
    // Shown at least once: its width is the window's.
    bool m_shown = false;
    std::int64_t m_searchRequest = 0;
    std::optional<SettingsSurface> m_listedSurface;

    DeskToolPanelToggle* m_sidebarToggle = nullptr;
    SettingsChoices* m_surfacePicker = nullptr;
    std::vector<QAbstractButton*> m_surfaceChoices;
    QLabel* m_toolbarTitle = nullptr;
    QAbstractButton* m_searchButton = nullptr;
    SettingsSurfaceToggle* m_surfaceToggle = nullptr;
    DeskToolWorkspace* m_workspace = nullptr;
    QLabel* m_pageTitle = nullptr;
    QLabel* m_pageSubtitle = nullptr;
    SettingsMessage* m_message = nullptr;
    SettingsPageContainer* m_host = nullptr;
    QWidget* m_searchRow = nullptr;
    QLineEdit* m_search = nullptr;
    QLabel* m_searchPlaceholder = nullptr;
    bool m_snapshot = false;
    NotchToolBackdrop* m_backdrop = nullptr;
    QWidget* m_sidebar = nullptr;
    QScrollArea* m_sidebarList = nullptr;
    QWidget* m_moreAbove = nullptr;
    QWidget* m_moreBelow = nullptr;
    SettingsPressButton* m_clear = nullptr;
    SettingsKeycap* m_keycap = nullptr;
    Animator* m_searchFocus = nullptr;
    QMetaObject::Connection m_focusFollow;
    QVBoxLayout* m_lists = nullptr;
    QWidget* m_listsContent = nullptr;
    QWidget* m_noResults = nullptr;
    // The blocks of the list (the notch block, then one per group): the
    // block, its header (none for the notch block) and its rows.
    struct Block {
        QWidget* block = nullptr;
        QLabel* header = nullptr;
        std::vector<SettingsNavButton*> rows;
    };
    std::vector<Block> m_blocks;
};

} // namespace pierlane
