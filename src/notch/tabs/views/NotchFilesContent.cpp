/*
 * Shows the store's shelf as one of three pages: an invitation when it is empty, a row of cards,
 * or one file's detail. Changes to the shelf, the focused file or the live flag go through
 * rebuild(), which picks the page from the shelf and m_focused, refills the lazy row, recreates
 * the detail and starts the page's animation. Removals write a shorter shelf to the store, and
 * shelfChanged() then brings selection, focus and page into line with it. Selection changes need
 * no rebuild: they update the built cards and the strip in place.
 */
#include "notch/tabs/views/NotchFilesContent.h"

#include "clipboard/notch/NotchCollectionStrip.h"
#include "dock/model/DeskTools.h"
#include "dock/model/DockStore.h"
#include "notch/tabs/NotchFileAction.h"
#include "notch/tabs/NotchStyle.h"
#include "notch/tabs/views/NotchFileCard.h"
#include "notch/tabs/views/NotchLazyStack.h"
#include "notch/tabs/views/NotchTabKit.h"
#include "notch/tabs/views/NotchShelfFileDetail.h"
#include "notch/tabs/views/NotchShelfOperationStatus.h"
#include "platform/SystemAppearance.h"
#include "tools/conversion/FileConversionModel.h"
#include "widgets/kit/DeskToolParts.h"
#include "widgets/kit/PierLaneIcon.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

QLabel* label(const QString& text, int pixels, bool medium, QWidget* parent)
{
    auto* result = new QLabel(text, parent);
    QFont font = result->font();
    font.setPixelSize(pixels);
    if (medium)
        font.setWeight(QFont::Medium);
    result->setFont(font);
    return result;
}

// These are the indexes of the pages in m_middle, so they must follow the order in which the
// constructor adds them.
enum Page { emptyPage, listPage, detailPage };

} // namespace

NotchFilesContent::NotchFilesContent(DockStore* store, QWidget* parent, NotchShelfConversion conversion,
                                     NotchFilesSession session)
    : NotchFilesContent(store, nullptr, parent, conversion, session)
{
}

NotchFilesContent::NotchFilesContent(DockStore* store, std::function<void(NotchActivity)> navigate, QWidget* parent,
                                     NotchShelfConversion conversion, NotchFilesSession session)
    : QWidget(parent)
    , m_store(store)
    , m_conversion(conversion)
    , m_session(session)
    , m_navigate(std::move(navigate))
{
    setObjectName(QStringLiteral("PierLane.Notch.Files"));
    setAccessibleName(QStringLiteral("PierLane.Notch.Files"));
    // Lets the tab take keyboard focus by click or by Tab, without which keyPressEvent() would not
    // see Escape for the tab itself.
    setFocusPolicy(Qt::StrongFocus);
    DeskToolParts::setTextColour(this, Qt::white);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(4);

    auto* header = new QHBoxLayout;
    header->setSpacing(7);
    SystemAppearance* appearance = m_session.appearance;
    m_back = NotchPressButton::make(appearance, QString(), QStringLiteral("chevron.left"), this);
    m_back->setSymbolSize(12);
    m_back->setFixedSize(24, 24);
    m_back->setAccessibleName(QStringLiteral("Back to files"));
    connect(m_back, &QAbstractButton::clicked, this, [this] { setFocusedURL(std::nullopt); });
    header->addWidget(m_back);
    m_headerIcon = new PierLaneIcon(QStringLiteral("doc.on.doc"), 14, this);
    header->addWidget(m_headerIcon);
    header->addWidget(label(QStringLiteral("Files"), 15, true, this));
    header->addStretch(1);
    m_clear = NotchPressButton::make(appearance, QStringLiteral("Clear"), QString(), this);
    QFont clearFont = font();
    clearFont.setPixelSize(10);
    m_clear->setFont(clearFont);
    m_clear->setInk(NotchStyle::secondary());
    m_clear->setMinimumSize(32, 24);
    m_clear->setToolTip(QStringLiteral("Remove files from the shelf; originals stay in place"));
    connect(m_clear, &QAbstractButton::clicked, this, [this] {
        // Every reference goes, whatever is selected; no file is touched.
        if (m_store)
            m_store->setShelf({});
    });
    header->addWidget(m_clear);
    auto* headerRow = new QWidget(this);
    headerRow->setFixedHeight(22);
    headerRow->setLayout(header);
    header->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(headerRow);

    m_middle = new QStackedWidget(this);
    auto* empty = new QWidget(m_middle);
    auto* emptyStack = new QVBoxLayout(empty);
    emptyStack->setSpacing(7);
    emptyStack->addStretch(1);
    auto* emptyIcon = new PierLaneIcon(QStringLiteral("doc.on.doc"), 24, empty);
    emptyStack->addWidget(emptyIcon, 0, Qt::AlignHCenter);
    QLabel* invitation = label(QStringLiteral("A little space for your files"), 12, true, empty);
    QLabel* hint = label(QStringLiteral("Drag to the notch. Click a file for actions."), 10, false, empty);
    DeskToolParts::setTextColour(hint, NotchStyle::secondary());
    for (QLabel* line : {invitation, hint}) {
        line->setAlignment(Qt::AlignCenter);
        emptyStack->addWidget(line);
    }
    emptyStack->addStretch(1);
    m_middle->addWidget(empty);

    auto* scroll = new QScrollArea(m_middle);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setAutoFillBackground(false);
    NotchLazyStack::Layout row;
    row.orientation = Qt::Horizontal;
    row.extent = NotchFileCard::contentWidth + 2 * NotchFileCard::padding;
    row.spacing = 6;
    row.margins = QMargins(0, 3, 0, 3);
    m_rowScroll = scroll;
    // The row calls back for a card when it needs one, possibly long after rebuild() has returned,
    // so makeCard() works from members and not from rebuild()'s locals.
    m_stack = new NotchLazyStack(*scroll, row, [this](int index, QWidget* parent) { return makeCard(index, parent); });
    m_middle->addWidget(scroll);

    m_detailPage = new QWidget(m_middle);
    auto* detailLayout = new QVBoxLayout(m_detailPage);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    m_middle->addWidget(m_detailPage);
    stack->addWidget(m_middle, 1);

    m_errorLabel = label(QString(), 10, false, this);
    DeskToolParts::setTextColour(m_errorLabel, QColor(255, 149, 0));
    m_errorLabel->hide();
    stack->addWidget(m_errorLabel);

    m_status = new NotchShelfOperationStatus(m_conversion.conversion, m_conversion.documentExport, appearance, this);
    stack->addWidget(m_status);

    m_strip = new NotchCollectionStrip(NotchCollectionStrip::Fields{}, this);
    m_strip->setAppearance(appearance);
    stack->addWidget(m_strip);

    if (m_store)
        connect(m_store, &DockStore::shelfChanged, this, &NotchFilesContent::shelfChanged);
    const bool reduceMotion = appearance && appearance->reduceMotion();
    m_stack->setMotion(shelfEase(), reduceMotion);
    m_pageMotion.setReduceMotion(reduceMotion);
    connect(&m_pageMotion, &Animator::valueChanged, this, &NotchFilesContent::movePage);
    connect(&m_pageMotion, &Animator::finished, this, &NotchFilesContent::settlePage);
    // Follows a change of the setting while the tab is open, for both the row's easing and the
    // page's spring. The null check is made once here, which is why the handler can use the
    // pointer directly.
    if (appearance)
        connect(appearance, &SystemAppearance::settingsChanged, this, [this] {
            const bool reduce = m_session.appearance->reduceMotion();
            m_stack->setMotion(shelfEase(), reduce);
            m_pageMotion.setReduceMotion(reduce);
        });
    // m_live starts out false, so the tab is disabled until setLive(true), whatever the store.
    syncEnabled();
    rebuild();
}

QList<NotchFileCard*> NotchFilesContent::cards() const
{
    QList<NotchFileCard*> cards;
    // The cast holds because makeCard() is the row's only builder and returns nothing but
    // NotchFileCard.
    for (QWidget* item : m_stack->builtItems())
        cards.append(static_cast<NotchFileCard*>(item));
    return cards;
}

void NotchFilesContent::syncEnabled()
{
    setEnabled(m_live && m_store && !m_store->isPreview());
}

void NotchFilesContent::setLive(bool live)
{
    if (live == m_live)
        return;
    m_live = live;
    // Cleared before the rebuild below, so that it finds no focused file and shows the list or the
    // invitation instead of a detail.
    if (!live) {
        m_selection.clear();
        m_focused.reset();
        setError(std::nullopt);
    }
    syncEnabled();
    rebuild();
}

bool NotchFilesContent::wrapping() const
{
    return m_stack->layout().wraps;
}

void NotchFilesContent::setWrapping(bool wraps)
{
    NotchLazyStack::Layout layout = m_stack->layout();
    if (layout.wraps == wraps)
        return;
    layout.wraps = wraps;
    // A wrapped line is exactly one card tall: padding above and below, the thumbnail, the gap and
    // the name. If the card gains another part, this sum has to grow with it.
    layout.lineExtent = 2 * NotchFileCard::padding + NotchFileCard::thumbnailHeight + NotchFileCard::nameSpacing
                        + NotchFileCard::nameHeight;
    layout.lineSpacing = layout.spacing;
    m_rowScroll->setVerticalScrollBarPolicy(wraps ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    if (wraps)
        DeskToolParts::setThinScrollBar(m_rowScroll->verticalScrollBar(), Qt::white);
    m_stack->setStackLayout(layout);
}

NotchFilesContent::State NotchFilesContent::state() const
{
    // An empty shelf wins over a focused file, so the detail page needs at least one file on the
    // shelf. That the focused file itself is still there is shelfChanged()'s task.
    if (!m_store || m_store->shelf().isEmpty())
        return State::empty;
    return m_focused ? State::detail : State::list;
}

void NotchFilesContent::setFocusedURL(const std::optional<QUrl>& url)
{
    if (url == m_focused)
        return;
    m_focused = url;
    rebuild();
}

void NotchFilesContent::setError(const std::optional<QString>& error)
{
    m_error = error;
    const QString text = error.value_or(QString());
    // The text is cut to the view's present width, but to no less than 200 pixels, since a view
    // not yet laid out may be very narrow. The tooltip keeps the full text.
    m_errorLabel->setText(m_errorLabel->fontMetrics().elidedText(text, Qt::ElideRight, std::max(width(), 200)));
    m_errorLabel->setToolTip(text);
    m_errorLabel->setVisible(error.has_value());
}

void NotchFilesContent::toggle(const QUrl& url)
{
    // remove() reports whether the URL was in the set, so one call both tests and deselects; only
    // a URL that was absent is inserted.
    if (!m_selection.remove(url))
        m_selection.insert(url);
    for (NotchFileCard* card : cards())
        card->setSelected(m_selection.contains(card->url()));
    syncStrip();
}

void NotchFilesContent::toggleAll()
{
    const QList<QUrl> shelf = m_store ? m_store->shelf() : QList<QUrl>{};
    const QSet<QUrl> all(shelf.begin(), shelf.end());
    // Clears only when the whole shelf is selected already. With two of three files selected, the
    // first call selects all three and the second clears them.
    m_selection = m_selection == all ? QSet<QUrl>{} : all;
    for (NotchFileCard* card : cards())
        card->setSelected(m_selection.contains(card->url()));
    syncStrip();
}

void NotchFilesContent::removeSelected()
{
    if (!m_store)
        return;
    // The selection is copied and emptied before the store is written, because setShelf() can lead
    // back into shelfChanged() and rebuild(), which read m_selection for the cards and the strip.
    const QSet<QUrl> selected = m_selection;
    m_selection.clear();
    m_store->setShelf(NotchShelfSelection::removing(selected, m_store->shelf()));
    syncStrip();
}

void NotchFilesContent::exitCommand()
{
    // One step at a time: leaving a detail keeps the selection and the error line, and a second
    // call, now in the list, clears both.
    if (m_focused) {
        setFocusedURL(std::nullopt);
        return;
    }
    m_selection.clear();
    setError(std::nullopt);
    for (NotchFileCard* card : cards())
        card->setSelected(false);
    syncStrip();
}

void NotchFilesContent::perform(const QUrl& url, const NotchFileAction& action)
{
    if (!m_store)
        return;
    // The store's gate and its shelf for written documents, the session's
    // desk tools, and the utility services' converter and outline export.
    NotchFileActionContext context;
    context.canUseCompanion = m_store->canUseCompanion();
    context.tools = DeskToolsAccess::of(m_session.deskTools);
    // A guarded pointer, because the action may hold on to this callback: if the store has gone by
    // the time it runs, nothing happens.
    context.retainSharedFiles = [store = QPointer<DockStore>(m_store)](const QList<QUrl>& urls) {
        if (store)
            store->retainSharedFiles(urls);
    };
    context.conversion = m_conversion.conversion;
    context.documentExport = m_conversion.documentExport;
    // The line is replaced after every action, so an outcome without an error also hides the
    // message of the action before.
    setError(action.perform(url, context));
}

bool NotchFilesContent::event(QEvent* event)
{
    // Escape in a file's detail is the tab's, ahead of the notch, which
    // would collapse: it goes back to the list. In the list it stays the
    // notch's.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && m_focused && isEnabled()) {
            // Accepting the override makes Qt deliver Escape as an ordinary key press instead of
            // matching it against shortcuts. The press then arrives in keyPressEvent(), which does
            // the actual going back.
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void NotchFilesContent::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && isEnabled()) {
        exitCommand();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void NotchFilesContent::shelfChanged()
{
    const QList<QUrl> shelf = m_store ? m_store->shelf() : QList<QUrl>{};
    const QSet<QUrl> present(shelf.begin(), shelf.end());
    // Selection and focus are pruned before the rebuild, which reads both. With A and B selected
    // and B taken off the shelf, A alone stays selected; if B was the focused file, its detail
    // closes.
    m_selection.intersect(present);
    if (m_focused && !present.contains(*m_focused))
        m_focused.reset();
    rebuild(true);
}

void NotchFilesContent::rebuild(bool shelfMoved)
{
    const QList<QUrl> shelf = m_store ? m_store->shelf() : QList<QUrl>{};
    // Later, not now: the view that asked for this (the detail's button)
    // may be handling its own event still.
    if (m_detail) {
        // Hidden at once because it stays in the detail page's layout until it is deleted; a
        // hidden widget takes no room there beside its replacement.
        m_detail->hide();
        m_detail->deleteLater();
        m_detail = nullptr;
    }

    const bool live = m_live && m_store && !m_store->isPreview();
    NotchFileCard::Environment environment;
    if (m_store) {
        environment.decoder = m_store->fileThumbnails;
        environment.reveal = m_session.reveal;
        // Handed over as a function, so that a card gets the converter's capabilities as they are
        // when it asks, not as they were at this rebuild.
        if (FileConversionModel* conversion = m_conversion.conversion)
            environment.capabilities = [conversion] { return conversion->capabilities(); };
        if (SystemAppearance* appearance = m_session.appearance) {
            environment.appearance = appearance;
            environment.reduceMotion = appearance->reduceMotion();
            environment.increasedContrast = appearance->increaseContrast();
        }
    }
    environment.live = live;
    // Kept for makeCard(): cards that scroll into view later must get the same environment as
    // those built now.
    m_cardEnvironment = environment;

    const State state = this->state();
    const std::optional<State> before = m_shownState;
    // The page shown before decides below whether cards may be kept and whether the page animates.
    // On the first call there is none, so neither happens.
    m_shownState = state;
    // The keys stay empty outside the list, so opening a detail also empties the row behind it.
    QStringList keys;
    if (state == State::list)
        for (const QUrl& url : shelf)
            keys.append(url.toString(QUrl::FullyEncoded));
    // Cards that stay on the shelf keep their place in the row's memory and
    // glide; anything else starts the row afresh.
    const bool keep = shelfMoved && before == State::list && state == State::list;
    // Emptying the row first forces new cards even when the keys are the same. A switch of the
    // live flag depends on this: the shelf is unchanged, but the cards need the new environment.
    if (!keep)
        m_stack->setKeys({}, false);
    // Must be set before setKeys(), which may build cards during the call: makeCard() finds its
    // URL in this list by index.
    m_rowShelf = state == State::list ? shelf : QList<QUrl>{};
    m_stack->setKeys(keys, keep);
    // Cards kept from before still show the selection they last had, while m_selection may have
    // been pruned since.
    for (NotchFileCard* card : cards())
        card->setSelected(m_selection.contains(card->url()));

    switch (state) {
    case State::empty:
        m_middle->setCurrentIndex(emptyPage);
        break;
    case State::list:
        m_middle->setCurrentIndex(listPage);
        break;
    case State::detail: {
        NotchShelfFileDetail::Environment detailEnvironment{environment.decoder, environment.reveal,
                                                            environment.capabilities, environment.live,
                                                            environment.appearance};
        // There is a value here, since state() gives detail only with a focused file. The copy
        // lets the callback outlive m_focused, which may change while a replaced detail is still
        // waiting for deletion.
        const QUrl url = *m_focused;
        m_detail = new NotchShelfFileDetail(
            url, [this, url](const NotchFileAction& action) { perform(url, action); }, detailEnvironment,
            m_detailPage);
        m_detailPage->layout()->addWidget(m_detail);
        m_middle->setCurrentIndex(detailPage);
        break;
    }
    }

    // Into a file's detail and back: the page that comes in springs in.
    const bool focusMoved = before && *before != state && state != State::empty
                            && (*before == State::detail || state == State::detail);
    // Ends a transition still under way, so that the page it was moving gets back its full opacity
    // and margins before another page may start.
    settlePage();
    // List to detail and detail to list animate. The invitation never springs in, and going from
    // one file's detail straight to another's does not animate either, as the state stays the
    // same.
    if (focusMoved && isVisible() && !m_pageMotion.reduceMotion()) {
        m_movingPage = m_middle->currentWidget();
        // The page owns the effect from here on; settlePage() deletes it by setting none.
        m_movingPage->setGraphicsEffect(new QGraphicsOpacityEffect(m_movingPage));
        m_pageMotion.jumpTo(0);
        // Called directly so that the page is transparent before the animation's first step, with
        // no flash at full opacity.
        movePage(0);
        m_pageMotion.animateTo(1, focusSpring());
    }
    syncHeader();
    syncStrip();
}

NotchFileCard* NotchFilesContent::makeCard(int index, QWidget* parent)
{
    // An index outside the list gives an empty URL instead of failing. The callbacks capture the
    // URL and not the index, because indexes shift when an earlier file leaves the shelf.
    const QUrl url = m_rowShelf.value(index);
    NotchFileCard::Actions actions;
    actions.open = [this, url] { setFocusedURL(url); };
    actions.toggleSelection = [this, url] { toggle(url); };
    // Reads the shelf at the moment of removal, so files that arrived after this card was built
    // are kept.
    actions.remove = [this, url] {
        if (m_store)
            m_store->setShelf(NotchShelfSelection::removing({url}, m_store->shelf()));
    };
    actions.perform = [this, url](const NotchFileAction& action) { perform(url, action); };
    auto* card = new NotchFileCard(url, m_selection.contains(url), actions, m_cardEnvironment, parent);
    card->setFixedSize(card->sizeHint());
    return card;
}

void NotchFilesContent::movePage(double progress)
{
    if (!m_movingPage)
        return;
    // A spring can run past its target, and neither the opacity nor the insets may follow it
    // beyond the end.
    const double p = std::clamp(progress, 0.0, 1.0);
    if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(m_movingPage->graphicsEffect()))
        effect->setOpacity(p);
    // The detail also grows from 0.97 of its size, held at its top edge.
    if (m_movingPage == m_detailPage) {
        // The size changes through the layout's margins, without scaling any pixels. For a page of
        // 400 by 200, progress 0 gives a scale of 0.97, 6 pixels at each side and 6 at the bottom;
        // progress 0.5 gives 0.985 and 3 pixels each.
        const double scale = 0.97 + 0.03 * p;
        const int sideInset = int(std::lround(m_detailPage->width() * (1 - scale) / 2));
        const int bottomInset = int(std::lround(m_detailPage->height() * (1 - scale)));
        m_detailPage->layout()->setContentsMargins(sideInset, 0, sideInset, bottomInset);
    }
}

void NotchFilesContent::settlePage()
{
    // Runs when the spring ends, on hiding and in every rebuild, so it must do no harm when
    // nothing is moving.
    if (m_movingPage) {
        m_movingPage->setGraphicsEffect(nullptr);
        if (m_movingPage == m_detailPage)
            m_detailPage->layout()->setContentsMargins(0, 0, 0, 0);
        m_movingPage = nullptr;
    }
    // Comes after m_movingPage is cleared: should the jump report a value, movePage() finds no
    // page and returns.
    if (m_pageMotion.isRunning())
        m_pageMotion.jumpTo(1);
}

void NotchFilesContent::hideEvent(QHideEvent* event)
{
    // A closed notch keeps nothing moving.
    settlePage();
    QWidget::hideEvent(event);
}

void NotchFilesContent::syncHeader()
{
    // The back button and the icon take turns at the head of the row; exactly one of them is meant
    // to show.
    m_back->setVisible(m_focused.has_value());
    m_headerIcon->setVisible(!m_focused.has_value());
    m_clear->setVisible(m_store && !m_store->shelf().isEmpty());
}

void NotchFilesContent::syncStrip()
{
    // The fields are filled anew each time, so a caller need not know which of them changed. The
    // callbacks capture this view, which is the strip's parent.
    NotchCollectionStrip::Fields fields;
    fields.activity = NotchActivity::files;
    fields.count = m_store ? int(m_store->shelf().size()) : 0;
    fields.navigate = m_navigate;
    fields.selectionCount = int(m_selection.size());
    fields.selectAll = [this] { toggleAll(); };
    fields.removeSelection = [this] { removeSelected(); };
    m_strip->setFields(std::move(fields));
}

} // namespace pierlane
