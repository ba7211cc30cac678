#include "dock/view/CompanionQuickActionsPresentation.h"

#include "widgets/kit/SymbolCatalog.h"

#include <QEvent>
#include <QListWidget>
#include <QVBoxLayout>
#include <QWidget>

namespace pierlane {

CompanionQuickActionsPresentation::CompanionQuickActionsPresentation(
    DockStore* store, CompanionQuickActionsOrigin origin, QWidget* anchor,
    std::function<void(CompanionQuickAction)> selected)
    : QObject(anchor)
    , m_store(store)
    , m_origin(origin)
    , m_anchor(anchor)
    , m_selected(std::move(selected))
{
}

CompanionQuickActionsPresentation::~CompanionQuickActionsPresentation()
{
    delete m_palette;
}

void CompanionQuickActionsPresentation::buildPalette()
{
    m_palette = new QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint);
    m_palette->setObjectName(QStringLiteral("companion-quick-actions"));
    m_palette->setAttribute(Qt::WA_DeleteOnClose, false);
    QPalette dark = m_palette->palette();
    dark.setColor(QPalette::Window, QColor(30, 30, 32));
    dark.setColor(QPalette::Base, QColor(30, 30, 32));
    dark.setColor(QPalette::Text, QColor(255, 255, 255, 240));
    dark.setColor(QPalette::WindowText, QColor(255, 255, 255, 240));
    dark.setColor(QPalette::Highlight, QColor(255, 255, 255, 30));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    m_palette->setPalette(dark);

    auto* layout = new QVBoxLayout(m_palette);
    layout->setContentsMargins(6, 6, 6, 6);
    m_list = new QListWidget(m_palette);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setIconSize(QSize(14, 14));
    for (CompanionQuickAction action : availableQuickActions()) {
        auto* item = new QListWidgetItem(SymbolCatalog::icon(symbol(action), Qt::white, 14), title(action), m_list);
        item->setToolTip(detail(action));
        item->setData(Qt::UserRole, rawValue(action));
    }
    m_list->setFixedSize(260, m_list->sizeHintForRow(0) * m_list->count() + 4);
    layout->addWidget(m_list);

    connect(m_list, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        if (const auto action = fromRawValue<CompanionQuickAction>(item->data(Qt::UserRole).toString()))
            choose(*action);
    });
    connect(m_list, &QListWidget::itemClicked, m_list, &QListWidget::itemActivated);
    m_palette->installEventFilter(this);
}

void CompanionQuickActionsPresentation::setPresented(bool presented)
{
    if (presented == m_presented)
        return;
    m_presented = presented;
    if (presented) {
        if (!m_palette)
            buildPalette();
        if (m_anchor)
            m_palette->move(m_anchor->mapToGlobal(QPoint(0, m_anchor->height() + 4)));
        m_palette->show();
    } else if (m_palette) {
        m_palette->hide();
    }
    emit isPresentedChanged(m_presented);
}

void CompanionQuickActionsPresentation::choose(CompanionQuickAction action)
{
    // The selection may close the view the palette is attached to, and this
    // presentation with it: close first, then report.
    const auto selected = m_selected;
    setPresented(false);
    if (selected)
        selected(action);
}

bool CompanionQuickActionsPresentation::eventFilter(QObject* watched, QEvent* event)
{
    // A click outside closes the popup: the palette is then no longer presented.
    if (watched == m_palette && event->type() == QEvent::Hide && m_presented) {
        m_presented = false;
        emit isPresentedChanged(false);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace pierlane
