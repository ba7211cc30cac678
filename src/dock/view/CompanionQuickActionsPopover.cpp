/*
 * Builds the quick actions palette, a search field over a scrolling list of self-painted rows and
 * a footer, and runs the chosen action. A changed query selects the first match and rebuilds the
 * rows, while arrow steps and hovering only move the selection over the rows already there.
 * Submitting the field and clicking a row both end in choose(), which hands a success to the
 * host's callback and shows a failure in the footer in place of the key hints. The query, the
 * selection and the failure are the state that the rows and footer are drawn from, so each change
 * to them is followed by a rebuild or a refresh.
 */
#include "dock/view/CompanionQuickActionsPopover.h"

#include "clipboard/views/ClipboardSearchField.h"
#include "dock/model/DockStore.h"
#include "foundation/Animation.h"
#include "platform/SystemAppearance.h"
#include "widgets/kit/DeskToolParts.h"
#include "widgets/kit/NativeTypography.h"
#include "widgets/kit/SymbolCatalog.h"
#include "widgets/kit/WidgetStyle.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace pierlane {

namespace {

constexpr int paletteWidth = 328;
constexpr int resultsHeight = 284;
// Fits the results area without scrolling: with the list's margins of 6 above and below it takes
// 252 of the 284.
constexpr int emptyHeight = 240;
constexpr int footerHeight = 32;
constexpr double rowRadius = 7;

// The system's accent: the highlighted row's symbol, fill and border.
QColor accentColour()
{
    return QColor::fromRgbF(0.04f, 0.52f, 1.0f);
}

QColor primaryInk(bool dark)
{
    return dark ? QColor::fromRgbF(1, 1, 1, 0.92f) : QColor::fromRgbF(0, 0, 0, 0.85f);
}

QColor secondaryInk(bool dark)
{
    return dark ? QColor::fromRgbF(1, 1, 1, 0.55f) : QColor::fromRgbF(0, 0, 0, 0.5f);
}

QColor backgroundColour(bool dark)
{
    return dark ? QColor(30, 30, 32) : QColor(246, 246, 248);
}

QFrame* divider(bool dark, QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    // The frame has no shape of its own to draw; the visible line is its filled background, one
    // point high.
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, dark ? QColor::fromRgbF(1, 1, 1, 0.08f) : QColor::fromRgbF(0, 0, 0, 0.1f));
    line->setPalette(palette);
    return line;
}

QLabel* label(const QString& text, double size, QFont::Weight weight, const QColor& ink, QWidget* parent)
{
    auto* made = new QLabel(text, parent);
    made->setFont(NativeTypography::systemFont(size, weight));
    QPalette palette = made->palette();
    // A label draws its text in the WindowText role, so the ink is set there.
    palette.setColor(QPalette::WindowText, ink);
    made->setPalette(palette);
    return made;
}

} // namespace

// ---- CompanionQuickActionsRow ----

CompanionQuickActionsRow::CompanionQuickActionsRow(SystemAppearance& appearance, CompanionQuickAction action,
                                                   bool current, bool dark, QWidget* parent)
    : CompanionButton(appearance, CompanionControlStyle{false, Qt::white, 0, std::nullopt}, parent)
    , m_action(action)
    , m_current(current)
    , m_dark(dark)
    , m_selection(new Animator(0, this))
{
    setObjectName(QStringLiteral("companion-action-") + rawValue(action));
    setAccessibleName(title(action));
    setAccessibleDescription(detail(action));
    // A click flips a checkable button before clicked is emitted. The toggled handler below puts
    // the state back to m_selected: an unselected row goes to checked and at once back to
    // unchecked, and the second toggled signal finds nothing left to change.
    setCheckable(true);
    // The keyboard stays with the search field, also after a click on a row.
    setFocusPolicy(Qt::NoFocus);
    setContentsMargins(9, 0, 9, 0);
    // The label's width is the palette's less the list's side margins of 6 each and this row's of
    // 9 each: 328 - 12 - 18 = 298.
    setLabelPainter([this](QPainter& painter, const QRectF& rect, const QColor& ink) { paintRow(painter, rect, ink); },
                    QSize(paletteWidth - 12 - 18, rowHeight));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(rowHeight);
    // Each step of the fade repaints the row, since the fill's opacity is read from the animator
    // while painting.
    connect(m_selection, &Animator::valueChanged, this, qOverload<>(&QWidget::update));
    // Clicking chooses; the checked state only carries the selected trait.
    connect(this, &QAbstractButton::toggled, this, [this](bool) { setChecked(m_selected); });
    refreshAccessibility();
}

QSize CompanionQuickActionsRow::sizeHint() const
{
    return QSize(paletteWidth - 12, rowHeight);
}

// Moves the highlight on or off with a short fade. The early return keeps a refresh of all rows
// from restarting the fade on those whose state stays the same.
void CompanionQuickActionsRow::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    // Set before setChecked below: the toggled handler writes m_selected back into the checked
    // state and would undo the change if it still held the old value.
    m_selected = selected;
    // Read at each change, so a switched motion setting holds from the next fade on.
    m_selection->setReduceMotion(appearance().reduceMotion());
    m_selection->animateTo(selected ? 1 : 0, EaseOut{0.12});
    setChecked(selected);
    refreshAccessibility();
    update();
}

// The check mark of the current panel takes precedence over the arrows, which tell an action that
// opens a window from one that does not.
QString CompanionQuickActionsRow::markSymbol() const
{
    if (m_current)
        return QStringLiteral("checkmark");
    return opensWindow(m_action) ? QStringLiteral("arrow.up.right") : QStringLiteral("arrow.up");
}

// A current row that is also selected still reads as the current panel; its selection is then
// carried by the checked state alone.
QString CompanionQuickActionsRow::accessibilityValue() const
{
    if (m_current)
        return QStringLiteral("Current panel");
    return m_selected ? QStringLiteral("Selected") : QString();
}

// Scales the full strength by the fade: halfway through, the fill is 0.05, or 0.11 with increased
// contrast. The clamp keeps an animator value outside 0 to 1 from giving more than the full
// strength or a negative opacity.
double CompanionQuickActionsRow::selectionOpacity() const
{
    return (appearance().increaseContrast() ? 0.22 : 0.10) * std::clamp(m_selection->value(), 0.0, 1.0);
}

void CompanionQuickActionsRow::refreshAccessibility()
{
    // The property is a stored copy that nothing recomputes on reading, so this has to run after
    // each change of the selection.
    setProperty("accessibilityValue", accessibilityValue());
}

bool CompanionQuickActionsRow::event(QEvent* event)
{
    // Every move inside the row, not its exit, highlights it.
    if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverMove) {
        // A disabled row does not take the selection, but the event still goes on to the base
        // class.
        if (isEnabled())
            emit hovered();
    }
    return CompanionButton::event(event);
}

void CompanionQuickActionsRow::paintBackground(QPainter& painter, const QRectF& bounds)
{
    const double fill = selectionOpacity();
    // The fill is still above zero while a deselected row fades out. The border below asks for
    // m_selected as well, so it goes at once and only the fill lingers.
    if (fill > 0) {
        QPainterPath rounded;
        rounded.addRoundedRect(bounds, rowRadius, rowRadius);
        painter.fillPath(rounded, WidgetStyle::withOpacity(accentColour(), fill));
        if (m_selected && appearance().increaseContrast()) {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(accentColour(), 1));
            // A one-point pen is centred on its path, so the path is drawn in by half a point to
            // keep the whole stroke inside the row; the radius shrinks by the same half, from 7 to
            // 6.5, to stay parallel to the fill's corner.
            painter.drawRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), rowRadius - 0.5, rowRadius - 0.5);
        }
    }
    CompanionButton::paintBackground(painter, bounds);
}

// Paints with the row's own inks and leaves the one handed in unused, since the symbol, title,
// detail and mark do not share a colour.
void CompanionQuickActionsRow::paintRow(QPainter& painter, const QRectF& rect, const QColor&) const
{
    // Symbol in a 24-point column, then the two lines, then the mark.
    const QRectF symbolFrame(rect.left(), rect.top(), 24, rect.height());
    SymbolCatalog::paint(painter, symbolFrame, pierlane::symbol(m_action), 16,
                         m_selected ? accentColour() : secondaryInk(m_dark));

    const QString markName = markSymbol();
    const double markSize = 10;
    const QRectF markFrame(rect.right() - markSize, rect.top(), markSize, rect.height());
    // The text below stops short of this column whether or not a mark is drawn, so its elision
    // does not shift when the mark comes and goes.
    if (markShown())
        SymbolCatalog::paint(painter, markFrame, markName, markSize, secondaryInk(m_dark));

    const double textLeft = symbolFrame.right() + 10;
    // In a rect 298 wide starting at 0, the text begins at 34 and the mark at 288, which leaves
    // 288 - 10 - 34 = 244. The lower bound of zero covers a row too narrow for any text.
    const double textWidth = std::max(0.0, markFrame.left() - 10 - textLeft);
    const QFont titleFont = NativeTypography::systemFont(12, QFont::Medium);
    const QFont detailFont = NativeTypography::systemFont(10);
    const QFontMetricsF titleMetrics(titleFont);
    const QFontMetricsF detailMetrics(detailFont);
    const double block = titleMetrics.height() + 2 + detailMetrics.height();
    double y = rect.top() + (rect.height() - block) / 2;
    painter.setFont(titleFont);
    painter.setPen(primaryInk(m_dark));
    painter.drawText(QRectF(textLeft, y, textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(title(m_action), Qt::ElideRight, textWidth));
    y += titleMetrics.height() + 2;
    painter.setFont(detailFont);
    painter.setPen(secondaryInk(m_dark));
    painter.drawText(QRectF(textLeft, y, textWidth, detailMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     detailMetrics.elidedText(detail(m_action), Qt::ElideRight, textWidth));
}

// ---- CompanionQuickActionsPopover ----

CompanionQuickActionsPopover::CompanionQuickActionsPopover(DockStore& store, DeskToolsAccess* deskTools,
                                                           CompanionQuickActionsOrigin origin, bool dark,
                                                           std::function<void()> close,
                                                           std::function<void(CompanionQuickAction)> selected,
                                                           QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_deskTools(deskTools)
    , m_origin(origin)
    , m_dark(dark)
    , m_close(std::move(close))
    , m_selected(std::move(selected))
{
    setObjectName(QStringLiteral("companion-quick-actions"));
    setAccessibleName(QStringLiteral("Quick actions"));
    setFixedWidth(paletteWidth);
    setAutoFillBackground(true);
    // Set on the palette widget itself, so that children without colours of their own inherit
    // these.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, backgroundColour(dark));
    palette.setColor(QPalette::WindowText, primaryInk(dark));
    palette.setColor(QPalette::ButtonText, secondaryInk(dark));
    palette.setColor(QPalette::Text, primaryInk(dark));
    palette.setColor(QPalette::Base, backgroundColour(dark));
    setPalette(palette);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // 1. Header.
    auto* header = new QHBoxLayout;
    header->setContentsMargins(14, 10, 14, 0);
    header->setSpacing(8);
    header->addWidget(label(QStringLiteral("Quick actions"), 12, QFont::DemiBold, primaryInk(dark), this));
    header->addStretch(1);
    m_closeButton = new CompanionButton(store.appearance(), CompanionControlStyle{false, Qt::white, 0, std::nullopt},
                                        this);
    m_closeButton->setSymbolSize(10);
    m_closeButton->setSymbol(QStringLiteral("xmark"));
    m_closeButton->setFixedSize(22, 22);
    m_closeButton->setObjectName(QStringLiteral("companion-quick-actions-close"));
    m_closeButton->setAccessibleName(QStringLiteral("Close quick actions"));
    m_closeButton->setToolTip(QStringLiteral("Close · Escape"));
    m_closeButton->setFocusPolicy(Qt::NoFocus);
    connect(m_closeButton, &QAbstractButton::clicked, this, [this] {
        // Calling an empty std::function throws, so a host that gave no close callback is allowed
        // for here and at the other places that close.
        if (m_close)
            m_close();
    });
    header->addWidget(m_closeButton);
    column->addLayout(header);

    // 2. Search field. Focus waits while a permission request or presentation
    // mode keeps our windows out of the way.
    ClipboardSearchFocusGate gate;
    gate.permissionFlowRunning = ClipboardSearchFocusGate::permissionFlow(store.permissionHandoff());
    // The gate is handed to the field, so it holds the store through a guarded pointer and answers
    // false once the store is gone or when no presentationMode function is set.
    gate.presentationMode = [guarded = QPointer<DockStore>(&store)] {
        return guarded && guarded->presentationMode && guarded->presentationMode();
    };
    m_search = new ClipboardSearchField(QStringLiteral("Search actions…"), QStringLiteral("companion-quick-actions-search"),
                                        13, gate, this);
    m_search->setDark(dark);
    m_search->lineEdit()->setAccessibleName(QStringLiteral("Search quick actions"));
    m_search->setFixedHeight(28);
    // Edits come in through setQuery(), which also writes the text back to the field; the Clear
    // search button takes the same way, so the field and m_query stay equal.
    connect(m_search, &ClipboardSearchField::textEdited, this, &CompanionQuickActionsPopover::setQuery);
    connect(m_search, &ClipboardSearchField::moved, this, &CompanionQuickActionsPopover::move);
    connect(m_search, &ClipboardSearchField::submitted, this, &CompanionQuickActionsPopover::submit);
    connect(m_search, &ClipboardSearchField::cancelled, this, [this] {
        if (m_close)
            m_close();
    });
    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(12, 4, 12, 10);
    searchRow->addWidget(m_search);
    column->addLayout(searchRow);

    // 3., 4., 5. Divider, results, divider.
    column->addWidget(divider(dark, this));
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setFixedHeight(resultsHeight);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The list is stretched to the viewport's width, which the expanding rows then fill; no
    // horizontal scrolling is needed.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    // A thin overlay-like bar in the palette's own ink, not the desktop
    // style's light trough.
    DeskToolParts::setThinScrollBar(m_scroll->verticalScrollBar(),
                                    dark ? QColor(255, 255, 255, 64) : QColor(0, 0, 0, 64));
    // Made without a parent, because setWidget() below takes ownership of it.
    m_list = new QWidget;
    m_list->setObjectName(QStringLiteral("companion-quick-actions-list"));
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(6, 6, 6, 6);
    m_listLayout->setSpacing(2);
    m_scroll->setWidget(m_list);
    // Comes after setWidget(), which turns the list's background filling on; with both off, the
    // palette's own background shows behind the rows.
    m_scroll->viewport()->setAutoFillBackground(false);
    m_list->setAutoFillBackground(false);
    column->addWidget(m_scroll);
    column->addWidget(divider(dark, this));

    // 6. Footer.
    m_footer = new QWidget(this);
    m_footer->setFixedHeight(footerHeight);
    auto* footer = new QHBoxLayout(m_footer);
    footer->setContentsMargins(14, 0, 14, 0);
    footer->setSpacing(6);
    // The empty entry is no hint but the place of the stretch: the navigation hint stays at the
    // left edge, the other two move to the right, and m_hints receives three labels.
    for (const QString& hint : {QStringLiteral("↑ ↓  Navigate"), QString(), QStringLiteral("↵  Open"),
                                QStringLiteral("esc  Close")}) {
        if (hint.isEmpty()) {
            footer->addStretch(1);
            continue;
        }
        QLabel* made = label(hint, 10, QFont::Normal, secondaryInk(dark), m_footer);
        m_hints.append(made);
        footer->addWidget(made);
    }
    m_failureLabel = label(QString(), 10, QFont::Normal, secondaryInk(dark), m_footer);
    m_failureLabel->setWordWrap(true);
    m_failureLabel->hide();
    // The stretch gives the message the footer's free width once it is shown; it shares the row
    // with the hints, and refreshFooter() shows one or the other.
    footer->addWidget(m_failureLabel, 1);
    column->addWidget(m_footer);

    // Both calls use the list's layout and the footer's labels, so they come after every part has
    // been made.
    buildRows();
    refreshFooter();
    m_search->setFocused(true);
}

CompanionQuickActionsPopover::~CompanionQuickActionsPopover() = default;

// Gives null for an action that the present query filters out; scrollTo() accepts that.
CompanionQuickActionsRow* CompanionQuickActionsPopover::row(CompanionQuickAction action) const
{
    for (CompanionQuickActionsRow* shown : m_rows) {
        if (shown->action() == action)
            return shown;
    }
    return nullptr;
}

// Answers from m_failure as refreshFooter() does, so the texts match what the footer shows without
// asking which labels are visible.
QStringList CompanionQuickActionsPopover::footerTexts() const
{
    if (m_failure)
        return {*m_failure};
    QStringList texts;
    for (QLabel* hint : m_hints)
        texts.append(hint->text());
    return texts;
}

// Throws away every row and makes new ones for the present query. The state shown comes from
// m_query and m_selection, so both must be set before this is called.
void CompanionQuickActionsPopover::buildRows()
{
    // Deleting a widget also takes its item out of the layout, so the loop further down finds just
    // what is left, such as the closing stretch.
    for (CompanionQuickActionsRow* old : m_rows)
        delete old;
    m_rows.clear();
    delete m_empty;
    m_empty = nullptr;
    // The button is a child of the empty notice and was deleted with it, so only the pointer is
    // cleared.
    m_clearSearch = nullptr;
    while (QLayoutItem* item = m_listLayout->takeAt(0))
        delete item;

    const std::vector<CompanionQuickAction> results = matching(m_query);
    const bool usable = m_store.canUseCompanion();
    for (CompanionQuickAction action : results) {
        const std::optional<NotchActivity> tab = activity(action);
        // An action without a tab of its own is not current, nor is one whose tab is chosen while
        // the notch is collapsed.
        const bool current = tab && m_store.notchExpanded() && m_store.notchActivity() == tab;
        auto* made = new CompanionQuickActionsRow(m_store.appearance(), action, current, m_dark, m_list);
        made->setEnabled(usable);
        made->setSelected(m_selection == action);
        // Hovering sets the same selection as the arrow keys, so there is one highlight and the
        // next arrow step goes on from the row under the pointer. The action is captured by value,
        // so the handlers hold no pointer to a row.
        connect(made, &CompanionQuickActionsRow::hovered, this, [this, action] { setSelection(action); });
        connect(made, &QAbstractButton::clicked, this, [this, action] { choose(action); });
        m_listLayout->addWidget(made);
        m_rows.append(made);
    }
    if (results.empty()) {
        m_empty = new QWidget(m_list);
        m_empty->setObjectName(QStringLiteral("companion-quick-actions-empty"));
        m_empty->setFixedHeight(emptyHeight);
        auto* stack = new QVBoxLayout(m_empty);
        stack->setSpacing(8);
        stack->addStretch(1);
        auto* glass = new QLabel(m_empty);
        // Drawn for the device pixel ratio at the time of the build, so that the symbol is sharp
        // on a scaled display.
        glass->setPixmap(SymbolCatalog::pixmap(QStringLiteral("magnifyingglass"), 21, secondaryInk(m_dark),
                                               devicePixelRatioF()));
        glass->setAlignment(Qt::AlignCenter);
        stack->addWidget(glass);
        QLabel* none = label(QStringLiteral("No matching actions"), 13, QFont::Medium, primaryInk(m_dark), m_empty);
        none->setAlignment(Qt::AlignCenter);
        stack->addWidget(none);
        QLabel* hint = label(QStringLiteral("Try “camera”, “PDF”, or “text”."), 11, QFont::Normal,
                             secondaryInk(m_dark), m_empty);
        hint->setAlignment(Qt::AlignCenter);
        stack->addWidget(hint);
        m_clearSearch = new CompanionButton(m_store.appearance(),
                                            CompanionControlStyle{false, Qt::white, 0, std::nullopt}, m_empty);
        m_clearSearch->setText(QStringLiteral("Clear search"));
        m_clearSearch->setFont(NativeTypography::systemFont(11));
        // Starts from the button's present palette, so that only the text's role changes.
        QPalette link = m_clearSearch->palette();
        link.setColor(QPalette::ButtonText, accentColour());
        m_clearSearch->setPalette(link);
        m_clearSearch->setFocusPolicy(Qt::NoFocus);
        connect(m_clearSearch, &QAbstractButton::clicked, this, [this] { setQuery(QString()); });
        stack->addWidget(m_clearSearch, 0, Qt::AlignHCenter);
        stack->addStretch(1);
        m_listLayout->addWidget(m_empty);
    }
    // The list is at least as high as the viewport, so without this stretch a few rows would be
    // spread over the height instead of standing at the top.
    m_listLayout->addStretch(1);
}

// Updates the highlights in place. A selection change must not go through buildRows(), which would
// delete the row whose hovered signal is still being handled and cut its fade short.
void CompanionQuickActionsPopover::refreshRows()
{
    for (CompanionQuickActionsRow* shown : m_rows)
        shown->setSelected(m_selection == shown->action());
}

void CompanionQuickActionsPopover::refreshFooter()
{
    for (QLabel* hint : m_hints)
        hint->setVisible(!m_failure);
    m_failureLabel->setVisible(bool(m_failure));
    // The text is emptied along with the failure, so the hidden label keeps no old message.
    m_failureLabel->setText(m_failure.value_or(QString()));
}

void CompanionQuickActionsPopover::scrollTo(QWidget* target, bool toTop)
{
    if (!target)
        return;
    // Rows that were just built have no final position yet; sizing the list first lays them out,
    // so that the offsets below are right.
    m_list->adjustSize();
    // To the top means with the list's margin still in view: the first row lies at 6, and 6 - 6
    // gives 0. Otherwise the list scrolls only as far as the target needs to be seen, and not at
    // all if it already is.
    if (toTop)
        m_scroll->verticalScrollBar()->setValue(std::max(0, target->y() - m_listLayout->contentsMargins().top()));
    else
        m_scroll->ensureWidgetVisible(target, 0, 0);
}

void CompanionQuickActionsPopover::setQuery(const QString& query)
{
    if (query == m_query)
        return;
    // Stored before the field's text is set, so that a report of the same text coming back from
    // the field ends at the check above.
    m_query = query;
    m_search->setText(query);
    const std::vector<CompanionQuickAction> results = matching(m_query);
    // The first match is selected, so that submitting at once runs it; without a match nothing is
    // selected and submit() does nothing.
    m_selection = results.empty() ? std::nullopt : std::optional(results.front());
    // A failure belongs to the attempt made under the old query; this is where the footer returns
    // to its hints.
    m_failure.reset();
    buildRows();
    refreshFooter();
    if (!m_rows.isEmpty())
        scrollTo(m_rows.front(), true);
}

void CompanionQuickActionsPopover::setSelection(std::optional<CompanionQuickAction> selection)
{
    // The pointer reports each move inside a row, so most calls repeat the present selection and
    // end here without a refresh or a scroll.
    if (selection == m_selection)
        return;
    m_selection = selection;
    refreshRows();
    if (selection)
        scrollTo(row(*selection), false);
}

// Steps the selection and not the widget's position: the name hides QWidget::move. The step runs
// over the same filtered results, in the same order, as the rows shown.
void CompanionQuickActionsPopover::move(int step)
{
    setSelection(moved(m_selection, step, matching(m_query)));
}

void CompanionQuickActionsPopover::submit()
{
    if (m_selection)
        choose(*m_selection);
}

void CompanionQuickActionsPopover::choose(CompanionQuickAction action)
{
    // Filtered afresh, so that an action the present query no longer shows is not run.
    const std::vector<CompanionQuickAction> results = matching(m_query);
    if (std::find(results.begin(), results.end(), action) == results.end())
        return;
    if (perform(action, m_store, m_store.notifications(), m_deskTools, m_origin)) {
        // The host closes the palette, which may delete this view.
        if (m_selected)
            m_selected(action);
        // Leaves at once: after the callback no member may be touched, as this object may be gone.
        return;
    }
    // The palette stays open with its query and selection as they were, so the same action can be
    // tried again.
    m_failure = failureText;
    refreshFooter();
}

void CompanionQuickActionsPopover::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // An Escape the field let through while an input method composes
        // belongs to the composition: it closes nothing.
        if (!m_search->composing() && m_close)
            m_close();
        // Accepted in either case, so that an Escape which closes nothing here does not travel on
        // to a parent and close something there.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace pierlane
