#include "clipboard/notch/NotchClipboardContent.h"

#include "clipboard/views/ClipboardManagerView.h"

#include <QLabel>
#include <QVBoxLayout>

namespace pierlane {

namespace {

QLabel* line(const QString& text, int pixelSize, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Medium);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    // The notch's secondary text: white at two thirds.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgbF(1, 1, 1, 0.66f));
    label->setPalette(palette);
    label->setAttribute(Qt::WA_TranslucentBackground);
    // Text only: presses reach the notch surface beneath.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

NotchClipboardContent::NotchClipboardContent(ClipboardManagerService& service, bool preview, Navigate navigate,
                                             std::function<void()> collapse, std::function<void()> openLibrary,
                                             QWidget* parent)
    : QWidget(parent)
    , m_service(service)
    , m_preview(preview)
    , m_navigate(std::move(navigate))
    , m_collapse(std::move(collapse))
    , m_openLibrary(std::move(openLibrary))
{
    setObjectName(QStringLiteral("PierLane.Notch.Tab.Clipboard"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch();
    layout->addWidget(line(ClipboardManagerView::unavailableText(), 13, this));
    m_count = line(QString(), 11, this);
    m_count->setObjectName(QStringLiteral("PierLane.Notch.Tab.Clipboard.Count"));
    layout->addWidget(m_count);
    layout->addStretch();
    connect(&m_service, &ClipboardManagerService::itemsChanged, this, &NotchClipboardContent::showCount);
    showCount();
}

void NotchClipboardContent::showCount()
{
    m_count->setText(ClipboardManagerView::itemCountText(m_service.items().size()));
}

} // namespace pierlane
