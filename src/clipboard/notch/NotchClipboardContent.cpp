/*
 * Draws the clipboard tab of the notch and keeps it in step with two sources: the service, which
 * holds the clips and settings, and the tab state, which holds the query, category, highlight,
 * marks, open clip and pending question. User input goes to the state or the service, their
 * signals lead to refresh(), and refresh() updates the widgets from what both now say. body()
 * picks the page below the header and clips() picks what the list area shows. Cards are built
 * lazily near the visible part of the row and are reused by clip id.
 */
#include "clipboard/notch/NotchClipboardContent.h"
#include "widgets/kit/NotchEntranceEffect.h"

#include "clipboard/ClipboardManagerCategory.h"
#include "clipboard/ClipboardManagerThumbnailDecoder.h"
#include "clipboard/notch/NotchClipboardCard.h"
#include "clipboard/notch/NotchClipboardConfirmation.h"
#include "clipboard/notch/NotchClipboardDetail.h"
#include "clipboard/notch/NotchClipboardTabState.h"
#include "clipboard/notch/NotchCollectionStrip.h"
#include "clipboard/views/ClipboardManagerOptions.h"
#include "clipboard/views/ClipboardTextLabel.h"
#include "notch/tabs/NotchStyle.h"
#include "platform/SystemAppearance.h"
#include "widgets/kit/CompanionControlStyle.h"
#include "widgets/kit/DeskToolActionStyle.h"
#include "widgets/kit/NativeTypography.h"
#include "widgets/kit/PierLaneIcon.h"
#include "widgets/kit/MenuButtonAccessibility.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace pierlane {

namespace {

// How far beyond the visible part of the row cards are built ahead.
constexpr int buildAhead = 2;

// A symbol button of the notch: white ink (or the secondary ink), pressed
// and disabled feedback, no hover surface of its own.
CompanionButton* symbolButton(const QString& symbol, int symbolSize, QSize frame, const QColor& ink, QWidget* parent)
{
    auto* button = new CompanionButton(CompanionControlStyle{false, Qt::white, 0, std::nullopt}, parent);
    button->setSymbol(symbol);
    button->setSymbolSize(symbolSize);
    button->setFixedSize(frame);
    // A press on one of these buttons must leave the keyboard where it is, with the search field
    // or the tab.
    button->setFocusPolicy(Qt::NoFocus);
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, ink);
    button->setPalette(palette);
    return button;
}

// The raw value doubles as the visible title, so changing a raw value also changes the menu entry
// and the picker's label.
QString categoryTitle(ClipboardManagerCategory category)
{
    return rawValue(category);
}

} // namespace

// Delegates with a default environment, so both constructors share one setup path.
NotchClipboardContent::NotchClipboardContent(ClipboardManagerService& service, bool preview, Navigate navigate,
                                             std::function<void()> collapse, std::function<void()> openLibrary,
                                             QWidget* parent)
    : NotchClipboardContent(service, preview, std::move(navigate), std::move(collapse), std::move(openLibrary),
                            NotchClipboardContentEnvironment{}, parent)
{
}

NotchClipboardContent::NotchClipboardContent(ClipboardManagerService& service, bool preview, Navigate navigate,
                                             std::function<void()> collapse, std::function<void()> openLibrary,
                                             NotchClipboardContentEnvironment environment, QWidget* parent)
    : QWidget(parent)
    , m_service(service)
    , m_preview(preview)
    , m_navigate(std::move(navigate))
    , m_collapse(std::move(collapse))
    , m_openLibrary(std::move(openLibrary))
    , m_environment(std::move(environment))
{
    setObjectName(identifier);
    setAccessibleName(QStringLiteral("Clipboard"));
    // A decoder from the environment is borrowed and has to outlive this widget; without one the
    // tab makes and owns its own. Either way m_decoder is set before the first refresh(), because
    // cards and details take it by reference.
    m_decoder = m_environment.decoder;
    if (!m_decoder) {
        m_ownDecoder = std::make_unique<ClipboardManagerThumbnailDecoder>();
        m_decoder = m_ownDecoder.get();
    }
    // The state must exist before the build methods run, since they connect the search field
    // straight to it. It is a child of this widget, and the collapse callback is wrapped so that
    // an empty one is tolerated.
    m_state = new NotchClipboardTabState(m_service, m_preview, [this] {
        if (m_collapse)
            m_collapse();
    }, this);

    // The notch is dark whatever the desktop's scheme.
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::ButtonText, Qt::white);
    palette.setColor(QPalette::PlaceholderText, NotchStyle::secondary());
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Window, NotchStyle::ink());
    palette.setColor(QPalette::Button, QColor(48, 48, 50));
    setPalette(palette);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(spacing);
    buildHeader();
    root->addWidget(m_header);
    m_body = new QStackedWidget(this);
    root->addWidget(m_body, 1);

    m_list = new QWidget(m_body);
    auto* list = new QVBoxLayout(m_list);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(spacing);
    buildSearchRow();
    list->addWidget(m_searchRow);
    buildClipList();
    list->addWidget(m_clipList);
    m_strip = new NotchCollectionStrip({}, m_list);
    m_strip->setAppearance(m_environment.appearance);
    list->addWidget(m_strip);
    list->addStretch();
    m_body->addWidget(m_list);
    buildWelcome();
    m_body->addWidget(m_welcome);

    // The tab holds the keyboard whenever the search field does not, so that
    // Escape reaches its ladder.
    setFocusPolicy(Qt::ClickFocus);

    // The fade starts at 1, which is the resting value. While it runs, each step feeds the effect
    // on the body; the cast also covers steps that arrive when no effect is installed.
    m_bodyFade = new Animator(1, this);
    connect(m_bodyFade, &Animator::valueChanged, this, [this](double value) {
        if (auto* effect = qobject_cast<NotchEntranceEffect*>(m_body->graphicsEffect())) {
            effect->setOpacity(value);
            effect->setScale(bodyScale());
        }
    });
    // At rest the part below the header is drawn without an effect.
    connect(m_bodyFade, &Animator::finished, this, [this] { m_body->setGraphicsEffect(nullptr); });
    // Recording the starting page first keeps the refresh() at the end of the constructor from
    // treating it as a change and animating it.
    m_shownBody = body();

    connect(m_state, &NotchClipboardTabState::changed, this, &NotchClipboardContent::refresh);
    for (auto signal : {&ClipboardManagerService::itemsChanged, &ClipboardManagerService::statusChanged,
                        &ClipboardManagerService::enabledChanged, &ClipboardManagerService::pausedChanged,
                        &ClipboardManagerService::loadingChanged})
        connect(&m_service, signal, this, &NotchClipboardContent::refresh);
    if (m_environment.appearance) {
        // The cards follow Reduce Motion and Increase Contrast as they change.
        connect(m_environment.appearance, &SystemAppearance::settingsChanged, this, [this] {
            // A card receives its look only when it is constructed, so a changed setting means new
            // cards. The hash is cleared along with them, otherwise refreshCards() would reuse
            // deleted pointers.
            qDeleteAll(m_cards);
            m_cards.clear();
            refresh();
        });
    }
    refresh();
}

// The state is still alive here, as children are deleted later by the base class. Its signals to
// this widget are cut first, so that hidden() cannot start a refresh() through them during
// destruction.
NotchClipboardContent::~NotchClipboardContent()
{
    // The notch drops its content when it closes, without hiding it first:
    // leaving the screen still hands the service its selection back.
    disconnect(m_state, nullptr, this, nullptr);
    m_state->hidden();
}

bool NotchClipboardContent::live() const
{
    return m_state->live();
}

void NotchClipboardContent::setLive(bool live)
{
    m_state->setLive(live);
}

void NotchClipboardContent::buildHeader()
{
    m_header = new QWidget(this);
    m_header->setFixedHeight(headerHeight);
    auto* row = new QHBoxLayout(m_header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(7);

    m_icon = new PierLaneIcon(QStringLiteral("doc.on.clipboard"), 14, m_header);
    QPalette iconInk = m_icon->palette();
    iconInk.setColor(m_icon->foregroundRole(), NotchStyle::secondary());
    m_icon->setPalette(iconInk);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);

    m_back = symbolButton(QStringLiteral("chevron.left"), 12, QSize(24, 24), Qt::white, m_header);
    m_back->setObjectName(QStringLiteral("PierLane.Notch.Clipboard.Back"));
    m_back->setToolTip(QStringLiteral("Back to clips"));
    m_back->setAccessibleName(QStringLiteral("Back to clips"));
    // Back undoes one level per press. With a question over an open clip, the first press drops
    // the question and the detail returns; the second clears the selection and the list returns.
    connect(m_back, &QAbstractButton::clicked, this, [this] {
        // A pending question goes alone: an open detail stays open.
        if (m_state->confirmation())
            m_state->dismissConfirmation();
        else
            m_state->select(std::nullopt);
    });
    row->addWidget(m_back, 0, Qt::AlignVCenter);

    QLabel* title = clipboardPlainLabel(QStringLiteral("Clipboard"), NativeTypography::systemFont(15, QFont::Medium), Qt::white,
                               m_header);
    row->addWidget(title, 0, Qt::AlignVCenter);
    row->addSpacing(4);
    row->addStretch(1);

    m_statusGroup = new QWidget(m_header);
    auto* group = new QHBoxLayout(m_statusGroup);
    group->setContentsMargins(0, 0, 0, 0);
    group->setSpacing(7);
    m_status = clipboardPlainLabel(QString(), NativeTypography::systemFont(9), NotchStyle::secondary(), m_statusGroup);
    m_status->setObjectName(QStringLiteral("PierLane.Notch.Clipboard.Status"));
    group->addWidget(m_status, 0, Qt::AlignVCenter);
    m_pause = symbolButton(QStringLiteral("pause.fill"), 11, QSize(24, 22), NotchStyle::secondary(), m_statusGroup);
    m_pause->setObjectName(QStringLiteral("PierLane.Notch.Clipboard.Pause"));
    connect(m_pause, &QAbstractButton::clicked, this, &NotchClipboardContent::togglePause);
    group->addWidget(m_pause, 0, Qt::AlignVCenter);
    // The options button does not show its own alert here: its requests go to the state, and
    // refreshBody() then puts the question in place of the page.
    m_options = new ClipboardManagerOptions(m_service, true,
                                            [this](ClipboardManagerConfirmation request) {
                                                m_state->requestConfirmation(request);
                                            },
                                            m_statusGroup);
    m_options->setObjectName(QStringLiteral("PierLane.Notch.Clipboard.Options"));
    // The notch closes when a click lands outside it: the menus of the
    // tab's right-hand buttons open leftwards, over the notch.
    if (m_options->menu())
        m_options->menu()->installEventFilter(this);
    exposeMenuToAccessibility(m_options);
    group->addWidget(m_options, 0, Qt::AlignVCenter);
    row->addWidget(m_statusGroup, 0, Qt::AlignVCenter);
}

void NotchClipboardContent::buildSearchRow()
{
    m_searchRow = new QWidget(m_list);
    m_searchRow->setObjectName(QStringLiteral("PierLane.Notch.Clipboard.SearchRow"));
    m_searchRow->setFixedHeight(searchRowHeight);
    m_searchRow->installEventFilter(this);
    auto* row = new QHBoxLayout(m_searchRow);
    row->setContentsMargins(7, 0, 7, 0);
    row->setSpacing(6);

    const QKeySequence findKey(Qt::CTRL | Qt::Key_F);
    m_searchButton =
        symbolButton(QStringLiteral("magnifyingglass"), 11, QSize(22, 24), NotchStyle::secondary(), m_searchRow);
    m_searchButton->setObjectName(QStringLiteral("PierLane.Notch.Clipboard.Focus"));
    // The key is named as this desktop writes it.
    m_searchButton->setToolTip(
        QStringLiteral("Search clipboard history (%1)").arg(findKey.toString(QKeySequence::NativeText)));
    m_searchButton->setAccessibleName(QStringLiteral("Focus clipboard search"));
    m_searchButton->setShortcut(findKey);
    // The button and its shortcut only record the wish for focus in the state. refreshSearchRow()
    // is what moves the keyboard, and only when the list is the current page.
    connect(m_searchButton, &QAbstractButton::clicked, this, [this] { m_state->setSearchFocused(true); });
    row->addWidget(m_searchButton, 0, Qt::AlignVCenter);

    m_search = new ClipboardSearchField(QStringLiteral("Search your clips"), QStringLiteral("PierLane.Notch.Clipboard.Search"),
                                        11, m_environment.focusGate, m_searchRow);
    m_search->setMinimumHeight(24);
    m_search->lineEdit()->setToolTip(QStringLiteral("↑↓ Browse results · Return to copy the highlighted clip"));
    m_search->setDark(true);
    row->addWidget(m_search, 1, Qt::AlignVCenter);
    // The field and the state are wired both ways: edits, focus changes and keys go to the state
    // here, and refreshSearchRow() writes query and focus back. The guard in refresh() stops such
    // a write from starting a second pass.
    connect(m_search, &ClipboardSearchField::textEdited, m_state, &NotchClipboardTabState::setQuery);
    connect(m_search, &ClipboardSearchField::focusedChanged, m_state, &NotchClipboardTabState::setSearchFocused);
    connect(m_search, &ClipboardSearchField::moved, m_state, &NotchClipboardTabState::move);
    connect(m_search, &ClipboardSearchField::submitted, m_state, &NotchClipboardTabState::submit);
    connect(m_search, &ClipboardSearchField::cancelled, m_state, &NotchClipboardTabState::cancel);

    m_clear = symbolButton(QStringLiteral("xmark"), 10, QSize(24, 24), NotchStyle::secondary(), m_searchRow);
    m_clear->setObjectName(QStringLiteral("PierLane.Notch.Clipboard.ClearSearch"));
    m_clear->setAccessibleName(QStringLiteral("Clear search"));
    // Only the text goes; the focus stays where it is.
    connect(m_clear, &QAbstractButton::clicked, this, [this] { m_state->setQuery(QString()); });
    row->addWidget(m_clear, 0, Qt::AlignVCenter);
    m_paused = clipboardPlainLabel(QStringLiteral("Paused"), NativeTypography::systemFont(9), NotchStyle::secondary(), m_searchRow);
    row->addWidget(m_paused, 0, Qt::AlignVCenter);

    m_category = new QToolButton(m_searchRow);
    m_category->setObjectName(QStringLiteral("PierLane.Notch.Clipboard.Category"));
    m_category->setAutoRaise(true);
    m_category->setPopupMode(QToolButton::InstantPopup);
    m_category->setFocusPolicy(Qt::NoFocus);
    m_category->setFont(NativeTypography::systemFont(9));
    m_category->setMinimumSize(30, 24);
    m_category->setToolTip(QStringLiteral("Filter clipboard by type"));
    m_category->setAccessibleName(QStringLiteral("Filter clipboard by type"));
    m_category->setStyleSheet(QStringLiteral("QToolButton { color: white; border: none; background: transparent; }"
                                             "QToolButton::menu-indicator { image: none; width: 0; }"));
    auto* menu = new QMenu(m_category);
    menu->setObjectName(QStringLiteral("PierLane.Notch.Clipboard.CategoryMenu"));
    // The picker is a titled group of checkable entries.
    menu->addSection(QStringLiteral("Clip type"));
    auto* group = new QActionGroup(menu);
    group->setExclusive(true);
    for (ClipboardManagerCategory category : allCases<ClipboardManagerCategory>()) {
        QAction* entry = menu->addAction(categoryTitle(category));
        entry->setCheckable(true);
        entry->setData(int(category));
        group->addAction(entry);
        connect(entry, &QAction::triggered, this, [this, category] { m_state->setCategory(category); });
    }
    // The tick is taken from the state each time the menu opens, so it is right even if the
    // category was changed by other means than this menu. The checkable test skips the section
    // title, which is an action too.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        for (QAction* entry : menu->actions()) {
            if (entry->isCheckable())
                entry->setChecked(entry->data().toInt() == int(m_state->category()));
        }
    });
    m_category->setMenu(menu);
    menu->installEventFilter(this);
    exposeMenuToAccessibility(m_category);
    row->addWidget(m_category, 0, Qt::AlignVCenter);
}

// Builds the three pages of the list area: loading, cards and empty. The stack has one fixed
// height, so switching between them does not move the strip below.
void NotchClipboardContent::buildClipList()
{
    m_clipList = new QStackedWidget(m_list);
    m_clipList->setFixedHeight(listHeight);

    m_loading = clipboardPlainLabel(QStringLiteral("Opening history…"), NativeTypography::systemFont(11),
                           NotchStyle::secondary(), m_clipList);
    m_loading->setAlignment(Qt::AlignCenter);
    m_clipList->addWidget(m_loading);

    m_scroll = new QScrollArea(m_clipList);
    m_scroll->setObjectName(QStringLiteral("PierLane.Notch.Clipboard.Clips"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // refreshCards() sizes the row itself from the number of clips. A resizable widget would be
    // stretched by the scroll area instead.
    m_scroll->setWidgetResizable(false);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setAutoFillBackground(false);
    m_row = new QWidget;
    m_row->setAutoFillBackground(false);
    // The row is created without a parent because setWidget() hands its ownership to the scroll
    // area.
    m_scroll->setWidget(m_row);
    // The filter on the viewport serves two ends: a resize may bring more cards into view, and the
    // wheel has to scroll sideways.
    m_scroll->viewport()->installEventFilter(this);
    // Cards are built as the row scrolls them into view.
    connect(m_scroll->horizontalScrollBar(), &QScrollBar::valueChanged, this, &NotchClipboardContent::refreshCards);
    m_clipList->addWidget(m_scroll);

    m_empty = new QWidget(m_clipList);
    auto* empty = new QVBoxLayout(m_empty);
    empty->setContentsMargins(0, 0, 0, 0);
    empty->setSpacing(4);
    empty->addStretch();
    m_emptyTitle = clipboardPlainLabel(QString(), NativeTypography::systemFont(12, QFont::Medium), Qt::white, m_empty);
    m_emptyLine = clipboardPlainLabel(QString(), NativeTypography::systemFont(10), NotchStyle::secondary(), m_empty);
    empty->addWidget(m_emptyTitle, 0, Qt::AlignHCenter);
    empty->addWidget(m_emptyLine, 0, Qt::AlignHCenter);
    empty->addStretch();
    m_clipList->addWidget(m_empty);
}

void NotchClipboardContent::buildWelcome()
{
    m_welcome = new QWidget(m_body);
    m_welcome->setObjectName(QStringLiteral("PierLane.Notch.Clipboard.Welcome"));
    auto* column = new QVBoxLayout(m_welcome);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(clipboardPlainLabel(QStringLiteral("A little history, right here."),
                                 NativeTypography::systemFont(13, QFont::Medium), Qt::white, m_welcome));
    QLabel* line = clipboardPlainLabel(QStringLiteral("Save copies on this computer. Page previews stay off until you allow them."),
                              NativeTypography::systemFont(11), NotchStyle::secondary(), m_welcome);
    line->setWordWrap(true);
    // At most two lines.
    line->setMaximumHeight(2 * line->fontMetrics().lineSpacing() + 2);
    column->addWidget(line);
    // The kit's bordered button: the desktop style's grey push button stood
    // out on the notch's black.
    m_enable = m_environment.appearance
        ? new DeskToolActionButton(*m_environment.appearance, QStringLiteral("Enable history"), {}, m_welcome)
        : new DeskToolActionButton(QStringLiteral("Enable history"), {}, m_welcome);
    m_enable->setObjectName(QStringLiteral("PierLane.Notch.Clipboard.Enable"));
    m_enable->setFont(NativeTypography::systemFont(11));
    connect(m_enable, &QAbstractButton::clicked, this, &NotchClipboardContent::enableHistory);
    column->addWidget(m_enable, 0, Qt::AlignLeft);
    column->addStretch();
}

qint64 NotchClipboardContent::baseline() const
{
    // The preview service never reads the pasteboard.
    return m_service.isPreview() ? 0 : m_service.pasteboardBaseline();
}

// Turning pause on or off passes the current baseline along with the new value, just as enabling
// the history does.
void NotchClipboardContent::togglePause()
{
    m_service.setPaused(!m_service.paused(), baseline());
}

void NotchClipboardContent::enableHistory()
{
    // Enabling comes before the focus request. While the history is off body() gives the welcome
    // page, and refreshSearchRow() grants the field focus only when body() gives the list.
    m_service.enableHistory(baseline());
    m_state->setSearchFocused(true);
}

// The order of the tests is the order of precedence. A question covers everything, even an open
// clip; a preview or a disabled history shows the welcome page even if a clip is still selected;
// the detail needs a selected clip; the list is what remains.
NotchClipboardContent::Body NotchClipboardContent::body() const
{
    if (m_state->confirmation())
        return Body::confirmation;
    if (m_preview || !m_service.enabled())
        return Body::welcome;
    if (m_state->selected())
        return Body::detail;
    return Body::list;
}

// Loading is tested first, so a list that is empty only because the history is still opening does
// not show the empty message.
NotchClipboardContent::Clips NotchClipboardContent::clips() const
{
    if (m_service.loading())
        return Clips::loading;
    return m_state->filtered().isEmpty() ? Clips::empty : Clips::cards;
}

// A status from the service replaces the count. Otherwise the count is of the filtered clips, so a
// search that leaves 3 of 40 reads "3 clips".
QString NotchClipboardContent::statusText() const
{
    if (const std::optional<QString> status = m_service.status())
        return *status;
    // No singular: one clip reads "1 clips" too.
    return QString::number(m_state->filtered().size()) + QStringLiteral(" clips");
}

QString NotchClipboardContent::categoryLabel() const
{
    return categoryTitle(m_state->category());
}

// Gives the cards that exist now, in list order. Clips whose card has not been built yet are
// skipped, so the result can be shorter than the filtered list.
QList<NotchClipboardCard*> NotchClipboardContent::cards() const
{
    QList<NotchClipboardCard*> built;
    for (const ClipboardManagerItem& item : m_state->filtered()) {
        if (NotchClipboardCard* card = m_cards.value(item.id))
            built.append(card);
    }
    return built;
}

// Brings every part in line with the state and the service. Updating a widget can make it emit a
// signal that leads back here, such as a focus change of the search field, and the flag drops such
// nested calls. The body goes before the search row, so the list page is already current when the
// field is given the keyboard. followHighlight() comes last because it scrolls a row whose width
// refreshClips() has just set.
void NotchClipboardContent::refresh()
{
    if (m_refreshing)
        return;
    m_refreshing = true;
    setEnabled(m_state->interactive());
    refreshHeader();
    refreshBody();
    refreshSearchRow();
    refreshClips();
    refreshStrip();
    m_refreshing = false;
    followHighlight();
}

void NotchClipboardContent::refreshHeader()
{
    // The icon and the back button share the leading place: back appears as soon as there is a
    // selection or a question to leave. The status group also goes during a question, so pausing
    // and the options menu are out of reach until it is answered.
    const bool leading = !m_state->selected() && !m_state->confirmation();
    m_icon->setVisible(leading);
    m_back->setVisible(!leading);
    m_statusGroup->setVisible(m_service.enabled() && !m_preview && !m_state->confirmation());
    const QString status = statusText();
    m_status->setText(status);
    m_status->setToolTip(status);
    const bool paused = m_service.paused();
    m_pause->setSymbol(paused ? QStringLiteral("play.fill") : QStringLiteral("pause.fill"));
    m_pause->setToolTip(paused ? QStringLiteral("Resume clipboard history") : QStringLiteral("Pause clipboard history"));
    m_pause->setAccessibleName(paused ? QStringLiteral("Resume history") : QStringLiteral("Pause history"));
}

void NotchClipboardContent::refreshSearchRow()
{
    // Only a differing query is written, for example after the clear button emptied it. Text that
    // already matches is left alone, so the field is not reset under the user's typing.
    if (m_search->text() != m_state->query())
        m_search->setText(m_state->query());
    // The field follows the tab's wish only while it is on screen.
    const bool wanted = m_state->searchFocused() && body() == Body::list;
    m_search->setFocused(wanted);
    // A field that lets the keyboard go hands it to the tab itself.
    if (!wanted && m_search->lineEdit()->hasFocus())
        setFocus(Qt::OtherFocusReason);
    const bool query = !m_state->query().isEmpty();
    m_clear->setVisible(query);
    // The paused label and the clear button take turns: with text in the field only the clear
    // button shows, even while the history is paused.
    m_paused->setVisible(!query && m_service.paused());
    m_category->setText(categoryLabel());
}

// Brings the question and detail panels in line with the state, then switches the page. Both
// panels are made on demand and replaced when what they were made for changes, so the pointers
// must be settled before the switch uses them.
void NotchClipboardContent::refreshBody()
{
    const Body shown = body();
    // The confirmation panel is made for its request and goes with it.
    const std::optional<ClipboardManagerConfirmation> request = m_state->confirmation();
    if (m_confirmation && (!request || m_confirmation->request() != *request)) {
        m_body->removeWidget(m_confirmation);
        m_confirmation->hide();
        // Deletion waits for the event loop, because the request usually ends inside a click on
        // one of this panel's own buttons. The panel is hidden at once and the pointer cleared, so
        // a new one can be made in the same pass.
        m_confirmation->deleteLater();
        m_confirmation = nullptr;
    }
    if (request && !m_confirmation) {
        m_confirmation = new NotchClipboardConfirmation(
            *request, [this] { m_state->confirm(); }, [this] { m_state->dismissConfirmation(); }, m_body);
        m_body->addWidget(m_confirmation);
    }

    // The clip counts only while the detail is the page to show. A question over an open clip
    // therefore removes the detail panel, and dismissing the question builds a fresh one from the
    // selection the state has kept.
    const std::optional<ClipboardManagerItem> selected = shown == Body::detail ? m_state->selected() : std::nullopt;
    const bool copied = selected && m_state->copiedID() == selected->id;
    // The whole item is compared, not just its id, so a clip whose stored values changed while
    // open gets a new panel.
    if (m_detail && (!selected || m_detail->item() != *selected)) {
        m_body->removeWidget(m_detail);
        m_detail->hide();
        m_detail->deleteLater();
        m_detail = nullptr;
    }
    if (selected && !m_detail) {
        // The callbacks hold a copy of the id, since the selected item is local to this call and
        // the panel lives on after it.
        const QUuid id = selected->id;
        m_detail = new NotchClipboardDetail(
            *selected, m_service, copied, [this, id] { m_state->copy(id); }, [this, id] { m_state->remove(id); },
            *m_decoder, m_body);
        m_body->addWidget(m_detail);
    }
    if (m_detail)
        m_detail->setCopied(copied);

    if (shown != m_shownBody) {
        // The transition is set up before the page switches, so the new page is first painted at
        // opacity 0 rather than flashing in full.
        transition(m_shownBody, shown);
        m_shownBody = shown;
    }
    switch (shown) {
    case Body::confirmation:
        m_body->setCurrentWidget(m_confirmation);
        break;
    case Body::welcome:
        m_body->setCurrentWidget(m_welcome);
        break;
    case Body::detail:
        m_body->setCurrentWidget(m_detail);
        break;
    case Body::list:
        m_body->setCurrentWidget(m_list);
        break;
    }
}

double NotchClipboardContent::bodyOpacity() const
{
    return m_bodyFade->value();
}

// Maps the fade's value from 0 to 1 onto a scale from detailEntranceScale to 1. If that constant
// were 0.9, a fade value of 0.5 would give 0.9 + 0.1 * 0.5 = 0.95. Without growth the scale stays
// 1 whatever the fade does.
double NotchClipboardContent::bodyScale() const
{
    if (!m_bodyGrows)
        return 1;
    return detailEntranceScale + (1 - detailEntranceScale) * m_bodyFade->value();
}

bool NotchClipboardContent::bodyTransitionRunning() const
{
    return m_bodyFade->isRunning();
}

// Decides how the part below the header changes. List to detail grows and fades, detail to list
// only fades, anything to or from a question fades with the ease-out, and welcome to list switches
// at once. A question next to a detail counts as a question, so returning from it does not grow.
void NotchClipboardContent::transition(Body from, Body to)
{
    const bool reduce = m_environment.appearance && m_environment.appearance->reduceMotion();
    const bool question = from == Body::confirmation || to == Body::confirmation;
    const bool detail = from == Body::detail || to == Body::detail;
    // Switching the history on or off changes the part at once.
    if (reduce || !(question || detail)) {
        m_bodyGrows = false;
        // Jumping to 1 and dropping the effect also ends a fade that was still under way, so
        // Reduce Motion or an immediate change leaves the page at full opacity.
        m_bodyFade->jumpTo(1);
        m_body->setGraphicsEffect(nullptr);
        return;
    }
    // A clip's detail grows from the top as it fades in; a question, and
    // the list coming back, only fade.
    m_bodyGrows = to == Body::detail && !question;
    m_bodyFade->jumpTo(0);
    auto* effect = new NotchEntranceEffect(m_body);
    effect->setOpacity(0);
    effect->setScale(bodyScale());
    // The body takes ownership of the effect and Qt deletes the one set before, so a change in the
    // middle of a fade simply starts over with a new effect.
    m_body->setGraphicsEffect(effect);
    if (question)
        m_bodyFade->animateTo(1, EaseOut{confirmationDuration});
    else
        m_bodyFade->animateTo(1, Spring{detailResponse, detailDamping});
}

void NotchClipboardContent::refreshClips()
{
    switch (clips()) {
    case Clips::loading:
        m_clipList->setCurrentWidget(m_loading);
        break;
    case Clips::empty: {
        // An empty history and a filter without matches look the same to clips(), so the service's
        // full item list decides which message fits.
        const bool none = m_service.items().isEmpty();
        m_emptyTitle->setText(none ? QStringLiteral("Your next copy starts here") : QStringLiteral("No matching clips"));
        m_emptyLine->setText(none ? QStringLiteral("Copy text, links, images or files.")
                                  : QStringLiteral("Try another search or type."));
        m_clipList->setCurrentWidget(m_empty);
        break;
    }
    case Clips::cards:
        m_clipList->setCurrentWidget(m_scroll);
        break;
    }
    // Runs for the loading and empty pages too: the card list is then taken as empty, and cards
    // left from before are removed.
    refreshCards();
}

// Matches the cards to the filtered clips. Cards are taken out of m_cards as their clips are met
// and collected in kept, so whatever is left in m_cards at the end belongs to no listed clip.
// Cards once built are kept when scrolled away; only the building of new ones is limited to the
// visible range.
void NotchClipboardContent::refreshCards()
{
    const QList<ClipboardManagerItem> shown = clips() == Clips::cards ? m_state->filtered() : QList<ClipboardManagerItem>();
    const int step = NotchClipboardCard::cardWidth + cardSpacing;
    const int count = int(shown.size());
    // There is no gap after the last card. With cards 90 wide and 10 apart, 3 clips give 3 * 100 -
    // 10 = 290.
    const int rowWidth = count == 0 ? 0 : count * step - cardSpacing;
    const int rowHeight = listHeight;
    // The row is resized before the scroll position is read, since a shorter row can pull the
    // scroll bar back. That change calls this method again from within, which works because
    // m_cards has not been touched yet and the row already has its new size.
    if (m_row->size() != QSize(rowWidth, rowHeight))
        m_row->resize(rowWidth, rowHeight);

    // The visible stretch of the row and a little beyond it.
    const int left = m_scroll->horizontalScrollBar()->value();
    // At least one step is assumed, so a viewport that has no real width yet still gets its first
    // cards.
    const int width = std::max(m_scroll->viewport()->width(), step);
    // Range of indexes that may get a new card. With a step of 100, a scroll position of 250 and a
    // width of 300, first is 2 - 2 = 0 and last is 5 + 2 = 7, or the last clip if there are fewer.
    const int first = std::max(0, left / step - buildAhead);
    const int last = std::min(count - 1, (left + width) / step + buildAhead);

    QHash<QUuid, NotchClipboardCard*> kept;
    for (int index = 0; index < count; ++index) {
        const ClipboardManagerItem& item = shown.at(index);
        NotchClipboardCard* card = m_cards.take(item.id);
        // A clip whose stored values changed (a page title came in) gets a new card.
        if (card && card->item() != item) {
            card->hide();
            card->deleteLater();
            card = nullptr;
        }
        const bool copied = m_state->copiedID() == item.id;
        // The highlight shows only while the search field has the focus, because the arrow keys
        // that move it belong to that field.
        const bool selected = m_state->searchFocused() && m_state->highlightedID() == item.id;
        const bool marked = m_state->markedIDs().contains(item.id);
        // Remembered before a card may be created, so that placeCard() slides cards that were
        // already in the row and puts new ones straight in place.
        const bool built = card != nullptr;
        if (!card && index >= first && index <= last) {
            // The id is copied for the callbacks, as item refers into a list that ends with this
            // call while the card outlives it.
            const QUuid id = item.id;
            NotchClipboardCard::Actions actions{[this, id] { m_state->copy(id); }, [this, id] { m_state->select(id); },
                                                [this, id] { m_state->remove(id); },
                                                [this, id] { m_state->toggle(id); }};
            NotchClipboardCardLook look;
            look.fileThumbnail = m_environment.fileThumbnail;
            if (m_environment.appearance) {
                look.reduceMotion = m_environment.appearance->reduceMotion();
                look.increasedContrast = m_environment.appearance->increaseContrast();
            }
            card = new NotchClipboardCard(item, copied, std::move(actions), selected, marked, *m_decoder, look, m_row);
            card->show();
        }
        if (!card)
            continue;
        card->setState(copied, selected, marked);
        placeCard(card, QPoint(index * step, (rowHeight - card->height()) / 2), built);
        kept.insert(item.id, card);
    }
    // Cards of clips no longer listed go once the current event is over: one
    // of them may hold the control whose press led here.
    for (NotchClipboardCard* gone : std::as_const(m_cards)) {
        gone->hide();
        gone->deleteLater();
    }
    m_cards = kept;
}

// Moves a card to its place, sliding if it was already in the row. An animation that is a direct
// child of the card is taken to be its slide, so the card must not own another QPropertyAnimation
// directly.
void NotchClipboardContent::placeCard(NotchClipboardCard* card, QPoint place, bool slides)
{
    auto* running = card->findChild<QPropertyAnimation*>(QString(), Qt::FindDirectChildrenOnly);
    // A sliding card is judged by where it is heading, not by where it is now. A refresh in the
    // middle of a slide to the same place then returns early instead of restarting it.
    const QPoint target = running ? running->endValue().toPoint() : card->pos();
    if (target == place)
        return;
    // Deleting the old slide leaves the card where it had got to. The new one sets no start value,
    // so it begins from that position without a jump.
    delete running;
    const bool reduce = m_environment.appearance && m_environment.appearance->reduceMotion();
    // A card already in the row slides to its new place when clips come or
    // go; a new card appears where it belongs.
    if (!slides || reduce || !card->isVisible()) {
        card->move(place);
        return;
    }
    auto* slide = new QPropertyAnimation(card, "pos", card);
    // listDuration is in seconds, while Qt takes milliseconds.
    slide->setDuration(int(listDuration * 1000));
    // The ease-out curve of the animation kit: cubic-bezier(0, 0, 0.58, 1).
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    slide->setEasingCurve(curve);
    slide->setEndValue(place);
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void NotchClipboardContent::refreshStrip()
{
    NotchCollectionStrip::Fields fields;
    fields.activity = NotchActivity::clipboard;
    fields.count = int(m_state->filtered().size());
    // The strip gets a navigate callback only if the tab has one, so the strip can tell whether
    // switching tabs is possible.
    if (m_navigate) {
        fields.navigate = [this](NotchActivity tab) {
            if (m_navigate)
                m_navigate(rawValue(tab));
        };
    }
    fields.selectionCount = int(m_state->markedIDs().size());
    fields.selectAll = [this] { m_state->toggleAll(); };
    fields.removeSelection = [this] { m_state->removeMarked(); };
    fields.viewSelection = [this] { m_state->viewSelection(); };
    fields.openLibrary = [this] {
        if (m_openLibrary)
            m_openLibrary();
    };
    // The strip is created with empty fields, so openLibrary is unset until the first call gets
    // through. Without that last test, a start with 0 clips and nothing marked could look
    // unchanged and the callbacks would not be installed. Later calls always find it set, and then
    // only the two counts and the presence of navigate matter.
    const NotchCollectionStrip::Fields& now = m_strip->fields();
    // The strip rebuilds its buttons: only when what it shows changes.
    if (now.count == fields.count && now.selectionCount == fields.selectionCount
        && bool(now.navigate) == bool(fields.navigate) && bool(now.openLibrary))
        return;
    m_strip->setFields(std::move(fields));
}

// Scrolls the highlighted card to the middle, once per change of highlight. The new value is
// recorded even when no scrolling follows, so a highlight set while the field is unfocused does
// not make the row jump at a later refresh.
void NotchClipboardContent::followHighlight()
{
    const std::optional<QUuid> highlight = m_state->highlightedID();
    if (highlight == m_followedHighlight)
        return;
    m_followedHighlight = highlight;
    // Only the arrows of the focused field scroll, and they centre the card.
    if (!highlight || !m_state->searchFocused() || clips() != Clips::cards)
        return;
    const QList<QUuid> ids = m_state->filteredIDs();
    const qsizetype index = ids.indexOf(*highlight);
    if (index < 0)
        return;
    const int step = NotchClipboardCard::cardWidth + cardSpacing;
    // Centre of the card within the row. With cards 90 wide and a step of 100, index 5 gives 545,
    // and a viewport 300 wide then scrolls to 395. The scroll bar clamps the value at either end,
    // so the first and last cards are not centred.
    const int middle = int(index) * step + NotchClipboardCard::cardWidth / 2;
    m_scroll->horizontalScrollBar()->setValue(middle - m_scroll->viewport()->width() / 2);
    refreshCards();
}

void NotchClipboardContent::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, such as a window being minimised or
    // restored. The state hears only of shows and hides made by the application itself.
    if (!event->spontaneous())
        m_state->shown();
}

void NotchClipboardContent::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        m_state->hidden();
}

// Accepting the override makes Qt deliver Escape as an ordinary key press instead of matching it
// against shortcuts. It then reaches keyPressEvent() below, unless a focused child handles it
// first. Escape with a modifier is left to the normal course.
bool NotchClipboardContent::event(QEvent* event)
{
    // Escape is the tab's before any window shortcut: the notch collapses
    // only at the ladder's end.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void NotchClipboardContent::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        m_state->exitCommand();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Handles events of other widgets: painting the search row, placing the menus as they are shown,
// and resizing or wheel turns on the card viewport. m_scroll is tested because filters are
// installed on the options menu and the search row before the scroll area is built.
bool NotchClipboardContent::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_searchRow && event->type() == QEvent::Paint) {
        QPainter painter(m_searchRow);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(m_searchRow->rect()), 8, 8);
        painter.fillPath(shape, NotchStyle::control());
        // The rounded surface replaces the row's own painting. The field and buttons on it are
        // child widgets with their own paint events, so they still appear on top.
        return true;
    }
    if (event->type() == QEvent::Show) {
        auto* menu = qobject_cast<QMenu*>(watched);
        QWidget* button = menu == m_category->menu() ? static_cast<QWidget*>(m_category)
                          : m_options && menu == m_options->menu() ? static_cast<QWidget*>(m_options)
                                                                    : nullptr;
        if (menu && button) {
            const QPoint corner = button->mapToGlobal(QPoint(button->width(), button->height()));
            // The menu's right edge is lined up with the button's. A button ending at x 900 and a
            // menu 220 wide put the menu at 680; the position does not go below 0.
            menu->move(std::max(0, corner.x() - menu->width()), menu->y());
            // Its submenus ("Keep recent clips") follow the same rule.
            for (QMenu* submenu : menu->findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
                submenu->installEventFilter(this);
        } else if (auto* parentMenu = menu ? qobject_cast<QMenu*>(menu->parentWidget()) : nullptr) {
            // A submenu opens beside its menu, to the right where it still
            // ends over the tab, else to the left: a choice made beyond the
            // notch would be a click outside it.
            const int right = mapToGlobal(QPoint(width(), 0)).x();
            // With the tab ending at x 900, a submenu 150 wide opened at 890 would reach 1039. It
            // moves to the left of its parent menu instead: a parent starting at 680 gives 680 -
            // 150 = 530.
            if (menu->geometry().right() > right) {
                const int left = parentMenu->geometry().left() - menu->width();
                menu->move(std::max(0, left), menu->y());
            }
        }
    }
    if (m_scroll && watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        refreshCards();
    if (m_scroll && watched == m_scroll->viewport() && event->type() == QEvent::Wheel) {
        // A mouse wheel turns the one row sideways.
        const auto* wheel = static_cast<QWheelEvent*>(event);
        const QPoint delta = wheel->angleDelta();
        const int turn = delta.x() != 0 ? delta.x() : delta.y();
        QScrollBar* bar = m_scroll->horizontalScrollBar();
        // A delta of -120 moves the row forward by one card and its gap, and +120 moves it back. A
        // sideways delta wins over a vertical one. Changing the bar's value calls refreshCards(),
        // and returning true keeps the scroll area from handling the turn as well.
        bar->setValue(bar->value() - turn / 120 * (NotchClipboardCard::cardWidth + cardSpacing));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace pierlane
