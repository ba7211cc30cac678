/*
 * Shows the model's files as rows and sends clicks on the move buttons back to the model. Control
 * runs in a circle: a click calls moveFile, and when the model emits filesChanged or phaseChanged,
 * follow() reads files and busy state again and refills the rows. A click therefore changes
 * nothing in the widgets directly. The accessors at the end read the row widgets, not the model,
 * so they report what was last presented.
 */
#include "tools/workflows/views/WendoTaskFileList.h"

#include "tools/workflows/WendoTaskModel.h"
#include "tools/workflows/views/WendoTaskLook.h"
#include "tools/workflows/views/WendoTaskRows.h"
#include "widgets/kit/DeskToolParts.h"
#include "widgets/kit/DeskToolStyle.h"
#include "widgets/kit/ElidedLabel.h"
#include "widgets/kit/PierLaneIcon.h"
#include "widgets/kit/SymbolCatalog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace pierlane {

// One line of the list. It is built empty and means nothing until present() fills it, and it can
// be filled again for another file. The widget pointers are public so that the list's accessors
// can read them.
class WendoTaskFileList::Row : public QWidget {
public:
    Row(WendoTaskModel& model, QWidget* parent)
        : QWidget(parent)
    {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 4, 0, 4);
        row->setSpacing(10);
        m_position = new QLabel(this);
        QFont digits = DeskToolStyle::body();
        m_position->setFont(digits);
        m_position->setFixedWidth(20);
        m_position->setAlignment(Qt::AlignCenter);
        DeskToolParts::setTextColour(m_position, WendoTaskLook::tertiary());
        row->addWidget(m_position);
        m_icon = new PierLaneIcon(QString(), 14, this);
        DeskToolParts::setTextColour(m_icon, DeskToolStyle::secondary());
        row->addWidget(m_icon);
        m_name = new ElidedLabel(Qt::ElideMiddle, this);
        // File names are arbitrary text; with automatic format detection a name containing markup
        // could be rendered as rich text.
        m_name->setTextFormat(Qt::PlainText);
        // Ignored drops the label's own width hint, so a long name is elided in the space left
        // over and does not force the window wider. The stretch of 1 below gives it that space.
        m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row->addWidget(m_name, 1);
        m_format = WendoTaskLook::label(QString(), DeskToolStyle::caption(), DeskToolStyle::secondary(), this);
        row->addWidget(m_format);
        m_up = moveButton(QStringLiteral("chevron.up"), QStringLiteral("Move up"));
        m_down = moveButton(QStringLiteral("chevron.down"), QStringLiteral("Move down"));
        row->addWidget(m_up);
        row->addWidget(m_down);
        // m_url is read at the click, not when connecting, so the button moves the file the row
        // shows at that moment. The model is captured by reference, which holds because it
        // outlives the list.
        connect(m_up, &QAbstractButton::clicked, this, [this, &model] { model.moveFile(m_url, -1); });
        connect(m_down, &QAbstractButton::clicked, this, [this, &model] { model.moveFile(m_url, +1); });
    }

    // Sets everything that depends on the file, its place or the busy state, so no value of a
    // previously shown file remains. `index` counts from 0 and `count` is the number of files in
    // the whole list.
    void present(const WendoTaskFile& file, qsizetype index, qsizetype count, bool busy)
    {
        m_url = file.url;
        const QString name = file.name();
        m_position->setText(QString::number(index + 1));
        m_icon->setSymbol(file.kind == WendoTaskFileKind::image ? QStringLiteral("photo") : QStringLiteral("doc"));
        m_name->setText(name);
        m_name->setAccessibleName(name);
        m_format->setText(file.format);
        // The tooltips are the same in each row, so the accessible names carry the file name to
        // let a screen reader tell the buttons apart.
        m_up->setAccessibleName(QStringLiteral("Move ") + name + QStringLiteral(" up"));
        m_down->setAccessibleName(QStringLiteral("Move ") + name + QStringLiteral(" down"));
        // The ends of the list cannot move outwards. With three files, index 0 has no up, and
        // index 2 has no down because 2 + 1 < 3 is false; a single file has neither. While busy
        // both are off.
        m_up->setEnabled(!busy && index > 0);
        m_down->setEnabled(!busy && index + 1 < count);
    }

    QLabel* m_position = nullptr;
    PierLaneIcon* m_icon = nullptr;
    ElidedLabel* m_name = nullptr;
    QLabel* m_format = nullptr;
    QToolButton* m_up = nullptr;
    QToolButton* m_down = nullptr;

private:
    QToolButton* moveButton(const QString& symbol, const QString& help)
    {
        auto* button = new QToolButton(this);
        button->setIcon(SymbolCatalog::icon(symbol, DeskToolStyle::primary(), 12));
        button->setIconSize(QSize(12, 12));
        button->setAutoRaise(true);
        button->setToolTip(help);
        button->setFixedSize(22, 22);
        return button;
    }

    // Identifies the file to the model when a button is clicked; a position could be out of date
    // after a reorder.
    QUrl m_url;
};

WendoTaskFileList::WendoTaskFileList(WendoTaskModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(10);
    m_header = WendoTaskLook::sectionTitle(QString(), this);
    m_header->setObjectName(QStringLiteral("wendo.files.header"));
    stack->addWidget(m_header);

    m_hint = new QWidget(this);
    m_hint->setObjectName(QStringLiteral("wendo.files.hint"));
    auto* hintRow = new QHBoxLayout(m_hint);
    hintRow->setContentsMargins(0, 24, 0, 24);
    hintRow->setSpacing(6);
    auto* hintIcon = new PierLaneIcon(QStringLiteral("doc.badge.plus"), 14, m_hint);
    DeskToolParts::setTextColour(hintIcon, DeskToolStyle::secondary());
    hintRow->addWidget(hintIcon);
    hintRow->addWidget(WendoTaskLook::label(QStringLiteral("Select images, PDFs, or presentations to get started."),
                                            DeskToolStyle::body(), DeskToolStyle::secondary(), m_hint));
    hintRow->addStretch(1);
    stack->addWidget(m_hint);

    m_rows = new QVBoxLayout;
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(10);
    stack->addLayout(m_rows);

    // The phase matters as well as the files, because the move buttons depend on isBusy(), which
    // is read afresh in follow().
    connect(&m_model, &WendoTaskModel::filesChanged, this, &WendoTaskFileList::follow);
    connect(&m_model, &WendoTaskModel::phaseChanged, this, &WendoTaskFileList::follow);
    // The signals report later changes only, so files already in the model need this first call.
    // It has to come last, since follow() uses the header, the hint and the row layout.
    follow();
}

void WendoTaskFileList::follow()
{
    const QList<WendoTaskFile>& files = m_model.files();
    // The 12 is literal text, to be kept equal to WendoTaskPolicy::maximumFiles.
    m_header->setText(QStringLiteral("FILES \u00B7 %1/12").arg(files.size()));
    m_hint->setVisible(files.isEmpty());
    // Has to come before the loop, which indexes m_rowWidgets by file and relies on one row per
    // file. The lambda supplies the rows that are lacking.
    WendoTaskRows::resize(m_rowWidgets, m_rows, files.size(), [this] { return new Row(m_model, this); });
    const bool busy = m_model.isBusy();
    for (qsizetype i = 0; i < files.size(); ++i)
        m_rowWidgets[i]->present(files[i], i, files.size(), busy);
}

int WendoTaskFileList::rowCount() const
{
    return int(m_rowWidgets.size());
}

// value() gives a null pointer for a negative or too large row, so a row that does not exist
// yields an empty string. The accessors below use the same test.
QString WendoTaskFileList::position(int row) const
{
    return m_rowWidgets.value(row) ? m_rowWidgets[row]->m_position->text() : QString();
}

QString WendoTaskFileList::name(int row) const
{
    return m_rowWidgets.value(row) ? m_rowWidgets[row]->m_name->text() : QString();
}

QString WendoTaskFileList::format(int row) const
{
    return m_rowWidgets.value(row) ? m_rowWidgets[row]->m_format->text() : QString();
}

QString WendoTaskFileList::symbol(int row) const
{
    return m_rowWidgets.value(row) ? m_rowWidgets[row]->m_icon->symbol() : QString();
}

// Null when there is no such row; callers have to check before using the button.
QAbstractButton* WendoTaskFileList::upButton(int row) const
{
    return m_rowWidgets.value(row) ? m_rowWidgets[row]->m_up : nullptr;
}

QAbstractButton* WendoTaskFileList::downButton(int row) const
{
    return m_rowWidgets.value(row) ? m_rowWidgets[row]->m_down : nullptr;
}

} // namespace pierlane
