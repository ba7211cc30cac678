#pragma once

// Driving the settings window's sidebar in tests: the titles it lists and a
// click on one of its rows, with the page host's next turn run after it.

#include "settings/EditorView.h"
#include "widgets/kit/SettingsNavButton.h"

#include <QApplication>
#include <QStringList>

namespace pierlane::testsupport {

// Lets the page host present what was asked of it (it does so one turn later).
inline void settleSettingsWindow()
{
    QApplication::processEvents();
    QApplication::processEvents();
}

inline QStringList titlesOf(const std::vector<SettingsPage>& pages)
{
    QStringList titles;
    for (SettingsPage page : pages)
        titles.append(title(page));
    return titles;
}

inline QStringList sidebarTitles(const EditorView& view)
{
    QStringList titles;
    for (const SettingsNavButton* row : view.sidebarButtons())
        titles.append(title(row->page()));
    return titles;
}

// Clicks the sidebar's row of that title; false when none is listed.
inline bool clickSidebarRow(EditorView& view, const QString& pageTitle)
{
    for (SettingsNavButton* row : view.sidebarButtons()) {
        if (title(row->page()) == pageTitle) {
            row->click();
            settleSettingsWindow();
            return true;
        }
    }
    return false;
}

// The selected row's title; empty when the selected page is not listed.
inline QString selectedSidebarTitle(const EditorView& view)
{
    for (const SettingsNavButton* row : view.sidebarButtons()) {
        if (row->isSelected())
            return title(row->page());
    }
    return {};
}

} // namespace pierlane::testsupport
