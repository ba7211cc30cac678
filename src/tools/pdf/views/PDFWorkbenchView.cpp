/*
 * Builds the workbench card and keeps it in step with the model. The constructor makes the widgets
 * and then connects the model's signals; apart from the error, these lead to follow(), which reads
 * the model afresh and sets texts, visibility and enabled states. followBusy() and
 * followAssembly() also open the arrange action when work starts or pages arrive on the entry
 * screen. select() and collapse() first tell the host about the change and then call setAction(),
 * which swaps the middle region. Imports and exports leave through the callbacks, while drops,
 * cancelling and clearing go straight to the model.
 */
#include "tools/pdf/views/PDFWorkbenchView.h"

#include "platform/FileReveal.h"
#include "platform/SystemAppearance.h"
#include "tools/pdf/PDFWorkbenchModel.h"
#include "tools/pdf/views/PDFWorkbenchStyle.h"
#include "tools/pdf/views/PDFWorkbenchWorkspace.h"
#include "widgets/kit/ActivitySpinner.h"
#include "widgets/kit/LineLimitedLabel.h"
#include "widgets/kit/NativeTypography.h"
#include "widgets/kit/PierLaneIcon.h"
#include "widgets/kit/SymbolCatalog.h"
#include "widgets/kit/WindowPlacement.h"

#include <QDragEnterEvent>
#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPropertyAnimation>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace pierlane {

namespace {

// The header's 38-point square behind the workbench's symbol.
class IconTile : public QWidget {
public:
    explicit IconTile(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(38, 38);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgbF(1, 1, 1, 0.07f));
        painter.drawRoundedRect(QRectF(rect()), 12, 12);
        PierLaneIcon::paint(painter, rect(), QStringLiteral("doc.richtext"), 19, PDFWorkbenchStyle::accent());
    }
};

// The hairline over the footer: white at 9 %.
class Hairline : public QWidget {
public:
    explicit Hairline(QWidget* parent)
        : QWidget(parent)
    {
        setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), QColor::fromRgbF(1, 1, 1, 0.09f));
    }
};

// The surface as a child that stays behind everything else.
class SurfaceLayer : public PDFWorkbenchSurface {
public:
    using PDFWorkbenchSurface::PDFWorkbenchSurface;
};

} // namespace

// A 2-point accent ring inset 2 points inside the card while a drag of files
// hovers; it takes no clicks and says nothing to accessibility.
class PDFWorkbenchView::DropHighlight : public QWidget {
public:
    explicit DropHighlight(QWidget* parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAccessibleName(QString());
        // A child made before its parent is shown would appear along with it, so the ring starts
        // hidden and waits for setDropTargeted().
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // In a card of 320 by 380 the outer shape spans 316 by 376 and the one cut out of it 312
        // by 372, which leaves a band 2 points wide along the sides.
        const QRectF inner = QRectF(rect()).adjusted(2, 2, -2, -2);
        const QPainterPath ring =
            PDFWorkbenchStyle::cardShape(inner).subtracted(PDFWorkbenchStyle::cardShape(inner.adjusted(2, 2, -2, -2)));
        painter.fillPath(ring, PDFWorkbenchStyle::accent());
    }
};

QString PDFWorkbenchView::subtitle(PDFWorkbenchAction action)
{
    switch (action) {
    case PDFWorkbenchAction::arrange: return QStringLiteral("Combine PDFs in your own order");
    case PDFWorkbenchAction::extract: return QStringLiteral("Keep just the pages you need");
    case PDFWorkbenchAction::rotate: return QStringLiteral("Turn pages, then save a new PDF");
    }
    // Reached only by a value outside the enumeration. The switch has no default, so a compiler
    // can warn when a new action lacks its text.
    return {};
}

// The busy flag and the page count start from the model's present state, so work already running
// or pages already loaded do not later count as a change that opens an action.
PDFWorkbenchView::PDFWorkbenchView(PDFWorkbenchModel& model, Callbacks callbacks, SystemAppearance& appearance,
                                   FileReveal* reveal, std::optional<PDFWorkbenchAction> action, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_callbacks(std::move(callbacks))
    , m_appearance(appearance)
    , m_fileReveal(reveal)
    , m_action(action)
    , m_wasBusy(model.isBusy())
    , m_pageCount(model.assembly().pages.size())
{
    // Calling an empty std::function throws, so callbacks left out become ones that do nothing,
    // and the rest of the class calls them without a test.
    if (!m_callbacks.importFiles)
        m_callbacks.importFiles = [] {};
    if (!m_callbacks.exportPages)
        m_callbacks.exportPages = [] {};
    if (!m_callbacks.presentationChanged)
        m_callbacks.presentationChanged = [](bool, bool) {};

    setAcceptDrops(true);
    setMinimumSize(320, 380);
    setFont(PDFWorkbenchStyle::body());
    // Child widgets inherit this palette, so the parts that set no colours of their own show white
    // text on dark grey.
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::ButtonText, Qt::white);
    palette.setColor(QPalette::Highlight, PDFWorkbenchStyle::accent());
    palette.setColor(QPalette::Window, QColor::fromRgbF(0.075f, 0.075f, 0.075f));
    palette.setColor(QPalette::Base, QColor::fromRgbF(0.075f, 0.075f, 0.075f));
    setPalette(palette);

    // Made before the other children and kept out of the layout: it lies at the bottom of the
    // stacking order, and resizeEvent() gives it its size.
    m_surface = new SurfaceLayer(appearance, this);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(18, 32, 18, 18);
    stack->setSpacing(14);

    // Header.
    auto* header = new QWidget(this);
    header->setFixedHeight(44);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(11);
    headerRow->addWidget(new IconTile(header));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(3);
    const QFont titleFont = NativeTypography::systemFont(16, QFont::DemiBold);
    titles->addWidget(PDFWorkbenchStyle::label(tr("PDF Workbench"), titleFont, Qt::white, header));
    titles->addWidget(PDFWorkbenchStyle::label(tr("A little room for your pages"), PDFWorkbenchStyle::caption(),
                           PDFWorkbenchStyle::secondary(), header));
    headerRow->addLayout(titles);
    headerRow->addStretch(1);
    m_collapse = new PDFWorkbenchButton(appearance, QString(), false, header);
    m_collapse->setSymbol(QStringLiteral("chevron.up"));
    m_collapse->setToolTip(tr("Back to PDF actions. Your pages stay here."));
    m_collapse->setAccessibleName(tr("Collapse to PDF actions"));
    m_collapse->setObjectName(QStringLiteral("pdf.collapse"));
    connect(m_collapse, &QAbstractButton::clicked, this, &PDFWorkbenchView::collapse);
    headerRow->addWidget(m_collapse);
    stack->addWidget(header);

    // Middle region.
    m_middle = new QStackedWidget(this);
    m_entry = makeEntryScreen();
    m_middle->addWidget(m_entry);
    // The stretch of 1 hands all spare height to the middle region; the header and the footer keep
    // their own.
    stack->addWidget(m_middle, 1);

    stack->addWidget(makeFooter());

    m_highlight = new DropHighlight(this);
    // One message box serves every error. followError() fills and opens it, and it blocks just
    // this window.
    m_alert = new QMessageBox(QMessageBox::NoIcon, tr("PDF Workbench"), QString(), QMessageBox::Ok, this);
    m_alert->setWindowModality(Qt::WindowModal);
    // However the user closes the box, the model's error is dismissed with it, so the same message
    // does not stay pending.
    connect(m_alert, &QMessageBox::finished, this, [this] { m_model.dismissError(); });

    // The slots below use the header, entry screen, footer and alert without null tests, so these
    // connections have to come after all of those are made.
    connect(&m_model, &PDFWorkbenchModel::isBusyChanged, this, &PDFWorkbenchView::followBusy);
    connect(&m_model, &PDFWorkbenchModel::assemblyChanged, this, &PDFWorkbenchView::followAssembly);
    connect(&m_model, &PDFWorkbenchModel::sourcesChanged, this, &PDFWorkbenchView::follow);
    connect(&m_model, &PDFWorkbenchModel::statusChanged, this, &PDFWorkbenchView::follow);
    connect(&m_model, &PDFWorkbenchModel::exportedURLChanged, this, &PDFWorkbenchView::follow);
    connect(&m_model, &PDFWorkbenchModel::errorMessageChanged, this, &PDFWorkbenchView::followError);
    connect(&appearance, &SystemAppearance::settingsChanged, this, &PDFWorkbenchView::follow);

    // Goes round select(), which would return at once because the action is unchanged, and which
    // would call the host while the view is still being built.
    setAction(m_action);
    // Shows an error the model already held before the view was connected to it.
    followError();
}

PDFWorkbenchView::~PDFWorkbenchView() = default;

// Stacks the action buttons, the import button and the hint between two equal stretches, which
// centre them vertically. Texts and states that depend on the model are left to follow().
QWidget* PDFWorkbenchView::makeEntryScreen()
{
    auto* entry = new QWidget(this);
    auto* column = new QVBoxLayout(entry);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addStretch(1);
    for (PDFWorkbenchAction action : allCases<PDFWorkbenchAction>()) {
        auto* button = new PDFWorkbenchButton(m_appearance, QString(), false, entry);
        button->setObjectName(QStringLiteral("pdf.action.") + rawValue(action));
        // The button's own text is empty, because the words are separate labels laid on top of it;
        // without this name a screen reader would have nothing to read out.
        button->setAccessibleName(PDFWorkbenchWorkspace::title(action));
        // As wide as the column, the label row at least 35 high inside the
        // button's padding.
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // 35 for the row plus 7 above and 7 below makes 49.
        button->setFixedHeight(35 + 14);
        auto* label = new QHBoxLayout(button);
        // The button's own padding (12 at the sides, 7 above and below)
        // holds the row.
        label->setContentsMargins(0, 0, 0, 0);
        label->setSpacing(12);
        PierLaneIcon* glyph = PDFWorkbenchStyle::icon(PDFWorkbenchWorkspace::symbol(action), 17, PDFWorkbenchStyle::accent(), button);
        glyph->setFixedWidth(24);
        // The symbol and the labels let the mouse through, so the whole surface acts as one
        // button.
        glyph->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->addWidget(glyph);
        auto* words = new QVBoxLayout;
        words->setSpacing(3);
        QLabel* title = PDFWorkbenchStyle::label(PDFWorkbenchWorkspace::title(action), PDFWorkbenchStyle::heading(), Qt::white, button);
        QLabel* sub = PDFWorkbenchStyle::label(subtitle(action), PDFWorkbenchStyle::caption(), PDFWorkbenchStyle::secondary(), button);
        title->setAttribute(Qt::WA_TransparentForMouseEvents);
        sub->setAttribute(Qt::WA_TransparentForMouseEvents);
        words->addWidget(title);
        words->addWidget(sub);
        label->addLayout(words);
        label->addStretch(1);
        PierLaneIcon* chevron = PDFWorkbenchStyle::icon(QStringLiteral("chevron.down"), 10, PDFWorkbenchStyle::secondary(), button);
        chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->addWidget(chevron);
        // The action is captured by value, since the loop variable is gone by the time of a click.
        connect(button, &QAbstractButton::clicked, this, [this, action] { select(action); });
        column->addWidget(button);
        // actionButton() looks buttons up by the enumeration's integer value, so they must be
        // added in that order.
        m_actionButtons.append(button);
    }
    column->addSpacing(4);
    m_add = new PDFWorkbenchButton(m_appearance, tr("Add PDFs…"), true, entry);
    m_add->setSymbol(QStringLiteral("plus"));
    m_add->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_add, &QAbstractButton::clicked, this, [this] { m_callbacks.importFiles(); });
    column->addWidget(m_add);
    // Window-wide while the entry screen is shown, as the workspace's own.
    auto* open = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_O), entry);
    open->setContext(Qt::WindowShortcut);
    connect(open, &QShortcut::activated, this, [this] {
        // The shortcut calls the callback directly instead of clicking the button, so it has to
        // respect the disabled state itself: no import while busy or with 12 files loaded.
        if (m_add->isEnabled())
            m_callbacks.importFiles();
    });
    m_hint = PDFWorkbenchStyle::label(QString(), PDFWorkbenchStyle::caption(), PDFWorkbenchStyle::secondary(), entry);
    m_hint->setAlignment(Qt::AlignCenter);
    m_hint->setWordWrap(true);
    column->addWidget(m_hint);
    column->addStretch(1);
    return entry;
}

// Lays out the hairline, the status row and the button row, and also makes the details popover,
// which is a window of its own and not part of the footer's layout.
QWidget* PDFWorkbenchView::makeFooter()
{
    auto* footer = new QWidget(this);
    auto* column = new QVBoxLayout(footer);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new Hairline(footer));
    column->addSpacing(10);

    auto* statusRow = new QHBoxLayout;
    statusRow->setSpacing(8);
    statusRow->setAlignment(Qt::AlignTop);
    // Spinner and hourglass share one place in the row; follow() shows at most one of them,
    // depending on Reduce Motion.
    m_spinner = new ActivitySpinner(m_appearance, footer);
    QPalette accent = m_spinner->palette();
    accent.setColor(QPalette::WindowText, PDFWorkbenchStyle::accent());
    m_spinner->setPalette(accent);
    statusRow->addWidget(m_spinner, 0, Qt::AlignTop);
    m_hourglass = PDFWorkbenchStyle::icon(QStringLiteral("hourglass"), 14, PDFWorkbenchStyle::accent(), footer);
    statusRow->addWidget(m_hourglass, 0, Qt::AlignTop);
    m_status = new LineLimitedLabel(2, Qt::ElideMiddle, footer);
    m_status->setFont(PDFWorkbenchStyle::caption());
    QPalette secondary = m_status->palette();
    secondary.setColor(QPalette::WindowText, PDFWorkbenchStyle::secondary());
    m_status->setPalette(secondary);
    // With an ignored width hint a long status cannot widen the footer or the window; the label
    // takes whatever the stretch leaves it.
    m_status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    statusRow->addWidget(m_status, 1);
    m_details = new QToolButton(footer);
    m_details->setAutoRaise(true);
    m_details->setFixedSize(24, 24);
    m_details->setIcon(QIcon(SymbolCatalog::pixmap(QStringLiteral("info.circle"), 14, PDFWorkbenchStyle::secondary(),
                                                   devicePixelRatioF())));
    m_details->setToolTip(tr("Page selection, export details, and limits"));
    m_details->setAccessibleName(tr("PDF workbench details"));
    m_details->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    // Toggles by the popover's real visibility, as no separate flag is kept.
    connect(m_details, &QToolButton::clicked, this, [this] { setShowingDetails(!showingDetails()); });
    statusRow->addWidget(m_details, 0, Qt::AlignTop);
    column->addLayout(statusRow);

    // The details popover: opaque dark grey, 300 points wide.
    m_popover = new QWidget(this, Qt::Popup);
    m_popover->setFixedWidth(300);
    m_popover->setAutoFillBackground(true);
    QPalette popoverPalette = m_popover->palette();
    popoverPalette.setColor(QPalette::Window, QColor::fromRgbF(0.09f, 0.09f, 0.09f));
    popoverPalette.setColor(QPalette::WindowText, Qt::white);
    m_popover->setPalette(popoverPalette);
    auto* details = new QVBoxLayout(m_popover);
    details->setContentsMargins(18, 18, 18, 18);
    details->setSpacing(10);
    // Adds one paragraph to the popover. Wrapping is needed because the width is fixed: 300 less
    // 18 on either side leaves 264 points for text.
    const auto line = [&](const QString& words, const QFont& font, const QColor& colour) {
        QLabel* label = PDFWorkbenchStyle::label(words, font, colour, m_popover);
        label->setWordWrap(true);
        details->addWidget(label);
    };
    line(tr("Working with pages"), PDFWorkbenchStyle::heading(), Qt::white);
    line(tr("Pages export top to bottom. Ctrl+click or Shift+click to select multiple pages."),
         PDFWorkbenchStyle::body(), Qt::white);
    line(tr("Only selected pages are exported. Original PDFs remain unchanged."), PDFWorkbenchStyle::body(),
         Qt::white);
    line(tr("Page content is preserved; document bookmarks, forms, and signatures may not be."),
         PDFWorkbenchStyle::body(), Qt::white);
    // The limit of 12 files is written out again in follow() and in the import panel's text, so a
    // change here has to be made there as well.
    line(tr("Up to 12 files · 300 pages · 32 MB per file · 128 MB total."), PDFWorkbenchStyle::body(),
         PDFWorkbenchStyle::secondary());

    column->addSpacing(8);
    m_buttonRow = new QWidget(footer);
    auto* buttons = new QHBoxLayout(m_buttonRow);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(8);
    m_cancel = new PDFWorkbenchButton(m_appearance, tr("Cancel"), false, m_buttonRow);
    connect(m_cancel, &QAbstractButton::clicked, this, &PDFWorkbenchView::cancel);
    buttons->addWidget(m_cancel);
    m_reveal = new PDFWorkbenchButton(m_appearance, tr("Show in Folder"), false, m_buttonRow);
    connect(m_reveal, &QAbstractButton::clicked, this, &PDFWorkbenchView::showInFinder);
    buttons->addWidget(m_reveal);
    // Pushes Clear to the right edge, away from Cancel and Show in Folder.
    buttons->addStretch(1);
    m_clear = new PDFWorkbenchButton(m_appearance, tr("Clear"), false, m_buttonRow);
    connect(m_clear, &QAbstractButton::clicked, this, &PDFWorkbenchView::clear);
    buttons->addWidget(m_clear);
    column->addWidget(m_buttonRow);
    return footer;
}

// Returns null for a value that has no button, because QList::value() falls back to a default
// instead of failing.
PDFWorkbenchButton* PDFWorkbenchView::actionButton(PDFWorkbenchAction action) const
{
    return m_actionButtons.value(static_cast<int>(action));
}

// Mirrors the choice follow() makes between the two indicators, and gives null while the model is
// idle.
QWidget* PDFWorkbenchView::busyIndicator() const
{
    if (!m_model.isBusy())
        return nullptr;
    // The cast gives both branches a common pointer type; the two classes are otherwise unrelated
    // to the conditional operator.
    return m_appearance.reduceMotion() ? static_cast<QWidget*>(m_hourglass) : m_spinner;
}

// Asks the widget itself, because a popup can also close without setShowingDetails() being called.
bool PDFWorkbenchView::showingDetails() const
{
    return m_popover->isVisible();
}

void PDFWorkbenchView::setShowingDetails(bool showing)
{
    if (!showing) {
        m_popover->hide();
        return;
    }
    // The popover needs its final height before it is placed, since it has to end above the
    // button.
    m_popover->adjustSize();
    // Above the button, its arrow edge at the bottom, ending over the
    // button's right edge; kept on the screen.
    WindowPlacement::placePopover(m_popover, m_details, WindowPlacement::PopoverSide::above, 4, Qt::AlignRight);
    m_popover->show();
}

// Choosing the current action again does nothing, so the host is not asked to resize for it. An
// empty value leads back to the entry screen.
void PDFWorkbenchView::select(std::optional<PDFWorkbenchAction> action)
{
    if (action == m_action)
        return;
    // The host hears of the change before the content swaps. Going from arrange to rotate sends
    // true again, although the window is already expanded.
    m_callbacks.presentationChanged(action.has_value(), m_appearance.reduceMotion());
    setAction(action);
}

// Leaves the model and the workspace as they are, so the pages are still there when an action is
// next chosen.
void PDFWorkbenchView::collapse()
{
    if (!m_action)
        return;
    m_callbacks.presentationChanged(false, m_appearance.reduceMotion());
    setAction(std::nullopt);
}

// Empties the model and then returns to the entry screen; if that is already showing, collapse()
// does nothing and only the pages go.
void PDFWorkbenchView::clear()
{
    m_model.clear();
    collapse();
}

// Passes the model the status text to show while it stops. An idle model is left alone, so the
// text cannot appear without an operation.
void PDFWorkbenchView::cancel()
{
    if (m_model.isBusy())
        m_model.cancelOperation(QStringLiteral("Cancelling… A file already saved will be kept."));
}

void PDFWorkbenchView::showInFinder()
{
    // Handed over without checking that the file is still there.
    if (m_fileReveal && m_model.exportedURL())
        m_fileReveal->reveal(m_model.exportedURL()->toLocalFile());
}

// Swaps the middle region without telling the host; callers that change the window's size do that
// themselves beforehand.
void PDFWorkbenchView::setAction(std::optional<PDFWorkbenchAction> action)
{
    m_action = action;
    QWidget* incoming = m_entry;
    if (action) {
        // The workspace is built for the first action chosen and then kept. Later actions reuse it
        // through its setAction(), so there is never a second one in the stack.
        if (!m_workspace) {
            m_workspace = new PDFWorkbenchWorkspace(
                m_model, *action, [this] { m_callbacks.importFiles(); }, [this] { m_callbacks.exportPages(); },
                m_appearance, m_middle);
            m_middle->addWidget(m_workspace);
        } else {
            m_workspace->setAction(*action);
        }
        incoming = m_workspace;
    }
    // Between two actions the widget stays the same workspace, so nothing is switched or faded;
    // only a change to or from the entry screen gets in here.
    if (m_middle->currentWidget() != incoming) {
        m_middle->setCurrentWidget(incoming);
        // During construction the view is not visible yet, so the first content appears without a
        // fade.
        if (!m_appearance.reduceMotion() && isVisible()) {
            // The incoming content fades in over 0.16 s, easing out.
            auto* effect = new QGraphicsOpacityEffect(incoming);
            // The widget takes over the effect and deletes any earlier one, so a quick switch back
            // does not leave two effects on one screen.
            incoming->setGraphicsEffect(effect);
            // Owned by the effect, so the animation cannot outlive the object whose opacity it
            // changes.
            auto* fade = new QPropertyAnimation(effect, "opacity", effect);
            fade->setDuration(160);
            fade->setStartValue(0.0);
            fade->setEndValue(1.0);
            fade->setEasingCurve(QEasingCurve::OutCubic);
            connect(fade, &QPropertyAnimation::finished, incoming, [incoming] { incoming->setGraphicsEffect(nullptr); });
            fade->start();
        }
    }
    // Needed even when the widget did not change, because the collapse button depends on m_action.
    follow();
}

// Derives every state from the model, the action and the appearance, and keeps nothing between
// calls. It can therefore run after any signal, in any order and more than once.
void PDFWorkbenchView::follow()
{
    const bool busy = m_model.isBusy();
    const qsizetype pages = m_model.assembly().pages.size();
    m_collapse->setVisible(m_action.has_value());
    m_collapse->setEnabled(!busy);
    // With 11 files another import is allowed, with 12 it is not. Page and size limits are not
    // tested here.
    m_add->setEnabled(!busy && m_model.sources().size() < 12);
    m_hint->setText(pages > 0 ? tr("%1 pages ready · choose an action to continue").arg(pages)
                              : tr("or drop PDFs anywhere here"));
    m_spinner->setVisible(busy && !m_appearance.reduceMotion());
    m_hourglass->setVisible(busy && m_appearance.reduceMotion());
    const QString status = m_model.status();
    m_status->setText(status);
    // The label has room for two lines, so the tooltip and the accessible name carry the complete
    // message.
    m_status->setToolTip(status);
    m_status->setAccessibleName(status);
    const bool exported = m_model.exportedURL().has_value();
    // The row takes no space until one of its buttons has a use. With no pages but an exported
    // file it shows Show in Folder beside a disabled Clear.
    m_buttonRow->setVisible(busy || exported || pages > 0);
    m_cancel->setVisible(busy);
    m_reveal->setVisible(exported);
    if (exported)
        m_reveal->setToolTip(QFileInfo(m_model.exportedURL()->toLocalFile()).fileName());
    m_clear->setEnabled(!busy && pages > 0);
}

// Acts on the step from idle to busy and not on busy itself: an import begun on the entry screen
// opens arrange at once, while a chosen action such as rotate stays.
void PDFWorkbenchView::followBusy()
{
    const bool busy = m_model.isBusy();
    const bool started = busy && !m_wasBusy;
    // Stored before follow() and select() run, so a further signal compares against the new state.
    m_wasBusy = busy;
    follow();
    if (started && !m_action)
        select(PDFWorkbenchAction::arrange);
}

// Opens arrange when pages are added on the entry screen. Going from 0 to 4 pages does so, going
// from 4 to 3 does not.
void PDFWorkbenchView::followAssembly()
{
    const qsizetype pages = m_model.assembly().pages.size();
    const bool grew = pages > m_pageCount;
    // Recorded when the count shrinks too; after a drop from 4 to 3, a rise to 4 counts as growth
    // again.
    m_pageCount = pages;
    follow();
    if (grew && !m_action)
        select(PDFWorkbenchAction::arrange);
}

// Brings the alert in line with the model: no message hides it, and a new message replaces the
// text of a box that is already open.
void PDFWorkbenchView::followError()
{
    const std::optional<QString>& message = m_model.errorMessage();
    if (!message) {
        if (m_alert->isVisible())
            m_alert->hide();
        return;
    }
    m_alert->setText(*message);
    // open() returns at once, unlike exec(), so the model's signals are not held up; the finished
    // connection does the rest.
    if (!m_alert->isVisible())
        m_alert->open();
}

// Raising the ring keeps it above the card's other children, whatever order they were stacked in.
void PDFWorkbenchView::setDropTargeted(bool targeted)
{
    m_dropTargeted = targeted;
    m_highlight->setVisible(targeted);
    m_highlight->raise();
}

// Paints nothing of its own; the card is drawn by the surface child.
void PDFWorkbenchView::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
}

// Sizes the surface and the ring by hand, as neither is in the layout, and puts the surface back
// behind everything.
void PDFWorkbenchView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_surface->setGeometry(rect());
    m_surface->lower();
    m_highlight->setGeometry(rect());
    follow();
}

void PDFWorkbenchView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window, and need no new size. For the others the host is told to resize at once, without
    // animation.
    if (!event->spontaneous())
        m_callbacks.presentationChanged(m_action.has_value(), true);
}

// Any drag with URLs is welcomed here, whatever the files are; the model decides at the drop.
// Without this acceptance Qt would send no drop.
void PDFWorkbenchView::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls()) {
        setDropTargeted(true);
        event->acceptProposedAction();
    }
}

// Qt asks again as the drag moves, so the acceptance is repeated; the ring is already on.
void PDFWorkbenchView::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void PDFWorkbenchView::dragLeaveEvent(QDragLeaveEvent*)
{
    setDropTargeted(false);
}

void PDFWorkbenchView::dropEvent(QDropEvent* event)
{
    // A drop ends the drag without a leave event, so the ring has to be cleared here as well.
    setDropTargeted(false);
    // The model's answer goes back to the drag's source: a refused drop is ignored, not reported
    // as taken.
    if (m_model.receiveDrop(*event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

} // namespace pierlane
