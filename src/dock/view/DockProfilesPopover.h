#pragma once

// The small dark panel the dock opens from its profile control: a strip of
// the user's profiles (click to switch, plus to create one from the current
// dock, an overflow menu), then the companion row (File shelf, the notch
// panels, quick actions) and, while a profile is being created, a name field
// with a Create button. Everything it changes goes through the store; it
// dismisses itself only through the close action it was given.

#include "dock/model/DockConfiguration.h"
#include "dock/model/NotchActivity.h"

#include "dock/model/DockStore.h"

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollArea;
class QHBoxLayout;

namespace pierlane {

class CompanionButton;
class CompanionQuickActionsPresentation;
struct DeskToolsAccess;

class DockProfilesPopover : public QWidget {
    Q_OBJECT

public:
    static constexpr int popoverWidth = 366;
    static constexpr int stripMaximumWidth = 354;
    static constexpr int padding = 6;
    static constexpr int rowSpacing = 8;
    static constexpr int fontSize = 11;
    static constexpr double noScreenWidth = 1068;
    static constexpr double screenInset = 32;

    // The shelf button and the quick actions open the tool windows through
    // `deskTools` (none: they open nothing), which outlives the popover.
    DockProfilesPopover(DockStore* store, DeskToolsAccess* deskTools, std::function<void()> close,
                        QWidget* parent = nullptr);
    ~DockProfilesPopover() override;

    // How a notch panel is named here: "Agents" for usage, else its title.
    static QString displayTitle(NotchActivity activity);

    // View state; it starts anew each time the popover is presented.
    bool adding() const { return m_adding; }
    QString name() const;
    bool quickActionsOpen() const { return m_quickActionsOpen; }

    // The store's notch panel while the notch is expanded, otherwise none.
    std::optional<NotchActivity> companionActivity() const;
    // The live configuration's widgets that do not fit on the main screen,
    // in the composition's order.
    QList<DockWidget> overflowWidgets() const;
    // The main screen's visible frame; absent when there is no screen. Tests
    // replace it.
    std::function<std::optional<QRect>()> visibleFrame;

    // Reads the store again (profiles, shelf, companion availability).
    void refresh();
    // Rebuilds the overflow menu's items; runs each time the menu opens.
    void populateOverflowMenu();

    // The controls, for the dock's keyboard handling and for tests.
    QList<QAbstractButton*> profileChips() const { return m_chips; }
    QMenu* chipMenu(int index) const;
    CompanionButton* plusButton() const { return m_plus; }
    CompanionButton* overflowButton() const { return m_overflowButton; }
    QMenu* overflowMenu() const { return m_overflowMenu; }
    CompanionButton* fileShelfButton() const { return m_fileShelf; }
    CompanionButton* companionButton() const { return m_companionButton; }
    QMenu* companionMenu() const { return m_companionMenu; }
    CompanionButton* quickActionsButton() const { return m_quickActionsButton; }
    CompanionQuickActionsPresentation* quickActions() const { return m_quickActions; }
    QWidget* createRow() const { return m_createRow; }
    QLineEdit* nameField() const { return m_nameField; }
    QPushButton* createButton() const { return m_createButton; }
    QScrollArea* strip() const { return m_strip; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void rebuildChips();
    void rebuildCompanionMenu();
    void updateCompanionRow();
    void updateCreateButton();
    void setAdding(bool adding);
    void create();
    // Runs the close action, then `after` with the store (which outlives the
    // popover; the popover may be gone by then).
    void closeThen(const std::function<void(DockStore*)>& after);
    void showOverflowWidget(const DockWidget& widget);
    // A menu in the popover's dark look, owned by `owner` (default: the popover).
    QMenu* makeMenu(QWidget* owner = nullptr);

    QPointer<DockStore> m_store;
    DeskToolsAccess* m_deskTools;
    std::function<void()> m_close;

    bool m_adding = false;
    bool m_quickActionsOpen = false;

    QScrollArea* m_strip = nullptr;
    QWidget* m_stripContent = nullptr;
    QHBoxLayout* m_stripRow = nullptr;
    QList<QAbstractButton*> m_chips;
    CompanionButton* m_plus = nullptr;
    CompanionButton* m_overflowButton = nullptr;
    QMenu* m_overflowMenu = nullptr;

    CompanionButton* m_fileShelf = nullptr;
    CompanionButton* m_companionButton = nullptr;
    QMenu* m_companionMenu = nullptr;
    CompanionButton* m_quickActionsButton = nullptr;
    CompanionQuickActionsPresentation* m_quickActions = nullptr;

    QWidget* m_createRow = nullptr;
    QLineEdit* m_nameField = nullptr;
    QPushButton* m_createButton = nullptr;
};

} // namespace pierlane
