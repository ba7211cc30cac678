/*
 * Builds the page list and its controls, then brings them up to date whenever the model reports a
 * change. Data runs in a circle: a press or a list selection copies the model's assembly, changes
 * the copy and sets it back, and the model's signals lead to follow(). That sets texts and enabled
 * states and ends in syncList(), which matches the rows to the pages. m_syncing breaks the circle
 * while rows are being matched, so a selection made by code is not taken for the user's. Importing
 * and exporting are left to the two callbacks, and removing pages to the model.
 */
#include "tools/pdf/views/PDFWorkbenchWorkspace.h"

#include "tools/pdf/PDFWorkbenchModel.h"
#include "tools/pdf/views/PDFWorkbenchPageRow.h"
#include "tools/pdf/views/PDFWorkbenchStyle.h"
#include "widgets/kit/DeskToolParts.h"
#include "widgets/kit/InkWashButtonLook.h"
#include "widgets/kit/PierLaneIcon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace pierlane {

namespace {

// A bed behind a part: a rounded fill and, for the empty state, a dashed
// inner border.
class Bed : public DeskToolParts::FilledArea {
public:
    Bed(QColor fill, double radius, bool dashed, QWidget* parent)
        : FilledArea(fill, radius, parent)
        , m_dashed(dashed)
    {
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // The fill goes first, so that the dashes lie on top of it.
        FilledArea::paintEvent(event);
        if (!m_dashed)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Flat caps keep the dashes at their stated length. Qt's default square cap would add half
        // the pen width at both ends and turn 4 on, 5 off into 5 on, 4 off.
        QPen pen(QColor::fromRgbF(1, 1, 1, 0.13f), 1, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
        // Lengths are in units of the pen width. With a width of 1 that is 4 drawn, then 5 blank.
        pen.setDashPattern({4, 5});
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // A 1-wide pen is centred on its path, so the path runs half a unit inside the edge and
        // the stroke is not clipped: a 100-wide bed is stroked along 0.5 to 99.5. The radius
        // shrinks by the same half, 16 to 15.5, to keep the corners parallel to the fill's. The
        // conversion to QRectF matters, as a QRect would drop the halves.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius() - 0.5, radius() - 0.5);
    }

private:
    bool m_dashed;
};

} // namespace

QString PDFWorkbenchWorkspace::title(PDFWorkbenchAction action)
{
    // The switch has no default, so a compiler can warn here when an action is added without a
    // text. The same holds for symbol() and hint().
    switch (action) {
    case PDFWorkbenchAction::arrange: return QStringLiteral("Arrange & merge");
    case PDFWorkbenchAction::extract: return QStringLiteral("Extract pages");
    case PDFWorkbenchAction::rotate: return QStringLiteral("Rotate pages");
    }
    // Reached only with a value outside the enumerators; the title is then empty.
    return {};
}

QString PDFWorkbenchWorkspace::symbol(PDFWorkbenchAction action)
{
    switch (action) {
    case PDFWorkbenchAction::arrange: return QStringLiteral("square.3.layers.3d");
    case PDFWorkbenchAction::extract: return QStringLiteral("doc.on.doc");
    case PDFWorkbenchAction::rotate: return QStringLiteral("arrow.clockwise");
    }
    return {};
}

QString PDFWorkbenchWorkspace::hint(PDFWorkbenchAction action)
{
    switch (action) {
    case PDFWorkbenchAction::arrange: return QStringLiteral("Select pages, then move them into order.");
    case PDFWorkbenchAction::extract:
        return QStringLiteral("Select the pages to keep. Export saves only your selection.");
    case PDFWorkbenchAction::rotate: return QStringLiteral("Select pages and rotate clockwise in 90° steps.");
    }
    return {};
}

// The model and the appearance are kept by reference and must outlive the workspace. Both
// callbacks must be callable: they are invoked without a test, and an empty std::function throws
// when called.
PDFWorkbenchWorkspace::PDFWorkbenchWorkspace(PDFWorkbenchModel& model, PDFWorkbenchAction action,
                                             std::function<void()> importFiles, std::function<void()> exportPages,
                                             SystemAppearance& appearance, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_action(action)
    , m_appearance(appearance)
    , m_importFiles(std::move(importFiles))
    , m_export(std::move(exportPages))
{
    auto* body = new QVBoxLayout(this);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(12);

    auto* header = new QHBoxLayout;
    // Icon, title and hint start out empty here; setAction() at the end of the constructor fills
    // them in.
    m_titleIcon = new PierLaneIcon(QString(), 15, this);
    QPalette accentPalette = m_titleIcon->palette();
    accentPalette.setColor(QPalette::WindowText, Qt::white);
    m_titleIcon->setPalette(accentPalette);
    header->addWidget(m_titleIcon);
    m_title = PDFWorkbenchStyle::label(QString(), PDFWorkbenchStyle::heading(), Qt::white, this);
    header->addWidget(m_title);
    header->addSpacing(8);
    header->addStretch(1);
    m_add = new PDFWorkbenchButton(appearance, QString(), false, this);
    m_add->setSymbol(QStringLiteral("plus"));
    m_add->setToolTip(tr("Add PDFs…"));
    m_add->setAccessibleName(tr("Add PDFs"));
    connect(m_add, &QAbstractButton::clicked, this, [this] { m_importFiles(); });
    header->addWidget(m_add);
    body->addLayout(header);

    m_hint = PDFWorkbenchStyle::label(QString(), PDFWorkbenchStyle::caption(), PDFWorkbenchStyle::secondary(), this);
    m_hint->setWordWrap(true);
    body->addWidget(m_hint);

    // Holds two pages, the empty state and the page area. follow() picks one by whether the
    // assembly has pages.
    m_content = new QStackedWidget(this);
    // Empty state.
    m_empty = new Bed(QColor::fromRgbF(1, 1, 1, 0.025f), 16, true, m_content);
    {
        auto* stack = new QVBoxLayout(m_empty);
        stack->setContentsMargins(20, 20, 20, 20);
        stack->setSpacing(12);
        stack->addStretch(1);
        auto* symbol = new PierLaneIcon(QStringLiteral("doc.badge.plus"), 32, m_empty);
        QPalette palette = symbol->palette();
        palette.setColor(QPalette::WindowText, PDFWorkbenchStyle::accent());
        symbol->setPalette(palette);
        stack->addWidget(symbol, 0, Qt::AlignHCenter);
        stack->addWidget(PDFWorkbenchStyle::label(tr("Bring your pages here"), PDFWorkbenchStyle::heading(), Qt::white, m_empty), 0,
                         Qt::AlignHCenter);
        QLabel* invitation = PDFWorkbenchStyle::label(tr("Drop PDFs here or add files to get started."), PDFWorkbenchStyle::body(),
                                  PDFWorkbenchStyle::secondary(), m_empty);
        invitation->setAlignment(Qt::AlignCenter);
        invitation->setWordWrap(true);
        stack->addWidget(invitation);
        m_emptyAdd = new PDFWorkbenchButton(appearance, tr("Add PDFs…"), false, m_empty);
        connect(m_emptyAdd, &QAbstractButton::clicked, this, [this] { m_importFiles(); });
        stack->addWidget(m_emptyAdd, 0, Qt::AlignHCenter);
        stack->addStretch(1);
    }
    m_content->addWidget(m_empty);

    // Page area.
    m_pageArea = new QWidget(m_content);
    {
        auto* area = new QVBoxLayout(m_pageArea);
        area->setContentsMargins(0, 0, 0, 0);
        area->setSpacing(8);
        m_selectionRow = new QWidget(m_pageArea);
        auto* selection = new QHBoxLayout(m_selectionRow);
        selection->setContentsMargins(0, 0, 0, 0);
        const QFont digits = PDFWorkbenchStyle::caption();
        m_selectionText = PDFWorkbenchStyle::label(QString(), digits, PDFWorkbenchStyle::secondary(), m_selectionRow);
        selection->addWidget(m_selectionText);
        selection->addSpacing(4);
        selection->addStretch(1);
        m_selectionMenu = new QToolButton(m_selectionRow);
        m_selectionMenu->setText(tr("Selection"));
        m_selectionMenu->setFont(PDFWorkbenchStyle::caption());
        m_selectionMenu->setAutoRaise(true);
        // A plain press opens the menu, as the button has no action of its own.
        m_selectionMenu->setPopupMode(QToolButton::InstantPopup);
        m_selectionMenu->setAccessibleName(tr("Page selection"));
        auto* menu = new QMenu(m_selectionMenu);
        menu->addAction(tr("Select all"), this, &PDFWorkbenchWorkspace::selectAll);
        menu->addAction(tr("Deselect all"), this, &PDFWorkbenchWorkspace::deselectAll);
        m_selectionMenu->setMenu(menu);
        InkWashButtonLook::apply(m_selectionMenu);
        selection->addWidget(m_selectionMenu);
        area->addWidget(m_selectionRow);

        // Must exist before the pageAction() calls below, which make their buttons children of it.
        // follow() disables this one widget to disable all the page buttons at once.
        m_pageActions = new QWidget(m_pageArea);
        auto* actions = new QHBoxLayout(m_pageActions);
        actions->setContentsMargins(0, 0, 0, 0);
        actions->setSpacing(6);
        m_moveUp = pageAction(tr("Move selected pages up"), QStringLiteral("arrow.up"),
                              [this] { editAssembly([](PDFWorkbenchAssembly& a) { a.moveSelected(true); }); });
        m_moveDown = pageAction(tr("Move selected pages down"), QStringLiteral("arrow.down"),
                                [this] { editAssembly([](PDFWorkbenchAssembly& a) { a.moveSelected(false); }); });
        // Made without pageAction() because it carries a text. follow() may replace it with a
        // prominent copy, so a change to this wiring has to be made there too.
        m_rotate = new PDFWorkbenchButton(appearance, tr("Rotate"), false, m_pageActions);
        m_rotate->setToolTip(tr("Rotate selected pages clockwise by 90°"));
        m_rotate->setAccessibleName(tr("Rotate selected pages clockwise by 90 degrees"));
        connect(m_rotate, &QAbstractButton::clicked, this,
                [this] { editAssembly([](PDFWorkbenchAssembly& a) { a.rotateSelected(); }); });
        // Removal is a call on the model itself, not an edit of a copied assembly as moving and
        // rotating are.
        m_remove = pageAction(tr("Remove selected pages"), QStringLiteral("minus.circle"),
                              [this] { m_model.removeSelected(); });
        // pageAction() only makes the buttons; their places in the row are set here.
        actions->addWidget(m_moveUp);
        actions->addWidget(m_moveDown);
        actions->addWidget(m_rotate);
        actions->addStretch(1);
        actions->addWidget(m_remove);
        area->addWidget(m_pageActions);

        auto* bed = new Bed(QColor::fromRgbF(0, 0, 0, 0.2f), 14, false, m_pageArea);
        auto* bedLayout = new QVBoxLayout(bed);
        bedLayout->setContentsMargins(0, 0, 0, 0);
        m_list = new QListWidget(bed);
        m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        m_list->setFrameShape(QFrame::NoFrame);
        // Rows cannot be dragged, so the list never gets an order of its own. Pages move through
        // the assembly, and syncList() then shows the new order.
        m_list->setDragDropMode(QAbstractItemView::NoDragDrop);
        m_list->setContextMenuPolicy(Qt::NoContextMenu);
        m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        // The bed shows through; a selected row is tinted with the accent.
        QPalette listPalette = m_list->palette();
        // Works together with the viewport's auto fill being switched off below: a filled base or
        // viewport would cover the bed.
        listPalette.setColor(QPalette::Base, Qt::transparent);
        QColor tint = PDFWorkbenchStyle::accent();
        tint.setAlphaF(0.22f);
        listPalette.setColor(QPalette::Highlight, tint);
        listPalette.setColor(QPalette::HighlightedText, Qt::white);
        listPalette.setColor(QPalette::Text, Qt::white);
        m_list->setPalette(listPalette);
        m_list->viewport()->setAutoFillBackground(false);
        m_list->setAccessibleName(tr("PDF pages in output order"));
        m_list->setToolTip(tr("Pages export top to bottom. Ctrl+click or Shift+click to select multiple pages."));
        connect(m_list, &QListWidget::itemSelectionChanged, this, &PDFWorkbenchWorkspace::listSelectionChanged);
        bedLayout->addWidget(m_list);
        area->addWidget(bed, 1);
    }
    m_content->addWidget(m_pageArea);
    body->addWidget(m_content, 1);

    m_exportButton = new PDFWorkbenchButton(appearance, QString(), true, this);
    m_exportButton->setMinimumHeight(24);
    m_exportButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_exportButton->setToolTip(tr("Export selected pages in the order shown as a new PDF"));
    connect(m_exportButton, &QAbstractButton::clicked, this, [this] { m_export(); });
    body->addWidget(m_exportButton);

    // The keys work while the window is active wherever its focus is (an
    // export that ends moves the focus off the disabled button, out of
    // here); a hidden workspace's keys do nothing.
    auto* openShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_O), this);
    openShortcut->setContext(Qt::WindowShortcut);
    // Asks the button, not the model, so the conditions set in follow() hold for the key as well.
    // With 12 sources, for example, the button is off and the key does nothing.
    connect(openShortcut, &QShortcut::activated, this, [this] {
        if (m_add->isEnabled())
            m_importFiles();
    });
    auto* exportShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), this);
    exportShortcut->setContext(Qt::WindowShortcut);
    connect(exportShortcut, &QShortcut::activated, this, [this] {
        if (m_exportButton->isEnabled())
            m_export();
    });

    // Connected after all the parts are made, because follow() uses them without null checks.
    connect(&m_model, &PDFWorkbenchModel::assemblyChanged, this, &PDFWorkbenchWorkspace::follow);
    connect(&m_model, &PDFWorkbenchModel::sourcesChanged, this, &PDFWorkbenchWorkspace::follow);
    connect(&m_model, &PDFWorkbenchModel::isBusyChanged, this, &PDFWorkbenchWorkspace::follow);
    // Gives the first texts and, through follow(), the first counts, enabled states and rows,
    // without waiting for a signal from the model.
    setAction(action);
}

// Switching the action leaves the assembly alone, so page order and selection carry over. Only the
// texts and the look of the rotate button depend on the action.
void PDFWorkbenchWorkspace::setAction(PDFWorkbenchAction action)
{
    m_action = action;
    m_titleIcon->setSymbol(symbol(action));
    m_title->setText(title(action));
    m_hint->setText(hint(action));
    // Needed here because a change of action sends no model signal, and the rotate button's
    // prominence is settled in follow().
    follow();
}

// Makes an icon-only button. With no text on it, the title serves as both the tooltip and the name
// a screen reader speaks. The caller adds it to the layout.
PDFWorkbenchButton* PDFWorkbenchWorkspace::pageAction(const QString& title, const QString& symbol,
                                                      std::function<void()> action)
{
    auto* button = new PDFWorkbenchButton(m_appearance, QString(), false, m_pageActions);
    button->setSymbol(symbol, 14);
    button->setToolTip(title);
    button->setAccessibleName(title);
    connect(button, &QAbstractButton::clicked, this, std::move(action));
    return button;
}

void PDFWorkbenchWorkspace::editAssembly(const std::function<void(PDFWorkbenchAssembly&)>& edit)
{
    // Checked again at the press: an operation may have started meanwhile.
    if (m_model.isBusy())
        return;
    // The edit works on a copy that is handed back whole, so the model gets one finished change
    // however many steps the edit takes. The edit runs before this method returns and is not kept.
    PDFWorkbenchAssembly assembly = m_model.assembly();
    edit(assembly);
    m_model.setAssembly(std::move(assembly));
}

void PDFWorkbenchWorkspace::selectAll()
{
    // Selection is a set of page ids, not of rows, which is why it stays with its pages when they
    // move. Clearing first leaves exactly the ids of the current pages.
    PDFWorkbenchAssembly assembly = m_model.assembly();
    assembly.selection.clear();
    for (const PDFWorkbenchPage& page : assembly.pages)
        assembly.selection.insert(page.id);
    m_model.setAssembly(std::move(assembly));
}

void PDFWorkbenchWorkspace::deselectAll()
{
    PDFWorkbenchAssembly assembly = m_model.assembly();
    assembly.selection.clear();
    m_model.setAssembly(std::move(assembly));
}

// Recomputes everything from the model, whichever signal came, so it may be called at any time and
// repeatedly.
void PDFWorkbenchWorkspace::follow()
{
    const PDFWorkbenchAssembly& assembly = m_model.assembly();
    const bool busy = m_model.isBusy();
    const qsizetype exportCount = assembly.selection.size();
    // Adding is possible up to the 11th source and goes off at 12. Ctrl+O is bound by the same
    // limit through this button.
    m_add->setEnabled(!busy && m_model.sources().size() < 12);
    m_emptyAdd->setEnabled(!busy);
    m_content->setCurrentWidget(assembly.pages.isEmpty() ? m_empty : m_pageArea);
    m_selectionRow->setEnabled(!busy);
    m_selectionText->setText(QStringLiteral("%1 of %2 selected").arg(exportCount).arg(assembly.pages.size()));
    // Moving, rotating and removing act on selected pages, so with an empty selection the whole
    // row is off.
    m_pageActions->setEnabled(!busy && !assembly.selection.isEmpty());
    m_list->setEnabled(!busy);
    // A prominent look is given when a button is constructed, so a change of look means a new
    // button. The flag differs only after m_action has changed, and setAction() calls here at
    // once, so a press on the rotate button does not lead to its own deletion.
    if (m_rotate->style().prominent != (m_action == PDFWorkbenchAction::rotate)) {
        auto* layout = static_cast<QHBoxLayout*>(m_pageActions->layout());
        auto* rotate = new PDFWorkbenchButton(m_appearance, tr("Rotate"), m_action == PDFWorkbenchAction::rotate,
                                              m_pageActions);
        // Copied from the old button, which must therefore still exist at this point.
        rotate->setToolTip(m_rotate->toolTip());
        rotate->setAccessibleName(m_rotate->accessibleName());
        // The old button's connection goes away with it, so the new one needs its own.
        connect(rotate, &QAbstractButton::clicked, this,
                [this] { editAssembly([](PDFWorkbenchAssembly& a) { a.rotateSelected(); }); });
        // replaceWidget() keeps the place in the row and returns the old layout item, which the
        // caller then owns. Deleting that item does not delete the widget in it, hence the
        // separate delete below.
        delete layout->replaceWidget(m_rotate, rotate);
        delete m_rotate;
        m_rotate = rotate;
    }
    // Set after the possible replacement, since a new button comes without a symbol.
    m_rotate->setSymbol(QStringLiteral("arrow.clockwise"), 14);
    m_exportButton->setText(tr("Export selected…") + QStringLiteral("   ") + QString::number(exportCount));
    m_exportButton->setSymbol(QStringLiteral("square.and.arrow.up"), 15);
    m_exportButton->setEnabled(!busy && !assembly.selection.isEmpty());
    m_exportButton->setAccessibleName(QStringLiteral("Export %1 selected pages as a new PDF").arg(exportCount));
    syncList();
}

void PDFWorkbenchWorkspace::syncList()
{
    const PDFWorkbenchAssembly& assembly = m_model.assembly();
    // Clearing the list and setSelected() can both emit itemSelectionChanged. Without the flag,
    // listSelectionChanged() would write a half-matched selection back to the model and lose the
    // rest of it.
    m_syncing = true;
    // Compares ids position by position and stops at the first difference. With rows A, B, C and
    // pages B, A, C it fails at index 0 and the list is rebuilt; a rotation or a new selection
    // leaves the ids equal and the rows are kept.
    bool sameOrder = m_list->count() == assembly.pages.size();
    for (int i = 0; sameOrder && i < m_list->count(); ++i)
        sameOrder = m_list->item(i)->data(Qt::UserRole).toUuid() == assembly.pages[i].id;
    if (!sameOrder) {
        m_list->clear();
        for (qsizetype i = 0; i < assembly.pages.size(); ++i) {
            const PDFWorkbenchPage& page = assembly.pages[i];
            auto* item = new QListWidgetItem(m_list);
            // The id ties a row to its page; the order check above and both directions of the
            // selection read it back.
            item->setData(Qt::UserRole, page.id);
            // Positions are counted from 1 in the rows, from 0 in the assembly.
            auto* row = new PDFWorkbenchPageRow(m_model, page, i + 1);
            // The row and its insets: 3 above and below, 6 at the sides.
            row->setContentsMargins(6, 3, 6, 3);
            // The list takes the row height from the item, not from the widget set on it. Of the
            // 66, the insets take 3 + 3 and leave 60 for the row's content.
            item->setSizeHint(QSize(0, 66));
            m_list->setItemWidget(item, row);
        }
    } else {
        // Same pages in the same order: the widgets stay and only take the new page values, which
        // avoids rebuilding the list for each click on a row.
        for (int i = 0; i < m_list->count(); ++i) {
            if (auto* row = qobject_cast<PDFWorkbenchPageRow*>(m_list->itemWidget(m_list->item(i))))
                row->setPage(assembly.pages[i], i + 1);
        }
    }
    // A screen reader walks the list's items, never the widgets drawn in
    // them: each item speaks its row's label.
    for (int i = 0; i < m_list->count(); ++i) {
        // Comes after the rows are made or updated, so that the name read here is the current one.
        if (QWidget* row = m_list->itemWidget(m_list->item(i)))
            m_list->item(i)->setData(Qt::AccessibleTextRole, row->accessibleName());
    }
    // Done after a rebuild too, as new items start unselected. Each item is set either way, so
    // rows that have left the selection are cleared as well.
    for (int i = 0; i < m_list->count(); ++i) {
        QListWidgetItem* item = m_list->item(i);
        item->setSelected(assembly.selection.contains(item->data(Qt::UserRole).toUuid()));
    }
    m_syncing = false;
}

// Carries the user's selection from the list to the model, replacing the old set. If the model
// then reports a change, syncList() selects the same rows again under the flag, and the circle
// ends there.
void PDFWorkbenchWorkspace::listSelectionChanged()
{
    if (m_syncing)
        return;
    PDFWorkbenchAssembly assembly = m_model.assembly();
    assembly.selection.clear();
    for (QListWidgetItem* item : m_list->selectedItems())
        assembly.selection.insert(item->data(Qt::UserRole).toUuid());
    m_model.setAssembly(std::move(assembly));
}

} // namespace pierlane
