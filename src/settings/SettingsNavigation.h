#pragma once

// Where the settings window is: the surface whose pages the sidebar lists
// (the dock's or the notch's) and the page shown, plus the page last shown on
// each surface.

#include "foundation/RawValue.h"
#include "widgets/kit/SettingsPage.h"

#include <QObject>

namespace pierlane {

enum class SettingsSurface { dock, notch };

QString rawValue(SettingsSurface surface);
template <> std::optional<SettingsSurface> fromRawValue<SettingsSurface>(const QString& raw);
template <> const std::vector<SettingsSurface>& allCases<SettingsSurface>();

// The pages a surface lists, in order: the dock's are its groups' pages in
// group order; the notch's are its own four, then the shared pages (Tools,
// Connections, Permissions, Updates, Feedback).
const std::vector<SettingsPage>& settingsPages(SettingsSurface surface);

// The surface a page opens on when none is named: the notch for its own
// pages, the one shown now for a shared page, else the dock. Every caller
// that selects a page without a surface goes through this rule.
SettingsSurface surfaceFor(SettingsPage page, SettingsSurface current);

class SettingsNavigation : public QObject {
    Q_OBJECT
public:
    struct Selection {
        SettingsSurface surface = SettingsSurface::dock;
        SettingsPage page = SettingsPage::widgets;

        bool operator==(const Selection&) const = default;
    };

private:
    Q_PROPERTY(Selection selection READ selection NOTIFY selectionChanged)
    Q_PROPERTY(SettingsPage dockPage READ dockPage NOTIFY dockPageChanged)
    Q_PROPERTY(SettingsPage notchPage READ notchPage NOTIFY notchPageChanged)

public:
    // Starts on the dock's "widgets" page; the notch remembers "companion".
    explicit SettingsNavigation(QObject* parent = nullptr);

    Selection selection() const { return m_selection; }
    SettingsPage dockPage() const { return m_dockPage; }
    SettingsPage notchPage() const { return m_notchPage; }

    // Shows `page` on `surface`: when that differs from the selection, the
    // page is remembered for the surface and the new selection published (at
    // once: page changes are never animated).
    void select(SettingsPage page, SettingsSurface surface);
    // Shows `page` on the surface surfaceFor() gives.
    void select(SettingsPage page);
    // Switches to `surface` and brings back the page last shown there;
    // nothing when it is already shown, whatever page it shows.
    void selectSurface(SettingsSurface surface);

signals:
    void selectionChanged(const pierlane::SettingsNavigation::Selection& selection);
    void dockPageChanged(pierlane::SettingsPage page);
    void notchPageChanged(pierlane::SettingsPage page);

private:
    Selection m_selection;
    SettingsPage m_dockPage = SettingsPage::widgets;
    SettingsPage m_notchPage = SettingsPage::companion;
};

} // namespace pierlane
