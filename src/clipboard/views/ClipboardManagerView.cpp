/*
 * Builds the clipboard history screen and keeps it in step with the service. Each build method
 * makes one region; afterwards user input and service signals change a few fields (query,
 * category, open clip, keyboard highlight, copied clip) and end in refresh() or one of its parts,
 * which rewrite the widgets from those fields and the service. refilter() has to run before
 * whatever reads m_filtered: highlight, cards and the check on the open clip. Cards are built as
 * they come near the screen and reused by id. select() and searchFocusChanged() keep an open clip
 * and a focused search from existing together.
 */
#include "clipboard/views/ClipboardManagerView.h"

#include "clipboard/ClipboardManagerThumbnailDecoder.h"
#include "clipboard/views/ClipboardManagerCard.h"
#include "clipboard/views/ClipboardManagerCategories.h"
#include "clipboard/views/ClipboardManagerDetail.h"
#include "clipboard/views/ClipboardManagerOptions.h"
#include "clipboard/views/ClipboardScrollBar.h"
#include "clipboard/views/ClipboardTextLabel.h"
#include "widgets/kit/AccessibilityHiding.h"
#include "widgets/kit/CompanionControlStyle.h"
#include "platform/AppNotifications.h"
#include "platform/SystemAppearance.h"
#include "widgets/kit/DeskToolActionStyle.h"
#include "widgets/kit/DeskToolBackdrop.h"
#include "widgets/kit/DeskToolStyle.h"
#include "widgets/kit/DeskToolWorkspace.h"
#include "widgets/kit/NativeSymbol.h"
#include "widgets/kit/NativeTypography.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QPainterPath>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace pierlane {

namespace {

NativeSymbol* secondarySymbol(const QString& name, double size, QWidget* parent)
{
    auto* symbol = new NativeSymbol(name, size, QFont::Normal, parent);
    QPalette palette = symbol->palette();
    palette.setColor(symbol->foregroundRole(), DeskToolStyle::secondary());
    symbol->setPalette(palette);
    return symbol;
}

// A text button in the accent colour on no surface of its own but the
// kit's faint hover surface, as the desktop style would draw a light panel
// under it.
CompanionButton* borderlessButton(const QString& title, SystemAppearance* appearance, QWidget* parent)
{
    const CompanionControlStyle style{true, DeskToolStyle::accent(), 8, 26};
    // Without an appearance object the overload that takes none is used. accentButton() and the
    // workspace make the same choice.
    auto* button = appearance ? new CompanionButton(*appearance, style, parent) : new CompanionButton(style, parent);
    button->setText(title);
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, DeskToolStyle::accent());
    button->setPalette(palette);
    return button;
}

// The view's main action: black text on the accent fill.
DeskToolActionButton* accentButton(const QString& title, SystemAppearance* appearance, QWidget* parent)
{
    const DeskToolActionStyle style{true};
    return appearance ? new DeskToolActionButton(*appearance, title, style, parent)
                      : new DeskToolActionButton(title, style, parent);
}

} // namespace

QString ClipboardManagerView::itemCountText(qsizetype count)
{
    if (count == 0)
        return QStringLiteral("No items");
    if (count == 1)
        return QStringLiteral("1 item");
    return QStringLiteral("%1 items").arg(count);
}

// The regions are built before the signals are connected and before the first refresh(), which
// touches widgets in all of them. The order of the build calls is the order on screen, as each
// appends to the same column.
ClipboardManagerView::ClipboardManagerView(ClipboardManagerService& service, std::optional<QUuid> selectedID,
                                           ClipboardManagerViewEnvironment environment, QWidget* parent)
    : QWidget(parent)
    , m_service(service)
    , m_environment(std::move(environment))
    , m_selectedID(selectedID)
{
    setObjectName(QStringLiteral("PierLane.ClipboardManager.View"));
    // A decoder from the environment is borrowed, one made here is owned by m_ownDecoder, and
    // m_decoder points at either. refreshCards() and refreshDetail() dereference it without a
    // test, so it is settled first.
    m_decoder = m_environment.decoder;
    if (!m_decoder) {
        m_ownDecoder = std::make_unique<ClipboardManagerThumbnailDecoder>();
        m_decoder = m_ownDecoder.get();
    }
    // The screen runs dark whatever the desktop's scheme.
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, DeskToolStyle::primary());
    palette.setColor(QPalette::Text, DeskToolStyle::primary());
    palette.setColor(QPalette::ButtonText, DeskToolStyle::primary());
    palette.setColor(QPalette::Highlight, DeskToolStyle::accent());
    palette.setColor(QPalette::Window, QColor(18, 18, 20));
    setPalette(palette);
    setFont(DeskToolStyle::body());

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    buildHeader(root);
    buildSearch(root);
    buildWorkspace(root);
    buildStatus(root);
    buildWelcome(root);

    // The context limits Escape to the time when the focus is in this view or one of its children,
    // so other parts of the same window keep the key.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &ClipboardManagerView::exitCommand);

    // Items and status have handlers of their own because they also adjust the selection, the
    // highlight or the copied mark. The signals below only redraw, and some redraw just the parts
    // they affect.
    connect(&m_service, &ClipboardManagerService::itemsChanged, this, &ClipboardManagerView::itemsChanged);
    connect(&m_service, &ClipboardManagerService::statusChanged, this, &ClipboardManagerView::statusChanged);
    connect(&m_service, &ClipboardManagerService::enabledChanged, this, &ClipboardManagerView::refresh);
    connect(&m_service, &ClipboardManagerService::loadingChanged, this, &ClipboardManagerView::refresh);
    connect(&m_service, &ClipboardManagerService::pausedChanged, this, [this] {
        refreshHeader();
        refreshStatus();
    });
    connect(&m_service, &ClipboardManagerService::historyCapChanged, this, &ClipboardManagerView::refreshStatus);
    connect(&m_service, &ClipboardManagerService::keptOnDiskChanged, this, &ClipboardManagerView::refreshStatus);
    if (m_environment.appearance) {
        // Increased contrast outlines the selected card; reduced transparency
        // makes the backdrop opaque. Both follow the desktop as it changes.
        connect(m_environment.appearance, &SystemAppearance::settingsChanged, this, [this] {
            refreshCards();
            update();
        });
    }
    if (m_environment.notifications) {
        connect(m_environment.notifications, &AppNotifications::posted, this,
                [this](const QString& name, const QVariant&, const QVariantMap&) {
                    // Whichever window became key: the service gets this
                    // screen's selection back.
                    if (name == NotificationName::clipboardManagerBecameKey)
                        m_service.select(m_selectedID);
                });
    }

    // An interval of 0 fires once per turn of the event loop, after waiting events. The search
    // index is thus filled one clip at a time while the window stays responsive.
    m_prepare = new QTimer(this);
    m_prepare->setInterval(0);
    connect(m_prepare, &QTimer::timeout, this, &ClipboardManagerView::prepareNextClip);
    // The starting ids are recorded so that a first itemsChanged() with the same clips is not
    // taken for a change of the list.
    for (const ClipboardManagerItem& item : m_service.items())
        m_itemIDs.append(item.id);
    // refresh() draws from m_filtered, so the filter runs first.
    refilter();
    refresh();
    m_prepare->start();
}

// Prepares the first clip the index does not hold, then returns to the event loop; with three
// clips missing it takes three ticks, and a fourth finds none and stops the timer. This relies on
// prepare() making holds() true for the clip, or the timer would never stop. itemsChanged() starts
// it again.
void ClipboardManagerView::prepareNextClip()
{
    for (const ClipboardManagerItem& item : m_service.items()) {
        if (!m_index.holds(item)) {
            m_index.prepare(item);
            return;
        }
    }
    m_prepare->stop();
}

ClipboardManagerView::~ClipboardManagerView() = default;

void ClipboardManagerView::buildHeader(QVBoxLayout* root)
{
    m_header = new QWidget(this);
    m_header->setObjectName(QStringLiteral("clipboard.header"));
    m_header->setFixedHeight(44);
    auto* row = new QHBoxLayout(m_header);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(10);
    NativeSymbol* symbol = secondarySymbol(QStringLiteral("doc.on.clipboard"), 20, m_header);
    symbol->setWeight(QFont::Medium);
    row->addWidget(symbol, 0, Qt::AlignVCenter);
    row->addWidget(clipboardPlainLabel(QStringLiteral("Clipboard"), DeskToolStyle::heading(), DeskToolStyle::primary(), m_header),
                   0, Qt::AlignVCenter);
    row->addStretch();
    m_pause = new CompanionButton(CompanionControlStyle{true, DeskToolStyle::primary(), 0, std::nullopt}, m_header);
    m_pause->setObjectName(QStringLiteral("clipboard.pause"));
    m_pause->setFont(DeskToolStyle::caption());
    m_pause->setLabelPadding(11);
    m_pause->setFixedHeight(28);
    QPalette ink = m_pause->palette();
    ink.setColor(QPalette::ButtonText, DeskToolStyle::secondary());
    m_pause->setPalette(ink);
    connect(m_pause, &QAbstractButton::clicked, this, &ClipboardManagerView::togglePause);
    row->addWidget(m_pause, 0, Qt::AlignVCenter);
    // The empty callback leaves the questions to the menu itself.
    m_options = new ClipboardManagerOptions(m_service, false, {}, m_header);
    row->addWidget(m_options, 0, Qt::AlignVCenter);
    root->addWidget(m_header);
}

// Only the service is changed here. The button's text and symbol follow through pausedChanged and
// refreshHeader(), so they show the state the service really has.
void ClipboardManagerView::togglePause()
{
    const bool paused = m_service.paused();
    // What is on the pasteboard at the click is never captured afterwards.
    m_service.setPaused(!paused, m_service.isPreview() ? 0 : m_service.pasteboardBaseline());
}

void ClipboardManagerView::buildSearch(QVBoxLayout* root)
{
    m_searchRegion = new QWidget(this);
    auto* column = new QVBoxLayout(m_searchRegion);
    column->setContentsMargins(16, 12, 16, 4);
    column->setSpacing(8);

    m_searchBox = new QWidget(m_searchRegion);
    m_searchBox->setFixedHeight(34);
    // eventFilter() paints this box in place of the widget's own painting, and watches the
    // category row for changes of width.
    m_searchBox->installEventFilter(this);
    auto* box = new QHBoxLayout(m_searchBox);
    box->setContentsMargins(10, 0, 10, 0);
    box->setSpacing(9);
    const CompanionControlStyle quiet{true, DeskToolStyle::primary(), 0, std::nullopt};
    const QKeySequence findKey(Qt::CTRL | Qt::Key_F);
    m_focusButton = new CompanionButton(quiet, m_searchBox);
    m_focusButton->setSymbol(QStringLiteral("magnifyingglass"));
    m_focusButton->setSymbolSize(14);
    m_focusButton->setFixedSize(20, 28);
    // The key is named as this desktop writes it.
    m_focusButton->setToolTip(
        QStringLiteral("Search clipboard history (%1)").arg(findKey.toString(QKeySequence::NativeText)));
    m_focusButton->setAccessibleName(QStringLiteral("Focus clipboard search"));
    // The shortcut clicks the button, so the key and the mouse share one handler.
    m_focusButton->setShortcut(findKey);
    QPalette ink = m_focusButton->palette();
    ink.setColor(QPalette::ButtonText, DeskToolStyle::secondary());
    m_focusButton->setPalette(ink);
    connect(m_focusButton, &QAbstractButton::clicked, this, [this] { setSearchFocused(true); });
    box->addWidget(m_focusButton, 0, Qt::AlignVCenter);

    m_search = new ClipboardSearchField(QStringLiteral("Search text, titles or links"), QStringLiteral("clipboard.search"),
                                        13, m_environment.focusGate, m_searchBox);
    m_search->setMinimumHeight(26);
    box->addWidget(m_search, 1, Qt::AlignVCenter);

    m_clearButton = new CompanionButton(quiet, m_searchBox);
    m_clearButton->setSymbol(QStringLiteral("xmark"));
    m_clearButton->setSymbolSize(12);
    m_clearButton->setFixedSize(24, 28);
    m_clearButton->setAccessibleName(QStringLiteral("Clear search"));
    m_clearButton->setPalette(ink);
    // Without a focus policy the button leaves the keyboard focus where it is, and typing can go
    // on after clearing.
    m_clearButton->setFocusPolicy(Qt::NoFocus);
    connect(m_clearButton, &QAbstractButton::clicked, this, [this] { setQuery(QString()); });
    box->addWidget(m_clearButton, 0, Qt::AlignVCenter);
    QFont mono = NativeTypography::systemFont(10);
    mono.setStyleHint(QFont::Monospace);
    mono.setFamily(QStringLiteral("monospace"));
    // The hint shows the keys with a space between them, so "Ctrl+F" reads "Ctrl F".
    m_keyHint = clipboardPlainLabel(findKey.toString(QKeySequence::NativeText).replace(QLatin1Char('+'), QLatin1Char(' ')),
                           mono, DeskToolStyle::secondary(), m_searchBox);
    hideFromAccessibility(m_keyHint);
    box->addWidget(m_keyHint, 0, Qt::AlignVCenter);
    column->addWidget(m_searchBox);

    m_categoryRow = new QWidget(m_searchRegion);
    m_categoryRow->installEventFilter(this);
    auto* categories = new QHBoxLayout(m_categoryRow);
    categories->setContentsMargins(0, 0, 0, 0);
    // Two forms of the same row are kept, and setCategory() and refresh() feed both, so either is
    // up to date when fitCategories() swaps them.
    m_categories = new ClipboardManagerCategories(m_category, m_service.items().size(), false, m_categoryRow);
    m_compactCategories = new ClipboardManagerCategories(m_category, m_service.items().size(), true, m_categoryRow);
    m_newestFirst = clipboardPlainLabel(QStringLiteral("Newest first"), DeskToolStyle::caption(), DeskToolStyle::secondary(),
                               m_categoryRow);
    categories->addWidget(m_categories);
    categories->addWidget(m_compactCategories);
    categories->addStretch();
    categories->addSpacing(8);
    categories->addWidget(m_newestFirst);
    column->addWidget(m_categoryRow);
    root->addWidget(m_searchRegion);

    // setQuery() and setSearchFocused() also write back to the field. Each stores the new value
    // first and returns when called with an equal one, so a signal caused by the write-back ends
    // there.
    connect(m_search, &ClipboardSearchField::textEdited, this, &ClipboardManagerView::setQuery);
    connect(m_search, &ClipboardSearchField::focusedChanged, this, &ClipboardManagerView::setSearchFocused);
    connect(m_search, &ClipboardSearchField::moved, this, &ClipboardManagerView::move);
    connect(m_search, &ClipboardSearchField::submitted, this, &ClipboardManagerView::submit);
    connect(m_search, &ClipboardSearchField::cancelled, this, &ClipboardManagerView::cancelSearch);
    connect(m_categories, &ClipboardManagerCategories::selectionWritten, this, &ClipboardManagerView::setCategory);
    connect(m_compactCategories, &ClipboardManagerCategories::selectionWritten, this,
            &ClipboardManagerView::setCategory);
    fitCategories();
}

ClipboardManagerCategories* ClipboardManagerView::categories() const
{
    return wideCategories() ? m_categories : m_compactCategories;
}

// isHidden() tells whether the row itself was hidden, whereas isVisible() would also be false
// while the window is not on screen yet.
bool ClipboardManagerView::wideCategories() const
{
    return !m_categories->isHidden();
}

void ClipboardManagerView::fitCategories()
{
    // The wide row with its caption where its ideal width fits, the compact
    // buttons alone otherwise.
    const int wide = m_categories->sizeHint().width() + 8 + m_newestFirst->sizeHint().width();
    const bool fits = wide <= m_categoryRow->width();
    m_categories->setVisible(fits);
    m_newestFirst->setVisible(fits);
    m_compactCategories->setVisible(!fits);
}

void ClipboardManagerView::refreshHeader()
{
    const bool enabled = m_service.enabled();
    m_pause->setVisible(enabled);
    m_options->setVisible(enabled);
    const bool paused = m_service.paused();
    m_pause->setSymbol(paused ? QStringLiteral("play.fill") : QStringLiteral("pause"));
    m_pause->setText(paused ? QStringLiteral("Resume") : QStringLiteral("Pause"));
}

// The clear button and the key hint take turns: one of them shows, depending on whether there is a
// query. The update() repaints the box, whose outline depends on the focus.
void ClipboardManagerView::refreshSearchBox()
{
    m_clearButton->setVisible(!m_query.isEmpty());
    m_keyHint->setVisible(m_query.isEmpty());
    m_searchBox->update();
}

// The Resize event is only observed and still reaches the row. The Paint event is consumed, which
// keeps the box's own paintEvent() from running; the field and buttons inside paint themselves as
// usual.
bool ClipboardManagerView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_categoryRow && event->type() == QEvent::Resize)
        fitCategories();
    if (watched == m_searchBox && event->type() == QEvent::Paint) {
        QPainter painter(m_searchBox);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(m_searchBox->rect()), 8, 8);
        painter.fillPath(shape, DeskToolStyle::inset());
        if (m_searchFocused) {
            QColor outline = DeskToolStyle::accent();
            outline.setAlphaF(0.65);
            // A pen of width 1 is centred on its path, so the path lies half a pixel inside and
            // the outline stays within the box. The radius shrinks with it from 8 to 7.5.
            painter.setPen(QPen(outline, 1));
            painter.drawRoundedRect(QRectF(m_searchBox->rect()).adjusted(0.5, 0.5, -0.5, -0.5), 7.5, 7.5);
        }
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ClipboardManagerView::buildWorkspace(QVBoxLayout* root)
{
    m_library = new QStackedWidget;
    m_loading = clipboardPlainLabel(QStringLiteral("Opening history…"), DeskToolStyle::body(), DeskToolStyle::secondary(),
                           m_library);
    m_loading->setAlignment(Qt::AlignCenter);
    m_library->addWidget(m_loading);

    m_empty = new QWidget(m_library);
    auto* empty = new QVBoxLayout(m_empty);
    empty->setContentsMargins(24, 24, 24, 24);
    empty->setSpacing(10);
    empty->addStretch();
    m_emptySymbol = secondarySymbol(QStringLiteral("doc.on.clipboard"), 28, m_empty);
    m_emptyTitle = clipboardPlainLabel(QString(), NativeTypography::systemFont(18, QFont::Medium), DeskToolStyle::primary(),
                              m_empty);
    m_emptyLine = clipboardPlainLabel(QString(), DeskToolStyle::body(), DeskToolStyle::secondary(), m_empty);
    m_showAll = borderlessButton(QStringLiteral("Show all clips"), m_environment.appearance, m_empty);
    // Either call returns early if its value is already the wanted one; otherwise it filters and
    // refreshes on its own, so the order does not affect the result.
    connect(m_showAll, &QAbstractButton::clicked, this, [this] {
        setQuery(QString());
        setCategory(ClipboardManagerCategory::all);
    });
    empty->addWidget(m_emptySymbol, 0, Qt::AlignHCenter);
    empty->addWidget(m_emptyTitle, 0, Qt::AlignHCenter);
    empty->addWidget(m_emptyLine, 0, Qt::AlignHCenter);
    empty->addWidget(m_showAll, 0, Qt::AlignHCenter);
    empty->addStretch();
    m_library->addWidget(m_empty);

    m_scroll = new QScrollArea(m_library);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    darkenClipboardScrollBar(m_scroll->verticalScrollBar());
    m_cardColumn = new QWidget;
    auto* cards = new QVBoxLayout(m_cardColumn);
    cards->setContentsMargins(12, 8, 12, 8);
    cards->setSpacing(2);
    // This spacer stands in for the clips that have no card yet. refreshCards() inserts cards from
    // index 0, which keeps the spacer and the stretch below them.
    m_unbuilt = new QWidget(m_cardColumn);
    m_unbuilt->hide();
    cards->addWidget(m_unbuilt);
    cards->addStretch();
    m_scroll->setWidget(m_cardColumn);
    // Scrolling builds cards only when more are wanted than exist. Scrolling back up removes none
    // by itself; the next refreshCards() trims the surplus.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (cardsWanted() > m_cardOrder.size())
            refreshCards();
    });
    m_library->addWidget(m_scroll);

    // The details panel slides unless the system asks for reduced motion.
    m_workspace = m_environment.appearance
        ? new DeskToolWorkspace(*m_environment.appearance, false, DeskToolWorkspace::Edge::trailing, 290, 430, true,
                                m_library, nullptr, this)
        : new DeskToolWorkspace(false, DeskToolWorkspace::Edge::trailing, 290, 430, true, m_library, nullptr, this);
    connect(m_workspace, &DeskToolWorkspace::panelPresentedWritten, this,
            &ClipboardManagerView::setDetailsPresented);
    root->addWidget(m_workspace, 1);
}

void ClipboardManagerView::buildStatus(QVBoxLayout* root)
{
    m_statusRow = new QWidget(this);
    auto* row = new QHBoxLayout(m_statusRow);
    row->setContentsMargins(24, 4, 24, 14);
    row->setSpacing(8);
    const QFont font = NativeTypography::systemFont(10);
    m_statusSymbol = secondarySymbol(QStringLiteral("internaldrive"), 12, m_statusRow);
    m_status = clipboardPlainLabel(QString(), font, DeskToolStyle::secondary(), m_statusRow);
    m_status->setObjectName(QStringLiteral("clipboard.status"));
    m_hint = clipboardPlainLabel(QString(), font, DeskToolStyle::secondary(), m_statusRow);
    row->addWidget(m_statusSymbol, 0, Qt::AlignVCenter);
    row->addWidget(m_status);
    row->addStretch();
    row->addSpacing(8);
    row->addWidget(m_hint);
    root->addWidget(m_statusRow);
}

void ClipboardManagerView::buildWelcome(QVBoxLayout* root)
{
    m_welcome = new QWidget(this);
    auto* column = new QVBoxLayout(m_welcome);
    column->setContentsMargins(30, 30, 30, 30);
    column->setSpacing(15);
    column->addStretch();
    NativeSymbol* symbol = secondarySymbol(QStringLiteral("doc.on.clipboard"), 28, m_welcome);
    QLabel* title = clipboardPlainLabel(QStringLiteral("Keep a little of what you copy."),
                               NativeTypography::systemFont(24, QFont::Medium), DeskToolStyle::primary(), m_welcome);
    QLabel* description =
        clipboardPlainLabel(QStringLiteral("Text, links, images and file references. Searchable, and saved on this computer."),
                   DeskToolStyle::body(), DeskToolStyle::secondary(), m_welcome);
    description->setWordWrap(true);
    description->setAlignment(Qt::AlignCenter);
    DeskToolActionButton* enable = accentButton(QStringLiteral("Enable history"), m_environment.appearance, m_welcome);
    enable->setObjectName(QStringLiteral("clipboard.enable"));
    connect(enable, &QAbstractButton::clicked, this, [this] {
        // What is on the pasteboard now is not taken into the history.
        m_service.enableHistory(m_service.isPreview() ? 0 : m_service.pasteboardBaseline());
        // Comes after enableHistory(), because the search region is hidden until refreshEnabled()
        // has seen history turned on.
        setSearchFocused(true);
    });
    QLabel* footnote = clipboardPlainLabel(QStringLiteral("Starts with your next copy. Pause or clear at any time.\n"
                                                 "Page previews stay off until you allow them."),
                                  NativeTypography::systemFont(11), DeskToolStyle::secondary(), m_welcome);
    footnote->setAlignment(Qt::AlignCenter);
    column->addWidget(symbol, 0, Qt::AlignHCenter);
    column->addWidget(title, 0, Qt::AlignHCenter);
    // The wrapped description spans the column with its lines centred: laid
    // out at its own narrower width it would get the height of fewer lines.
    column->addWidget(description);
    column->addSpacing(5);
    column->addWidget(enable, 0, Qt::AlignHCenter);
    column->addWidget(footnote, 0, Qt::AlignHCenter);
    column->addStretch();
    root->addWidget(m_welcome, 1);
}

// The steps depend on their order. The new filter result has to exist before the highlight is set
// anew and before the open clip is checked against it, and refresh() draws the outcome.
void ClipboardManagerView::setQuery(const QString& query)
{
    if (query == m_query)
        return;
    m_query = query;
    m_search->setText(query);
    refilter();
    resetKeyboardSelection();
    clearHiddenSelection();
    refresh();
}

// Both rows are set before the early return, so the row that was not clicked, or one whose own
// selection drifted, agrees with m_category again. The rest mirrors setQuery().
void ClipboardManagerView::setCategory(ClipboardManagerCategory category)
{
    m_categories->setSelection(category);
    m_compactCategories->setSelection(category);
    if (category == m_category)
        return;
    m_category = category;
    refilter();
    resetKeyboardSelection();
    clearHiddenSelection();
    refresh();
}

// The field is stored before m_search is told, so a focusedChanged sent in response returns at the
// test above. Losing the focus keeps the highlight, but refreshCards() draws it only while the
// search is focused.
void ClipboardManagerView::setSearchFocused(bool focused)
{
    if (focused == m_searchFocused)
        return;
    m_searchFocused = focused;
    m_search->setFocused(focused);
    if (focused)
        searchFocusChanged(true);
    refresh();
}

// The caller refreshes afterwards, so the closing here changes only the selection. An existing
// highlight is kept, and one is chosen only if there is none.
void ClipboardManagerView::searchFocusChanged(bool focused)
{
    if (!focused)
        return;
    // Back in the search: the open clip closes without taking the focus away again.
    if (m_selectedID) {
        m_selectedID.reset();
        m_service.select(std::nullopt);
    }
    if (!m_keyboardSelection.id)
        resetKeyboardSelection();
}

// Searches the service's whole list, not the filtered one. The result is empty when no clip is
// open and also when the open id is not in the list, for instance before the history has loaded.
std::optional<ClipboardManagerItem> ClipboardManagerView::selected() const
{
    if (!m_selectedID)
        return std::nullopt;
    for (const ClipboardManagerItem& item : m_service.items()) {
        if (item.id == *m_selectedID)
            return item;
    }
    return std::nullopt;
}

// Only the closing is acted upon. The pane opens through select() and refreshDetail(), since the
// workspace cannot say which clip is meant.
void ClipboardManagerView::setDetailsPresented(bool presented)
{
    if (!presented)
        select(std::nullopt);
}

// Opens a clip, or closes the open one when the id is empty. m_selectedID is set before the focus:
// on closing, setSearchFocused(true) reaches searchFocusChanged(), which must find no clip open,
// or it would deselect a second time. Opening a clip takes the focus from the search.
void ClipboardManagerView::select(const std::optional<QUuid>& id)
{
    m_selectedID = id;
    m_service.select(id);
    setSearchFocused(!id.has_value());
    refresh();
}

QList<QUuid> ClipboardManagerView::filteredIDs() const
{
    QList<QUuid> ids;
    ids.reserve(m_filtered.size());
    for (const ClipboardManagerItem& item : m_filtered)
        ids.append(item.id);
    return ids;
}

// Forgets the old highlight before stepping, so the step starts from nothing and not from a
// position in the previous list.
void ClipboardManagerView::resetKeyboardSelection()
{
    m_keyboardSelection.id.reset();
    m_keyboardSelection.move(+1, filteredIDs());
}

// An open clip that still passes the filter stays open. Otherwise the pane closes, and select()
// puts the focus in the search. Needs a fresh m_filtered.
void ClipboardManagerView::clearHiddenSelection()
{
    if (!m_selectedID)
        return;
    for (const ClipboardManagerItem& item : m_filtered) {
        if (item.id == *m_selectedID)
            return;
    }
    select(std::nullopt);
}

// The mark is set after the service call, so a status change reported during the call, which may
// clear m_copiedID in statusChanged(), cannot undo it. A failed copy also removes the mark from a
// clip copied earlier.
void ClipboardManagerView::copy(const QUuid& id)
{
    const bool copied = m_service.copy(id);
    m_copiedID = copied ? std::optional<QUuid>(id) : std::nullopt;
    refreshCards();
}

// The list scrolls only if the highlight really moved; a step that leaves it in place does not
// pull the view back after the user has scrolled elsewhere.
void ClipboardManagerView::move(int step)
{
    if (m_service.loading())
        return;
    const std::optional<QUuid> before = m_keyboardSelection.id;
    m_keyboardSelection.move(step, filteredIDs());
    refreshCards();
    if (m_keyboardSelection.id != before)
        scrollToHighlight();
}

void ClipboardManagerView::submit()
{
    if (m_filtered.isEmpty())
        return;
    QUuid target = m_filtered.first().id;
    // The highlight may name a clip that the filter no longer shows, for example one whose content
    // changed while the list of ids stayed the same. The first clip shown is copied then.
    if (m_keyboardSelection.id && filteredIDs().contains(*m_keyboardSelection.id))
        target = *m_keyboardSelection.id;
    copy(target);
}

void ClipboardManagerView::cancelSearch()
{
    if (!m_query.isEmpty())
        setQuery(QString());
    else
        setSearchFocused(false);
}

// Escape undoes one thing at a time. With a clip open and "foo" in the search, the first press
// closes the clip and focuses the search, the second clears the text and the third gives up the
// focus.
void ClipboardManagerView::exitCommand()
{
    if (m_selectedID)
        select(std::nullopt);
    else
        cancelSearch();
}

void ClipboardManagerView::refilter()
{
    // The batch requested by an earlier highlight belongs to the old result; without the reset a
    // new search would build as many cards again.
    m_cardsAskedFor = 0;
    const QList<ClipboardManagerItem> items = m_service.items();
    const ClipboardManagerSearchIndex::Query query = ClipboardManagerSearchIndex::query(m_query);
    m_filtered.clear();
    for (const ClipboardManagerItem& item : items) {
        // The category first: the costly text test runs only for clips it admits.
        if (categoryAdmits(m_category, item.kind) && m_index.matches(item, query))
            m_filtered.append(item);
    }
}

// Runs for changed content as well as for a changed list. The index and the filter are always
// brought up to date, while selection, copied mark and highlight are checked only when the ids or
// their order differ.
void ClipboardManagerView::itemsChanged()
{
    const QList<ClipboardManagerItem> items = m_service.items();
    m_index.retain(items);
    // The timer may have stopped once all clips were prepared; new or changed ones need it
    // running.
    m_prepare->start();
    refilter();
    QList<QUuid> ids;
    ids.reserve(items.size());
    for (const ClipboardManagerItem& item : items)
        ids.append(item.id);
    if (ids != m_itemIDs) {
        m_itemIDs = ids;
        // A clip that was removed cannot stay open. One that merely fails the filter now is left
        // open here; setQuery() and setCategory() close such clips.
        if (m_selectedID && !ids.contains(*m_selectedID))
            select(std::nullopt);
        if (m_copiedID && !ids.contains(*m_copiedID))
            m_copiedID.reset();
        // Works on the filtered ids, so refilter() must have run above.
        m_keyboardSelection.reconcile(filteredIDs());
    }
    refresh();
}

// The copied mark lasts only while the status is the copied one, so a later message also takes the
// mark off its card.
void ClipboardManagerView::statusChanged()
{
    if (m_service.status() != copiedStatus)
        m_copiedID.reset();
    refreshCards();
    refreshStatus();
}

// Loading is tested first, so an empty list is not announced as an empty history before the clips
// have been read.
ClipboardManagerView::Library ClipboardManagerView::library() const
{
    if (m_service.loading())
        return Library::loading;
    return m_filtered.isEmpty() ? Library::empty : Library::cards;
}

// Rewrites the whole screen from the current fields and the service, and may be called at any time
// after construction. Regions go first, then the page of the library, then cards, pane and status
// line.
void ClipboardManagerView::refresh()
{
    refreshEnabled();
    refreshHeader();
    refreshSearchBox();
    // The counts are those of the whole history, not of the filter result.
    m_categories->setCount(m_service.items().size());
    m_compactCategories->setCount(m_service.items().size());
    switch (library()) {
    case Library::loading:
        m_library->setCurrentWidget(m_loading);
        break;
    case Library::empty: {
        // Tells an empty history from a filter without matches. Only the latter offers the button
        // that shows all clips.
        const bool none = m_service.items().isEmpty();
        // The symbol follows the query, the texts the history.
        m_emptySymbol->setSymbol(m_query.isEmpty() ? QStringLiteral("doc.on.clipboard")
                                                   : QStringLiteral("magnifyingglass"));
        m_emptyTitle->setText(none ? QStringLiteral("Your next copy starts here") : QStringLiteral("No matching clips"));
        m_emptyLine->setText(none ? QStringLiteral("Copy text, links, images or files to keep them close.")
                                  : QStringLiteral("Try another word or content type."));
        m_showAll->setVisible(!none);
        m_library->setCurrentWidget(m_empty);
        break;
    }
    case Library::cards:
        m_library->setCurrentWidget(m_scroll);
        break;
    }
    // Runs whichever page is up: with an empty result no card is wanted, and the old ones are
    // disposed of.
    refreshCards();
    refreshDetail();
    refreshStatus();
}

// Follows m_cardOrder, because the hash that owns the lookup has no order of its own.
QList<ClipboardManagerCard*> ClipboardManagerView::cards() const
{
    QList<ClipboardManagerCard*> list;
    for (const QUuid& id : m_cardOrder)
        list.append(m_cards.value(id));
    return list;
}

ClipboardManagerCard* ClipboardManagerView::card(const QUuid& id) const
{
    return m_cards.value(id);
}

int ClipboardManagerView::cardsWanted() const
{
    // The cards on screen and one screen further, never fewer than a first
    // batch, and as far as the highlight asked for.
    const QScrollBar* bar = m_scroll->verticalScrollBar();
    // The inner max() covers a viewport without height before the first layout. Supposing an
    // estimate of 60, a viewport 600 high and a scroll value of 300, reach is 300 + 1200 = 1500,
    // and 1500 / 60 + 1 gives 26 cards. The final min() never exceeds the filtered clips.
    const int reach = bar->value() + 2 * std::max(m_scroll->viewport()->height(), cardEstimate);
    const int onScreen = reach / cardEstimate + 1;
    return int(std::min<qsizetype>(m_filtered.size(), std::max({firstCards, onScreen, m_cardsAskedFor})));
}

// Makes the cards match the first `wanted` entries of m_filtered, reusing those that exist. If B
// and D have cards and A and B are wanted, A is built, B is updated and D goes. Ids have to be
// distinct, since m_cards holds one card for each.
void ClipboardManagerView::refreshCards()
{
    auto* column = static_cast<QVBoxLayout*>(m_cardColumn->layout());
    const int wanted = cardsWanted();
    QList<QUuid> order;
    order.reserve(wanted);
    QHash<QUuid, ClipboardManagerCard*> kept;
    for (int i = 0; i < wanted; ++i) {
        const ClipboardManagerItem& item = m_filtered.at(i);
        const QUuid id = item.id;
        // One look serves two cases: the open clip, and the keyboard highlight while the search
        // has the focus. An empty optional equals no id, so nothing matches without a selection.
        const bool selected = (m_selectedID == id) || (m_searchFocused && m_keyboardSelection.id == id);
        const bool copied = m_copiedID == id;
        // take() removes each reused card from m_cards, so what remains there after the loop is
        // exactly the set of cards no longer wanted.
        ClipboardManagerCard* card = m_cards.take(id);
        if (card) {
            card->setItem(item);
            card->setSelected(selected);
            card->setCopied(copied);
        } else {
            // Built when the clip first comes near the screen; kept by its
            // identity afterwards.
            ClipboardManagerCard::Actions actions{[this, id] { select(id); }, [this, id] { copy(id); },
                                                  [this, id] { m_service.remove(id); }};
            card = new ClipboardManagerCard(item, selected, std::move(actions), copied, *m_decoder, m_cardColumn);
        }
        if (m_environment.appearance)
            card->setIncreasedContrast(m_environment.appearance->increaseContrast());
        kept.insert(id, card);
        order.append(id);
    }
    // Cards of clips that are no longer shown go once the current event is
    // over: one of them may hold the button whose press led here.
    for (ClipboardManagerCard* gone : std::as_const(m_cards)) {
        gone->hide();
        gone->deleteLater();
    }
    m_cards = kept;
    // The layout is touched only when the sequence changed; updated content alone leaves it as it
    // is. All cards are taken out and inserted again from index 0, which settles any mix of moved
    // and new ones. removeWidget() does nothing for a card just built.
    if (order != m_cardOrder) {
        for (const QUuid& id : order)
            column->removeWidget(m_cards.value(id));
        for (qsizetype i = 0; i < order.size(); ++i) {
            ClipboardManagerCard* card = m_cards.value(order.at(i));
            column->insertWidget(int(i), card);
            card->show();
        }
        m_cardOrder = order;
    }
    // The clips not built yet keep their room, so the scroll bar tells the
    // list's length.
    const qsizetype unbuilt = m_filtered.size() - wanted;
    m_unbuilt->setFixedHeight(int(unbuilt * cardEstimate));
    m_unbuilt->setVisible(unbuilt > 0);
}

// The pane exists only while history is on and the open id is found. If the id is not in the list
// yet, m_selectedID is kept, and a later refresh opens the pane once the clip has arrived.
void ClipboardManagerView::refreshDetail()
{
    const std::optional<ClipboardManagerItem> shown = m_service.enabled() ? selected() : std::nullopt;
    if (!shown) {
        if (m_detail) {
            // Cleared before the workspace is told, so anything the call sets off already sees no
            // pane.
            m_detail = nullptr;
            m_workspace->setPanel(nullptr);
        }
        m_workspace->setPanelPresented(false);
        return;
    }
    if (m_detail) {
        // Another clip reuses the same pane, so switching between clips neither rebuilds it nor
        // slides it in again.
        m_detail->setItem(*shown);
    } else {
        m_detail = new ClipboardManagerDetail(*shown, m_service, *m_decoder, [this] { select(std::nullopt); });
        m_workspace->setPanel(m_detail);
    }
    m_workspace->setPanelPresented(true);
}

// The first text available wins: the service's status, then its note that clips are not kept, then
// the summary. With 12 clips and a cap of 50 the summary ends in "12 of 50 clips", whatever the
// filter shows.
void ClipboardManagerView::refreshStatus()
{
    m_statusSymbol->setSymbol(m_service.paused() ? QStringLiteral("pause") : QStringLiteral("internaldrive"));
    const std::optional<QString> status = m_service.status();
    if (status) {
        m_status->setText(*status);
    } else if (const std::optional<QString> notKept = m_service.notKeptText()) {
        // Nothing is saved now: the summary would say otherwise.
        m_status->setText(*notKept);
    } else {
        m_status->setText(QStringLiteral("Saved on this computer · %1 of %2 clips")
                              .arg(m_service.items().size())
                              .arg(m_service.historyCap()));
    }
    m_hint->setText(m_searchFocused ? QStringLiteral("↑↓ Browse · Return to copy")
                                    : QStringLiteral("Click to copy · Drag to another app"));
}

// The welcome page and the working regions replace each other. The header stays in both cases, and
// refreshHeader() hides its buttons.
void ClipboardManagerView::refreshEnabled()
{
    const bool enabled = m_service.enabled();
    m_searchRegion->setVisible(enabled);
    m_workspace->setVisible(enabled);
    m_statusRow->setVisible(enabled);
    m_welcome->setVisible(!enabled);
}

void ClipboardManagerView::scrollToHighlight()
{
    // Only the arrows of the focused search scroll, and they put the card in the middle.
    if (!m_keyboardSelection.id || !m_searchFocused || m_library->currentWidget() != m_scroll)
        return;
    const QList<QUuid> ids = filteredIDs();
    const qsizetype index = ids.indexOf(*m_keyboardSelection.id);
    if (index < 0)
        return;
    // The highlighted card and the ones around it are built before scrolling to it.
    if (index >= m_cardOrder.size()) {
        // Asks for one batch beyond the highlight, so that there are cards below it too when it
        // sits in the middle. cardsWanted() cuts the number to the clips there are.
        m_cardsAskedFor = int(index) + firstCards;
        refreshCards();
    }
    ClipboardManagerCard* card = m_cards.value(*m_keyboardSelection.id);
    if (!card)
        return;
    // Cards just inserted have no position until the layout has run, and their geometry is read
    // next.
    m_cardColumn->layout()->activate();
    const int middle = card->geometry().center().y();
    // A card centred at 900 in a viewport 600 high gives the value 600. For one centred at 40 the
    // result is -260, which the scroll bar limits to its minimum.
    m_scroll->verticalScrollBar()->setValue(middle - m_scroll->viewport()->height() / 2);
}

// Show events also come when a minimised window returns, so open() has to bear being called
// repeatedly.
void ClipboardManagerView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_service.open();
}

void ClipboardManagerView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const bool reduce = m_environment.appearance && m_environment.appearance->reduceTransparency();
    // The backdrop goes first, since it covers the whole view and the lines are drawn over it.
    // QRect::bottom() is the last row inside the rectangle: for the header, 44 high at the top,
    // the line lies on row 43.
    DeskToolBackdrop::paint(painter, QRectF(rect()), reduce);
    // The hairlines under the title row and the search region.
    painter.fillRect(QRect(0, m_header->geometry().bottom(), width(), 1), DeskToolStyle::separator());
    if (m_searchRegion->isVisible())
        painter.fillRect(QRect(0, m_searchRegion->geometry().bottom(), width(), 1), DeskToolStyle::separator());
}

} // namespace pierlane
