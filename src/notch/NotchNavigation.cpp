/*
 * Builds the row's widgets once and afterwards only brings them up to date from the current tab,
 * the layout and the state of the store, preferences and recorder. refreshSelection marks the tab,
 * relayout places and hides widgets, and rebuildMenu refills the tool menu; the setters call those
 * their change affects. Choices leave through callbacks: a click on a tab does not change the
 * row's own activity, so the owner has to answer with setActivity for the highlight to move.
 */
#include "notch/NotchNavigation.h"

#include "dock/model/DockStore.h"
#include "dock/model/NotchPreferences.h"
#include "notch/NotchSharingControl.h"
#include "notch/tabs/NotchStyle.h"
#include "recorder/capture/RecordingOptions.h"
#include "recorder/capture/RecordingSession.h"
#include "dock/model/DeskTools.h"
#include "widgets/OverlayPrivacyController.h"
#include "widgets/kit/PierLaneIcon.h"
#include "widgets/kit/SettingsPage.h"
#include "widgets/kit/SymbolCatalog.h"
#include "widgets/kit/MenuButtonAccessibility.h"

#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

constexpr double navigationButtonHeight = 26;
constexpr double navigationIconSize = 16;
constexpr double navigationHighlightWidth = 28;
constexpr double navigationHighlightRadius = 7;

QFont navigationFont()
{
    QFont font;
    font.setPixelSize(11);
    font.setWeight(QFont::Medium);
    return font;
}

} // namespace

// ---- NotchNavigationButton ----

NotchNavigationButton::NotchNavigationButton(const QString& symbol, QWidget* parent)
    : QAbstractButton(parent), m_symbol(symbol)
{
    setFocusPolicy(Qt::NoFocus);
}

void NotchNavigationButton::setSymbol(const QString& symbol)
{
    if (symbol == m_symbol)
        return;
    m_symbol = symbol;
    update();
}

void NotchNavigationButton::setHighlighted(bool highlighted)
{
    if (highlighted == m_highlighted)
        return;
    m_highlighted = highlighted;
    update();
}

// The box is centred and gives way in width only: a button 36 wide and 26 high has a box 28 wide
// starting at x = 4, while one 20 wide has a box of 20.
QRectF NotchNavigationButton::highlightRect() const
{
    const double boxWidth = std::min(double(width()), navigationHighlightWidth);
    return QRectF((width() - boxWidth) * 0.5, (height() - navigationButtonHeight) * 0.5, boxWidth,
                  navigationButtonHeight);
}

void NotchNavigationButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Being pressed takes precedence over being disabled. The opacity is set before anything is
    // drawn so that it covers the highlight box as well.
    if (isDown())
        painter.setOpacity(0.6);
    else if (!isEnabled())
        painter.setOpacity(0.4);
    const QRectF box = highlightRect();
    if (m_highlighted) {
        QPainterPath rounded;
        rounded.addRoundedRect(box, navigationHighlightRadius, navigationHighlightRadius);
        painter.fillPath(rounded, QColor::fromRgbF(1, 1, 1, 0.10f));
    }
    const QColor ink = m_highlighted ? QColor(Qt::white) : NotchStyle::secondary();
    PierLaneIcon::paint(painter, box, m_symbol, navigationIconSize, ink);
}

// ---- NotchNavigation ----

QString NotchNavigation::displayTitle(NotchActivity activity)
{
    // buildRow also puts this title into the button's object name, so the usage tab is found as
    // PierLane.Notch.Agents. Changing a title changes that name too.
    return activity == NotchActivity::usage ? QStringLiteral("Agents") : rawValue(activity);
}

// buildRow keeps its own list of tabs and relayout its own test for Focus; a change to the tabs or
// their order has to be made in all three places.
QList<NotchActivity> NotchNavigation::rowTabs(const NotchNavigationLayout& layout)
{
    QList<NotchActivity> tabs{NotchActivity::home, NotchActivity::usage};
    if (layout.wide())
        tabs.append(NotchActivity::focus);
    tabs.append(NotchActivity::camera);
    return tabs;
}

// The store, preferences, privacy controller, options and recording session are held by reference
// and must outlive the row. Both callbacks may be empty, as they are tested before being called.
NotchNavigation::NotchNavigation(DockStore& store, NotchPreferences& preferences, DeskToolsAccess* deskTools,
                                 NotchActivity activity, NotchNavigationLayout layout,
                                 std::function<void(NotchActivity)> select,
                                 std::function<void()> collapse, OverlayPrivacyController& privacy,
                                 RecordingOptions& options, RecordingSession& recording, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_preferences(preferences)
    , m_deskTools(deskTools)
    , m_activity(activity)
    , m_layout(layout)
    , m_select(std::move(select))
    , m_collapseAction(std::move(collapse))
    , m_privacy(privacy)
    , m_options(options)
    , m_recording(recording)
{
    setObjectName(QStringLiteral("PierLane.Notch.TopNavigation"));
    setFont(navigationFont());
    setAttribute(Qt::WA_TranslucentBackground);
    buildRow();
    // Queued: a phase change may come from the menu's own stop item, which
    // must not be deleted while it is being triggered.
    connect(&m_recording, &RecordingSession::phaseChanged, this, &NotchNavigation::rebuildMenu, Qt::QueuedConnection);
}

// Runs once, from the constructor, after the members it reads have been set; a second run would
// append the tabs to m_tabs again. The widgets are children of the row, which deletes them.
void NotchNavigation::buildRow()
{
    // Every tab the row may show; the narrow layout hides Focus.
    for (NotchActivity tab : {NotchActivity::home, NotchActivity::usage, NotchActivity::focus, NotchActivity::camera}) {
        auto* button = new NotchNavigationButton(symbol(tab), this);
        const QString title = displayTitle(tab);
        button->setToolTip(title);
        button->setAccessibleName(title);
        button->setObjectName(QStringLiteral("PierLane.Notch.") + title);
        button->setCheckable(false);
        connect(button, &QAbstractButton::clicked, this, [this, tab] {
            if (m_select)
                m_select(tab);
        });
        m_tabs.append({tab, button});
    }
    m_sharing = new NotchSharingControl(m_privacy, m_options, m_recording, m_layout.slotWidth(), this);

    m_toolButton = new QToolButton(this);
    m_toolButton->setObjectName(QStringLiteral("PierLane.Notch.Tools"));
    m_toolButton->setAutoRaise(true);
    m_toolButton->setPopupMode(QToolButton::InstantPopup);
    m_toolButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_toolButton->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"
                                               "QToolButton::menu-indicator { image: none; width: 0; }"));
    m_toolButton->setIcon(SymbolCatalog::icon(QStringLiteral("ellipsis"), NotchStyle::secondary()));
    m_toolButton->setIconSize(QSize(16, 16));
    m_toolButton->setToolTip(QStringLiteral("All tools and pin"));
    m_toolButton->setAccessibleName(QStringLiteral("All notch tools"));
    m_toolButton->setFocusPolicy(Qt::NoFocus);
    m_menu = new QMenu(this);
    m_toolButton->setMenu(m_menu);
    // The only way to the tabs the row does not show: screen readers must
    // reach its entries.
    exposeMenuToAccessibility(m_toolButton);
    // Nothing here listens for changes to the pin, the companion's availability or the settings
    // callback, so the menu is refilled on each opening to show their current state.
    connect(m_menu, &QMenu::aboutToShow, this, &NotchNavigation::rebuildMenu);

    m_settings = new NotchNavigationButton(QStringLiteral("gearshape"), this);
    m_settings->setObjectName(QStringLiteral("PierLane.Notch.Settings"));
    m_settings->setToolTip(QStringLiteral("Notch settings"));
    m_settings->setAccessibleName(QStringLiteral("Notch settings"));
    connect(m_settings, &QAbstractButton::clicked, this, &NotchNavigation::openSettings);

    m_collapse = new NotchNavigationButton(QStringLiteral("chevron.up"), this);
    m_collapse->setObjectName(QStringLiteral("PierLane.Notch.Collapse"));
    m_collapse->setToolTip(QStringLiteral("Collapse notch"));
    m_collapse->setAccessibleName(QStringLiteral("Collapse notch"));
    connect(m_collapse, &QAbstractButton::clicked, this, [this] {
        if (m_collapseAction)
            m_collapseAction();
    });

    // These come last because they use the widgets made above without null checks, apart from the
    // menu: rebuildMenu sets the settings button's state and relayout places the whole row.
    refreshSelection();
    rebuildMenu();
    relayout();
}

// No relayout is needed, since positions depend on the layout and the widget's size, not on the
// current tab.
void NotchNavigation::setActivity(NotchActivity activity)
{
    if (activity == m_activity)
        return;
    m_activity = activity;
    refreshSelection();
    rebuildMenu();
}

void NotchNavigation::setLayout(const NotchNavigationLayout& layout)
{
    if (layout == m_layout)
        return;
    m_layout = layout;
    relayout();
}

NotchNavigationButton* NotchNavigation::tabButton(NotchActivity activity) const
{
    for (const auto& [tab, button] : m_tabs) {
        // isHidden tells whether relayout hid this button itself. isVisible would also be false
        // while the row or its window is not shown, and the tab would then seem to be missing.
        if (tab == activity)
            return button->isHidden() ? nullptr : button;
    }
    return nullptr;
}

// The entries last only until the next rebuild, which deletes them; callers should not hold on to
// an action from this menu.
QMenu* NotchNavigation::toolMenu()
{
    rebuildMenu();
    return m_menu;
}

void NotchNavigation::setQuickActionsOpen(bool open)
{
    if (open == m_quickActionsOpen)
        return;
    // Stored before the presenter is called, so a presenter that reports the same state back stops
    // at the check above instead of looping. Without a presenter the state still changes.
    m_quickActionsOpen = open;
    if (m_quickActionsPresenter)
        m_quickActionsPresenter(open);
}

void NotchNavigation::setQuickActionsPresenter(std::function<void(bool)> present)
{
    m_quickActionsPresenter = std::move(present);
    // Whether "Quick actions…" is enabled depends on there being a presenter.
    rebuildMenu();
}

QSize NotchNavigation::sizeHint() const
{
    return QSize(qRound(m_layout.width), qRound(navigationButtonHeight));
}

void NotchNavigation::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void NotchNavigation::refreshSelection()
{
    for (const auto& [tab, button] : m_tabs) {
        const bool current = tab == m_activity;
        button->setHighlighted(current);
        // The selected state is what assistive technology reads.
        button->setCheckable(true);
        button->setChecked(current);
    }
    m_toolButton->setAccessibleDescription(displayTitle(m_activity));
}

void NotchNavigation::relayout()
{
    const double side = m_layout.sideWidth();
    const double slot = m_layout.slotWidth();
    const bool wide = m_layout.wide();
    // A widget lower than a button counts as 26 high, which keeps the top from going negative: a
    // height of 40 gives a top of 7, a height of 20 gives 0.
    const double rowHeight = std::max(double(height()), navigationButtonHeight);
    const double top = (rowHeight - navigationButtonHeight) * 0.5;
    // The row is centred in the widget: padding, left side, gap, right side.
    const double rowWidth = NotchNavigationLayout::padding * 2 + side * 2 + m_layout.gapWidth();
    // A row 460 wide in a widget of 500 starts at 20. If the row is the wider one, the origin is
    // negative and it overhangs both edges equally.
    const double origin = (width() - rowWidth) * 0.5;
    // x is kept as a fraction and rounded here for each widget, so errors do not add up: slots of
    // 30.4 start at 0, 30, 61 and 91, where a rounded slot width would put the last at 90.
    auto place = [&](QWidget* widget, double x, double w) {
        widget->setGeometry(QRect(qRound(x), qRound(top), std::max(0, qRound(w)), qRound(navigationButtonHeight)));
    };

    double x = origin + NotchNavigationLayout::padding;
    for (const auto& [tab, button] : m_tabs) {
        const bool shown = tab != NotchActivity::focus || wide;
        button->setVisible(shown);
        // A hidden tab takes no slot, so in the narrow layout Camera moves up into the place of
        // Focus.
        if (!shown)
            continue;
        place(button, x, slot);
        x += slot;
    }
    // Computed afresh from the side width rather than continued from the last tab, so the right
    // side stays beyond the gap however many tabs are shown on the left.
    x = origin + NotchNavigationLayout::padding + side + m_layout.gapWidth();
    m_sharing->setSlotWidth(slot);
    place(m_sharing, x, slot);
    x += slot;
    place(m_toolButton, x, slot);
    x += slot;
    m_settings->setVisible(wide);
    if (wide) {
        place(m_settings, x, slot);
        x += slot;
    }
    place(m_collapse, x, slot);
}

// Tests the same condition that rebuildMenu uses to enable the button, because the button's state
// is only as recent as the last rebuild. The palette and the notch are closed before the settings
// page is asked for.
void NotchNavigation::openSettings()
{
    if (m_store.isPreview() || !m_store.showSettings)
        return;
    setQuickActionsOpen(false);
    if (m_collapseAction)
        m_collapseAction();
    m_store.showSettings(SettingsPage::companion);
}

// Empties and refills the menu, and also sets whether the settings button is enabled. Actions,
// with their connections, are made anew each time, so state that must survive a rebuild belongs in
// the members or the preferences.
void NotchNavigation::rebuildMenu()
{
    if (!m_menu)
        return;
    const bool preview = m_store.isPreview();
    const bool settingsAvailable = !preview && bool(m_store.showSettings);
    m_settings->setEnabled(settingsAvailable);

    m_menu->clear();
    // The menu is drawn by the desktop's style in its own palette, light or
    // dark, not in the notch's: its symbols take the menu's text colours.
    const QPalette palette = m_menu->palette();
    // Adds an entry and returns its action so that the caller can disable it. The callback is
    // moved into the connection, since it runs long after the locals captured by reference here
    // are gone.
    auto item = [&](const QString& title, const QString& symbolName, std::function<void()> action) {
        QAction* added = m_menu->addAction(SymbolCatalog::menuIcon(symbolName, palette), title);
        added->setData(symbolName); // the symbol shown, for assistive checks and tests
        connect(added, &QAction::triggered, this, [action = std::move(action)] { action(); });
        return added;
    };
    // Makes a callback holding its own copy of the tab, so it stays valid after this method
    // returns.
    auto selectTab = [this](NotchActivity tab) {
        return [this, tab] {
            if (m_select)
                m_select(tab);
        };
    };

    item(QStringLiteral("Script reader"), QStringLiteral("text.alignleft"), selectTab(NotchActivity::script));
    item(QStringLiteral("Write or import script…"), QStringLiteral("square.and.pencil"),
         [this] {
             // Looked up when the entry is chosen, not when the menu is filled; if there are no
             // tools then, nothing happens.
             if (DeskTools* tools = DeskToolsAccess::of(m_deskTools))
                 tools->showTeleprompter(false);
         })
        ->setEnabled(!preview);
    m_menu->addSeparator();
    item(QStringLiteral("Clipboard"),
         m_activity == NotchActivity::clipboard ? QStringLiteral("checkmark") : QStringLiteral("doc.on.clipboard"),
         selectTab(NotchActivity::clipboard))
        ->setEnabled(!preview && m_store.canUseCompanion());
    item(QStringLiteral("Feedback…"), QStringLiteral("bubble.left.and.bubble.right"), [this] {
        if (m_collapseAction)
            m_collapseAction();
        if (m_store.showSettings)
            m_store.showSettings(SettingsPage::feedback);
    })->setEnabled(settingsAvailable);
    item(QStringLiteral("Quick actions…"), QStringLiteral("magnifyingglass"), [this] { setQuickActionsOpen(true); })
        ->setEnabled(m_store.canUseCompanion() && bool(m_quickActionsPresenter));
    m_menu->addSeparator();
    for (NotchActivity tab : availableNotchActivities()) {
        // The clipboard already has its own entry above, with its own conditions for being
        // enabled.
        if (tab == NotchActivity::clipboard)
            continue;
        item(displayTitle(tab), tab == m_activity ? QStringLiteral("checkmark") : symbol(tab), selectTab(tab));
    }
    m_menu->addSeparator();
    QAction* pin = m_menu->addAction(QStringLiteral("Keep notch open"));
    pin->setCheckable(true);
    // Set before toggled is connected; the other way round, filling the menu for a pinned notch
    // would itself write the preference.
    pin->setChecked(m_preferences.pinned());
    pin->setEnabled(!preview);
    connect(pin, &QAction::toggled, this, [this](bool on) { m_preferences.setPinned(on); });
    // The entry exists only while the recorder is busy. The queued rebuild on a phase change adds
    // or removes it, even if the menu is not opened again.
    if (!preview && RecordingSession::isBusy(m_recording.phase())) {
        item(QStringLiteral("Stop recording"), QStringLiteral("stop.circle.fill"), [this] { m_recording.stop(); });
    }
}

} // namespace pierlane
