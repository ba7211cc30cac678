/*
 * Lists saved files as rows that are reused from one call to the next. setResults first brings the
 * number of rows to the number of results, then has each row present the entry at its own index,
 * so the same row can stand for another file later. A click takes the path the row holds at that
 * moment and hands it to the section's FileReveal, if there is one.
 */
#include "tools/workflows/views/WendoTaskResults.h"

#include "platform/FileReveal.h"
#include "tools/workflows/views/WendoTaskLook.h"
#include "tools/workflows/views/WendoTaskRows.h"
#include "widgets/kit/CompanionControlStyle.h"
#include "widgets/kit/DeskToolParts.h"
#include "widgets/kit/DeskToolStyle.h"
#include "widgets/kit/ElidedLabel.h"
#include "widgets/kit/PierLaneIcon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace pierlane {

class WendoTaskResults::Row : public QWidget {
public:
    Row(WendoTaskResults& owner, QWidget* parent)
        : QWidget(parent)
    {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        auto* check = new PierLaneIcon(QStringLiteral("checkmark.circle.fill"), 14, this);
        DeskToolParts::setTextColour(check, DeskToolStyle::success());
        row->addWidget(check);
        m_name = new ElidedLabel(Qt::ElideMiddle, this);
        m_name->setTextFormat(Qt::PlainText);
        // Ignored width lets the name shrink below its full text, so a long one is elided in the
        // middle instead of widening the row.
        m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row->addWidget(m_name, 1);
        m_format = WendoTaskLook::label(QString(), DeskToolStyle::caption(), DeskToolStyle::secondary(), this);
        row->addWidget(m_format);
        m_reveal = DeskToolParts::plainButton(QStringLiteral("Show in Folder"), QString(), this);
        m_reveal->setFont(DeskToolStyle::caption());
        // Reads m_path at click time, since present may have replaced it. The owner is also the
        // row's parent, so the reference lasts as long as the row.
        connect(m_reveal, &QAbstractButton::clicked, this, [this, &owner] {
            if (owner.m_reveal)
                owner.m_reveal->reveal(m_path);
        });
        row->addWidget(m_reveal);
    }
    void present(const WendoTaskResult& result)
    {
        // toLocalFile gives an empty string for a URL that is not a local file.
        m_path = result.url.toLocalFile();
        m_name->setText(result.url.fileName());
        m_format->setText(result.format);
        m_reveal->setAccessibleName(QStringLiteral("Show ") + result.url.fileName() + QStringLiteral(" in Folder"));
    }

    ElidedLabel* m_name = nullptr;
    QLabel* m_format = nullptr;
    CompanionButton* m_reveal = nullptr;
    QString m_path;
};

WendoTaskResults::WendoTaskResults(FileReveal* reveal, QWidget* parent)
    : QWidget(parent)
    , m_reveal(reveal)
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(10);
    stack->addWidget(WendoTaskLook::sectionTitle(QStringLiteral("SAVED FILES"), this));
    m_rows = new QVBoxLayout;
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(10);
    stack->addLayout(m_rows);
}

void WendoTaskResults::setResults(const QList<WendoTaskResult>& results)
{
    m_results = results;
    // Must come before the loop, which indexes m_rowWidgets up to results.size(). Going from 3
    // results to 1 deletes the last two rows and refills the first.
    WendoTaskRows::resize(m_rowWidgets, m_rows, results.size(), [this] { return new Row(*this, this); });
    for (qsizetype i = 0; i < results.size(); ++i)
        m_rowWidgets[i]->present(results[i]);
}

int WendoTaskResults::rowCount() const
{
    return int(m_rowWidgets.size());
}

QString WendoTaskResults::name(int row) const
{
    // value() returns null for a negative or too large row, so such a row gives an empty string
    // instead of an access out of range.
    return m_rowWidgets.value(row) ? m_rowWidgets[row]->m_name->text() : QString();
}

QString WendoTaskResults::format(int row) const
{
    return m_rowWidgets.value(row) ? m_rowWidgets[row]->m_format->text() : QString();
}

QAbstractButton* WendoTaskResults::revealButton(int row) const
{
    return m_rowWidgets.value(row) ? m_rowWidgets[row]->m_reveal : nullptr;
}

} // namespace pierlane
