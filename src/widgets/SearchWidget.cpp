/*
 * Lays out a row of glass, query slot and round button, and swaps the middle piece as the
 * environment moves in and out of a still picture. The constructor places the outer two once;
 * buildQuery() then fills the slot between them with either the live search field or a plain
 * label. setEnvironment() runs it again only when the snapshot flag flips, so a change of
 * appearance keeps the field that is there. At most one of the two middle pieces exists at a time.
 */
#include "widgets/SearchWidget.h"

#include "dock/model/DockStore.h"
#include "dock/services/DockUtilityServices.h"
#include "widgets/utility/WebSearchService.h"
#include "widgets/kit/CircularControl.h"
#include "widgets/DockSearchField.h"
#include "widgets/kit/SymbolCatalog.h"
#include "widgets/kit/WidgetStyle.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>

namespace pierlane {

namespace {

// The magnifying glass at 14 points in the secondary colour.
class SearchGlass : public QWidget {
public:
    explicit SearchGlass(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(16, 16);
        // Clicks on the glass go to the widget beneath it instead of ending here.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        SymbolCatalog::paint(painter, QRectF(rect()), QStringLiteral("magnifyingglass"), 14, WidgetStyle::secondary(true));
    }
};

} // namespace

SearchWidget::SearchWidget(DockStore& store, WebSearchService* webSearch, AppNotifications& notifications,
                           const WidgetMetrics& metrics, const WidgetEnvironment& environment, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_webSearch(webSearch)
    , m_notifications(notifications)
    , m_metrics(metrics)
    , m_environment(environment)
{
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(10);
    m_glass = new SearchGlass(this);
    m_layout->addWidget(m_glass, 0, Qt::AlignVCenter);
    // The button's action holds weak pointers, so a click after the store or the service has gone
    // does nothing. A null `webSearch` leaves the button without effect in the same way.
    QPointer<DockStore> weakStore(&store);
    QPointer<WebSearchService> weakSearch(webSearch);
    m_go = new CircularControl(QStringLiteral("arrow.right"), goLabel, WidgetStyle::primary(true), false,
                               goDiameter(metrics.height), false, false, std::nullopt, [weakStore, weakSearch] {
                                   if (weakStore && weakSearch)
                                       DockUtilityServices::searchWeb(*weakSearch, *weakStore);
                               },
                               this);
    m_go->setEnvironment(environment);
    m_layout->addWidget(m_go, 0, Qt::AlignVCenter);
    // The glass is at layout index 0 and the button at 1 by now, so a piece inserted at 1 lands
    // between them.
    buildQuery();
}

double SearchWidget::goDiameter(double metricsHeight)
{
    return metricsHeight < 70 ? 26 : 30;
}

void SearchWidget::setEnvironment(const WidgetEnvironment& environment)
{
    if (environment == m_environment)
        return;
    // Compared before m_environment is overwritten, while buildQuery() has to run after it, since
    // it reads the new flag from there.
    const bool stillChanged = environment.widgetSnapshot != m_environment.widgetSnapshot;
    m_environment = environment;
    m_go->setEnvironment(environment);
    // A rebuild already hands the appearance to a new field. The label needs no update, as its
    // colour does not depend on the environment.
    if (stillChanged)
        buildQuery();
    else if (m_field)
        m_field->setDarkAppearance(environment.darkAppearance);
}

void SearchWidget::buildQuery()
{
    // The field goes away with its hold on the dock; the placeholder text
    // takes its place in a still picture, and back.
    delete m_field;
    // Cleared at once because only one branch below assigns it again; otherwise field() would
    // return a deleted widget and the next rebuild would delete it twice.
    m_field = nullptr;
    delete m_placeholder;
    m_placeholder = nullptr;
    if (m_environment.widgetSnapshot) {
        m_placeholder = new QLabel(DockSearchField::webSearchPlaceholder, this);
        QFont font = QApplication::font();
        font.setPixelSize(12);
        m_placeholder->setFont(font);
        QPalette palette = m_placeholder->palette();
        palette.setColor(QPalette::WindowText, WidgetStyle::secondary(true));
        m_placeholder->setPalette(palette);
        m_placeholder->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
        // Stretch 1 gives the label the width that the glass and the button leave, which keeps the
        // button at the right end.
        m_layout->insertWidget(1, m_placeholder, 1);
    } else {
        m_field = DockSearchField::webSearch(m_store, m_webSearch, m_notifications, this);
        m_field->setFixedHeight(20);
        m_field->setDarkAppearance(m_environment.darkAppearance);
        m_layout->insertWidget(1, m_field, 1, Qt::AlignVCenter);
    }
}

} // namespace pierlane
