/*
 * Shows the widget catalogue as a filtered, scrolling set of cards and builds those cards lazily.
 * rebuildSections puts down empty grids that reserve the full height. Showing, resizing and
 * changing category start a zero-interval timer, and buildVisibleCards then asks the grids for the
 * rows in view; scrolling calls it directly. A grid calls back into makeCard, which creates the
 * preview store and its services on first need and records the card's parts by kind. A click on an
 * add button goes to the live store instead. The destructor deletes the scroll area before the
 * preview store goes.
 */
#include "widgets/WidgetLibrary.h"
#include "widgets/AreaWidgetServices.h"

#include "widgets/kit/AccessibilityHiding.h"

#include "dock/model/DockStore.h"
#include "dock/services/DockUtilityServices.h"
#include "dock/services/DockLiveServices.h"
#include "widgets/kit/SettingsStyle.h"
#include "widgets/kit/CompanionControlStyle.h"
#include "widgets/kit/DeskToolStyle.h"
#include "widgets/kit/WidgetEnvironment.h"
#include "widgets/WidgetView.h"

#include <QButtonGroup>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace pierlane {

namespace {

using Kind = WidgetKind;

// Takes the font by value, so the caller's font stays as it was and only the returned copy has the
// new size and weight.
QFont sized(QFont font, int pixels, QFont::Weight weight)
{
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

QFont cardTitleFont(const QFont& base) { return sized(base, 11, QFont::Medium); }

// Shared by cardHeight and the button's minimum height in makeCard, so that the space a grid
// reserves matches the header it later gets.
constexpr double addButtonHeight = 28;

// A card's height: its header (the add button or the title, whichever is
// taller), the spacing and the preview.
int cardHeight(const QFont& base)
{
    // With a title no taller than the button this gives 28 + 9 + 88 = 125 pixels. The grid relies
    // on this figure before any card exists, so a change to makeCard's layout has to be matched
    // here.
    const int header = std::max(int(addButtonHeight), QFontMetrics(cardTitleFont(base)).height());
    return header + WidgetLibrary::cardSpacing + int(WidgetLibrary::previewHeight);
}

} // namespace

// The cards of one section: adaptive columns of at least 300 points, rows of
// equal height. A row's cards are made the first time the row lies in the
// scroll viewport; until then the grid only reserves their space.
class WidgetLibrary::Grid : public QWidget {
public:
    Grid(WidgetLibrary& library, const std::vector<WidgetKind>& kinds, QWidget* parent)
        : QWidget(parent)
        , m_library(library)
        , m_kinds(kinds)
        , m_cards(kinds.size(), nullptr)
    {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // The height follows from the column count, so layouts must ask for it by width rather
        // than use a fixed hint.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    // Adding one spacing to the width accounts for the last column having none after it: 607 gives
    // 615 / 308 = 1 column, 608 gives 616 / 308 = 2. The lower bound of 1 keeps narrow or zero
    // widths from causing a division by zero in the callers.
    static int columns(int width)
    {
        return std::max(1, (width + columnSpacing) / (minimumColumnWidth + columnSpacing));
    }

    int rows(int width) const
    {
        const int perRow = columns(width);
        // Division rounded up: 5 kinds in 2 columns give (5 + 1) / 2 = 3 rows, and no kinds give
        // 0.
        return (int(m_kinds.size()) + perRow - 1) / perRow;
    }

    bool hasHeightForWidth() const override { return true; }

    int heightForWidth(int width) const override
    {
        const int count = rows(width);
        // Three rows of 125 take 3 * 125 + 2 * 20 = 415. Without the case for no rows, an empty
        // grid would come out at -20.
        return count == 0 ? 0 : count * cardHeight(font()) + (count - 1) * rowSpacing;
    }

    QSize sizeHint() const override { return QSize(minimumColumnWidth, heightForWidth(minimumColumnWidth)); }
    QSize minimumSizeHint() const override { return QSize(0, 0); }

    // Makes the cards of every row that meets `visible` (grid coordinates).
    void buildRows(const QRect& visible)
    {
        // Uses the same column count and row height as place, so the bands tested here are exactly
        // where the cards will sit.
        const int perRow = columns(width());
        const int height = cardHeight(font());
        for (int row = 0; row < rows(width()); ++row) {
            // The band leaves out the spacing below the row, so a visible strip that covers only a
            // gap builds nothing.
            const QRect band(0, row * (height + rowSpacing), width(), height);
            if (!band.intersects(visible))
                continue;
            for (int i = row * perRow; i < std::min(int(m_kinds.size()), (row + 1) * perRow); ++i) {
                // A non-null entry was built by an earlier pass; skipping it makes repeated calls
                // over the same rows harmless.
                if (m_cards[i])
                    continue;
                m_cards[i] = m_library.makeCard(m_kinds[i], this);
                place(i);
                // A child added to a parent that is already visible stays hidden until shown.
                // Placing it first means that it appears in its own cell at once.
                m_cards[i]->show();
            }
        }
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        // The column count may have changed, so every card already built moves to its new cell;
        // entries still null have nothing to move.
        for (int i = 0; i < int(m_cards.size()); ++i) {
            if (m_cards[i])
                place(i);
        }
        // A new width can bring unbuilt rows into view. The timer puts the building off until the
        // current resize handling has returned.
        m_library.m_buildTimer->start();
    }

private:
    // Needs a card at `index`; both callers make sure of that first.
    void place(int index)
    {
        const int perRow = columns(width());
        const double columnWidth = (width() - (perRow - 1) * columnSpacing) / double(perRow);
        const int row = index / perRow;
        const int column = index % perRow;
        // Both edges are rounded, not the width, so that the fractions do not add up and the last
        // column ends at the grid's right edge. At width 701 there are two columns of 346.5: the
        // first card spans 0 to 347 and the second 355 to 701, one pixel narrower but still 8
        // apart.
        const int left = int(std::lround(column * (columnWidth + columnSpacing)));
        const int right = int(std::lround(column * (columnWidth + columnSpacing) + columnWidth));
        const int height = cardHeight(font());
        m_cards[index]->setGeometry(left, row * (height + rowSpacing), right - left, height);
    }

    WidgetLibrary& m_library;
    // A copy, because rebuildSections passes groups from a temporary list that is gone once its
    // loop ends.
    std::vector<WidgetKind> m_kinds;
    // Runs parallel to m_kinds, with null for a card not yet built. The cards are children of the
    // grid and are deleted with it.
    std::vector<QWidget*> m_cards;
};

// A group's title over its grid.
class WidgetLibrary::Section : public QWidget {
public:
    Section(WidgetLibrary& library, const Group& group, QWidget* parent) : QWidget(parent), m_title(group.title)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(12);
        auto* title = new QLabel(group.title, this);
        title->setFont(sized(font(), 12, QFont::DemiBold));
        QPalette palette = title->palette();
        palette.setColor(QPalette::WindowText, SettingsStyle::secondary());
        title->setPalette(palette);
        layout->addWidget(title);
        // The grid is a child of the section, so deleting a section also deletes its grid, cards
        // and previews.
        m_grid = new Grid(library, group.kinds, this);
        layout->addWidget(m_grid);
    }

    const QString& title() const { return m_title; }
    Grid* grid() const { return m_grid; }

private:
    QString m_title;
    Grid* m_grid = nullptr;
};

QStringList WidgetLibrary::categories()
{
    // These strings serve as button labels, as keys of m_categoryButtons and as the values
    // filteredGroups compares, so they must match the group titles exactly.
    QStringList result{allCategory};
    for (const Group& group : groups())
        result.append(group.title);
    return result;
}

const std::vector<WidgetLibrary::Group>& WidgetLibrary::groups()
{
    // Built once, on the first call, and then shared by reference. The order here is the order on
    // screen. Each kind belongs in one group only, because m_addButtons and m_previews hold one
    // entry per kind and a second card would replace the first one's.
    static const std::vector<Group> catalogue{
        {QStringLiteral("Essentials"), {Kind::clock, Kind::weather, Kind::music, Kind::photo, Kind::weekNumber}},
        {QStringLiteral("Desk tools"),
         {Kind::screenRecorder, Kind::ocr, Kind::localUtilities, Kind::pdfWorkbench, Kind::teleprompter}},
        {QStringLiteral("Productivity"),
         {Kind::github,       Kind::downloads,   Kind::folder,       Kind::quickNote,    Kind::focus,
          Kind::stopwatch,    Kind::water,       Kind::habits,       Kind::reminders,    Kind::calendar,
          Kind::recording,    Kind::files,       Kind::fileSearch,   Kind::search,       Kind::activity,
          Kind::jsonPretty,   Kind::uuidMake,    Kind::stamp,        Kind::urlEncode,    Kind::urlDecode,
          Kind::caseFold,     Kind::trimClip,    Kind::sortLines,    Kind::uniqueLines,  Kind::reverseLines,
          Kind::slugClip,     Kind::joinLines,   Kind::passMake,     Kind::finderPath,   Kind::wrapClip,
          Kind::fileURI,      Kind::extractURLs, Kind::markdownWrap, Kind::randomHex,    Kind::lineCount,
          Kind::titleCase,    Kind::terminalHere, Kind::sentenceCase, Kind::revealFinder, Kind::invertClip,
          Kind::shotsFolder}},
        {QStringLiteral("System"),
         {Kind::storage,      Kind::battery,     Kind::cpu,          Kind::memory,       Kind::controls,
          Kind::emoji,        Kind::clipboard,   Kind::stayAwake,    Kind::colorDrop,    Kind::network,
          Kind::cleanLink,    Kind::trash,       Kind::worldClock,   Kind::countdown,    Kind::shot,
          Kind::volume,       Kind::qrCode,      Kind::calculator,   Kind::units,        Kind::appearanceToggle,
          Kind::shareClip,    Kind::uptime,      Kind::wordCount,    Kind::base64,       Kind::hashClip,
          Kind::ports,        Kind::hideDesktop, Kind::powerTime,    Kind::hostPeek,     Kind::localIP,
          Kind::brightness,   Kind::soundSettings, Kind::lockScreen, Kind::sleepMac,     Kind::bluetooth,
          Kind::focusToggle,  Kind::hiddenFiles, Kind::ejectDisks,   Kind::netPulse,     Kind::loadAvg,
          Kind::processCount, Kind::emptyCaches, Kind::muteMic,      Kind::nightShift,   Kind::pingHost,
          Kind::emptyDownloads, Kind::brewOutdated, Kind::diskFree,  Kind::flushDNS,     Kind::hostName,
          Kind::userName,     Kind::caffeinate}},
    };
    return catalogue;
}

std::vector<WidgetLibrary::Group> WidgetLibrary::filteredGroups(const QString& category)
{
    // "All" is no group's title, so it has to be handled before the search by title.
    if (category == allCategory)
        return groups();
    std::vector<Group> result;
    for (const Group& group : groups()) {
        if (group.title == category)
            result.push_back(group);
    }
    return result;
}

double WidgetLibrary::previewFrameWidth(double defaultWidth)
{
    // A default width of 80 becomes 110, 200 stays 200 and 400 becomes 300. The upper limit equals
    // the minimum column width, so a preview fits its column whenever the grid is at least 300
    // wide.
    return std::min(std::max(defaultWidth, minimumPreviewWidth), maximumPreviewWidth);
}

double WidgetLibrary::previewFrameWidth(WidgetKind kind)
{
    return previewFrameWidth(defaultWidth(kind));
}

QString WidgetLibrary::addHelp(WidgetKind kind)
{
    return QStringLiteral("Add ") + title(kind) + QStringLiteral(" to dock");
}

WidgetView* WidgetLibrary::makePreview(DockStore& previewStore, WidgetKind kind, QWidget* parent,
                                       const WidgetServices& services)
{
    // The caller owns the view when `parent` is null, and must keep `previewStore` alive for as
    // long as the view exists.
    auto* view = new WidgetView(previewStore, services, DockWidget::create(kind), previewFrameWidth(kind),
                                previewHeight, std::nullopt, parent);
    WidgetEnvironment environment;
    environment.widgetLive = false;
    environment.widgetSnapshot = true;
    environment.darkAppearance = true;
    view->setEnvironment(environment);
    // A picture, not a control: no hover, press, tap, menu or tooltip.
    view->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Mouse transparency covers pointer events only; the context menu and keyboard focus can also
    // be reached from the keyboard, so each is turned off separately.
    view->setContextMenuPolicy(Qt::NoContextMenu);
    view->setFocusPolicy(Qt::NoFocus);
    view->setToolTip(QString());
    hideFromAccessibility(view);
    // Fixes the frame at its own hint, so that the card's layout can neither stretch nor squeeze
    // the picture.
    view->setFixedSize(view->sizeHint());
    return view;
}

WidgetLibrary::WidgetLibrary(DockStore& store, QWidget* parent, WidgetServices services)
    : QWidget(parent)
    , m_store(store)
    , m_services(services)
{
    SettingsStyle::apply(this);
    // Created before the sections, since rebuildSections and the grids' resize events start it.
    m_buildTimer = new QTimer(this);
    m_buildTimer->setSingleShot(true);
    // An interval of zero fires once control is back in the event loop, and restarting a pending
    // timer does not queue a second shot, so a burst of resizes leads to one build.
    m_buildTimer->setInterval(0);
    connect(m_buildTimer, &QTimer::timeout, this, &WidgetLibrary::buildVisibleCards);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(14);

    auto* picker = new QWidget(this);
    picker->setAccessibleName(QStringLiteral("Category"));
    auto* segments = new QHBoxLayout(picker);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    // Segments in one row; the chosen one on a raised fill.
    picker->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: 1px solid %2;"
                                         " padding: 3px 12px; }"
                                         " QPushButton:checked { background: %3; }")
                              .arg(SettingsStyle::primary().name(QColor::HexArgb),
                                   SettingsStyle::border().name(QColor::HexArgb),
                                   QColor::fromRgbF(1, 1, 1, 0.16f).name(QColor::HexArgb)));
    m_picker = new QButtonGroup(this);
    m_picker->setExclusive(true);
    for (const QString& category : categories()) {
        auto* segment = new QPushButton(category, picker);
        segment->setCheckable(true);
        segment->setChecked(category == m_category);
        m_picker->addButton(segment);
        segments->addWidget(segment);
        m_categoryButtons.insert(category, segment);
        // The lambda keeps its own copy of the name, because the list being looped over is a
        // temporary. It listens to `clicked`, which setChecked does not emit, so setCategory can
        // check a button without calling itself again.
        connect(segment, &QPushButton::clicked, this, [this, category] { setCategory(category); });
    }
    layout->addWidget(picker, 0, Qt::AlignLeft);

    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    // The content takes the viewport's width, and this is what sets the grids' column count and
    // height.
    m_scrollArea->setWidgetResizable(true);
    // A bar that is always present keeps the viewport's width, and so the column count, from
    // changing when a category is short enough not to scroll.
    m_scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(m_scrollArea);
    m_sectionsLayout = new QVBoxLayout(content);
    m_sectionsLayout->setContentsMargins(4, 4, 4, 4);
    m_sectionsLayout->setSpacing(24);
    // The stretch stays the last item for the life of the layout; it holds the sections at the
    // top, and rebuildSections inserts in front of it.
    m_sectionsLayout->addStretch(1);
    m_scrollArea->setWidget(content);
    m_scrollArea->viewport()->installEventFilter(this);
    // Scrolling builds without the timer, so a row gets its cards as soon as the scroll value
    // reaches it.
    connect(m_scrollArea->verticalScrollBar(), &QScrollBar::valueChanged, this, &WidgetLibrary::buildVisibleCards);
    layout->addWidget(m_scrollArea, 1);

    auto* footnote = new QLabel(note, this);
    footnote->setWordWrap(true);
    footnote->setFont(sized(font(), 10, QFont::Normal));
    QPalette palette = footnote->palette();
    palette.setColor(QPalette::WindowText, SettingsStyle::secondary());
    footnote->setPalette(palette);
    layout->addWidget(footnote);

    // Comes last because it uses the scroll area, the sections layout and the timer. No card is
    // built yet: buildVisibleCards does nothing until the library is visible.
    rebuildSections();
}

WidgetLibrary::~WidgetLibrary()
{
    // The previews refer to the preview store: they go first.
    m_buildTimer->stop();
    // Clearing the member first makes eventFilter and buildVisibleCards do nothing if events
    // arrive during the teardown.
    QScrollArea* area = std::exchange(m_scrollArea, nullptr);
    area->verticalScrollBar()->disconnect(this);
    // Drops the pointers only; the sections themselves are deleted with the scroll area's content.
    m_sections.clear();
    // Left to the QWidget base class, the children would be deleted after the members, when the
    // preview store and its services were already gone.
    delete area;
}

QAbstractButton* WidgetLibrary::categoryButton(const QString& category) const
{
    return m_categoryButtons.value(category, nullptr);
}

QStringList WidgetLibrary::sectionTitles() const
{
    QStringList titles;
    for (const Section* section : m_sections)
        titles.append(section->title());
    return titles;
}

// The returned pointer, like that of preview, lasts only until the category changes, when
// rebuildSections deletes the cards.
CompanionButton* WidgetLibrary::addButton(WidgetKind kind) const
{
    return m_addButtons.value(kind, nullptr);
}

WidgetView* WidgetLibrary::preview(WidgetKind kind) const
{
    return m_previews.value(kind, nullptr);
}

void WidgetLibrary::add(WidgetKind kind)
{
    // The target is read at the click, not when the card is built, so a profile switched in the
    // meantime is respected.
    m_store.addWidget(kind, m_store.activeContentTarget());
}

void WidgetLibrary::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Makes up for the builds that buildVisibleCards skipped while the library was hidden.
    m_buildTimer->start();
}

bool WidgetLibrary::eventFilter(QObject* watched, QEvent* event)
{
    // Only watches: the event is passed on, so the viewport still handles its own resize. A taller
    // viewport can uncover rows without resizing a grid, which the grids' own resize events would
    // miss.
    if (m_scrollArea && watched == m_scrollArea->viewport() && event->type() == QEvent::Resize)
        m_buildTimer->start();
    return QWidget::eventFilter(watched, event);
}

void WidgetLibrary::setCategory(const QString& category)
{
    // Clicking the chosen segment again ends here, which keeps the cards already built and the
    // scroll position.
    if (category == m_category)
        return;
    // Set before rebuildSections, which reads it to choose the groups.
    m_category = category;
    if (QAbstractButton* button = categoryButton(category))
        button->setChecked(true);
    rebuildSections();
}

void WidgetLibrary::rebuildSections()
{
    // Deleting a section also takes it out of the layout, so only the stretch is left for the
    // inserts below.
    for (Section* section : m_sections)
        delete section;
    m_sections.clear();
    // These three describe cards that have just been deleted; entries left in the maps would be
    // dangling pointers. The preview store and its services are kept for the next cards.
    m_builtKinds.clear();
    m_addButtons.clear();
    m_previews.clear();

    QWidget* content = m_scrollArea->widget();
    for (const Group& group : filteredGroups(m_category)) {
        auto* section = new Section(*this, group, content);
        // The index of the stretch is count() - 1, so each section goes in after the previous one
        // and before the stretch: index 0 first, then 1.
        m_sectionsLayout->insertWidget(m_sectionsLayout->count() - 1, section);
        m_sections.append(section);
    }
    m_scrollArea->verticalScrollBar()->setValue(0);
    m_buildTimer->start();
}

void WidgetLibrary::buildVisibleCards()
{
    // While the library is hidden nothing is built and no timer is left running; showEvent starts
    // it again.
    if (!isVisible() || !m_scrollArea)
        return;
    QWidget* viewport = m_scrollArea->viewport();
    for (Section* section : m_sections) {
        Grid* grid = section->grid();
        const QPoint offset = grid->mapTo(viewport, QPoint(0, 0));
        // Turns the viewport's rectangle into grid coordinates. A grid scrolled to y = -300 in a
        // viewport 400 high sees its own 300 to 699; with rows of 125 and gaps of 20, that meets
        // rows 2 to 4. A section wholly out of view gives an empty rectangle and is skipped.
        const QRect visible = viewport->rect().translated(-offset).intersected(grid->rect());
        if (!visible.isEmpty())
            grid->buildRows(visible);
    }
}

DockStore& WidgetLibrary::ensurePreviewStore()
{
    // Runs its body once; later calls return the same store, so all previews share one store and
    // one set of services.
    if (!m_previewStore) {
        // The previews read the same user defaults as the live widgets and
        // hear the application's notices as the dock's faces do.
        DockStoreEnvironment environment;
        environment.defaults = m_services.defaults;
        environment.notifications = m_services.notifications;
        // The store must exist before the two service objects, which take a reference to it. The
        // members are declared in the same order, so the store is also destroyed after them.
        m_previewStore = std::make_unique<DockStore>(true, std::nullopt, environment);
        m_previewUtilities = std::make_unique<DockUtilityServices>(*m_previewStore);
        m_previewLive = std::make_unique<DockLiveServices>(*m_previewStore);
        // The previews follow the preview store's own appearance and
        // settings trip, as its faces always have.
        m_previewServices = withUtilityServices(*m_previewUtilities, withSessionServices(*m_previewStore, m_services));
        // These follow the assignment above because it replaces the whole struct and would put the
        // application's own services back.
        m_previewServices.metrics = m_previewLive->metrics();
        m_previewServices.calendar = m_previewLive->calendar();
        m_previewServices.weather = m_previewLive->weather();
        m_previewServices.focus = m_previewLive->focus();
        m_previewServices.tools = m_previewLive->tools();
    }
    return *m_previewStore;
}

QWidget* WidgetLibrary::makeCard(WidgetKind kind, QWidget* parent)
{
    auto* card = new QWidget(parent);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(cardSpacing);

    auto* header = new QHBoxLayout();
    header->setContentsMargins(0, 0, 0, 0);
    auto* name = new QLabel(title(kind), card);
    name->setFont(cardTitleFont(font()));
    header->addWidget(name, 0, Qt::AlignVCenter);
    // Pushes the title to the left edge and the add button to the right.
    header->addStretch(1);

    CompanionControlStyle style;
    style.showsHoverSurface = true;
    style.surfaceInk = Qt::white;
    style.horizontalPadding = 6;
    style.minimumHeight = addButtonHeight;
    auto* button = new CompanionButton(style, card);
    button->setSymbol(QStringLiteral("plus.circle"));
    QPalette ink = button->palette();
    // The disabled colour group is left alone, so a disabled button keeps its usual ink.
    for (auto group : {QPalette::Active, QPalette::Inactive})
        ink.setColor(group, QPalette::ButtonText, DeskToolStyle::accent());
    button->setPalette(ink);
    button->setToolTip(addHelp(kind));
    button->setAccessibleName(addHelp(kind));
    connect(button, &CompanionButton::clicked, this, [this, kind] { add(kind); });
    header->addWidget(button, 0, Qt::AlignVCenter);
    layout->addLayout(header);

    // Must run before m_previewServices is used on the next line, because the first call is what
    // fills it.
    DockStore& previewStore = ensurePreviewStore();
    WidgetView* view = makePreview(previewStore, kind, card, m_previewServices);
    layout->addWidget(view, 0, Qt::AlignLeft | Qt::AlignTop);
    // Takes up whatever height is left, keeping the header and preview at the top of the cell.
    layout->addStretch(1);

    // Recorded here for builtKinds, addButton and preview, and kept until rebuildSections clears
    // it along with the card.
    m_builtKinds.append(kind);
    m_addButtons.insert(kind, button);
    m_previews.insert(kind, view);
    return card;
}

} // namespace pierlane
