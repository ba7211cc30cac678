#include "clipboard/views/ClipboardManagerView.h"

#include <QLabel>
#include <QVBoxLayout>

namespace pierlane {

namespace {

QLabel* line(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    // Text only: presses reach whatever lies beneath.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

ClipboardManagerView::ClipboardManagerView(ClipboardManagerService& service, std::optional<QUuid> selectedID,
                                           QWidget* parent)
    : QWidget(parent)
    , m_service(service)
    , m_selectedID(selectedID)
{
    setObjectName(QStringLiteral("PierLane.ClipboardManager.View"));
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(line(unavailableText(), this));
    m_count = line(QString(), this);
    m_count->setObjectName(QStringLiteral("PierLane.ClipboardManager.View.Count"));
    layout->addWidget(m_count);
    layout->addStretch();
    connect(&m_service, &ClipboardManagerService::itemsChanged, this, &ClipboardManagerView::showCount);
    showCount();
}

QString ClipboardManagerView::unavailableText()
{
    return QStringLiteral("Clipboard history is not available yet");
}

QString ClipboardManagerView::itemCountText(qsizetype count)
{
    if (count == 0)
        return QStringLiteral("No items");
    if (count == 1)
        return QStringLiteral("1 item");
    return QStringLiteral("%1 items").arg(count);
}

void ClipboardManagerView::showCount()
{
    m_count->setText(itemCountText(m_service.items().size()));
}

} // namespace pierlane
