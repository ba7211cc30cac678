/*
 * Builds the fixed frame of the pane once, then refills its changing parts whenever the service
 * reports a change. The constructor connects the service's signals to update(), which makes the
 * app buttons, the details and the menu entries anew from the service's current values. Clicks and
 * menu choices only call the service, and the pane changes when the service signals back. The
 * session list and its reply area are made once and kept, so they are only told which provider is
 * selected. The service must not be null, whereas the activity service and the notch action may be
 * absent.
 */
#include "agents/views/TokenUsageConnection.h"

#include "agents/TokenUsageService.h"
#include "agents/views/AgentActivityList.h"
#include "agents/views/TokenUsageAppDetails.h"
#include "agents/views/TokenUsageAppRow.h"
#include "agents/views/TokenUsageViewStyle.h"
#include "agents/NotchCompanionUsage.h"
#include "widgets/kit/SymbolCatalog.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace pierlane {

namespace {

// The detail area scrolls beyond this height.
constexpr int detailMaximumHeight = 260;

// The quiet colour is derived from the new label's own palette and then fixed on that label.
QLabel* secondaryText(const QString& text, int pixelSize, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(TokenUsageViewStyle::typeface(pixelSize));
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, TokenUsageViewStyle::secondary(p));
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
    setFont(TokenUsageViewStyle::typeface(11));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(12);

    auto* header = new QHBoxLayout;
    auto* title = new QLabel(tr("Agents"), this);
    title->setFont(TokenUsageViewStyle::typeface(14, true, true));
    header->addWidget(title);
    header->addStretch(1);
    m_progress = new QProgressBar(this);
    m_progress->setRange(0, 0); // busy, no figure
    m_progress->setTextVisible(false);
    m_progress->setFixedSize(32, 6);
    header->addWidget(m_progress);
    // The helper is used here for its colour; its plain font is replaced just below by a semibold
    // one with wider letter spacing.
    m_mode = secondaryText(QString(), 9, this);
    QFont modeFont = TokenUsageViewStyle::typeface(9, false, true);
    modeFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    m_mode->setFont(modeFont);
    header->addWidget(m_mode);
    stack->addLayout(header);

    stack->addWidget(secondaryText(tr("Recent local sessions, grouped by app"), 11, this));

    // Stays empty until update() adds the app buttons. Having its own layout keeps them between
    // the subtitle and the detail area, however often they are replaced.
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(0);
    stack->addLayout(m_rows);

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setMaximumHeight(detailMaximumHeight);
    auto* detailArea = new QWidget(m_scroll);
    m_detailStack = new QVBoxLayout(detailArea);
    m_detailStack->setContentsMargins(0, 0, 0, 0);
    m_detailStack->setSpacing(14);
    // Without an activity service m_sessionList stays null, and the later uses of it are guarded
    // by that.
    if (m_activity) {
        // The sessions of the selected app come first in the detail area.
        m_sessionList = new AgentActivityList(m_activity, m_service->selectedProvider(), false, detailArea);
        m_detailStack->addWidget(m_sessionList);
    }
    m_scroll->setWidget(detailArea);
    stack->addWidget(m_scroll);
    if (m_sessionList) {
        // The reply field of the selected session stays below the detail
        // area, not inside it: sixteen rows fill the area's 260 points, and
        // the field and the result of a send would scroll out of view.
        stack->addWidget(m_sessionList->composerArea());
    }

    auto* controls = new QHBoxLayout;
    // A push button with a menu keeps room for its arrow beside the title; a
    // tool button's instant popup drew the arrow over the title's last letter.
    m_sourceButton = new QPushButton(this);
    m_sourceMenu = new QMenu(m_sourceButton);
    m_sourceButton->setMenu(m_sourceMenu);
    controls->addWidget(m_sourceButton);
    controls->addStretch(1);
    m_refresh = new QPushButton(SymbolCatalog::icon(QStringLiteral("arrow.clockwise"),
                                                    palette().color(QPalette::ButtonText)),
                                tr("Refresh"), this);
    // Agent activity has no read of its own to ask for yet; the session list
    // that would show it is not built.
    connect(m_refresh, &QPushButton::clicked, this, [this] { m_service->refresh(true); });
    controls->addWidget(m_refresh);
    stack->addLayout(controls);

    // An empty function would throw when called, so the button exists only when there is an action
    // to run.
    if (m_openInNotchAction) {
        m_openInNotch = new QPushButton(tr("[\u2191] Open in notch"), this);
        m_openInNotch->setFont(TokenUsageViewStyle::typeface(10, true));
        m_openInNotch->setAccessibleName(tr("Open Agents in notch"));
        m_openInNotch->setFlat(true);
        connect(m_openInNotch, &QPushButton::clicked, this, [this] { m_openInNotchAction(); });
        stack->addWidget(m_openInNotch, 0, Qt::AlignLeft);
    }
    stack->addWidget(secondaryText(tr("Local logs \u00b7 reads pause while hidden"), 10, this));

    // The list compiles only while these signals share one signature, as its element type is
    // deduced from them. A single slot serves them all, so one change in the service that emits
    // several signals refills the pane several times.
    for (auto signal : {&TokenUsageService::automaticChanged, &TokenUsageService::appMetricsChanged,
                        &TokenUsageService::selectedProviderChanged, &TokenUsageService::loadingChanged,
                        &TokenUsageService::isActiveChanged, &TokenUsageService::sourceChanged,
                        &TokenUsageService::snapshotChanged})
        connect(m_service, signal, this, &TokenUsageConnection::update);
    // The first fill comes last because update() uses the rows layout, the scroll area's widget,
    // the source button and the refresh button, which must all exist by then.
    update();
}

// Filled again on each update because the last entry depends on the source mode.
void TokenUsageConnection::rebuildMenu()
{
    m_sourceMenu->clear();
    m_sourceMenu->addAction(tr("Find automatically"), this, [this] { m_service->useAutomaticSource(); });
    m_sourceMenu->addSeparator();
    for (TokenUsageProvider provider : {TokenUsageProvider::codex, TokenUsageProvider::claude}) {
        // The agents' names are shown as they are, never translated.
        QMenu* sub = m_sourceMenu->addMenu(NotchCompanionUsage::providerName(provider));
        sub->addAction(tr("Choose file\u2026"), this,
                       [this, provider] { m_service->chooseSource(provider, TokenUsageSource::Kind::file); });
        sub->addAction(tr("Choose folder\u2026"), this,
                       [this, provider] { m_service->chooseSource(provider, TokenUsageSource::Kind::folder); });
    }
    // Offered only with a manual source; in automatic mode there is no chosen source to let go.
    if (!m_service->automatic())
        m_sourceMenu->addAction(tr("Disconnect"), this, [this] { m_service->disconnect(); });
}

void TokenUsageConnection::update()
{
    const bool automatic = m_service->automatic();
    // One time is used for both the app rows and the details, so their relative texts and states
    // agree within a refill.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Captures locals by reference, so it must not outlive this call or be stored in a connection.
    auto state = [&](const TokenUsageAppSummary& app) {
        return NotchCompanionUsage::state(app, automatic, m_service->isActive(), m_service->loading(), now);
    };
    m_mode->setText(automatic ? tr("AUTOMATIC") : tr("MANUAL SOURCE"));
    m_progress->setVisible(m_service->loading());

    // Deleting a button also takes it out of the rows layout and destroys the row inside it.
    // Pointers from appButtons() and details() therefore last only until the next update.
    for (QPushButton* button : m_appButtons)
        delete button;
    m_appButtons.clear();
    for (const TokenUsageAppSummary& app : m_service->appMetrics()) {
        auto* button = new QPushButton(this);
        button->setFlat(true);
        auto* inside = new QVBoxLayout(button);
        inside->setContentsMargins(0, 0, 0, 0);
        auto* row = new TokenUsageAppRow(app, state(app), m_service->selectedProvider() == app.provider, false, button);
        // The row covers the whole button; letting the mouse through makes the click reach the
        // button beneath.
        row->setAttribute(Qt::WA_TransparentForMouseEvents);
        inside->addWidget(row);
        // A push button sizes itself by its own text and icon, not by a layout inside it, so
        // without this minimum the row would be squeezed.
        button->setMinimumHeight(row->sizeHint().height());
        // The row no longer receives the mouse and the button is what takes focus, so the tooltip
        // and the spoken name are copied to the button.
        button->setToolTip(row->toolTip());
        button->setAccessibleName(row->accessibleName());
        // With a manual source only an app that has a source can be selected. If just one of the
        // two has one, the other's button is disabled; in a preview both are.
        button->setEnabled(!m_preview && (automatic || app.source));
        // Copied out because the click comes long after the loop's reference has ended.
        const TokenUsageProvider provider = app.provider;
        connect(button, &QPushButton::clicked, this, [this, provider] { m_service->selectProvider(provider); });
        m_rows->addWidget(button);
        m_appButtons.push_back(button);
    }

    if (m_sessionList)
        m_sessionList->setProvider(m_service->selectedProvider());
    // The details cannot be refilled, so they are replaced. Deleting null is harmless on the first
    // run, and the session list stays above because the new widget is appended.
    delete m_details;
    const TokenUsageAppSummary selected = m_service->selectedApp();
    m_details = new TokenUsageAppDetails(selected, state(selected), now, m_scroll->widget());
    m_detailStack->addWidget(m_details, 1);

    rebuildMenu();
    m_sourceButton->setText(automatic ? tr("Automatic") : tr("Change source\u2026"));
    m_sourceButton->setEnabled(!m_preview);
    // Disabled during a read so that a second one is not asked for; loadingChanged brings update()
    // back to enable it again.
    m_refresh->setEnabled(m_service->isActive() && !m_preview && !m_service->loading());
}

} // namespace pierlane
