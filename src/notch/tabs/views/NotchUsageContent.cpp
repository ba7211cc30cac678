/*
 * Lays the whole page out anew from the service's current state instead of updating widgets in
 * place. Service signals, showing, hiding, and clicks on a card or the back button ask m_rebuild
 * for a new layout, and its callback build() makes the header, a scroll area and the action bar.
 * m_detailed picks what scrolls, the cards or the details page, and m_visible helps decide which
 * controls are enabled, so both are set before the rebuild that reads them. The agent list and the
 * sources popup outlive a rebuild: the first is moved from layout to layout, the second belongs to
 * the page itself.
 */
#include "notch/tabs/views/NotchUsageContent.h"

#include "agents/AgentActivityService.h"
#include "agents/TokenUsageAppSummary.h"
#include "agents/TokenUsageService.h"
#include "agents/views/AgentActivityList.h"
#include "agents/views/TokenUsageConnection.h"
#include "agents/views/TokenUsageProviderIcon.h"
#include "agents/views/TokenUsageSparkline.h"
#include "agents/NotchCompanionUsage.h"
#include "notch/tabs/NotchStyle.h"
#include "notch/tabs/views/NotchTabKit.h"
#include "platform/FileReveal.h"
#include "widgets/kit/PierLaneIcon.h"
#include "widgets/kit/SettingsButtonLook.h"
#include "widgets/kit/SettingsStyle.h"
#include "widgets/kit/WindowPlacement.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace pierlane {

namespace {

// Ink of the details page's status line when the state asks for attention.
const QColor usageOrange = QColor::fromRgbF(1.0f, 0.62f, 0.04f);

// Starts from the notch's own label and swaps the font family, so size, weight and colour stay as
// notchText set them. The style hint guides Qt's font matching where no family called "monospace"
// exists.
QLabel* usageMono(const QString& text, double size, QFont::Weight weight, const QColor& color, QWidget* parent)
{
    QLabel* label = notchText(text, size, weight, color, parent);
    QFont font = label->font();
    font.setStyleHint(QFont::Monospace);
    font.setFamily(QStringLiteral("monospace"));
    label->setFont(font);
    return label;
}

} // namespace

// Shortens a count to at most one decimal and a unit. 1500 / 1000 gives "1.5" and then "1.5k";
// 2,000,000 / 1,000,000 gives "2.0", trimmed to "2m". There is no unit above m, so 1,234,567,890
// stays in millions as "1234.6m".
QString NotchUsageContent::compactCount(qint64 count)
{
    // Small counts are shown whole. Negative values also leave here, with no unit.
    if (count <= 999)
        return QString::number(count);
    const bool thousands = count < 1'000'000;
    const double divisor = thousands ? 1000.0 : 1'000'000.0;
    // Always the full stop, whatever the locale, as in "1.5k".
    QString text = QString::number(double(count) / divisor, 'f', 1);
    // With exactly one decimal, ".0" can only be the end of the text, so "10.0" becomes "10" and
    // "10.5" is left as it is.
    text.remove(QStringLiteral(".0"));
    return text + (thousands ? QStringLiteral("k") : QStringLiteral("m"));
}

// Anything but claude reads as Codex, so a further provider would need a branch of its own.
QString NotchUsageContent::shortName(TokenUsageProvider provider)
{
    return provider == TokenUsageProvider::claude ? QStringLiteral("Claude") : QStringLiteral("Codex");
}

// The services and the appearance are kept as references or plain pointers and are not owned. The
// rebuild object is made last, but its callback first runs at now() in the body, when the members
// build() reads are set.
NotchUsageContent::NotchUsageContent(TokenUsageService& service, std::function<void()> connect,
                                     AgentActivityService* activity, SystemAppearance& appearance, FileReveal& reveal,
                                     QWidget* parent)
    : QWidget(parent)
    , m_service(service)
    , m_connect(std::move(connect))
    , m_activity(activity)
    , m_appearance(appearance)
    , m_reveal(reveal)
    , m_rebuild(new NotchRebuild(this, [this] { return build(); }))
{
    setObjectName(QStringLiteral("PierLane.Notch.Usage"));
    setAttribute(Qt::WA_TranslucentBackground);
    // A braced list of member pointers compiles only while these signals share one signature; one
    // with different arguments needs its own connect. A refresh that emits several of them in one
    // turn still costs a single rebuild.
    for (auto signal : {&TokenUsageService::sourceChanged, &TokenUsageService::snapshotChanged,
                        &TokenUsageService::appMetricsChanged, &TokenUsageService::selectedProviderChanged,
                        &TokenUsageService::isActiveChanged, &TokenUsageService::loadingChanged,
                        &TokenUsageService::freshnessChanged, &TokenUsageService::automaticChanged})
        QObject::connect(&m_service, signal, m_rebuild, &NotchRebuild::request);
    // Built at once, so the page has content and a size before it is first shown. m_visible is
    // still false here, so the cards, Source, Details and Refresh start disabled until showEvent
    // asks for another build.
    m_rebuild->now();
}

// Tells of the sources popup, not of the details page, which detailed() reports. The pointer is
// null until the popup is first opened.
bool NotchUsageContent::showingDetails() const
{
    return m_popup && m_popup->isVisible();
}

void NotchUsageContent::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The flag lets only a real change through: a repeated show event while the page is already
    // visible asks for no rebuild. The new layout is what enables the controls.
    if (!m_visible) {
        m_visible = true;
        m_rebuild->request();
    }
}

void NotchUsageContent::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // The counterpart of showEvent: the rebuild after hiding leaves the controls that test
    // m_visible disabled.
    if (m_visible) {
        m_visible = false;
        m_rebuild->request();
    }
}

// Makes one complete layout and hands it to m_rebuild, which puts it in place of the previous one.
// It reads the flags and the service but changes neither; the one thing carried over from the old
// layout is m_list.
QWidget* NotchUsageContent::build()
{
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    auto* header = new QHBoxLayout;
    if (m_detailed) {
        auto* back = new NotchPressButton(m_appearance, QStringLiteral("Overview"), QStringLiteral("chevron.left"), body);
        back->setFontSize(11);
        // Only the flag changes here. The clicked button is part of the layout being replaced, so
        // the new page has to wait for the next turn of the event loop.
        connect(back, &QAbstractButton::clicked, this, [this] {
            m_detailed = false;
            m_rebuild->request();
        });
        header->addWidget(back);
    } else {
        header->setSpacing(5);
        auto* icon = new PierLaneIcon(QStringLiteral("person.2"), 14, body);
        header->addWidget(icon);
        header->addWidget(notchText(QStringLiteral("Agents"), 11, QFont::DemiBold, Qt::white, body));
    }
    header->addStretch();
    if (m_service.loading())
        header->addWidget(notchText(QStringLiteral("…"), 11, QFont::Normal, NotchStyle::secondary(), body));
    QLabel* badge = usageMono(m_service.automatic() ? QStringLiteral("LOCAL / AUTO") : QStringLiteral("LOCAL / MANUAL"), 9,
                              QFont::Normal, NotchStyle::secondary(), body);
    badge->setObjectName(QStringLiteral("PierLane.Notch.Usage.Badge"));
    header->addWidget(badge);
    column->addLayout(header);

    auto* scroll = new QScrollArea(body);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Hidden bars still leave the content scrollable by wheel or touchpad.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setAttribute(Qt::WA_TranslucentBackground);
    // The viewport is a separate widget with a background fill of its own, so the scroll area's
    // translucency does not reach it and it is switched off here.
    scroll->viewport()->setAutoFillBackground(false);
    // Has no parent until setWidget() below gives it to the scroll area.
    auto* inner = new QWidget;
    inner->setAttribute(Qt::WA_TranslucentBackground);
    auto* content = new QVBoxLayout(inner);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(4);
    if (m_detailed) {
        content->addWidget(detailPage());
    } else {
        auto* cards = new QHBoxLayout;
        cards->setSpacing(10);
        for (const TokenUsageAppSummary& app : m_service.appMetrics())
            cards->addWidget(card(app), 1);
        content->addLayout(cards);
    }
    if (m_activity) {
        // Left empty on the overview, where the list is tied to no application; the details page
        // passes the selected one.
        std::optional<TokenUsageProvider> provider;
        if (m_detailed)
            provider = m_service.selectedProvider();
        // One list for the tab's life, moved into each new layout: it keeps
        // the selected session's reply field, what was typed there and the
        // host setup the user opened, which the cards' redraws must not close.
        if (m_list) {
            // Reparenting takes the list out of the old layout, so it does not go down with that
            // one. m_list is a QPointer: had the list been destroyed after all, it would read null
            // and a new one would be made.
            m_list->setParent(inner);
            m_list->setProvider(provider);
        } else {
            m_list = new AgentActivityList(m_activity, provider, true, inner);
        }
        content->addSpacing(4);
        content->addWidget(m_list);
        // setParent() hides a widget, so a list that was moved has to be shown again explicitly.
        m_list->show();
    }
    // Keeps the cards and the list at the top when they are shorter than the viewport.
    content->addStretch();
    // Done once the inner layout is filled, as QScrollArea expects; it takes ownership of the
    // widget.
    scroll->setWidget(inner);
    // The stretch gives all spare height to the scroll area, while the action bar below keeps its
    // fixed 20.
    column->addWidget(scroll, 1);
    column->addWidget(actions());
    return body;
}

// One application as a single large button: the button has no text of its own, and a layout of
// child widgets inside it forms the face. State and trend are worked out for the moment of
// building, so the card moves on with the next rebuild.
QWidget* NotchUsageContent::card(const TokenUsageAppSummary& app)
{
    const NotchCompanionUsage::State state = NotchCompanionUsage::state(
        app, m_service.automatic(), m_service.isActive(), m_service.loading(), QDateTime::currentDateTimeUtc());
    const QString fullName = NotchCompanionUsage::providerName(app.provider);
    auto* button = new NotchPressButton(m_appearance, QString());
    button->setObjectName(QStringLiteral("PierLane.Notch.Usage.Card.") + fullName);
    button->setFill(NotchStyle::control(), 12);
    auto* box = new QVBoxLayout(button);
    box->setContentsMargins(8, 8, 8, 8);
    box->setSpacing(6);
    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    top->addWidget(new TokenUsageProviderIcon(app.provider, 18, QImage(), button));
    top->addWidget(notchText(shortName(app.provider), 10, QFont::Medium, Qt::white, button));
    top->addStretch();
    // A reference into `app`, good for this call only, which is why the click handler below does
    // not capture it.
    const std::optional<TokenUsageCounts>& counts = app.snapshot.counts;
    top->addWidget(notchDigits(counts ? compactCount(counts->total) : QStringLiteral("—"), 10, QFont::Normal, Qt::white, button));
    box->addLayout(top);
    const std::vector<TokenUsageTrendPoint> trend = app.snapshot.trend(QDateTime::currentDateTimeUtc());
    // The middle row is the trend when there is one and otherwise the state's title, so a card
    // without data still says why.
    if (!trend.empty()) {
        auto* sparkline = new TokenUsageSparkline(trend, button);
        sparkline->setFixedHeight(23);
        box->addWidget(sparkline);
    } else {
        box->addWidget(notchText(state.title, 10, QFont::Normal, NotchStyle::secondary(), button));
    }
    box->addWidget(notchText(QStringLiteral("Observed usage · 24h"), 8, QFont::Normal, NotchStyle::faint(), button));
    // Without this the labels and icons would take the mouse themselves and clicks on them would
    // miss the button. It has to follow the last child added; findChildren() also reaches nested
    // ones.
    for (QWidget* child : button->findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The button's own text is empty, so its height is taken from the inner layout.
    button->setMinimumHeight(box->sizeHint().height());
    button->setToolTip(fullName + QStringLiteral(" · ") + state.title + QStringLiteral(" · open usage details"));
    // Read out with the exact number: 1500 is "1500 tokens" here while the face shows "1.5k".
    button->setAccessibleName(fullName + QStringLiteral(", ")
                              + (counts ? QString::number(counts->total) : QStringLiteral("unavailable"))
                              + QStringLiteral(" tokens"));
    // In manual mode a card opens only if its application has a source. With a log chosen for
    // Codex alone, the Claude card stays disabled.
    button->setEnabled(m_visible && (m_service.automatic() || app.source.has_value()));
    // Copied by value, because `app` is gone by the time of a click.
    const TokenUsageProvider provider = app.provider;
    // Selecting may itself lead to a rebuild request, which merges with the one made here. The
    // explicit request is still needed, as m_detailed has changed even when the provider was
    // already the selected one.
    connect(button, &QAbstractButton::clicked, this, [this, provider] {
        m_service.selectProvider(provider);
        m_detailed = true;
        m_rebuild->request();
    });
    return button;
}

// The page of the selected application. It is made without a parent; adding it to the layout in
// build() gives it one.
QWidget* NotchUsageContent::detailPage()
{
    // A local copy, so the reference to its counts below stays good for the whole function.
    const TokenUsageAppSummary app = m_service.selectedApp();
    const NotchCompanionUsage::State state = NotchCompanionUsage::state(
        app, m_service.automatic(), m_service.isActive(), m_service.loading(), QDateTime::currentDateTimeUtc());
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("PierLane.Notch.Usage.Detail"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);
    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    header->addWidget(new TokenUsageProviderIcon(app.provider, 22, QImage(), page));
    header->addWidget(notchText(NotchCompanionUsage::providerName(app.provider), 11, QFont::DemiBold, Qt::white, page));
    header->addStretch();
    const std::optional<TokenUsageCounts>& counts = app.snapshot.counts;
    // Written in full with the locale's grouping, unlike the card: 1234567 is "1,234,567" in an
    // English locale here and "1.2m" there.
    QLabel* total = usageMono(counts ? QLocale().toString(counts->total) : QStringLiteral("—"), 16, QFont::DemiBold,
                              Qt::white, page);
    total->setObjectName(QStringLiteral("PierLane.Notch.Usage.Total"));
    header->addWidget(total);
    header->addWidget(notchText(QStringLiteral("tokens"), 11, QFont::Normal, NotchStyle::secondary(), page));
    column->addLayout(header);
    // Without counts the split is left out altogether, and the dash above stands for the total.
    if (counts) {
        QLabel* split = usageMono(QStringLiteral("in ") + compactCount(counts->input) + QStringLiteral("  /  out ")
                                      + compactCount(counts->output) + QStringLiteral("  /  ") + app.snapshot.scope(),
                                  10, QFont::Normal, NotchStyle::secondary(), page);
        split->setObjectName(QStringLiteral("PierLane.Notch.Usage.Split"));
        column->addWidget(split);
    }
    const std::vector<TokenUsageTrendPoint> trend = app.snapshot.trend(QDateTime::currentDateTimeUtc());
    if (!trend.empty()) {
        auto* sparkline = new TokenUsageSparkline(trend, page);
        sparkline->setFixedHeight(20);
        column->addWidget(sparkline);
    }
    // Shown whether or not there is a trend, so an empty trend needs no replacement text here as
    // it does on the card. The longer explanation is in the tooltip.
    QLabel* status = notchText(state.title, 10, QFont::Normal, state.attention ? usageOrange : NotchStyle::secondary(), page);
    status->setToolTip(state.detail);
    column->addWidget(status);
    return page;
}

// The bar is made anew with each layout, so captions and enabled states follow the service through
// rebuilds alone.
QWidget* NotchUsageContent::actions()
{
    auto* bar = new QWidget;
    bar->setFixedHeight(20);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    // Every button of the bar goes through this, which keeps their size and parent the same.
    auto small = [this, bar](const QString& text) {
        auto* button = new NotchPressButton(m_appearance, text, QString(), bar);
        button->setFontSize(10);
        return button;
    };
    NotchPressButton* source = small(m_service.automatic() ? QStringLiteral("Automatic") : QStringLiteral("Source…"));
    source->setObjectName(QStringLiteral("PierLane.Notch.Usage.Source"));
    // A child of the button, so menu and button are destroyed together at a rebuild.
    auto* menu = new QMenu(source);
    menu->addAction(QStringLiteral("Find automatically"), this, [this] { m_service.useAutomaticSource(); });
    menu->addSeparator();
    // The provider is captured by value; the loop variable does not live until the action is
    // triggered.
    for (TokenUsageProvider provider : {TokenUsageProvider::codex, TokenUsageProvider::claude}) {
        QMenu* sub = menu->addMenu(NotchCompanionUsage::providerName(provider));
        sub->addAction(QStringLiteral("Choose file…"), this,
                       [this, provider] { m_service.chooseSource(provider, TokenUsageSource::Kind::file); });
        sub->addAction(QStringLiteral("Choose folder…"), this,
                       [this, provider] { m_service.chooseSource(provider, TokenUsageSource::Kind::folder); });
    }
    // Calling an empty std::function throws, so the item exists only when there is something to
    // call.
    if (m_connect)
        menu->addAction(QStringLiteral("Manage connections…"), this, [this] { m_connect(); });
    source->setEnabled(m_visible && m_service.isActive());
    // popup() returns at once, unlike exec(), so no nested event loop runs inside the click while
    // a rebuild may replace this button. With the button as context, the connection ends together
    // with the pointers it captures.
    connect(source, &QAbstractButton::clicked, source, [source, menu] {
        menu->popup(source->mapToGlobal(QPoint(0, source->height())));
    });
    row->addWidget(source);
    NotchPressButton* details = small(QStringLiteral("Details"));
    details->setObjectName(QStringLiteral("PierLane.Notch.Usage.Details"));
    details->setEnabled(m_visible);
    connect(details, &QAbstractButton::clicked, this, &NotchUsageContent::showSources);
    row->addWidget(details);
    row->addStretch();
    NotchPressButton* refresh = small(QStringLiteral("Refresh"));
    // Disabled while a load runs; loadingChanged brings the rebuild that enables it again.
    refresh->setEnabled(m_visible && m_service.isActive() && !m_service.loading());
    connect(refresh, &QAbstractButton::clicked, this, [this] {
        m_service.refresh(true);
        if (m_activity)
            m_activity->refresh();
    });
    row->addWidget(refresh);
    // The button exists only while a source is known.
    if (const std::optional<TokenUsageSource>& current = m_service.source()) {
        NotchPressButton* reveal = small(QStringLiteral("Reveal"));
        reveal->setObjectName(QStringLiteral("PierLane.Notch.Usage.Reveal"));
        reveal->setToolTip(m_service.automatic() ? QStringLiteral("Show a recent source log in Folder")
                                                 : QStringLiteral("Show the manual source in Folder"));
        // The path is fixed when the bar is built; sourceChanged leads to a new bar with the new
        // path.
        const QString path = current->url.toLocalFile();
        connect(reveal, &QAbstractButton::clicked, this, [this, path] { m_reveal.reveal(path); });
        row->addWidget(reveal);
    }
    return bar;
}

// Makes the popup on first use and keeps it for later openings. As a child of the page rather than
// of the built layout, it stays open and intact through rebuilds.
void NotchUsageContent::showSources()
{
    // The popup is placed against this page, so nothing opens while the page is hidden.
    if (!m_visible)
        return;
    if (!m_popup) {
        m_popup = new QWidget(this, Qt::Popup);
        m_popup->setObjectName(QStringLiteral("PierLane.Notch.Usage.Sources"));
        // Dark as the notch it opens from, its buttons in the settings look:
        // the application's light ground and grey buttons stood out under
        // the black notch. The pane reads its ink from the palette it is
        // made in.
        m_popup->setPalette(SettingsStyle::palette());
        m_popup->setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(m_popup);
        layout->setContentsMargins(16, 16, 16, 16);
        layout->addWidget(new TokenUsageConnection(&m_service, false, m_activity, {}, m_popup));
        // Comes after the pane is made, since it works on the buttons already inside the popup.
        SettingsButtonLook::applyWithin(m_popup);
        m_popup->setFixedWidth(360);
    }
    // Repeated at each opening, as the pane's content may have changed since, and done before
    // placing, which needs the final size. The width is fixed, so only the height adapts.
    m_popup->adjustSize();
    // Below the tab, centred on it, kept on the screen.
    WindowPlacement::placePopover(m_popup, this, WindowPlacement::PopoverSide::below);
    m_popup->show();
}

} // namespace pierlane
