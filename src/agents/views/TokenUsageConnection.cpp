#include "agents/views/TokenUsageConnection.h"

#include "agents/TokenUsageService.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace pierlane {

namespace {

QLabel* secondaryText(const QString& text, int pixelSize, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
    QPalette p = label->palette();
    QColor ink = p.color(QPalette::WindowText);
    ink.setAlphaF(ink.alphaF() * 0.6f);
    p.setColor(QPalette::WindowText, ink);
    label->setPalette(p);
    return label;
}

} // namespace

TokenUsageConnection::TokenUsageConnection(TokenUsageService* service, bool preview, AgentActivityService* activity,
                                           std::function<void()> openInNotch, QWidget* parent)
    : QWidget(parent)
    , m_service(service)
    , m_preview(preview)
    , m_activity(activity)
    , m_openInNotchAction(std::move(openInNotch))
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);

    auto* header = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Agents"), this);
    QFont titleFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    titleFont.setPixelSize(14);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    header->addWidget(title);
    header->addStretch(1);
    m_mode = secondaryText(QString(), 9, this);
    QFont modeFont = m_mode->font();
    modeFont.setWeight(QFont::DemiBold);
    modeFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    m_mode->setFont(modeFont);
    header->addWidget(m_mode);
    stack->addLayout(header);

    stack->addWidget(secondaryText(QStringLiteral("Recent local sessions, grouped by app"), 11, this));

    if (m_openInNotchAction) {
        m_openInNotch = new QPushButton(QStringLiteral("[↑] Open in notch"), this);
        QFont buttonFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        buttonFont.setPixelSize(10);
        m_openInNotch->setFont(buttonFont);
        m_openInNotch->setAccessibleName(QStringLiteral("Open Agents in notch"));
        m_openInNotch->setFlat(true);
        connect(m_openInNotch, &QPushButton::clicked, this, [this] { m_openInNotchAction(); });
        stack->addWidget(m_openInNotch, 0, Qt::AlignLeft);
    }
    stack->addWidget(secondaryText(QStringLiteral("Local logs · reads pause while hidden"), 10, this));

    connect(m_service, &TokenUsageService::automaticChanged, this, &TokenUsageConnection::update);
    update();
}

void TokenUsageConnection::update()
{
    m_mode->setText(m_service->automatic() ? QStringLiteral("AUTOMATIC") : QStringLiteral("MANUAL SOURCE"));
}

} // namespace pierlane
