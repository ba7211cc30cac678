/*
 * Builds the whole widget tree once in the constructor, then keeps it current by reading the model
 * again whenever it signals. Four signals lead straight to refresh(), which sets texts, colours,
 * visibility and enabled states; itemsChanged first runs rebuildRows(), which throws the rows away
 * and makes new ones. Clicks travel the other way, to the model or to the two supplied actions,
 * and their handlers touch no widget themselves: what the user sees changes when the model signals
 * back.
 */
#include "tools/presentations/views/PresentationPDFView.h"

#include "tools/presentations/PresentationPDFModel.h"
#include "widgets/kit/AccessibilityHiding.h"
#include "widgets/kit/ActivitySpinner.h"
#include "widgets/kit/CompanionControlStyle.h"
#include "widgets/kit/DeskToolActionStyle.h"
#include "widgets/kit/DeskToolBackdrop.h"
#include "widgets/kit/DeskToolParts.h"
#include "widgets/kit/DeskToolStyle.h"
#include "widgets/kit/ElidedLabel.h"
#include "widgets/kit/SymbolCatalog.h"
#include "platform/SystemAppearance.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace pierlane {

namespace {

using Kind = PresentationPDFItem::State::Kind;

// Made without a parent; the layout it is added to hands it to the widget that layout serves.
QLabel* label(const QString& text, const QFont& font, const QColor& colour)
{
    auto* label = new QLabel(text);
    label->setFont(font);
    DeskToolParts::setTextColour(label, colour);
    return label;
}

QLabel* symbol(const QString& name, int size, const QColor& ink)
{
    auto* view = new QLabel;
    view->setPixmap(SymbolCatalog::pixmap(name, size, ink));
    view->setFixedSize(size, size);
    // Decoration: the text beside it says the same.
    hideFromAccessibility(view);
    return view;
}

// The rule is held to one pixel in height, so the column layout can stretch it sideways only.
QWidget* divider()
{
    QWidget* line = DeskToolParts::rule(nullptr);
    line->setFixedHeight(1);
    return line;
}

} // namespace

// The switch names its kinds without a default, so a compiler that warns about unhandled
// enumerators can point here when a kind is added; until then such a kind gets an empty line. An
// exported item whose output is /out/Talk.pdf reads "Saved · Talk.pdf", without the folder. A
// failed item shows the model's message word for word.
QString PresentationPDFView::detail(const PresentationPDFItem& item)
{
    switch (item.state.kind) {
    case Kind::ready:
        return QStringLiteral("Ready");
    case Kind::exporting:
        return QStringLiteral("Exporting a private copy\u2026");
    case Kind::exported:
        return QStringLiteral("Saved \u00B7 ") + item.state.output.fileName();
    case Kind::failed:
        return item.state.message;
    case Kind::cancelled:
        return QStringLiteral("Cancelled \u00B7 retry when ready");
    }
    return {};
}

PresentationPDFView::PresentationPDFView(PresentationPDFModel& model, Actions actions, SystemAppearance& appearance,
                                         QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_actions(std::move(actions))
    , m_appearance(appearance)
{
    setObjectName(QStringLiteral("PierLane.PresentationPDF"));
    // Child widgets inherit these two roles unless they set their own, so text that gets no
    // explicit colour still follows the tool's style.
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, DeskToolStyle::primary());
    palette.setColor(QPalette::ButtonText, DeskToolStyle::primary());
    setPalette(palette);
    // Wraps an action for a button. The std::function is copied into the handler, and an empty one
    // turns the click into a no-op instead of throwing std::bad_function_call.
    const auto choose = [](const std::function<void()>& action) {
        return [action] {
            if (action)
                action();
        };
    };

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Header.
    auto* header = new QHBoxLayout;
    header->setContentsMargins(20, 20, 20, 20);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(5);
    titles->addWidget(label(QStringLiteral("Presentations to PDF"), DeskToolStyle::title(), DeskToolStyle::primary()));
    titles->addWidget(label(QStringLiteral("Export with LibreOffice. Keep your originals."),
                            DeskToolStyle::body(), DeskToolStyle::secondary()));
    header->addLayout(titles);
    header->addStretch(1);
    m_addFiles = DeskToolParts::plainButton(QStringLiteral("Add files\u2026"), {}, nullptr);
    // The platform's usual Open shortcut presses this button, so it takes the same path as a
    // click.
    m_addFiles->setShortcut(QKeySequence::Open);
    connect(m_addFiles, &QAbstractButton::clicked, this, choose(m_actions.chooseFiles));
    header->addWidget(m_addFiles, 0, Qt::AlignTop);
    column->addLayout(header);
    column->addWidget(divider());

    // The file area: an invitation, or the rows.
    auto* area = new QWidget;
    // Without its own fill the area would show the backdrop that paintEvent() draws behind the
    // whole view.
    area->setAutoFillBackground(true);
    area->setPalette([&] {
        QPalette canvas = area->palette();
        canvas.setColor(QPalette::Window, DeskToolStyle::canvas());
        return canvas;
    }());
    m_fileArea = new QStackedLayout(area);
    auto* empty = new QWidget;
    auto* invitation = new QVBoxLayout(empty);
    invitation->setSpacing(10);
    invitation->addStretch(1);
    invitation->addWidget(symbol(QStringLiteral("doc.richtext"), 28, DeskToolStyle::secondary()), 0, Qt::AlignHCenter);
    invitation->addWidget(label(QStringLiteral("Choose your presentations"), DeskToolStyle::heading(),
                                DeskToolStyle::primary()),
                          0, Qt::AlignHCenter);
    invitation->addWidget(label(QStringLiteral("Up to 12 PPT or PPTX files, 64 MB each."), DeskToolStyle::body(),
                                DeskToolStyle::secondary()),
                          0, Qt::AlignHCenter);
    CompanionButton* chooseFiles = DeskToolParts::plainButton(QStringLiteral("Choose files\u2026"), {}, nullptr);
    connect(chooseFiles, &QAbstractButton::clicked, this, choose(m_actions.chooseFiles));
    invitation->addWidget(chooseFiles, 0, Qt::AlignHCenter);
    invitation->addStretch(1);
    // Page order matters: this invitation is index 0 and the scroll area added below is index 1,
    // and rebuildRows() picks between them by number.
    m_fileArea->addWidget(empty);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The viewport paints nothing of its own, which leaves the area's canvas colour visible around
    // the rows.
    scroll->viewport()->setAutoFillBackground(false);
    // rebuildRows() fills this container through m_rowLayout, and refresh() searches it for the
    // remove buttons, so nothing else of type CompanionButton should be placed inside it.
    m_rows = new QWidget;
    m_rowLayout = new QVBoxLayout(m_rows);
    m_rowLayout->setContentsMargins(20, 6, 20, 6);
    m_rowLayout->setSpacing(0);
    scroll->setWidget(m_rows);
    m_fileArea->addWidget(scroll);
    column->addWidget(area, 1);
    column->addWidget(divider());

    // The destination bar.
    auto* destination = new QHBoxLayout;
    destination->setContentsMargins(20, 10, 20, 10);
    destination->setSpacing(10);
    destination->addWidget(symbol(QStringLiteral("folder"), 16, DeskToolStyle::secondary()));
    auto* folderColumn = new QVBoxLayout;
    folderColumn->setSpacing(3);
    folderColumn->addWidget(label(QStringLiteral("Output folder"), DeskToolStyle::caption(), DeskToolStyle::secondary()));
    auto* folderName = new ElidedLabel(Qt::ElideMiddle);
    folderName->setFont(DeskToolStyle::body());
    m_folderName = folderName;
    folderColumn->addWidget(m_folderName);
    destination->addLayout(folderColumn, 1);
    // Created without a caption because refresh() words it according to whether a destination is
    // set.
    m_chooseFolder = DeskToolParts::plainButton({}, {}, nullptr);
    connect(m_chooseFolder, &QAbstractButton::clicked, this, choose(m_actions.chooseFolder));
    destination->addWidget(m_chooseFolder);
    column->addLayout(destination);

    // The footer.
    auto* footer = new QVBoxLayout;
    footer->setContentsMargins(20, 14, 20, 14);
    footer->setSpacing(10);
    // Starts empty; the refresh() at the end of the constructor puts in the first text.
    m_status = label(QString(), DeskToolStyle::caption(), DeskToolStyle::secondary());
    m_status->setWordWrap(true);
    footer->addWidget(m_status);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_organize = DeskToolParts::plainButton(QStringLiteral("Organize PDFs"), {}, nullptr);
    connect(m_organize, &QAbstractButton::clicked, this, [this] { m_model.organizeCompleted(); });
    m_cancel = DeskToolParts::plainButton(QStringLiteral("Cancel"), {}, nullptr);
    // Escape belongs to this button, which refresh() shows only while an export runs.
    m_cancel->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(m_cancel, &QAbstractButton::clicked, this, [this] { m_model.cancel(); });
    m_retry = DeskToolParts::plainButton({}, {}, nullptr);
    // The flag tells the two exports apart: true here for the failed items, false for the main
    // export button.
    connect(m_retry, &QAbstractButton::clicked, this, [this] { m_model.exportItems(true); });
    m_export = new DeskToolActionButton(appearance, QStringLiteral("Export PDFs"), DeskToolActionStyle{true});
    connect(m_export, &QAbstractButton::clicked, this, [this] { m_model.exportItems(false); });
    // Return starts an export wherever the focus is in the window.
    auto* exportKey = new QShortcut(QKeySequence(Qt::Key_Return), this);
    connect(exportKey, &QShortcut::activated, this, [this] {
        // Both tests are needed. click() itself ignores a disabled button but not a hidden one,
        // and refresh() hides this button while the model is busy.
        if (m_export->isVisible() && m_export->isEnabled())
            m_export->click();
    });
    // The casts give the braced list a single element type; the export button's class differs from
    // that of the other three, so the loop could not deduce one.
    for (QAbstractButton* button : {static_cast<QAbstractButton*>(m_organize), static_cast<QAbstractButton*>(m_cancel),
                                    static_cast<QAbstractButton*>(m_retry), static_cast<QAbstractButton*>(m_export)})
        buttons->addWidget(button);
    buttons->addStretch(1);
    footer->addLayout(buttons);
    auto* note = label(QStringLiteral("LibreOffice does the export. Existing PDFs receive a new filename."),
                       DeskToolStyle::caption(), DeskToolStyle::secondary());
    note->setWordWrap(true);
    footer->addWidget(note);
    column->addLayout(footer);

    // Every one of these signals runs the full refresh(), so the order in which the model emits
    // them does not affect the final display.
    connect(&m_model, &PresentationPDFModel::destinationChanged, this, &PresentationPDFView::refresh);
    connect(&m_model, &PresentationPDFModel::isBusyChanged, this, &PresentationPDFView::refresh);
    connect(&m_model, &PresentationPDFModel::statusChanged, this, &PresentationPDFView::refresh);
    connect(&m_model, &PresentationPDFModel::errorMessageChanged, this, &PresentationPDFView::refresh);
    connect(&m_model, &PresentationPDFModel::itemsChanged, this, [this] {
        // Rows come first, because refresh() also sets the enabled state of the remove buttons
        // inside them.
        rebuildRows();
        refresh();
    });
    // The model outlives the view and may already hold items, a folder or a status, so the first
    // display cannot wait for a signal.
    rebuildRows();
    refresh();
}

// Empties the layout and builds one row per item in the model's order. Nothing is carried over
// from the old rows, so any state a row shows has to come from the item or the model.
void PresentationPDFView::rebuildRows()
{
    // takeAt(0) returns null once the layout is empty, which ends the loop. The trailing stretch
    // has no widget, and deleting its null pointer does nothing. Deleting a layout item does not
    // delete its widget, hence the two deletes.
    while (QLayoutItem* item = m_rowLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const bool busy = m_model.isBusy();
    for (const PresentationPDFItem& item : m_model.items()) {
        auto* row = new QWidget;
        // The item's id makes the object name distinct for each row, even when two files share a
        // name.
        row->setObjectName(QStringLiteral("PierLane.PresentationPDF.Row.") + item.id.toString(QUuid::WithoutBraces));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 5, 0, 5);
        line->setSpacing(10);
        const bool exported = item.state.kind == Kind::exported;
        QLabel* mark = exported ? symbol(QStringLiteral("checkmark.circle.fill"), 16, DeskToolStyle::accent())
                                : symbol(QStringLiteral("doc.richtext"), 16, DeskToolStyle::secondary());
        mark->setContentsMargins(0, 2, 0, 0);
        line->addWidget(mark, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(4);
        auto* name = new ElidedLabel(Qt::ElideMiddle);
        name->setText(item.name());
        name->setFont(DeskToolStyle::body());
        texts->addWidget(name);
        QLabel* detailLine = label(detail(item), DeskToolStyle::caption(), DeskToolStyle::secondary());
        detailLine->setWordWrap(true);
        texts->addWidget(detailLine);
        line->addLayout(texts, 1);
        line->addSpacing(8);
        // The item being exported gets a spinner in place of its remove button, so it cannot be
        // taken off the list from here while it is worked on.
        if (item.state.kind == Kind::exporting) {
            line->addWidget(new ActivitySpinner(m_appearance, row), 0, Qt::AlignTop);
        } else {
            auto* remove = new CompanionButton(m_appearance, CompanionControlStyle{false, DeskToolStyle::primary(), 4, {}});
            remove->setSymbol(QStringLiteral("xmark"));
            remove->setToolTip(QStringLiteral("Remove from this list"));
            remove->setAccessibleName(QStringLiteral("Remove ") + item.name());
            // Applies to every row, not just the one being exported: with three files and the
            // first one running, the other two show a disabled button.
            remove->setEnabled(!busy);
            // The handler keeps its own copy of the id. It runs long after this loop, when the
            // reference to the item may no longer be valid.
            const QUuid id = item.id;
            connect(remove, &QAbstractButton::clicked, this, [this, id] { m_model.remove(id); });
            line->addWidget(remove, 0, Qt::AlignTop);
        }
        m_rowLayout->addWidget(row);
        // Shown now rather than on the layout's next turn of the event loop,
        // so the list never draws a moment without its rows.
        row->show();
    }
    // Takes up the spare height so that a short list stays at the top. The next rebuild removes it
    // together with the rows.
    m_rowLayout->addStretch(1);
    m_fileArea->setCurrentIndex(m_model.items().isEmpty() ? 0 : 1);
}

// Sets everything outside the rows' texts from the model's present state. It keeps no memory of
// earlier calls, so running it more often than needed is harmless.
void PresentationPDFView::refresh()
{
    const bool busy = m_model.isBusy();
    m_addFiles->setEnabled(!busy);
    const std::optional<QUrl>& destination = m_model.destination();
    QString folder;
    if (destination) {
        // For /srv/Exports this gives "Exports". A path that ends in a slash, such as the root
        // "/", has an empty file name, and the full path is shown instead.
        folder = QFileInfo(destination->toLocalFile()).fileName();
        if (folder.isEmpty())
            folder = destination->toLocalFile();
    }
    m_folderName->setText(destination ? folder : QStringLiteral("Choose a folder before exporting"));
    m_chooseFolder->setText(destination ? QStringLiteral("Change\u2026") : QStringLiteral("Choose folder\u2026"));
    m_chooseFolder->setEnabled(!busy);

    const std::optional<QString>& error = m_model.errorMessage();
    // An error takes the place of the status line and is drawn in the stronger text colour; once
    // it is cleared, the ordinary status returns.
    const QString line = error ? *error : m_model.status();
    m_status->setText(line);
    DeskToolParts::setTextColour(m_status, error ? DeskToolStyle::primary() : DeskToolStyle::secondary());
    // The prefix tells a screen reader what the line is about. It has to be set again with each
    // new text, since an accessible name replaces the label's own text.
    m_status->setAccessibleName(QStringLiteral("Export status: ") + line);

    m_organize->setEnabled(!busy && !m_model.completedURLs().isEmpty());
    // Cancel is the opposite of Export and Retry: while busy only Cancel is visible, and when idle
    // it gives way to them.
    m_cancel->setVisible(busy);
    const int failed = m_model.failedCount();
    m_retry->setText(QStringLiteral("Retry failed (") + QString::number(failed) + QLatin1Char(')'));
    // With two failures and no export running the button reads "Retry failed (2)". With none it is
    // hidden, so the "(0)" in its text is never seen. It can be visible but disabled when no
    // destination is set.
    m_retry->setVisible(!busy && failed >= 1);
    m_retry->setEnabled(m_model.destination().has_value());
    m_export->setVisible(!busy);
    m_export->setEnabled(m_model.canExport());
    // Remove buttons follow the busy state without a rebuild of the rows.
    for (QAbstractButton* remove : m_rows->findChildren<CompanionButton*>())
        remove->setEnabled(!busy);
}

void PresentationPDFView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The transparency setting is read at each paint, so a repaint is enough to pick up a change.
    DeskToolBackdrop::paint(painter, rect(), m_appearance.reduceTransparency());
}

} // namespace pierlane
