/*
 * Assembles the settings view from a toolbar, a page column and a sidebar with search, and ties
 * them to one SettingsNavigation. Sidebar rows, Return in the search field and the surface picker
 * change the navigation; its signal then runs follow, which updates the sidebar, the titles and
 * the surface controls and schedules the page in the host. Search text passes through setQuery,
 * which keeps the field, m_query and the filtered rows in agreement. Sidebar visibility passes
 * through setShowsSidebar, which does the same for the workspace and the toolbar toggle. The
 * constructor must build all these parts before its first follow, which touches nearly all of
 * them.
 */
#include "settings/EditorView.h"

#include "dock/model/DockStore.h"
#include "foundation/Animation.h"
#include "notch/NotchToolSurface.h"
#include "platform/SystemAppearance.h"
#include "settings/SettingsPageContent.h"
#include "settings/SettingsPageHost.h"
#include "settings/SettingsChoices.h"
#include "settings/SettingsSurfaceSwitches.h"
#include "widgets/kit/AccessibilityHiding.h"
#include "widgets/kit/CompanionControlStyle.h"
#include "widgets/kit/DeskToolStyle.h"
#include "widgets/kit/DeskToolWorkspace.h"
#include "widgets/kit/NativeSymbol.h"
#include "widgets/kit/PierLaneLogo.h"
#include "widgets/kit/SettingsKeycap.h"
#include "widgets/kit/SettingsNavButton.h"
#include "widgets/kit/SettingsSection.h"
#include "widgets/kit/SettingsStyle.h"

#include <QApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

namespace pierlane {

namespace {

constexpr double searchFocusDuration = 0.12;

QColor withAlpha(QColor colour, double alpha)
{
    colour.setAlphaF(float(alpha));
    return colour;
}

// Mixes the four channels linearly, alpha included: between alpha 0.1 and 0.7, a t of 0.5 gives
// 0.4. Nothing clamps t, so it has to stay within 0 and 1.
QColor blend(const QColor& from, const QColor& to, double t)
{
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t),
                            float(from.greenF() + (to.greenF() - from.greenF()) * t),
                            float(from.blueF() + (to.blueF() - from.blueF()) * t),
                            float(from.alphaF() + (to.alphaF() - from.alphaF()) * t));
}

// A widget filled with one colour.
QWidget* filled(const QColor& colour, QWidget* parent)
{
    auto* widget = new QWidget(parent);
    // Auto fill makes a plain child widget paint its Window role, which is set to the wanted
    // colour below.
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    return widget;
}

// A widget drawn by its owner.
class PaintedRow : public QWidget {
public:
    // The callable runs on each paint event and gets this widget to paint on. Whatever it captures
    // must live as long as the widget can be painted, and a change in what it reads needs an
    // update() to show.
    PaintedRow(std::function<void(QWidget*)> paint, QWidget* parent)
        : QWidget(parent)
        , m_paint(std::move(paint))
    {
    }

protected:
    void paintEvent(QPaintEvent*) override { m_paint(this); }

private:
    std::function<void(QWidget*)> m_paint;
};

// The key the Find shortcut is pressed with, as this desktop writes it.
QString findKeyText()
{
    // Yields for example "Ctrl+F", and an empty text where the platform binds no key to Find.
    return QKeySequence(QKeySequence::Find).toString(QKeySequence::NativeText);
}

} // namespace

// The services must carry an appearance and notch preferences, as both are used while the parts
// are built. The navigation is not owned and has to outlive the view.
EditorView::EditorView(DockStore& store, SettingsNavigation& navigation, bool showsSidebar, UserDefaults& defaults,
                       const SettingsPageRegistry& pages, QWidget* parent, WidgetServices services)
    : QWidget(parent)
    , m_store(&store)
    , m_navigation(navigation)
    , m_showsSidebar(showsSidebar)
    , m_services(services)
{
    SettingsStyle::apply(this);
    setObjectName(QStringLiteral("EditorView"));
    setMinimumSize(720, 560);
    // Needed before the sidebar is built, because buildSearchRow runs its focus handler once and
    // that handler drives this animator.
    m_searchFocus = new Animator(0, this);
    // Stays out of the layout; followSurface gives it the size of the whole view and keeps it
    // beneath the other children.
    m_backdrop = new NotchToolBackdrop(this, *m_services.appearance);
    m_backdrop->setObjectName(QStringLiteral("EditorView.backdrop"));
    hideFromAccessibility(m_backdrop);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(buildToolbar());
    QWidget* rule = filled(SettingsStyle::border(), this);
    rule->setFixedHeight(1);
    hideFromAccessibility(rule);
    root->addWidget(rule);

    QWidget* column = buildPageColumn(defaults, pages);
    QWidget* sidebar = buildSidebar();
    m_workspace = new DeskToolWorkspace(*m_services.appearance, showsSidebar, DeskToolWorkspace::Edge::leading,
                                        sidebarWidth, minimumContentWidth, false, column, sidebar, this);
    m_workspace->setObjectName(QStringLiteral("EditorView.workspace"));
    root->addWidget(m_workspace, 1);
    connect(m_workspace, &DeskToolWorkspace::panelPresentedWritten, this, &EditorView::setShowsSidebar);
    // The toolbar draws above the workspace.
    root->itemAt(0)->widget()->raise();

    // The window's keys.
    auto* find = new QShortcut(QKeySequence::Find, this);
    // Window context makes the key work wherever the focus is within the window, not just inside
    // this view's focused child.
    find->setContext(Qt::WindowShortcut);
    connect(find, &QShortcut::activated, this, &EditorView::requestSearch);
    auto* toggleSidebar = new QShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S), this);
    toggleSidebar->setContext(Qt::WindowShortcut);
    connect(toggleSidebar, &QShortcut::activated, this, [this] { setShowsSidebar(!m_showsSidebar); });
    auto* cancel = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    cancel->setContext(Qt::WindowShortcut);
    connect(cancel, &QShortcut::activated, this, &EditorView::escape);

    const SettingsNavigation::Selection selection = navigation.selection();
    // The signal is connected further down, so the starting selection is applied by hand. As the
    // view has not been shown yet, the compact rule in follow leaves the sidebar as the caller
    // asked for it.
    follow(selection);
    // The host shows the first page at once; later ones on its next turn.
    m_host->showPage(selection.page, selection.surface);
    connect(&navigation, &SettingsNavigation::selectionChanged, this, &EditorView::follow);
    followSurface();
}

// The focus handler is connected to the application object, which outlives this view, and it reads
// m_search and m_searchFocus. Its context, m_searchRow, would end the connection only when it is
// itself destroyed, which is too late for focus changes during teardown.
EditorView::~EditorView()
{
    // Closing the window moves the focus while the base class tears the
    // children down: nothing of this view may answer by then.
    disconnect(m_focusFollow);
    m_host->stopPresentation();
}

QWidget* EditorView::buildToolbar()
{
    auto* toolbar = new QWidget(this);
    toolbar->setObjectName(QStringLiteral("EditorView.toolbar"));
    toolbar->setFixedHeight(toolbarHeight);
    toolbar->setFont(DeskToolStyle::caption());
    auto* row = new QHBoxLayout(toolbar);
    row->setContentsMargins(14, 0, 14, 0);
    row->setSpacing(10);
    SystemAppearance& appearance = *m_services.appearance;

    m_sidebarToggle = new DeskToolPanelToggle(appearance, QStringLiteral("Sidebar"), m_showsSidebar,
                                              DeskToolWorkspace::Edge::leading, toolbar);
    // Only the symbol shows; screen readers still hear "Hide sidebar".
    m_sidebarToggle->setText(QString());
    m_sidebarToggle->setObjectName(QStringLiteral("settings.sidebar"));
    connect(m_sidebarToggle, &DeskToolPanelToggle::isPresentedWritten, this, &EditorView::setShowsSidebar);
    row->addWidget(m_sidebarToggle, 0, Qt::AlignVCenter);

    // The surface picker: the dock's pages or the notch's, in the settings'
    // own choice control. Its highlight follows the selection without
    // motion: a surface change is a new page, which arrives by itself.
    auto* picker = makeSettingsChoices<SettingsSurface>(
        appearance, QStringLiteral("Settings surface"),
        {{SettingsSurface::dock, QStringLiteral("Dock")}, {SettingsSurface::notch, QStringLiteral("Notch")}},
        [this] { return m_navigation.selection().surface; },
        [this](const SettingsSurface& surface) {
            // A new surface starts with an empty search.
            setQuery(QString());
            // When this changes the surface, follow lists the new rows and filters them by
            // m_query, so the query has to be cleared beforehand.
            m_navigation.selectSurface(surface);
        },
        toolbar);
    picker->setObjectName(QStringLiteral("settings.surface"));
    picker->setAccessibleName(QStringLiteral("Settings surface"));
    picker->setFixedWidth(surfacePickerWidth);
    picker->setSnapshot(true);
    m_surfacePicker = picker;
    for (QAbstractButton* choice : picker->segments()) {
        // Tab still reaches the choices, but a click on one does not move the keyboard focus to
        // it.
        choice->setFocusPolicy(Qt::TabFocus);
        m_surfaceChoices.push_back(choice);
    }
    row->addWidget(picker, 0, Qt::AlignVCenter);

    auto* chevron = new NativeSymbol(QStringLiteral("chevron.right"), 8, QFont::Normal, toolbar);
    QPalette chevronInk = chevron->palette();
    chevronInk.setColor(QPalette::WindowText, SettingsStyle::muted());
    chevron->setPalette(chevronInk);
    row->addWidget(chevron, 0, Qt::AlignVCenter);
    m_toolbarTitle = new QLabel(toolbar);
    // Keeps QLabel from reading a title with markup characters as rich text.
    m_toolbarTitle->setTextFormat(Qt::PlainText);
    QFont pathFont = DeskToolStyle::caption();
    pathFont.setWeight(QFont::Medium);
    m_toolbarTitle->setFont(pathFont);
    m_toolbarTitle->setObjectName(QStringLiteral("EditorView.path"));
    row->addWidget(m_toolbarTitle, 0, Qt::AlignVCenter);
    row->addSpacing(8);
    row->addStretch(1);

    auto* search = new CompanionButton(appearance,
                                       CompanionControlStyle{true, DeskToolStyle::primaryLabel(), 8, 28}, toolbar);
    search->setSymbol(QStringLiteral("magnifyingglass"));
    search->setObjectName(QStringLiteral("settings.search"));
    search->setAccessibleName(QStringLiteral("Search settings"));
    // Where Find is Ctrl+F this reads "Search settings (Ctrl+F)".
    search->setToolTip(QStringLiteral("Search settings (") + findKeyText() + QLatin1Char(')'));
    connect(search, &QAbstractButton::clicked, this, &EditorView::requestSearch);
    m_searchButton = search;
    row->addWidget(search, 0, Qt::AlignVCenter);

    m_surfaceToggle = new SettingsSurfaceToggle(*m_store, *m_services.notchPreferences, m_navigation.selection().surface,
                                                toolbar);
    row->addWidget(m_surfaceToggle, 0, Qt::AlignVCenter);
    return toolbar;
}

QWidget* EditorView::buildPageColumn(UserDefaults& defaults, const SettingsPageRegistry& pages)
{
    // Made without a parent because the workspace that receives the column does not exist yet;
    // buildSidebar does the same.
    QWidget* column = filled(SettingsStyle::canvas(), nullptr);
    column->setObjectName(QStringLiteral("EditorView.page"));
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    auto* heading = new QWidget(column);
    heading->setObjectName(QStringLiteral("EditorView.heading"));
    auto* headingStack = new QVBoxLayout(heading);
    headingStack->setContentsMargins(28, 24, 28, 12);
    headingStack->setSpacing(6);
    m_pageTitle = settingsLabel(QString(), 23, QFont::Medium, SettingsStyle::primary(), heading);
    m_pageTitle->setObjectName(QStringLiteral("EditorView.pageTitle"));
    QFont titleFont = m_pageTitle->font();
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.4);
    m_pageTitle->setFont(titleFont);
    m_pageTitle->setAccessibleDescription(QStringLiteral("heading"));
    m_pageSubtitle = settingsLabel(QString(), 13, QFont::Normal, SettingsStyle::secondary(), heading);
    m_pageSubtitle->setObjectName(QStringLiteral("EditorView.pageSubtitle"));
    m_pageSubtitle->setWordWrap(true);
    headingStack->addWidget(m_pageTitle);
    headingStack->addWidget(m_pageSubtitle);
    stack->addWidget(heading);

    m_message = new SettingsMessage(*m_store, *m_services.appearance, column);
    stack->addWidget(m_message);

    auto* hostArea = new QWidget(column);
    auto* hostPadding = new QVBoxLayout(hostArea);
    hostPadding->setContentsMargins(14, 0, 14, 12);
    m_host = new SettingsPageContainer(*m_store, defaults, pages, *m_services.appearance, hostArea, m_services);
    hostPadding->addWidget(m_host);
    // The stretch gives the host all the height that the heading and the message leave over.
    stack->addWidget(hostArea, 1);
    return column;
}

QWidget* EditorView::buildSidebar()
{
    // Painted by hand instead of filled with one colour, because its ground differs when the
    // workspace floats it over the page.
    auto* sidebar = new PaintedRow([this](QWidget* panel) { paintSidebar(panel); }, nullptr);
    m_sidebar = sidebar;
    sidebar->setObjectName(QStringLiteral("EditorView.sidebar"));
    sidebar->setFixedWidth(sidebarWidth);
    auto* stack = new QVBoxLayout(sidebar);
    stack->setContentsMargins(14, 0, 14, 20);
    // Gaps a little tighter than the page's, so that every row of the
    // longer surface fits the window's default height.
    stack->setSpacing(sidebarSpacing);

    auto* header = new QWidget(sidebar);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(10, 18, 10, 0);
    headerRow->setSpacing(12);
    auto* logo = new PierLaneLogo(header);
    logo->setFixedSize(24, 18);
    hideFromAccessibility(logo);
    headerRow->addWidget(logo, 0, Qt::AlignVCenter);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    names->addWidget(settingsLabel(QStringLiteral("PierLane"), 12, QFont::Medium, SettingsStyle::primary(), header));
    QLabel* settings = settingsLabel(QStringLiteral("SETTINGS"), 9, QFont::Normal, SettingsStyle::muted(), header);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(9);
    mono.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    settings->setFont(mono);
    names->addWidget(settings);
    headerRow->addLayout(names);
    headerRow->addStretch(1);
    stack->addWidget(header);

    stack->addWidget(buildSearchRow(sidebar));

    auto* scroll = new QScrollArea(sidebar);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the width of the viewport, while its height comes from the rows that
    // show. Filtering therefore alters the scroll range, and the edge fades have to follow.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    m_listsContent = new QWidget;
    m_listsContent->setObjectName(QStringLiteral("EditorView.pages"));
    m_listsContent->setAutoFillBackground(false);
    m_lists = new QVBoxLayout(m_listsContent);
    m_lists->setContentsMargins(0, 0, 0, 0);
    m_lists->setSpacing(sidebarGroupSpacing);
    scroll->setWidget(m_listsContent);
    stack->addWidget(scroll, 1);
    m_sidebarList = scroll;

    // Without scroll bars the list says by itself that it goes on: a fade
    // with a chevron along the edge where more rows lie.
    m_moreAbove = new PaintedRow([](QWidget* edge) { paintMoreRows(edge, false); }, scroll);
    m_moreAbove->setObjectName(QStringLiteral("EditorView.moreAbove"));
    m_moreBelow = new PaintedRow([](QWidget* edge) { paintMoreRows(edge, true); }, scroll);
    m_moreBelow->setObjectName(QStringLiteral("EditorView.moreBelow"));
    // The fades lie over the rows, so clicks must pass through them to the row underneath. As
    // children of the scroll area, not of its content, they stay at the edges while the rows move.
    for (QWidget* edge : {m_moreAbove, m_moreBelow}) {
        edge->setAttribute(Qt::WA_TransparentForMouseEvents);
        hideFromAccessibility(edge);
        edge->hide();
    }
    // Scrolling changes the value, and filtering or relisting changes the range. A resized
    // viewport may change neither, which is why its resize events are watched as well.
    QScrollBar* bar = scroll->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, &EditorView::followSidebarScroll);
    connect(bar, &QScrollBar::rangeChanged, this, &EditorView::followSidebarScroll);
    scroll->viewport()->installEventFilter(this);
    return sidebar;
}

void EditorView::paintMoreRows(QWidget* edge, bool below)
{
    QPainter p(edge);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area(edge->rect());
    QLinearGradient fade(area.topLeft(), area.bottomLeft());
    const QColor clear = QColor::fromRgbF(0, 0, 0, 0);
    const QColor deep = QColor::fromRgbF(0, 0, 0, 0.72f);
    // The dark end lies at the outer edge of the list and the clear end towards its middle, so the
    // two strips mirror each other.
    fade.setColorAt(0, below ? clear : deep);
    fade.setColorAt(1, below ? deep : clear);
    p.fillRect(area, fade);
    // A small chevron pointing the way the list goes on.
    const QPointF centre(area.center().x(), below ? area.bottom() - 7 : area.top() + 7);
    // The sign turns the chevron over. With 2.5 the ends lie 2.5 above the centre and the tip 2.5
    // below, so it points down; with -2.5 the ends lie below and the tip above, so it points up.
    const double reach = below ? 2.5 : -2.5;
    QPen pen(SettingsStyle::secondary(), 1.5);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.drawPolyline(QPolygonF{centre + QPointF(-5, -reach), centre + QPointF(0, reach), centre + QPointF(5, -reach)});
}

void EditorView::followSidebarScroll()
{
    if (!m_sidebarList)
        return;
    const QScrollBar* bar = m_sidebarList->verticalScrollBar();
    const QRect viewport = m_sidebarList->viewport()->geometry();
    m_moreAbove->setGeometry(viewport.left(), viewport.top(), viewport.width(), moreRowsFade);
    // QRect::bottom() is top + height - 1, hence the + 1. A viewport with top 0 and height 300 has
    // bottom 299, so the strip starts at 300 - moreRowsFade and ends exactly on the last pixel
    // row.
    m_moreBelow->setGeometry(viewport.left(), viewport.bottom() + 1 - moreRowsFade, viewport.width(), moreRowsFade);
    // When all rows fit, minimum, value and maximum are equal and both fades stay hidden.
    m_moreAbove->setVisible(bar->value() > bar->minimum());
    m_moreBelow->setVisible(bar->value() < bar->maximum());
    m_moreAbove->raise();
    m_moreBelow->raise();
}

QWidget* EditorView::buildSearchRow(QWidget* parent)
{
    m_searchRow = new PaintedRow([this](QWidget* row) { paintSearchRow(row); }, parent);
    m_searchRow->setObjectName(QStringLiteral("EditorView.searchRow"));
    m_searchRow->setFixedHeight(34);
    auto* row = new QHBoxLayout(m_searchRow);
    row->setContentsMargins(9, 0, 9, 0);
    row->setSpacing(7);
    auto* glass = new NativeSymbol(QStringLiteral("magnifyingglass"), 12, QFont::Normal, m_searchRow);
    glass->setObjectName(QStringLiteral("EditorView.searchSymbol"));
    row->addWidget(glass, 0, Qt::AlignVCenter);

    m_search = new QLineEdit(m_searchRow);
    m_search->setObjectName(QStringLiteral("EditorView.search"));
    m_search->setFrame(false);
    m_search->setPlaceholderText(QStringLiteral("Search settings"));
    m_search->setAccessibleName(QStringLiteral("Search settings"));
    QFont font = m_search->font();
    font.setPixelSize(11);
    m_search->setFont(font);
    QPalette transparent = m_search->palette();
    transparent.setColor(QPalette::Base, Qt::transparent);
    m_search->setPalette(transparent);
    m_search->installEventFilter(this);
    row->addWidget(m_search, 1);
    // A still picture shows the placeholder as text: it has no field to type in.
    m_searchPlaceholder = settingsLabel(QStringLiteral("Search settings"), 11, QFont::Normal, SettingsStyle::muted(),
                                        m_searchRow);
    m_searchPlaceholder->setObjectName(QStringLiteral("EditorView.searchPlaceholder"));
    m_searchPlaceholder->hide();
    row->addWidget(m_searchPlaceholder, 1);
    // textEdited reports typing but not setText, so setQuery can write to the field without being
    // called again by it.
    connect(m_search, &QLineEdit::textEdited, this, &EditorView::setQuery);
    connect(m_search, &QLineEdit::returnPressed, this, &EditorView::returnPressed);

    m_clear = new SettingsPressButton(*m_services.appearance, QString(), SettingsPressStyle{true}, m_searchRow);
    m_clear->setSymbol(QStringLiteral("xmark"), 9);
    m_clear->setFixedSize(18, 24);
    m_clear->setAccessibleName(QStringLiteral("Clear settings search"));
    // The button never takes the focus by a click, so the field does not lose it on the way to
    // being cleared.
    m_clear->setFocusPolicy(Qt::NoFocus);
    m_clear->hide();
    connect(m_clear, &QAbstractButton::clicked, this, [this] {
        setQuery(QString());
        m_search->setFocus(Qt::OtherFocusReason);
    });
    row->addWidget(m_clear, 0, Qt::AlignVCenter);
    m_keycap = new SettingsKeycap(findKeyText(), m_searchRow);
    row->addWidget(m_keycap, 0, Qt::AlignVCenter);

    // Runs on any focus change in the application and asks the field itself, so it does not matter
    // which widgets lost or gained the focus. Reduced motion is read anew each time, and a
    // snapshot counts as reduced motion too.
    auto followFocus = [this, glass] {
        const bool focused = m_search->hasFocus();
        SystemAppearance& appearance = *m_services.appearance;
        m_searchFocus->setReduceMotion(appearance.reduceMotion() || m_snapshot);
        m_searchFocus->animateTo(focused ? 1 : 0, EaseOut{searchFocusDuration});
        QPalette ink = glass->palette();
        ink.setColor(QPalette::WindowText, focused ? SettingsStyle::accent() : SettingsStyle::muted());
        glass->setPalette(ink);
    };
    connect(m_searchFocus, &Animator::valueChanged, m_searchRow, qOverload<>(&QWidget::update));
    m_focusFollow = connect(qApp, &QApplication::focusChanged, m_searchRow, followFocus);
    // One call by hand gives the symbol its resting colour, since no focus change may come before
    // the first paint.
    followFocus();
    return m_searchRow;
}

void EditorView::paintSearchRow(QWidget* row)
{
    QPainter p(row);
    p.setRenderHint(QPainter::Antialiasing);
    const bool increased = m_services.appearance && m_services.appearance->increaseContrast();
    // The resting border is faint at alpha 0.1 and rises to 0.4 with increased contrast. The
    // animator's value then blends it towards the accent colour, from 0 without focus to 1 with
    // it.
    const QColor resting = withAlpha(SettingsStyle::primary(), increased ? 0.4 : 0.1);
    const QColor focused = withAlpha(SettingsStyle::accent(), 0.7);
    p.setPen(QPen(blend(resting, focused, m_searchFocus->value()), 1));
    p.setBrush(SettingsStyle::raised());
    // The inset of half a pixel keeps the 1 point border whole inside the widget: over a height of
    // 34, the outline runs from 0.5 to 33.5 and its stroke from 0 to 34.
    p.drawRoundedRect(QRectF(row->rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
}

void EditorView::paintSidebar(QWidget* sidebar)
{
    QPainter p(sidebar);
    // Floating over the page, the sidebar first lays down the window's fade,
    // so that it reads as it does in its own column instead of over the
    // page's text; beside the page nothing is painted behind it.
    if (m_workspace && m_workspace->overlays()) {
        // This is the whole view's rectangle in the sidebar's own coordinates. If the sidebar sits
        // 40 points below the view's top, the rectangle starts at y = -40, so the gradient lines
        // up with the backdrop and does not begin again at the sidebar.
        const QRectF window(sidebar->mapFrom(this, QPoint(0, 0)), QSizeF(size()));
        p.fillRect(sidebar->rect(), NotchSurfaceFade::gradient(window, m_backdrop->reducesTransparency()));
    }
    p.fillRect(sidebar->rect(), SettingsStyle::sidebar());
}

void EditorView::setSnapshot(bool snapshot)
{
    if (m_snapshot == snapshot)
        return;
    // Set before the focus is dropped, because the focus handler reads it to decide whether the
    // border may animate.
    m_snapshot = snapshot;
    if (snapshot)
        clearSearchFocus();
    showSearchRowContent();
}

// Both setSnapshot and setQuery end here, so the clear button obeys both conditions at once: a
// live view and a query that is not empty.
void EditorView::showSearchRowContent()
{
    m_search->setVisible(!m_snapshot);
    m_searchPlaceholder->setVisible(m_snapshot);
    m_clear->setVisible(!m_snapshot && !m_query.isEmpty());
}

void EditorView::followSurface()
{
    // Resize and other events lead here and can arrive before the constructor has created the
    // backdrop.
    if (!m_backdrop)
        return;
    // A tool window's surface paints the fade behind the whole window.
    m_backdrop->setVisible(!isOnNativeToolSurface(this));
    // No layout manages the backdrop, so its size has to be renewed on each resize.
    m_backdrop->setGeometry(rect());
    m_backdrop->lower();
}

// Replaces the whole list. Header and rows are children of their block and are deleted with it, so
// m_blocks is emptied right after, before anything can use the pointers it holds.
void EditorView::listSurface(SettingsSurface surface)
{
    m_listedSurface = surface;
    for (Block& block : m_blocks)
        delete block.block;
    m_blocks.clear();
    delete m_noResults;
    m_noResults = nullptr;
    // Deleting a widget also takes its item out of the layout, so what remains here is the
    // trailing stretch of the previous listing.
    while (QLayoutItem* item = m_lists->takeAt(0))
        delete item;

    const std::vector<SettingsPage>& surfacePages = settingsPages(surface);
    auto addBlock = [this](const QString& header, const std::vector<SettingsPage>& pages) {
        Block block;
        block.block = new QWidget(m_listsContent);
        auto* stack = new QVBoxLayout(block.block);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(2);
        if (!header.isEmpty()) {
            block.header = settingsLabel(header.toUpper(), 9, QFont::Medium, SettingsStyle::muted(), block.block);
            QFont font = block.header->font();
            font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
            block.header->setFont(font);
            block.header->setContentsMargins(10, 0, 10, 7);
            stack->addWidget(block.header);
        }
        for (SettingsPage page : pages) {
            auto* row = new SettingsNavButton(*m_services.appearance, page,
                                              page == m_navigation.selection().page, block.block);
            connect(row, &QAbstractButton::clicked, this, [this, page] { pick(page); });
            stack->addWidget(row);
            block.rows.push_back(row);
        }
        m_lists->addWidget(block.block);
        m_blocks.push_back(block);
    };
    // The notch surface begins with a block that has no header; the grouped blocks come after it.
    if (surface == SettingsSurface::notch)
        addBlock(QString(), notchPages());
    for (SettingsGroup group : allCases<SettingsGroup>()) {
        std::vector<SettingsPage> listed;
        // Pages of the group that are not on this surface are left out. A group with none left
        // gets no block, so no header stands alone.
        for (SettingsPage page : settingsPages(group)) {
            if (std::find(surfacePages.begin(), surfacePages.end(), page) != surfacePages.end())
                listed.push_back(page);
        }
        if (!listed.empty())
            addBlock(rawValue(group), listed);
    }

    m_noResults = new QWidget(m_listsContent);
    m_noResults->setObjectName(QStringLiteral("EditorView.noResults"));
    auto* note = new QVBoxLayout(m_noResults);
    note->setContentsMargins(10, 10, 10, 10);
    note->setSpacing(6);
    note->addWidget(settingsLabel(QStringLiteral("No settings found"), 11, QFont::Normal, SettingsStyle::secondary(),
                         m_noResults));
    note->addWidget(settingsLabel(QStringLiteral("Try a page or feature name."), 11, QFont::Normal, SettingsStyle::muted(),
                         m_noResults));
    m_lists->addWidget(m_noResults);
    // The stretch collects the spare height at the end, so a short or filtered list stays at the
    // top.
    m_lists->addStretch(1);
    // The new rows know nothing of the query yet, so it is applied to them at once.
    filter();
}

// A block stays, header included, as long as one of its rows matches: one match among four rows
// hides three and keeps the header. With no match the whole block goes.
void EditorView::filter()
{
    for (Block& block : m_blocks) {
        bool any = false;
        for (SettingsNavButton* row : block.rows) {
            const bool shown = matches(row->page(), m_query);
            row->setVisible(shown);
            any = any || shown;
        }
        block.block->setVisible(any);
    }
    if (m_noResults)
        m_noResults->setVisible(matchingPages().empty());
}

// Follows the order of settingsPages for the selected surface. That order matters, since
// returnPressed opens the first page found.
std::vector<SettingsPage> EditorView::matchingPages() const
{
    std::vector<SettingsPage> found;
    for (SettingsPage page : settingsPages(m_navigation.selection().surface)) {
        if (matches(page, m_query))
            found.push_back(page);
    }
    return found;
}

// Asks isHidden and not isVisible, because isVisible is false for the whole tree while the window
// or the sidebar is off screen. The result is what the filter lets through, on screen or not.
std::vector<SettingsNavButton*> EditorView::sidebarButtons() const
{
    std::vector<SettingsNavButton*> shown;
    for (const Block& block : m_blocks) {
        if (block.block->isHidden())
            continue;
        for (SettingsNavButton* row : block.rows) {
            if (!row->isHidden())
                shown.push_back(row);
        }
    }
    return shown;
}

// Blocks without a header are skipped, and the texts come back in the upper case in which they are
// displayed.
QStringList EditorView::groupHeaders() const
{
    QStringList headers;
    for (const Block& block : m_blocks) {
        if (block.header && !block.block->isHidden())
            headers.append(block.header->text());
    }
    return headers;
}

void EditorView::setQuery(const QString& query)
{
    // Typed text is already in the field when it arrives here. Writing it again would move the
    // cursor to the end, which would disturb typing in the middle of a word.
    if (m_search->text() != query)
        m_search->setText(query);
    if (m_query != query) {
        m_query = query;
        filter();
    }
    showSearchRowContent();
}

void EditorView::setShowsSidebar(bool shows)
{
    // Comes before the early return, so a request to hide drops the search focus even if the
    // sidebar is already hidden.
    if (!shows)
        clearSearchFocus();
    if (m_showsSidebar == shows)
        return;
    // Stored before the two parts are told. Both can report back into this method, and such an
    // echo then meets an equal value and ends at the return above.
    m_showsSidebar = shows;
    m_workspace->setPanelPresented(shows);
    m_sidebarToggle->setPresented(shows);
}

void EditorView::pick(SettingsPage page)
{
    m_navigation.select(page, surfaceFor(page, m_navigation.selection().surface));
    // follow does the same after a change of selection. Repeating it here covers a click on the
    // page that is already selected, where nothing changes.
    clearSearchFocus();
    if (isCompact() && m_shown)
        setShowsSidebar(false);
}

void EditorView::requestSearch()
{
    setShowsSidebar(true);
    // Two quick presses take the numbers 1 and 2. The first timer carries 1, finds 2 in
    // m_searchRequest and gives up, so the focus is set once.
    const std::int64_t request = ++m_searchRequest;
    // One turn later, so that the sidebar is on screen; a newer request, a
    // hidden sidebar or a hidden window lets this one go.
    QTimer::singleShot(0, this, [this, request] {
        if (request != m_searchRequest || !m_showsSidebar || !isVisible())
            return;
        m_search->setFocus(Qt::ShortcutFocusReason);
    });
}

void EditorView::returnPressed()
{
    // A field that is empty or holds only spaces names no page, so Return leaves the selection
    // alone.
    if (m_query.trimmed().isEmpty())
        return;
    const std::vector<SettingsPage> found = matchingPages();
    if (!found.empty())
        pick(found.front());
}

void EditorView::escape()
{
    // Escape works in steps. With "dock" in the field, the first press clears it and leaves the
    // sidebar open; the second drops the focus and hides the sidebar. Spaces count as text here,
    // unlike in returnPressed.
    if (!m_query.isEmpty()) {
        setQuery(QString());
        return;
    }
    clearSearchFocus();
    setShowsSidebar(false);
}

void EditorView::clearSearchFocus()
{
    if (m_search && m_search->hasFocus())
        m_search->clearFocus();
}

void EditorView::follow(const SettingsNavigation::Selection& selection)
{
    // Relisting only for another surface keeps the existing rows when the page changes within one.
    // The loop below then just moves the highlight.
    if (m_listedSurface != selection.surface) {
        listSurface(selection.surface);
    }
    for (const Block& block : m_blocks) {
        for (SettingsNavButton* row : block.rows)
            row->setSelected(row->page() == selection.page);
    }
    // The picker takes no value here; it reads the surface from the navigation again.
    m_surfacePicker->refresh();
    m_surfaceToggle->setSurface(selection.surface);
    m_toolbarTitle->setText(title(selection.page));
    m_pageTitle->setText(title(selection.page));
    m_pageTitle->setAccessibleName(title(selection.page));
    m_pageSubtitle->setText(subtitle(selection.page));
    filter();

    // Any change of selection, wherever it came from, takes the focus from
    // the search field and, while compact, puts the sidebar away (a view
    // never shown has no width to be compact at yet).
    clearSearchFocus();
    if (isCompact() && m_shown)
        setShowsSidebar(false);
    m_host->schedule(selection.page, selection.surface, m_host->isEnabled());
}

// Null as long as the host has no selected page.
SettingsPageContent* EditorView::content() const
{
    const std::optional<SettingsPageRoute>& selected = m_host->selected();
    return selected ? m_host->content(*selected) : nullptr;
}

void EditorView::showEvent(QShowEvent* event)
{
    // Remains set when the view is hidden later. From the first show on there is a real width, so
    // follow and pick may close a compact sidebar.
    m_shown = true;
    followSurface();
    QWidget::showEvent(event);
}

void EditorView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    followSurface();
    // Floating or not follows the width; the sidebar's ground follows that.
    if (m_sidebar)
        m_sidebar->update();
}

// Moving to another parent or setting the property need not resize the view, so neither would
// reach followSurface through resizeEvent. The event is passed on to the base class in either
// case.
bool EditorView::event(QEvent* event)
{
    // Placed on a tool window's surface, or taken off it.
    if (event->type() == QEvent::ParentChange
        || (event->type() == QEvent::DynamicPropertyChange
            && static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == nativeToolSurfaceProperty))
        followSurface();
    return QWidget::event(event);
}

bool EditorView::eventFilter(QObject* watched, QEvent* event)
{
    if (m_sidebarList && watched == m_sidebarList->viewport() && event->type() == QEvent::Resize)
        followSidebarScroll();
    // Escape in the field is the window's Escape.
    if (watched == m_search && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        escape();
        // The key press ends here, so one press takes one step of escape and the line edit does
        // not see it.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace pierlane
