/*
 * Builds the list of agent sessions: a header with running and waiting counts, one clickable row
 * for each session up to a limit, a reply field for the selected session and a footer for errors
 * or partial data. Nearly everything shown is filled by sync(), which the service's change
 * signals, a provider change and the constructor all call, and which reads the service's snapshot
 * anew each time. A click only hands the session's id to the service; the highlight and the reply
 * field follow when the service reports the new selection. The static helpers turn one session
 * into its texts and take the time as an argument where age matters, so one pass judges every row
 * against the same moment.
 */
#include "agents/views/AgentActivityList.h"

#include "agents/AgentActivityPresentation.h"
#include "agents/AgentActivityService.h"
#include "agents/views/AgentActivityPressStyle.h"
#include "agents/views/AgentActivityStatusStyle.h"
#include "agents/views/AgentBotAvatarView.h"
#include "agents/views/AgentReplyComposer.h"
#include "agents/views/T3ReplySetupView.h"
#include "agents/views/TokenUsageViewStyle.h"
#include "widgets/kit/AccessibilityHiding.h"
#include "widgets/kit/ElidedLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace pierlane {

namespace {

// Seconds by which an event's time may lie ahead of the reference time before readingHolds()
// rejects it.
constexpr double listFutureLimit = AgentActivitySession::trustedFutureSeconds;

// The status dot over the avatar's bottom-trailing corner: a filled circle
// ringed in black.
class RowStatusDot : public QWidget {
public:
    RowStatusDot(double diameter, QWidget* parent)
        : QWidget(parent)
        , m_diameter(diameter)
    {
        // The dot lies over the avatar, so clicks have to pass through it to what is below.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // One pixel is left on each side for the ring: a diameter of 6 gives an 8 by 8 widget,
        // with the circle running from 1 to 7 on both axes.
        const int side = qCeil(diameter + 2);
        setFixedSize(side, side);
        hideFromAccessibility(this);
    }
    void setColour(const QColor& colour)
    {
        // Each sync hands the colour over again, mostly unchanged, so an equal one must not cause
        // a repaint.
        if (colour == m_colour)
            return;
        m_colour = colour;
        update();
    }
    QColor colour() const { return m_colour; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(m_colour);
        const QRectF circle(width() - 1 - m_diameter, height() - 1 - m_diameter, m_diameter, m_diameter);
        painter.drawEllipse(circle);
    }

private:
    double m_diameter;
    QColor m_colour;
};

QLabel* listText(double size, bool monospaced, QWidget* parent, bool medium = false)
{
    auto* label = new QLabel(parent);
    QFont font = TokenUsageViewStyle::typeface(size, monospaced);
    if (medium)
        font.setWeight(QFont::Medium);
    label->setFont(font);
    // Project names, log events and error messages come from outside; plain text keeps any markup
    // in them from being interpreted by the label.
    label->setTextFormat(Qt::PlainText);
    return label;
}

void setSecondary(QLabel* label)
{
    // The shade is worked out from the parent's palette, so ink already set on the label does not
    // enter into it. The label's own palette serves only when it has no parent.
    const QWidget* context = label->parentWidget() ? label->parentWidget() : label;
    AgentActivityStatusStyle::setInk(label, TokenUsageViewStyle::secondary(context->palette()));
}

// Whether a session's recorded status may be counted: its source is readable, it is fully read and
// it has a dated event. msecsTo() is negative for an event ahead of `now`, so one exactly
// listFutureLimit seconds ahead still passes and one a millisecond further does not. Callers may
// dereference lastEventAt once this returns true.
bool readingHolds(const AgentActivitySession& session, const QDateTime& now)
{
    return !session.sourceUnavailable && !session.catchingUp && !session.partialLine && session.lastEventAt
           && session.lastEventAt->msecsTo(now) >= -qint64(listFutureLimit * 1000);
}

} // namespace

// ---- AgentActivityRow ----

QString AgentActivityRow::name(const AgentActivitySession& session)
{
    const QString base = session.projectName ? *session.projectName
                                             : AgentActivityStatusStyle::providerName(session.provider);
    // An agent's own id comes before the session's, so several agents of one session get different
    // names. With project "demo" and id "3f9a1c77" the name is "demo / 3f9a1c"; with neither id it
    // is just "demo".
    const std::optional<QString>& suffix = session.agentID ? session.agentID : session.sessionID;
    if (!suffix)
        return base;
    return base + QStringLiteral(" / ") + suffix->left(6);
}

QString AgentActivityRow::stateLabel(const AgentActivitySession& session, const QDateTime& now)
{
    const bool stale = session.freshness(now, AgentActivityStatusStyle::staleAfter) == AgentActivitySession::Freshness::stale;
    // A known wait wins over the plain status, fresh or stale. If the wait reads "5m", a fresh
    // session shows "Waiting 5m" and a stale one "Last: Waiting 5m".
    if (const std::optional<QString> waited = AgentActivityPresentation::waitingLabel(session, now))
        return (stale ? QStringLiteral("Last: ") : QString()) + QStringLiteral("Waiting ") + *waited;
    if (!stale)
        return AgentActivityStatusStyle::text(session.displayStatus(now, AgentActivityStatusStyle::staleAfter));
    // A stale session shows the status as it was recorded, not displayStatus(), since the "Last: "
    // prefix already marks it as old.
    return QStringLiteral("Last: ") + AgentActivityStatusStyle::text(session.status).toLower();
}

// True when the log was not read in full, so that the turn counts may be off. turns() then adds
// "~" and tooltip() says "partial history"; both must ask here to agree.
bool AgentActivityRow::approximate(const AgentActivitySession& session)
{
    return session.historyIsPartial || session.catchingUp || session.partialLine || session.limited
           || session.skippedLines >= 1;
}

QString AgentActivityRow::turns(const AgentActivitySession& session)
{
    // Completed come before started: 3 finished of 4 begun reads "3/4 turns", or "~3/4 turns" when
    // the history is partial.
    return (approximate(session) ? QStringLiteral("~") : QString()) + QString::number(session.completedTurns)
           + QStringLiteral("/") + QString::number(session.startedTurns) + QStringLiteral(" turns");
}

QString AgentActivityRow::cost(const AgentActivitySession& session)
{
    // An unreported cost differs from a cost of zero: the first gives "$ --", the second "$0.00".
    if (!session.recordedCostUSD)
        return QStringLiteral("$ --");
    return QString::asprintf("$%.2f", *session.recordedCostUSD);
}

QString AgentActivityRow::tooltip(const AgentActivitySession& session)
{
    const QString event = session.lastEvent ? *session.lastEvent : tr("No status event");
    QString text = tr("%1 · completed/started turns").arg(event);
    if (approximate(session))
        text += tr(" · partial history");
    return text;
}

QString AgentActivityRow::accessibleLabel(const AgentActivitySession& session, const QDateTime& now)
{
    // "$ --" would mean little when read aloud, so a missing cost is put into words here.
    const QString costText = session.recordedCostUSD ? cost(session) : tr("cost not reported");
    return tr("%1, %2, %3, %4 completed of %5 started turns, %6")
        .arg(AgentActivityStatusStyle::providerName(session.provider), name(session), stateLabel(session, now))
        .arg(session.completedTurns)
        .arg(session.startedTurns)
        .arg(costText);
}

QString AgentActivityRow::providerLine(const AgentActivitySession& session)
{
    // With an app name the line reads "app · agent", otherwise the agent's name stands alone.
    const QString agent = AgentActivityStatusStyle::providerName(session.provider);
    return session.appName ? *session.appName + QStringLiteral(" · ") + agent : agent;
}

AgentActivityRow::AgentActivityRow(const AgentActivitySession& session, const QDateTime& now, bool showProvider,
                                   bool visible, AgentBotAvatarCache* avatars, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 3, 0, 3);
    row->setSpacing(7);
    row->setAlignment(Qt::AlignTop);

    auto* avatarBox = new QWidget(this);
    // The avatar and its dot overlap, which a layout cannot do, so both are placed by hand in a
    // box of fixed size.
    avatarBox->setFixedSize(int(avatarSize), int(avatarSize));
    m_avatar = new AgentBotAvatarView(session, avatarSize, visible, avatars, avatarBox);
    m_avatar->setGeometry(0, 0, int(avatarSize), int(avatarSize));
    auto* dot = new RowStatusDot(6, avatarBox);
    // The extra pixel offsets the ring's margin: an 8 pixel dot starts 7 pixels before the box's
    // edge, and its circle, ending at 7, closes flush with that edge.
    dot->move(int(avatarSize) - dot->width() + 1, int(avatarSize) - dot->height() + 1);
    dot->raise();
    m_dot = dot;
    row->addWidget(avatarBox, 0, Qt::AlignTop);

    auto* lines = new QVBoxLayout;
    lines->setSpacing(3);
    lines->setContentsMargins(0, 0, 0, 0);
    auto* first = new QHBoxLayout;
    first->setSpacing(4);
    // Eliding in the middle keeps both the start of the project name and the id at the end, which
    // tells apart sessions of the same project.
    m_name = new ElidedLabel(Qt::ElideMiddle, this);
    QFont nameFont = TokenUsageViewStyle::typeface(10);
    nameFont.setWeight(QFont::Medium);
    m_name->setFont(nameFont);
    // An ignored width hint lets a long name be elided instead of widening the row or pushing the
    // state label out.
    m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    first->addWidget(m_name, 1);
    first->addSpacing(4);
    m_state = listText(10, false, this);
    first->addWidget(m_state);
    lines->addLayout(first);

    auto* second = new QHBoxLayout;
    second->setSpacing(6);
    m_provider = listText(9, true, this);
    second->addWidget(m_provider);
    m_turns = listText(9, true, this);
    second->addWidget(m_turns);
    second->addStretch(1);
    second->addSpacing(4);
    m_cost = listText(9, true, this);
    m_cost->setToolTip(tr("Recorded USD cost. -- means the log does not report a bill."));
    second->addWidget(m_cost);
    lines->addLayout(second);
    row->addLayout(lines, 1);

    // Texts, colours and visibility are set in one place for new and reused rows. This has to come
    // last, as it writes to all the labels made above.
    setSession(session, now, showProvider, visible);
}

void AgentActivityRow::setSession(const AgentActivitySession& session, const QDateTime& now, bool showProvider,
                                  bool visible)
{
    // Kept because the row may change sessions: the list's click handler reads the id from here
    // when the click comes.
    m_session = session;
    m_avatar->setSession(session);
    m_avatar->setAvatarVisible(visible);
    const AgentActivityStatus shown = session.displayStatus(now, AgentActivityStatusStyle::staleAfter);
    // The colours follow the context the row is drawn in, read anew on each
    // drawing: the row may be placed on a dark surface after it was made.
    const QColor colour = AgentActivityStatusStyle::colour(shown, palette());
    const QColor secondary = TokenUsageViewStyle::secondary(palette());
    for (QLabel* label : {m_provider, m_turns, m_cost})
        AgentActivityStatusStyle::setInk(label, secondary);
    // The cast relies on the constructor storing a RowStatusDot in m_dot; putting another widget
    // type there would break it.
    static_cast<RowStatusDot*>(m_dot)->setColour(colour);
    m_name->setText(name(session));
    m_state->setText(stateLabel(session, now));
    AgentActivityStatusStyle::setInk(m_state, colour);
    m_provider->setVisible(showProvider);
    m_provider->setText(providerLine(session));
    m_turns->setText(turns(session));
    m_cost->setText(cost(session));
}

// ---- AgentActivityRowButton ----

AgentActivityRowButton::AgentActivityRowButton(AgentActivityRow* row, bool reduceMotion, QWidget* parent)
    : QAbstractButton(parent)
    , m_row(row)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // The button becomes the row's parent and so deletes it. No layout holds the row;
    // resizeEvent() places it.
    row->setParent(this);
    // Without this the row's labels and avatar would lie under the pointer in place of the button.
    row->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The button is the row's one element; its parts are not read apart.
    hideFromAccessibility(row);
    AgentActivityPressStyle::apply(this, reduceMotion);
    // The fixed height comes from sizeHint(), so a row whose height changes needs updateGeometry()
    // on its button, which sync() calls.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void AgentActivityRowButton::setSelectedRow(bool selected)
{
    if (selected == isChecked())
        return;
    setChecked(selected);
    update();
}

QSize AgentActivityRowButton::sizeHint() const
{
    const QSize inner = m_row->sizeHint();
    // The 10 pixels are the 5 on each side that resizeEvent() leaves beside the row; the two have
    // to change together.
    return QSize(inner.width() + 10, inner.height());
}

QSize AgentActivityRowButton::minimumSizeHint() const
{
    // A minimum width of 0 lets the list shrink below the row's natural width, where the name is
    // elided. The height stays that of the row.
    return QSize(0, m_row->sizeHint().height());
}

void AgentActivityRowButton::resizeEvent(QResizeEvent*)
{
    // At a width of 200 the row gets 190, starting at 5. Below 10 the width is held at 0 rather
    // than turning negative.
    m_row->setGeometry(5, 0, qMax(0, width() - 10), height());
}

void AgentActivityRowButton::paintEvent(QPaintEvent*)
{
    // Only the highlight of the selected row is drawn here. The row is a child widget, so it
    // paints itself on top of it.
    if (!isChecked())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(1, 1, 1, 0.06f));
    painter.drawRoundedRect(QRectF(rect()), 6, 6);
}

// ---- AgentActivityList ----

AgentActivityList::HeaderCounts AgentActivityList::headerCounts(const std::vector<AgentActivitySession>& sessions,
                                                                const QDateTime& now)
{
    HeaderCounts counts;
    for (const AgentActivitySession& session : sessions) {
        if (!readingHolds(session, now))
            continue;
        // Running counts only while the last event is at most staleAfter seconds old; a running
        // session past that is counted in neither number. Waiting has no age limit, as an agent
        // may wait long without writing a new event.
        if (session.status == AgentActivityStatus::running
            && session.lastEventAt->msecsTo(now) <= qint64(AgentActivityStatusStyle::staleAfter * 1000))
            ++counts.running;
        else if (session.status == AgentActivityStatus::waiting)
            ++counts.waiting;
    }
    return counts;
}

// Falls back to the first session when no id is set or the id is not in the list, for example
// because the provider filter left it out. The result points into `sessions`, so it is valid only
// while that vector lives unchanged; it is null only for an empty list.
const AgentActivitySession* AgentActivityList::selected(const std::vector<AgentActivitySession>& sessions,
                                                        const std::optional<QString>& selectedID)
{
    if (selectedID) {
        for (const AgentActivitySession& session : sessions) {
            if (session.id == *selectedID)
                return &session;
        }
    }
    return sessions.empty() ? nullptr : &sessions.front();
}

AgentActivityList::AgentActivityList(AgentActivityService* service, std::optional<TokenUsageProvider> provider,
                                     bool compact, QWidget* parent)
    : QWidget(parent)
    , m_service(service)
    , m_provider(provider)
    , m_compact(compact)
{
    setObjectName(QStringLiteral("PierLane.AgentActivityList"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(compact ? 6 : 10);
    stack->setAlignment(Qt::AlignTop);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    QLabel* title = listText(9, true, this, true);
    title->setText(tr("AGENTS"));
    setSecondary(title);
    // Labels in m_quiet get their secondary ink again on each sync, so they follow a palette that
    // changed after construction. A new label in this shade belongs in the list too.
    m_quiet.push_back(title);
    header->addWidget(title);
    header->addStretch(1);
    header->addSpacing(4);
    m_counts = listText(9, true, this);
    setSecondary(m_counts);
    m_quiet.push_back(m_counts);
    header->addWidget(m_counts);
    stack->addLayout(header);

    // The empty line and the hint below it are one message, set closer than
    // the list's items in the compact list: that list sits in the notch's
    // fixed height, where the hint's last line was cut off at the bottom.
    auto* message = new QVBoxLayout;
    message->setContentsMargins(0, 0, 0, 0);
    message->setSpacing(compact ? emptyMessageSpacing : stack->spacing());
    m_empty = listText(10, true, this);
    setSecondary(m_empty);
    m_quiet.push_back(m_empty);
    message->addWidget(m_empty);
    m_hint = listText(10, false, this);
    m_hint->setText(tr("T3 Code, Codex and Claude Code appear here automatically."));
    m_hint->setWordWrap(true);
    setSecondary(m_hint);
    m_quiet.push_back(m_hint);
    message->addWidget(m_hint);
    stack->addLayout(message);

    m_rows = new QVBoxLayout;
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(stack->spacing());
    stack->addLayout(m_rows);

    // The selected session's reply field goes here, 4 points below the rows.
    m_composerArea = new QWidget(this);
    m_composerSlot = new QVBoxLayout(m_composerArea);
    m_composerSlot->setContentsMargins(0, 4, 0, 0);
    m_composerArea->hide();
    stack->addWidget(m_composerArea);

    m_footer = listText(10, false, this);
    m_footer->setWordWrap(true);
    stack->addWidget(m_footer);

    if (m_service) {
        // The signals share one signature, so a single loop can connect them all to sync(), which
        // recomputes everything whichever of them fired.
        for (auto signal : {&AgentActivityService::snapshotChanged, &AgentActivityService::isActiveChanged,
                            &AgentActivityService::loadingChanged, &AgentActivityService::errorMessageChanged,
                            &AgentActivityService::selectedSessionIDChanged})
            connect(m_service, signal, this, &AgentActivityList::sync);
    }
    // Fills the list at once instead of waiting for the first signal. It has to follow the
    // creation of all widgets, and with no service it shows the empty state.
    sync();
}

void AgentActivityList::setProvider(std::optional<TokenUsageProvider> provider)
{
    if (provider == m_provider)
        return;
    m_provider = provider;
    // The provider decides both which sessions are listed and whether rows name their provider, so
    // the whole list is synced.
    sync();
}

void AgentActivityList::setReduceMotion(bool reduceMotion)
{
    if (reduceMotion == m_reduceMotion)
        return;
    m_reduceMotion = reduceMotion;
    for (AgentActivityRowButton* button : m_rowButtons) {
        // The press style is installed as the button's graphics effect, so it is found there. Rows
        // made later receive m_reduceMotion from sync().
        if (auto* style = qobject_cast<AgentActivityPressStyle*>(button->graphicsEffect()))
            style->setReduceMotion(reduceMotion);
    }
}

void AgentActivityList::pick(const QString& id)
{
    // Nothing is changed in the list itself: the service owns the selection, and its
    // selectedSessionIDChanged signal leads back to sync().
    if (m_service)
        m_service->setSelectedSessionID(id);
}

void AgentActivityList::sync()
{
    const AgentActivitySnapshot empty;
    const AgentActivitySnapshot& snapshot = m_service ? m_service->snapshot() : empty;
    // One reference time, taken from the snapshot, serves the header and all rows, so a count and
    // a row's label cannot disagree because time passed between them.
    const QDateTime now = AgentActivityStatusStyle::referenceTime(snapshot);
    const std::vector<AgentActivitySession> sessions =
        AgentActivityPresentation::sessions(snapshot, m_provider, false);
    const bool loading = m_service && m_service->loading();
    const bool active = m_service && m_service->isActive();

    for (QLabel* label : m_quiet)
        setSecondary(label);
    // Counted over all sessions of the chosen provider, including those beyond the row limit.
    const HeaderCounts counts = headerCounts(sessions, now);
    m_counts->setText(tr("%1 running  /  %2 waiting").arg(counts.running).arg(counts.waiting));

    m_empty->setVisible(sessions.empty());
    m_empty->setText(loading ? tr("[.] Reading local sessions…") : tr("[.] No agent sessions found"));
    // The hint is held back during loading, when an empty list does not yet mean that there are no
    // sessions.
    m_hint->setVisible(sessions.empty() && !loading);

    const std::optional<QString> selectedID = m_service ? m_service->selectedSessionID() : std::nullopt;
    // The choice is made from the full list, not from the visible rows, so the reply field can
    // belong to a session past the row limit.
    const AgentActivitySession* chosen = selected(sessions, selectedID);
    const size_t limit = size_t(m_compact ? compactRowLimit : fullRowLimit);
    const size_t shown = std::min(limit, sessions.size());
    // Rows are kept by position and given their session anew, so a poll
    // redraws them without rebuilding the avatars.
    while (m_rowButtons.size() > shown) {
        // Surplus rows are taken from the end, so button i keeps matching session i. Deleting the
        // widget also removes it from the m_rows layout.
        delete m_rowButtons.back();
        m_rowButtons.pop_back();
    }
    for (size_t i = 0; i < shown; ++i) {
        const AgentActivitySession& session = sessions[i];
        if (i == m_rowButtons.size()) {
            // The provider is named only when the list is not narrowed to one. An inactive service
            // still gets its rows, but their avatars are told they are not visible.
            auto* row = new AgentActivityRow(session, now, !m_provider, active,
                                             m_service ? m_service->avatars() : nullptr, this);
            auto* button = new AgentActivityRowButton(row, m_reduceMotion, this);
            // The id is read at the time of the click, not captured here: the button at this
            // position may have been given another session since it was made.
            connect(button, &QAbstractButton::clicked, this, [this, button] { pick(button->row()->session().id); });
            m_rows->addWidget(button);
            m_rowButtons.push_back(button);
        } else {
            m_rowButtons[i]->row()->setSession(session, now, !m_provider, active);
        }
        AgentActivityRowButton* button = m_rowButtons[i];
        button->setSelectedRow(chosen && chosen->id == session.id);
        button->setToolTip(AgentActivityRow::tooltip(session));
        button->setAccessibleName(AgentActivityRow::accessibleLabel(session, now));
        button->updateGeometry();
    }

    // A copy is kept because `chosen` points into `sessions`, which ends with this call.
    m_composerSession = chosen ? std::optional<AgentActivitySession>(*chosen) : std::nullopt;
    syncComposer();

    const std::optional<QString> error = m_service ? m_service->errorMessage() : std::nullopt;
    // One message at a time, by weight: the service's error first, then unavailable sources, then
    // limited discovery. Font and ink are set in each branch because the label is reused and would
    // otherwise keep the look of the previous message.
    if (error) {
        m_footer->setText(*error);
        m_footer->setFont(TokenUsageViewStyle::typeface(10));
        AgentActivityStatusStyle::setInk(m_footer, TokenUsageViewStyle::attention());
    } else if (snapshot.unavailableSources >= 1 || snapshot.discoveryLimited) {
        m_footer->setText(snapshot.unavailableSources >= 1 ? tr("Some local sessions are unavailable")
                                                           : tr("Recent sessions · partial history"));
        m_footer->setFont(TokenUsageViewStyle::typeface(9));
        setSecondary(m_footer);
    } else {
        m_footer->clear();
    }
    // An empty footer is hidden, not just cleared, so the layout does not reserve a line and its
    // spacing for it.
    m_footer->setVisible(!m_footer->text().isEmpty());
}

AgentActivityService* AgentActivityList::service() const { return m_service; }

// Matches the reply field to m_composerSession. m_composer is set just while m_composerArea is
// shown: both change together in the branches below, which is why the early return for an
// unchanged destination need not show the area again.
void AgentActivityList::syncComposer()
{
    AgentReplyService* replies = m_service ? m_service->replies() : nullptr;
    if (!m_composerSession || !replies) {
        delete m_composer;
        m_composer = nullptr;
        m_composerArea->hide();
        return;
    }
    // Sessions are compared by where a reply would go, not by their data, which can change at each
    // poll. For the same destination the widget is kept and only given the new session; rebuilding
    // it would throw away its state, such as text being typed.
    if (m_composer
        && AgentReplyDestination::of(m_composer->session()) == AgentReplyDestination::of(*m_composerSession)) {
        m_composer->setSession(*m_composerSession);
        return;
    }
    // A different destination gets a new composer, so nothing entered for one session carries over
    // to another. On the first use this deletes a null pointer, which does nothing.
    delete m_composer;
    m_composer = new AgentReplyComposer(*m_composerSession, *replies, T3ReplySetupView::factory(), m_composerArea);
    m_composerSlot->addWidget(m_composer);
    m_composerArea->show();
}

} // namespace pierlane
