#pragma once

// The row of controls along the top of the open notch, split by the camera
// cutout: tab buttons on the left; the capture-sharing control, the tool
// menu, the settings button (wide layout) and the collapse button on the
// right. It reports the user's choices through `select` and `collapse`.

#include "dock/model/NotchActivity.h"
#include "notch/NotchNavigationLayout.h"

#include <QAbstractButton>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QMenu;
class QToolButton;

namespace pierlane {

class DockStore;
struct DeskToolsAccess;
class NotchPreferences;
class NotchSharingControl;
class OverlayPrivacyController;
class RecordingOptions;
class RecordingSession;

// A slot-wide button drawing one symbol, with an optional highlight box
// behind it (the current tab).
class NotchNavigationButton : public QAbstractButton {
    Q_OBJECT
public:
    NotchNavigationButton(const QString& symbol, QWidget* parent = nullptr);
    QString symbol() const { return m_symbol; }
    void setSymbol(const QString& symbol);
    // The current tab: white symbol on a 10 % white box of at most 28 × 26.
    bool highlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);
    // The highlight box in the button's coordinates.
    QRectF highlightRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    bool m_highlighted = false;
};

class NotchNavigation : public QWidget {
    Q_OBJECT

public:
    // The display title of a tab: "Agents" for usage, else its raw value.
    static QString displayTitle(NotchActivity activity);
    // The tabs of the row, in order, for a layout.
    static QList<NotchActivity> rowTabs(const NotchNavigationLayout& layout);

    // `privacy` is the registry whose presentation mode the sharing control
    // follows, with the recorder's `options` and `recording` session.
    // `deskTools`: where the tool menu opens the script editor, or none.
    NotchNavigation(DockStore& store, NotchPreferences& preferences, DeskToolsAccess* deskTools, NotchActivity activity,
                    NotchNavigationLayout layout, std::function<void(NotchActivity)> select,
                    std::function<void()> collapse, OverlayPrivacyController& privacy, RecordingOptions& options,
                    RecordingSession& recording, QWidget* parent = nullptr);

    NotchActivity activity() const { return m_activity; }
    void setActivity(NotchActivity activity);
    const NotchNavigationLayout& layout() const { return m_layout; }
    void setLayout(const NotchNavigationLayout& layout);

    // The row's tab button for a tab, or nullptr.
    NotchNavigationButton* tabButton(NotchActivity activity) const;
    NotchNavigationButton* settingsButton() const { return m_settings; }
    NotchNavigationButton* collapseButton() const { return m_collapse; }
    NotchSharingControl* sharingControl() const { return m_sharing; }
    QToolButton* toolButton() const { return m_toolButton; }
    // The tool menu, rebuilt for the current state.
    QMenu* toolMenu();

    // The quick-actions palette is asked for. Something outside the row
    // presents it; without a presenter the menu item is disabled.
    bool quickActionsOpen() const { return m_quickActionsOpen; }
    void setQuickActionsOpen(bool open);
    void setQuickActionsPresenter(std::function<void(bool)> present);

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildRow();
    void relayout();
    void refreshSelection();
    void rebuildMenu();
    void openSettings();

    DockStore& m_store;
    NotchPreferences& m_preferences;
    DeskToolsAccess* m_deskTools;
    NotchActivity m_activity;
    NotchNavigationLayout m_layout;
    std::function<void(NotchActivity)> m_select;
    std::function<void()> m_collapseAction;
    OverlayPrivacyController& m_privacy;
    RecordingOptions& m_options;
    RecordingSession& m_recording;
    bool m_quickActionsOpen = false;
    std::function<void(bool)> m_quickActionsPresenter;

    QList<QPair<NotchActivity, NotchNavigationButton*>> m_tabs;
    NotchSharingControl* m_sharing = nullptr;
    QToolButton* m_toolButton = nullptr;
    QMenu* m_menu = nullptr;
    NotchNavigationButton* m_settings = nullptr;
    NotchNavigationButton* m_collapse = nullptr;
};

} // namespace pierlane
