/*
 * Builds the popover as a stack of profile chips, a divider, the companion row and a create row
 * that shows only while a profile is being added. The store is the source of what is shown: its
 * signals rebuild the chips, the companion menu or the row's texts, while the overflow menu is
 * filled each time it opens. Actions that leave the popover run through closeThen, which closes
 * first and then acts on the store, because closing may delete the popover. A null store is
 * allowed and leaves the rows standing with no profiles and the companion controls disabled.
 */
#include "dock/view/DockProfilesPopover.h"

#include "dock/model/RunningAppsService.h"
#include "dock/model/DockComposition.h"
#include "dock/model/DockStore.h"
#include "dock/model/DockSurfacePreferences.h"
#include "dock/view/ProfileStripMaterial.h"
#include "dock/model/NotchPreferences.h"
#include "widgets/kit/CompanionControlStyle.h"
#include "dock/view/CompanionQuickActionsPresentation.h"
#include "dock/model/DeskTools.h"
#include "widgets/kit/SymbolCatalog.h"
#include "widgets/kit/WidgetStyle.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWidgetAction>

namespace pierlane {

namespace {

// Shared by the chips and the scroll area around them. The strip has no vertical scroll bar, so a
// chip taller than this would be cut off.
constexpr int controlHeight = 26;
// Serves as the button's object name and as the key by which the accessibility factory recognises
// it; both uses have to stay the same.
const QString companionMenuID = QStringLiteral("dock-companion-menu");

QFont popoverFont(const QFont& base)
{
    QFont font = base;
    font.setPixelSize(DockProfilesPopover::fontSize);
    font.setWeight(QFont::Medium);
    return font;
}

// The dark colour scheme the popover prefers, for its own controls and menus.
QPalette darkPalette()
{
    QPalette p;
    const QColor ink(255, 255, 255, 235);
    // Active and inactive windows get the same colours, so the popover does not change its look
    // when it loses activation.
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Window, QColor(36, 36, 38));
        p.setColor(group, QPalette::WindowText, ink);
        p.setColor(group, QPalette::Text, ink);
        p.setColor(group, QPalette::ButtonText, ink);
        // A transparent base lets the create row's backdrop show through the name field.
        p.setColor(group, QPalette::Base, QColor(0, 0, 0, 0));
        p.setColor(group, QPalette::Button, QColor(62, 62, 66));
        p.setColor(group, QPalette::Light, QColor(90, 90, 94));
        p.setColor(group, QPalette::Midlight, QColor(74, 74, 78));
        p.setColor(group, QPalette::Mid, QColor(48, 48, 50));
        p.setColor(group, QPalette::Dark, QColor(20, 20, 22));
        p.setColor(group, QPalette::Highlight, QColor(10, 132, 255));
        p.setColor(group, QPalette::HighlightedText, Qt::white);
        p.setColor(group, QPalette::PlaceholderText, QColor(255, 255, 255, 110));
        p.setColor(group, QPalette::ToolTipBase, QColor(44, 44, 46));
        p.setColor(group, QPalette::ToolTipText, ink);
    }
    const QColor disabled(255, 255, 255, 90);
    p.setColor(QPalette::Disabled, QPalette::WindowText, disabled);
    p.setColor(QPalette::Disabled, QPalette::Text, disabled);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, disabled);
    p.setColor(QPalette::Disabled, QPalette::Window, QColor(36, 36, 38));
    p.setColor(QPalette::Disabled, QPalette::Button, QColor(50, 50, 54));
    p.setColor(QPalette::Disabled, QPalette::Base, QColor(0, 0, 0, 0));
    return p;
}

// Spaces and tabs at both ends; line breaks are kept.
QString trimmedSpacesAndTabs(const QString& text)
{
    // Separator_Space takes in the no-break space and the other Unicode spaces but not line
    // breaks. For a space, a tab, "Work", a space and a line break, the start moves by two and the
    // end stays, because the last character is not blank.
    auto blank = [](QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; };
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

// One profile of the strip: a dot for the active profile, the name, and a
// capsule behind the active one.
class ProfileChip : public QAbstractButton {
public:
    static constexpr int horizontalPadding = 9;
    static constexpr int dotSize = 4;
    static constexpr int spacing = 5;

    // The dot and the capsule depend on a flag fixed at construction, so a change of the active
    // profile needs new chips, which rebuildChips makes.
    ProfileChip(const QString& name, bool active, QWidget* parent)
        : QAbstractButton(parent)
        , m_active(active)
    {
        setText(name);
        setAccessibleName(name);
        setToolTip(QStringLiteral("Switch to ") + name);
        setFixedHeight(controlHeight);
        setProperty("active", active);
    }

    bool isActive() const { return m_active; }
    // Null until rebuildChips fills it; the menu is a child of the chip and is destroyed with it.
    QMenu* menu = nullptr;

    QSize sizeHint() const override
    {
        // A name 40 pixels wide gives 2 * 9 + 40 = 58, and the active chip adds 4 + 5 for the dot
        // and its gap, 67 in all. paintEvent steps through the same widths, so the two have to
        // change together.
        int width = 2 * horizontalPadding + fontMetrics().horizontalAdvance(text());
        if (m_active)
            width += dotSize + spacing;
        return QSize(width, controlHeight);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (m_active) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor::fromRgbF(1, 1, 1, 0.10f));
            // A radius of half the height makes the ends full half circles, 13 at the height of
            // 26.
            p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        }
        double x = horizontalPadding;
        if (m_active) {
            p.setPen(Qt::NoPen);
            p.setBrush(WidgetStyle::green());
            p.drawEllipse(QRectF(x, (height() - dotSize) / 2.0, dotSize, dotSize));
            x += dotSize + spacing;
        }
        // Set after the capsule and the dot are drawn, so pressing a chip dims its name only.
        p.setOpacity(isDown() ? 0.7 : 1.0);
        p.setPen(palette().color(QPalette::Active, QPalette::ButtonText));
        // The name gets what is left after the start position and the right padding, plus one
        // pixel. In the 67 wide active chip x is 18, which leaves 67 - 18 - 9 + 1 = 41 for a name
        // of 40.
        p.drawText(QRectF(x, 0, width() - x - horizontalPadding + 1, height()), Qt::AlignLeft | Qt::AlignVCenter,
                   text());
    }

    void contextMenuEvent(QContextMenuEvent* event) override
    {
        if (menu)
            menu->popup(event->globalPos());
    }

private:
    bool m_active = false;
};

// The strip scrolls sideways; a vertical wheel moves it too.
class HorizontalStrip : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

protected:
    void wheelEvent(QWheelEvent* event) override
    {
        const QPoint delta = event->angleDelta();
        // A sideways delta wins when there is one, otherwise the vertical one is used. A usual
        // wheel notch of 120 moves the strip by 30, and the scroll bar keeps the value within its
        // range.
        const int step = delta.x() != 0 ? delta.x() : delta.y();
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - step / 4);
        // Accepted even at either end of the strip, so the wheel does not go on to a parent
        // widget.
        event->accept();
    }
};

// The create row's backdrop: white at 4 % in a rounded rectangle of radius 8.
class CreateRow : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgbF(1, 1, 1, 0.04f));
        p.drawRoundedRect(QRectF(rect()), 8, 8);
    }
};

class Divider : public QWidget {
public:
    explicit Divider(QWidget* parent)
        : QWidget(parent)
    {
        setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor::fromRgbF(1, 1, 1, 0.12f));
    }
};

// Gives the companion menu button its accessibility value ("Closed" or the
// open panel) and hint, which plain widgets do not carry.
class CompanionMenuAccessible : public QAccessibleWidget {
public:
    // The role tells screen readers that the button opens a menu.
    explicit CompanionMenuAccessible(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::ButtonMenu)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        // The properties are read at each query, so updateCompanionRow only has to set the
        // property. The other texts, the accessible name among them, come from the base class.
        if (t == QAccessible::Value)
            return widget()->property("accessibilityValue").toString();
        if (t == QAccessible::Help)
            return widget()->property("accessibilityHint").toString();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* companionMenuAccessible(const QString&, QObject* object)
{
    // Qt calls the factory for other objects too; null leaves those to the other factories. The
    // cast relies on isWidgetType being tested first. Qt keeps the interface it gets for an
    // object, so the object name has to be set before accessibility first asks about the button.
    if (object && object->isWidgetType() && object->objectName() == companionMenuID)
        return new CompanionMenuAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

CompanionControlStyle companionStyle()
{
    CompanionControlStyle style;
    style.showsHoverSurface = true;
    style.surfaceInk = Qt::white;
    style.horizontalPadding = 0;
    return style;
}

} // namespace

DockProfilesPopover::DockProfilesPopover(DockStore* store, DeskToolsAccess* deskTools, std::function<void()> close,
                                         QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_deskTools(deskTools)
    , m_close(std::move(close))
{
    // Factories are installed for the whole process, so the static initialiser does it once,
    // however many popovers are made.
    static const bool accessibleInstalled = [] {
        QAccessible::installFactory(companionMenuAccessible);
        return true;
    }();
    Q_UNUSED(accessibleInstalled);

    // The default source of the screen area that overflowWidgets measures against. It returns
    // nothing when there is no screen, and overflowWidgets then uses noScreenWidth.
    visibleFrame = []() -> std::optional<QRect> {
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            return screen->availableGeometry();
        return std::nullopt;
    };

    // The window is not filled with a background of its own; paintEvent supplies the material.
    setAttribute(Qt::WA_TranslucentBackground);
    setPalette(darkPalette());
    // Set before makeMenu is first called, since the menus copy the popover's font.
    setFont(popoverFont(font()));
    setFixedWidth(popoverWidth);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(padding, padding, padding, padding);
    stack->setSpacing(rowSpacing);
    stack->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Ties the popover's size to its layout, so it grows when the create row is shown and shrinks
    // again when it is hidden.
    stack->setSizeConstraint(QLayout::SetFixedSize);

    // 1. The profile strip.
    m_strip = new HorizontalStrip(this);
    m_strip->setFrameShape(QFrame::NoFrame);
    m_strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content keeps the size that rebuildChips gives it. Resizing it to the viewport would
    // press a long row of chips into the visible width and leave nothing to scroll.
    m_strip->setWidgetResizable(false);
    m_stripContent = new QWidget(m_strip);
    m_stripRow = new QHBoxLayout(m_stripContent);
    m_stripRow->setContentsMargins(0, 0, 0, 0);
    m_stripRow->setSpacing(4);
    m_strip->setWidget(m_stripContent);
    // The material shows through the strip.
    m_strip->viewport()->setAutoFillBackground(false);
    // This has to follow setWidget, which turns the automatic background fill on for the widget it
    // is given.
    m_stripContent->setAutoFillBackground(false);
    m_strip->setFixedHeight(controlHeight);

    // The plus and the overflow button are made once as children of the strip's content;
    // rebuildChips only takes them out of the row and adds them again behind the new chips.
    m_plus = new CompanionButton(CompanionControlStyle{}, m_stripContent);
    m_plus->setSymbol(QStringLiteral("plus"));
    m_plus->setFixedSize(26, 26);
    m_plus->setToolTip(QStringLiteral("Create a dock profile"));
    m_plus->setAccessibleName(QStringLiteral("Create a dock profile"));
    connect(m_plus, &QAbstractButton::clicked, this, [this] { setAdding(!m_adding); });

    m_overflowButton = new CompanionButton(CompanionControlStyle{}, m_stripContent);
    m_overflowButton->setSymbol(QStringLiteral("ellipsis"));
    m_overflowButton->setFixedSize(20, 26);
    m_overflowButton->setToolTip(QStringLiteral("Customize and show overflow"));
    m_overflowButton->setAccessibleName(QStringLiteral("Customize and show overflow"));
    m_overflowMenu = makeMenu();
    // Filling the menu just before it shows keeps its overflow section current without following
    // the signals that could change it.
    connect(m_overflowMenu, &QMenu::aboutToShow, this, &DockProfilesPopover::populateOverflowMenu);
    connect(m_overflowButton, &QAbstractButton::clicked, this, [this] {
        m_overflowMenu->popup(m_overflowButton->mapToGlobal(QPoint(0, m_overflowButton->height())));
    });
    stack->addWidget(m_strip);

    // 2. The divider, 6 points in from both sides.
    auto* dividerRow = new QHBoxLayout;
    dividerRow->setContentsMargins(6, 0, 6, 0);
    auto* divider = new Divider(this);
    // The 12 is the two side margins of 6 set on the row above.
    divider->setFixedWidth(popoverWidth - 2 * padding - 12);
    dividerRow->addWidget(divider);
    stack->addLayout(dividerRow);

    // 3. The companion row.
    auto* companionWidget = new QWidget(this);
    companionWidget->setFixedWidth(popoverWidth - 2 * padding);
    auto* companion = new QHBoxLayout(companionWidget);
    companion->setContentsMargins(0, 0, 0, 0);
    companion->setSpacing(8);

    m_fileShelf = new CompanionButton(companionStyle(), companionWidget);
    m_fileShelf->setSymbol(QStringLiteral("doc.on.doc"));
    m_fileShelf->setObjectName(QStringLiteral("PierLane.Dock.SharedFiles"));
    connect(m_fileShelf, &QAbstractButton::clicked, this, [this] {
        // Closing may delete the popover: the access is taken first.
        closeThen([access = m_deskTools](DockStore* store) {
            DeskTools* tools = DeskToolsAccess::of(access);
            // Tested again at the click, because the button's enabled state can be out of date:
            // the companion's availability sends no signal.
            if (store->canUseCompanion() && store->surfacePreferences()->dockEnabled() && tools)
                tools->showFileShelf(store);
        });
    });
    companion->addWidget(m_fileShelf, 0, Qt::AlignVCenter);

    m_companionButton = new CompanionButton(CompanionControlStyle{}, companionWidget);
    m_companionButton->setObjectName(companionMenuID);
    m_companionButton->setText(QStringLiteral("Companion"));
    m_companionButton->setSymbol(QStringLiteral("rectangle.topthird.inset.filled"));
    m_companionButton->setLabelPadding(8);
    m_companionButton->setFixedHeight(24);
    m_companionButton->setToolTip(QStringLiteral("Open Companion in the notch"));
    m_companionButton->setAccessibleName(QStringLiteral("Companion"));
    // Read by CompanionMenuAccessible under this property name.
    m_companionButton->setProperty("accessibilityHint",
                                   QStringLiteral("Choose Home, Agents, Files, Focus, Music, Events, Mirror, "
                                                  "Recording, or Script"));
    m_companionMenu = makeMenu();
    connect(m_companionButton, &QAbstractButton::clicked, this, [this] {
        m_companionMenu->popup(m_companionButton->mapToGlobal(QPoint(0, m_companionButton->height())));
    });
    companion->addWidget(m_companionButton, 0, Qt::AlignVCenter);
    companion->addStretch(1);

    m_quickActionsButton = new CompanionButton(companionStyle(), companionWidget);
    m_quickActionsButton->setObjectName(QStringLiteral("dock-quick-actions"));
    m_quickActionsButton->setText(QStringLiteral("Quick actions…"));
    m_quickActionsButton->setSymbol(QStringLiteral("magnifyingglass"));
    m_quickActionsButton->setLabelPadding(8);
    m_quickActionsButton->setFixedHeight(controlHeight);
    m_quickActionsButton->setToolTip(QStringLiteral("Search companion activities and tools"));
    companion->addWidget(m_quickActionsButton, 0, Qt::AlignVCenter);
    // Running a quick action closes the popover with nothing to do afterwards.
    m_quickActions = new CompanionQuickActionsPresentation(
        store, deskTools, CompanionQuickActionsOrigin::dock, m_quickActionsButton,
        [this](CompanionQuickAction) { closeThen({}); });
    connect(m_quickActions, &CompanionQuickActionsPresentation::isPresentedChanged, this,
            [this](bool presented) { m_quickActionsOpen = presented; });
    connect(m_quickActionsButton, &QAbstractButton::clicked, this, [this] { m_quickActions->setPresented(true); });
    stack->addWidget(companionWidget);

    // 4. The create row, while adding.
    m_createRow = new CreateRow(this);
    m_createRow->setFixedWidth(popoverWidth - 2 * padding);
    auto* createLayout = new QHBoxLayout(m_createRow);
    createLayout->setContentsMargins(8, 8, 8, 8);
    m_nameField = new QLineEdit(m_createRow);
    m_nameField->setFrame(false);
    m_nameField->setPlaceholderText(QStringLiteral("New dock name"));
    m_nameField->setAccessibleName(QStringLiteral("New dock name"));
    m_createButton = new QPushButton(QStringLiteral("Create"), m_createRow);
    createLayout->addWidget(m_nameField, 1);
    createLayout->addWidget(m_createButton);
    connect(m_nameField, &QLineEdit::textChanged, this, &DockProfilesPopover::updateCreateButton);
    // Return reaches create even while the Create button is disabled, which is why create checks
    // the name itself.
    connect(m_nameField, &QLineEdit::returnPressed, this, &DockProfilesPopover::create);
    connect(m_createButton, &QPushButton::clicked, this, &DockProfilesPopover::create);
    m_createRow->setVisible(false);
    stack->addWidget(m_createRow);
    // The empty field has sent no textChanged yet, so the button's first state is set by hand.
    updateCreateButton();

    if (m_store) {
        connect(m_store, &DockStore::presetsChanged, this, &DockProfilesPopover::rebuildChips);
        connect(m_store, &DockStore::activePresetIDChanged, this, &DockProfilesPopover::rebuildChips);
        connect(m_store, &DockStore::shelfChanged, this, &DockProfilesPopover::updateCompanionRow);
        // A change of the notch's presentation moves the check mark in the companion menu and the
        // button's spoken value, so more than the row is refreshed.
        connect(m_store, &DockStore::notchPresentationChanged, this, &DockProfilesPopover::refresh);
        connect(m_store->surfacePreferences(), &DockSurfacePreferences::dockEnabledChanged, this,
                &DockProfilesPopover::updateCompanionRow);
        connect(&m_store->notchPreferences(), &NotchPreferences::widgetsChanged, this,
                &DockProfilesPopover::rebuildCompanionMenu);
    }
    // Comes last because it fills the strip, the companion menu and the row, all of which have to
    // exist by now.
    refresh();
}

DockProfilesPopover::~DockProfilesPopover() = default;

QString DockProfilesPopover::displayTitle(NotchActivity activity)
{
    if (activity == NotchActivity::usage)
        return QStringLiteral("Agents");
    return rawValue(activity);
}

QString DockProfilesPopover::name() const
{
    return m_nameField->text();
}

std::optional<NotchActivity> DockProfilesPopover::companionActivity() const
{
    // Nothing for a missing store and for a collapsed notch alike; the menu then has no check mark
    // and the button reads as "Closed".
    if (!m_store || !m_store->notchExpanded())
        return std::nullopt;
    return m_store->notchActivity();
}

QMenu* DockProfilesPopover::makeMenu(QWidget* owner)
{
    // The owner decides how long the menu lives: a chip's menu goes with the chip, the others stay
    // as long as the popover.
    auto* menu = new QMenu(owner ? owner : this);
    // Menus are windows of their own and do not take over their parent's palette and font by
    // default, so both are set here.
    menu->setPalette(darkPalette());
    menu->setFont(font());
    menu->setToolTipsVisible(true);
    return menu;
}

QMenu* DockProfilesPopover::chipMenu(int index) const
{
    if (index < 0 || index >= m_chips.size())
        return nullptr;
    // The cast holds because only rebuildChips adds to m_chips, and it adds nothing but
    // ProfileChip. The class has no Q_OBJECT macro, so qobject_cast is not available for it.
    return static_cast<ProfileChip*>(m_chips[index])->menu;
}

void DockProfilesPopover::refresh()
{
    rebuildChips();
    rebuildCompanionMenu();
    updateCompanionRow();
}

void DockProfilesPopover::rebuildChips()
{
    // A chip may be the sender of the click that switched the profile.
    for (QAbstractButton* chip : std::as_const(m_chips)) {
        // Deletion waits for the event loop; hiding at once keeps the old chips from showing among
        // the new ones until then.
        chip->hide();
        chip->deleteLater();
    }
    m_chips.clear();
    // Deletes the layout items and not the widgets they hold, so the plus and the overflow button
    // survive for reuse below.
    while (m_stripRow->count() > 0)
        delete m_stripRow->takeAt(0);

    if (m_store) {
        const auto active = m_store->activePresetID();
        for (const SavedPreset& preset : m_store->presets()) {
            // Without an active profile the first half of the test is false, the optional is not
            // read and no chip is marked.
            auto* chip = new ProfileChip(preset.name, active && *active == preset.id, m_stripContent);
            // The click handler outlives this loop, so it takes a copy of the id and no reference
            // to the preset.
            const QUuid id = preset.id;
            connect(chip, &QAbstractButton::clicked, this, [this, id] {
                if (m_store)
                    m_store->selectProfile(id);
            });
            // The menu goes with its chip when the strip is rebuilt.
            chip->menu = makeMenu(chip);
            connect(chip->menu->addAction(QStringLiteral("Customize…")), &QAction::triggered, this, [this] {
                closeThen([](DockStore* store) {
                    if (store->showCustomizer)
                        store->showCustomizer();
                });
            });
            connect(chip->menu->addAction(QStringLiteral("Settings…")), &QAction::triggered, this, [this] {
                closeThen([](DockStore* store) {
                    if (store->showEditor)
                        store->showEditor();
                });
            });
            m_chips.append(chip);
            m_stripRow->addWidget(chip, 0, Qt::AlignVCenter);
            // On an open popover a new child would be shown only on the next
            // turn of the event loop, and until then the row's size leaves
            // it out: the strip below would be sized for the plus and the
            // overflow button alone and squeeze the chips to slivers.
            chip->show();
        }
    }
    m_stripRow->addWidget(m_plus, 0, Qt::AlignVCenter);
    m_stripRow->addWidget(m_overflowButton, 0, Qt::AlignVCenter);

    m_stripContent->adjustSize();
    // The content is sized first and the visible strip follows it up to stripMaximumWidth; a wider
    // row is scrolled.
    m_strip->setFixedWidth(qMin(m_stripContent->sizeHint().width(), stripMaximumWidth));
}

void DockProfilesPopover::rebuildCompanionMenu()
{
    m_companionMenu->clear();
    const auto open = companionActivity();
    // Home leads the list whatever panels are chosen.
    QList<NotchActivity> activities{NotchActivity::home};
    // Without a store there are no chosen panels: the default ones.
    activities += NotchPreferences::normalizedWidgets(m_store ? m_store->notchPreferences().widgets()
                                                              : NotchPreferences::defaultWidgets());
    for (NotchActivity activity : activities) {
        const QString title = displayTitle(activity);
        const bool current = open && *open == activity;
        // The panel that is open now shows a check mark in place of its own symbol.
        QAction* action = m_companionMenu->addAction(
            SymbolCatalog::icon(current ? QStringLiteral("checkmark") : symbol(activity), Qt::white, 14), title);
        const QString help = QStringLiteral("Open ") + title + QStringLiteral(" in the notch");
        action->setToolTip(help);
        action->setStatusTip(help);
        action->setData(current ? QStringLiteral("Current panel") : QString());
        connect(action, &QAction::triggered, this, [this, activity] {
            // The menu may have been built while the companion was available, so this is tested
            // again when the entry is chosen, together with the handler, which can be unset.
            if (!m_store || !m_store->canUseCompanion() || !m_store->companionOpenHandler)
                return;
            // The popover closes only when the handler reports true; otherwise it stays open for
            // another choice.
            if (m_store->companionOpenHandler(activity, false))
                closeThen({});
        });
    }
}

void DockProfilesPopover::updateCompanionRow()
{
    const bool companion = m_store && m_store->canUseCompanion();
    const bool dockEnabled = m_store && m_store->surfacePreferences()->dockEnabled();
    const qsizetype files = m_store ? m_store->shelf().size() : 0;
    m_fileShelf->setText(QStringLiteral("Files · ") + QString::number(files));
    // The file shelf needs the dock enabled as well as the companion; the other two buttons need
    // the companion alone. Without a store both conditions are false and the count reads 0.
    m_fileShelf->setEnabled(dockEnabled && companion);
    m_companionButton->setEnabled(companion);
    m_quickActionsButton->setEnabled(companion);
    const auto open = companionActivity();
    m_companionButton->setProperty("accessibilityValue", open ? displayTitle(*open) : QStringLiteral("Closed"));
}

void DockProfilesPopover::updateCreateButton()
{
    // A name made only of spaces and tabs counts as empty, by the same test that create uses.
    m_createButton->setEnabled(!trimmedSpacesAndTabs(m_nameField->text()).isEmpty());
}

void DockProfilesPopover::setAdding(bool adding)
{
    m_adding = adding;
    // Hiding the row leaves the typed text in the field, so pressing the plus again brings it
    // back; only create clears it.
    m_createRow->setVisible(adding);
    if (adding)
        m_nameField->setFocus();
}

void DockProfilesPopover::create()
{
    const QString typed = m_nameField->text();
    if (trimmedSpacesAndTabs(typed).isEmpty() || !m_store)
        return;
    // The store trims and shortens the name itself.
    m_store->savePreset(typed);
    // Clearing sends textChanged, which disables the Create button again for the next time.
    m_nameField->clear();
    setAdding(false);
}

void DockProfilesPopover::closeThen(const std::function<void(DockStore*)>& after)
{
    // The store and the close callback are copied to locals because close may delete this popover;
    // no member may be read after it. Callers keep to the same rule and make closeThen their last
    // step.
    QPointer<DockStore> store = m_store;
    const auto close = m_close;
    if (close)
        close();
    // Skipped when closing has also destroyed the store, so the follow-up can rely on a store that
    // is not null.
    if (after && store)
        after(store);
}

QList<DockWidget> DockProfilesPopover::overflowWidgets() const
{
    if (!m_store)
        return {};
    const auto frame = visibleFrame ? visibleFrame() : std::nullopt;
    // The overflow is worked out from the screen's width less screenInset, not from the popover's
    // own width.
    const double available = frame ? frame->width() - screenInset : noScreenWidth;
    const DockConfiguration& configuration = m_store->configuration();
    const auto running = m_store->runningApps()->rightApps(configuration).size();
    const DockComposition composition = DockComposition::resolve(configuration, int(running), available,
                                                                 m_store->layoutContext(), false);
    return composition.widgets.overflow;
}

void DockProfilesPopover::populateOverflowMenu()
{
    m_overflowMenu->clear();
    connect(m_overflowMenu->addAction(QStringLiteral("Customize widgets…")), &QAction::triggered, this, [this] {
        closeThen([](DockStore* store) {
            if (store->showCustomizer)
                store->showCustomizer();
        });
    });
    connect(m_overflowMenu->addAction(QStringLiteral("Settings…")), &QAction::triggered, this, [this] {
        closeThen([](DockStore* store) {
            if (store->showEditor)
                store->showEditor();
        });
    });
    const QList<DockWidget> overflow = overflowWidgets();
    // With no overflow the menu ends after its two fixed entries, without a separator or caption.
    if (overflow.isEmpty())
        return;
    m_overflowMenu->addSeparator();
    QAction* caption = m_overflowMenu->addAction(QStringLiteral("Widgets in overflow"));
    caption->setEnabled(false);
    for (const DockWidget& widget : overflow) {
        connect(m_overflowMenu->addAction(QStringLiteral("Show ") + title(widget.kind)), &QAction::triggered, this,
                [this, widget] { showOverflowWidget(widget); });
    }
}

void DockProfilesPopover::showOverflowWidget(const DockWidget& widget)
{
    if (!m_store)
        return;
    DockConfiguration configuration = m_store->configuration();
    // Takes the same two steps as DockProfilesButton::moveToFront: every widget with this id is
    // removed and the result written, then the configuration is read back and the widget put
    // first. A widget that was listed twice ends up there once.
    configuration.widgets.removeIf([&](const DockWidget& w) { return w.id == widget.id; });
    m_store->setConfiguration(configuration);
    configuration = m_store->configuration();
    configuration.widgets.prepend(widget);
    m_store->setConfiguration(configuration);
    closeThen({});
}

void DockProfilesPopover::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    ProfileStripMaterial::paint(p, QRectF(rect()));
}

void DockProfilesPopover::showEvent(QShowEvent* event)
{
    // The companion's availability has no change signal of its own.
    updateCompanionRow();
    QWidget::showEvent(event);
}

} // namespace pierlane
