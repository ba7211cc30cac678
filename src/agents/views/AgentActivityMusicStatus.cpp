/*
 * Fills a two-line chip, picture on the left and texts on the right, from the agent activity
 * service. The constructor builds the child widgets once, connects three of the service's signals
 * to sync() and calls it for the first fill. From then on sync() is the one place that writes
 * texts, colours and the shown session, working from the service's current state rather than from
 * signal arguments. A palette change of the chip also leads there, and m_syncing stops sync() from
 * starting itself again.
 */
#include "agents/views/AgentActivityMusicStatus.h"

#include "agents/AgentActivityPresentation.h"
#include "agents/AgentActivityService.h"
#include "agents/views/AgentActivityStatusStyle.h"
#include "agents/views/AgentBotAvatarView.h"
#include "agents/views/TokenUsageViewStyle.h"
#include "widgets/kit/ElidedLabel.h"
#include "widgets/kit/PierLaneIcon.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace pierlane {

namespace {

// Lets clicks through to the button under it, and reads its text as plain text, so markup
// characters would show as they are.
QLabel* chipText(QWidget* parent)
{
    auto* label = new ElidedLabel(Qt::ElideRight, parent);
    QFont font = TokenUsageViewStyle::typeface(10);
    font.setWeight(QFont::Medium);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // One line, cut short rather than wrapped.
    label->setWordWrap(false);
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return label;
}

} // namespace

// The wait of `primary` wins over the count. Without one, `listed` decides the wording: 1 gives "1
// active agent", 3 gives "3 active agents".
QString AgentActivityMusicStatus::detail(const AgentActivitySession& primary, qsizetype listed, const QDateTime& now)
{
    if (const std::optional<QString> waited = AgentActivityPresentation::waitingLabel(primary, now))
        return *waited;
    return QString::number(listed) + QStringLiteral(" active ")
           + (listed == 1 ? QStringLiteral("agent") : QStringLiteral("agents"));
}

AgentActivityMusicStatus::AgentActivityMusicStatus(AgentActivityService* service, std::function<void()> open,
                                                   QWidget* parent)
    : QAbstractButton(parent)
    , m_service(service)
    , m_open(std::move(open))
{
    setObjectName(QStringLiteral("dock-music-agents"));
    setCursor(Qt::PointingHandCursor);
    setToolTip(tr("Open agent activity and usage analytics"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // An empty std::function throws when called, so a chip built without an open action ignores
    // clicks.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_open)
            m_open();
    });

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // This stretch and the equal one added last share the spare width, which centres the row in
    // the chip.
    outer->addStretch(1);
    m_row = new QHBoxLayout;
    m_row->setSpacing(7);
    m_row->setContentsMargins(0, 0, 0, 0);
    // Starts with an empty session and not visible, so no picture is looked up before sync()
    // supplies a real session.
    m_avatar = new AgentBotAvatarView(AgentActivitySession{}, avatarSize, false,
                                      m_service ? m_service->avatars() : nullptr, this);
    m_avatar->setFixedSize(int(avatarSize), int(avatarSize));
    m_avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_row->addWidget(m_avatar, 0, Qt::AlignVCenter);
    m_glyph = new PierLaneIcon(QStringLiteral("person.2"), glyphSize, this);
    m_glyph->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_row->addWidget(m_glyph, 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    column->setContentsMargins(0, 0, 0, 0);
    m_title = chipText(this);
    m_detail = chipText(this);
    // The two lines stay together, centred in whatever height the chip has.
    column->addStretch(1);
    column->addWidget(m_title);
    column->addWidget(m_detail);
    column->addStretch(1);
    m_row->addLayout(column, 1);
    outer->addLayout(m_row, 0);
    outer->addStretch(1);

    if (m_service) {
        // The loop works because the three signals have the same member pointer type; a signal
        // with other parameters needs a connect of its own.
        for (auto signal : {&AgentActivityService::snapshotChanged, &AgentActivityService::isActiveChanged,
                            &AgentActivityService::errorMessageChanged})
            connect(m_service, signal, this, &AgentActivityMusicStatus::sync);
    }
    sync();
}

AgentActivityService* AgentActivityMusicStatus::service() const { return m_service; }

// Runs on a service signal, on a palette change and once at construction. It rewrites everything
// shown each time, so repeated calls with the same state end in the same look.
void AgentActivityMusicStatus::sync()
{
    // Colouring the children sends this button no palette change, but stay
    // safe against one.
    m_syncing = true;
    const AgentActivitySnapshot empty;
    // m_service is a QPointer and turns null once the service is destroyed; the empty snapshot
    // then takes the place of the service's.
    const AgentActivitySnapshot& snapshot = m_service ? m_service->snapshot() : empty;
    const QDateTime now = AgentActivityStatusStyle::referenceTime(snapshot);
    const std::vector<AgentActivitySession> listed = AgentActivityPresentation::sessions(snapshot, std::nullopt, true);
    // Points into `listed`, so it is good only within this call; m_shown therefore keeps a copy.
    const AgentActivitySession* primary = AgentActivityStatusStyle::primary(listed);
    const QColor secondary = TokenUsageViewStyle::secondary(palette());

    // Exactly one of avatar and glyph is shown, so the row keeps a single picture.
    m_avatar->setVisible(primary != nullptr);
    m_glyph->setVisible(primary == nullptr);
    if (primary) {
        m_shown = *primary;
        m_avatar->setSession(*primary);
        // This governs the picture lookup, not whether the widget shows: with an inactive service
        // the avatar falls back to its drawn bot.
        m_avatar->setAvatarVisible(m_service && m_service->isActive());
        const AgentActivityStatus status = primary->displayStatus(now, AgentActivityStatusStyle::staleAfter);
        m_title->setText(AgentActivityStatusStyle::text(status));
        AgentActivityStatusStyle::setInk(m_title, AgentActivityStatusStyle::colour(status, palette()));
        m_detail->setText(detail(*primary, qsizetype(listed.size()), now));
    } else {
        m_shown.reset();
        m_avatar->setAvatarVisible(false);
        m_title->setText(tr("Agents"));
        AgentActivityStatusStyle::setInk(m_title, palette().color(QPalette::WindowText));
        // An error is reported only when there is no session to show; with one, its status and
        // detail stay in place.
        const bool failed = m_service && m_service->errorMessage().has_value();
        m_detail->setText(failed ? tr("Logs unavailable") : tr("No live activity"));
    }
    AgentActivityStatusStyle::setInk(m_glyph, secondary);
    AgentActivityStatusStyle::setInk(m_detail, secondary);
    // Read back from the labels so that it matches them, for example "Running, 2 active agents";
    // it must come after both texts are set.
    setAccessibleName(m_title->text() + QStringLiteral(", ") + m_detail->text());
    m_syncing = false;
}

QSize AgentActivityMusicStatus::sizeHint() const { return QSize(102, 26); }

// Zero lets a tight layout squeeze the chip below its size hint; the labels then cut their text
// short.
QSize AgentActivityMusicStatus::minimumSizeHint() const { return QSize(0, 0); }

void AgentActivityMusicStatus::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    // The labels and the glyph hold colours set explicitly from the old palette, which they would
    // keep, so a new palette needs a full sync.
    if (event->type() == QEvent::PaletteChange && !m_syncing)
        sync();
}

// A plain button: the label is all there is.
void AgentActivityMusicStatus::paintEvent(QPaintEvent*) {}

} // namespace pierlane
