/*
 * Builds and drives the reply form for one selected session, with AgentReplyService holding the
 * draft and the outcome. Typing goes out through textChanged into the service's draft for
 * m_destination; the service's signals come back either to showDraft, which fills the field, or to
 * refresh, which works out what the other widgets show and allow. send only hands the text over
 * and leaves the outcome to those signals. The host setup widget is made on demand by the factory.
 * On a session change m_destination must be updated before the field is touched, because each text
 * change is stored under it.
 */
#include "agents/views/AgentReplyComposer.h"

#include "agents/AgentActivityPresentation.h"
#include "agents/views/TokenUsageViewStyle.h"
#include "widgets/kit/LineLimitedLabel.h"
#include "widgets/kit/NativeTypography.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace pierlane {

namespace {

// The field and its button sit on a faint rounded plate.
class ReplyInputPlate : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // White at 6 percent opacity only tints what the parent painted, and outside the rounded
        // corners the parent shows unchanged.
        QPainterPath plate;
        plate.addRoundedRect(QRectF(rect()), 8, 8);
        painter.fillPath(plate, QColor::fromRgbF(1, 1, 1, 0.06f));
    }
};

// Plain text is forced because a line can contain text from the session, such as its application
// name; left on automatic detection, QLabel could take tags in it for markup.
QLabel* captionLabel(const QString& objectName, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setFont(NativeTypography::caption());
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// Starts from the widget's present palette so that its other roles stay as they are. A colour set
// this way no longer follows the parent's palette, which is why applyColors has to run again when
// that palette changes.
void setTextColor(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

} // namespace

AgentReplyComposer::AgentReplyComposer(const AgentActivitySession& session, AgentReplyService& replies,
                                       HostSetupFactory hostSetup, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_destination(AgentReplyDestination::of(session))
    , m_replies(replies)
    , m_hostSetupFactory(std::move(hostSetup))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    m_title = new LineLimitedLabel(1, this);
    m_title->setObjectName(QStringLiteral("agent-reply-title"));
    m_title->setFont(NativeTypography::systemFont(10, QFont::Medium));
    column->addWidget(m_title);

    m_inputRow = new ReplyInputPlate(this);
    m_inputRow->setObjectName(QStringLiteral("agent-reply-input"));
    auto* row = new QHBoxLayout(m_inputRow);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(8);
    m_field = new QLineEdit(m_inputRow);
    m_field->setObjectName(QStringLiteral("agent-reply-field"));
    m_field->setFrame(false);
    m_field->setFont(NativeTypography::label());
    m_field->setPlaceholderText(QStringLiteral("Message selected agent"));
    m_field->setAccessibleName(QStringLiteral("Message selected agent"));
    {
        // A transparent base lets the plate behind the field show through.
        QPalette palette = m_field->palette();
        palette.setColor(QPalette::Base, Qt::transparent);
        m_field->setPalette(palette);
    }
    m_sendButton = new QPushButton(QStringLiteral("Send"), m_inputRow);
    m_sendButton->setObjectName(QStringLiteral("agent-reply-send"));
    row->addWidget(m_field, 1, Qt::AlignVCenter);
    row->addWidget(m_sendButton, 0, Qt::AlignVCenter);
    column->addWidget(m_inputRow);

    m_sizeWarning = captionLabel(QStringLiteral("agent-reply-size-warning"), this);
    m_sizeWarning->setText(QStringLiteral("Shorten this message to 16 KB or less."));
    setTextColor(m_sizeWarning, TokenUsageViewStyle::attention());
    column->addWidget(m_sizeWarning);

    m_unavailable = captionLabel(QStringLiteral("agent-reply-unavailable"), this);
    m_unavailable->setText(QStringLiteral("Input unavailable · no authorized connection to this agent."));
    column->addWidget(m_unavailable);
    m_continueIn = captionLabel(QStringLiteral("agent-reply-continue"), this);
    column->addWidget(m_continueIn);

    m_hostSetupDisclosure = new QToolButton(this);
    m_hostSetupDisclosure->setObjectName(QStringLiteral("agent-reply-host-setup"));
    m_hostSetupDisclosure->setText(QStringLiteral("Connect T3 for replies"));
    m_hostSetupDisclosure->setFont(NativeTypography::caption());
    m_hostSetupDisclosure->setCheckable(true);
    m_hostSetupDisclosure->setAutoRaise(true);
    m_hostSetupDisclosure->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_hostSetupDisclosure->setArrowType(Qt::RightArrow);
    column->addWidget(m_hostSetupDisclosure);
    m_hostSetupSlot = new QWidget(this);
    m_hostSetupSlot->setObjectName(QStringLiteral("agent-reply-host-setup-content"));
    auto* slotLayout = new QVBoxLayout(m_hostSetupSlot);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    m_hostSetupSlot->hide();
    column->addWidget(m_hostSetupSlot);

    m_status = captionLabel(QStringLiteral("agent-reply-status"), this);
    column->addWidget(m_status);
    applyColors();

    // textChanged fires for setText too, so a draft loaded by showDraft is written straight back
    // under the same destination. The comparison in showDraft ends that round trip.
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_replies.setDraft(m_destination, text);
        refresh();
    });
    connect(m_field, &QLineEdit::returnPressed, this, &AgentReplyComposer::send);
    connect(m_sendButton, &QPushButton::clicked, this, &AgentReplyComposer::send);
    // The setup widget is made on the first opening and reused on later ones. If the factory
    // returns null, the slot stays hidden and the next opening asks the factory again.
    connect(m_hostSetupDisclosure, &QToolButton::toggled, this, [this](bool open) {
        m_hostSetupDisclosure->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        if (open && !m_hostSetup && m_hostSetupFactory) {
            m_hostSetup = m_hostSetupFactory(m_replies.t3(), m_hostSetupSlot);
            if (m_hostSetup)
                m_hostSetupSlot->layout()->addWidget(m_hostSetup);
        }
        m_hostSetupSlot->setVisible(open && m_hostSetup);
    });

    // These two refresh whatever the destination: a send to another session must also disable this
    // form's button. The two below are filtered, since a result or draft matters here only for the
    // destination shown.
    connect(&m_replies, &AgentReplyService::sendingChanged, this, &AgentReplyComposer::refresh);
    connect(&m_replies, &AgentReplyService::revisionChanged, this, &AgentReplyComposer::refresh);
    connect(&m_replies, &AgentReplyService::resultChanged, this,
            [this](const AgentReplyDestination& destination) {
                if (destination == m_destination)
                    refresh();
            });
    connect(&m_replies, &AgentReplyService::draftChanged, this,
            [this](const AgentReplyDestination& destination) {
                if (destination == m_destination)
                    showDraft();
            });

    // Loading a kept draft already refreshes through textChanged, but an empty draft equals the
    // empty field and emits nothing, so refresh is called directly as well.
    showDraft();
    refresh();
}

void AgentReplyComposer::changeEvent(QEvent* event)
{
    // The quiet lines take their colour from the surface the composer is
    // placed on, which is known only once it has a parent.
    if (event->type() == QEvent::PaletteChange)
        applyColors();
    QWidget::changeEvent(event);
}

// Recolours the three quiet labels from the composer's own palette; the size warning keeps the
// attention colour given in the constructor. Only the children's palettes are set, so this does
// not send the composer another PaletteChange.
void AgentReplyComposer::applyColors()
{
    const QColor secondary = TokenUsageViewStyle::secondary(palette());
    for (QLabel* label : {m_unavailable, m_continueIn, m_status})
        setTextColor(label, secondary);
}

void AgentReplyComposer::setSession(const AgentActivitySession& session)
{
    const AgentReplyDestination destination = AgentReplyDestination::of(session);
    m_session = session;
    if (destination != m_destination) {
        // The send under way, if any, is the service's and runs on; this
        // view only turns to the other destination's draft and outcome.
        m_destination = destination;
        // Runs after m_destination has changed. showDraft may set the field, and the resulting
        // textChanged would otherwise store the new session's text as the old one's draft.
        resetHostSetup();
        showDraft();
    }
    refresh();
}

QString AgentReplyComposer::draft() const
{
    return m_field->text();
}

// Read from the service on each call and not cached, so returning to a destination brings back its
// own last result. Nothing is returned when that destination has no result.
std::optional<QString> AgentReplyComposer::message() const
{
    const std::optional<AgentReplyService::Result> result = m_replies.lastResult(m_destination);
    if (!result)
        return std::nullopt;
    return message(*result);
}

// The switch has no default, so a compiler can warn when a new result lacks a line. The empty
// string is reached only by a value outside the enumerators.
QString AgentReplyComposer::message(AgentReplyService::Result result)
{
    switch (result) {
    case AgentReplyService::Result::accepted: return QStringLiteral("Session accepted the message.");
    case AgentReplyService::Result::unavailable: return QStringLiteral("Connection unavailable. Message was not sent.");
    case AgentReplyService::Result::rejected: return QStringLiteral("Session did not accept this message.");
    case AgentReplyService::Result::unconfirmed:
        return QStringLiteral("Delivery could not be confirmed. Check the session before retrying.");
    case AgentReplyService::Result::busy: return QStringLiteral("Another message is being sent.");
    case AgentReplyService::Result::invalid: return QStringLiteral("Enter a message of 16 KB or less.");
    }
    return {};
}

// An appName of "Terminal" gives "Continue in Terminal." Without a name, claude gives "Claude
// Code" and any other provider gives "Codex".
QString AgentReplyComposer::continueIn(const AgentActivitySession& session)
{
    QString app;
    if (session.appName)
        app = *session.appName;
    else
        app = session.provider == TokenUsageProvider::claude ? QStringLiteral("Claude Code") : QStringLiteral("Codex");
    return QStringLiteral("Continue in ") + app + QLatin1Char('.');
}

void AgentReplyComposer::send()
{
    // One reply in flight in the whole application: the service's, whoever
    // started it. Return with an empty or oversized draft still asks the
    // service, which answers that the text is not one it sends.
    if (!m_available || m_replies.sending())
        return;
    // The field is not cleared here; it changes only when the service's draft does.
    m_replies.send(m_field->text(), m_session);
}

// Skipping equal text matters while the user types: setText would move the cursor to the end of
// the field on each draftChanged that echoes a keystroke.
void AgentReplyComposer::showDraft()
{
    const QString kept = m_replies.draft(m_destination);
    if (m_field->text() != kept)
        m_field->setText(kept);
}

void AgentReplyComposer::resetHostSetup()
{
    // Each host thread gets the setup afresh.
    if (m_hostSetup)
        delete m_hostSetup.data();
    // The widget is deleted first, so the QPointer is already null when unchecking runs the
    // toggled handler, and the next opening calls the factory again.
    m_hostSetupDisclosure->setChecked(false);
    m_hostSetupSlot->hide();
}

// Recomputes the form from the service and the field's text. It never sets the field itself, so
// the textChanged handler can call it without looping.
void AgentReplyComposer::refresh()
{
    m_available = m_replies.isAvailable(m_session);
    m_title->setText(QStringLiteral("Message ") + AgentActivityPresentation::name(m_session));

    const QString text = m_field->text();
    const bool tooLong = AgentReplyService::isTooLong(text);
    const std::optional<AgentReplyDestination>& sending = m_replies.sending();
    m_inputRow->setVisible(m_available);
    m_sizeWarning->setVisible(m_available && tooLong);
    // With a send to A under way while B is shown, the button reads "Send" but is disabled; back
    // on A it reads "Sending…". An empty optional equals no destination.
    m_sendButton->setText(sending == m_destination ? QStringLiteral("Sending\u2026") : QStringLiteral("Send"));
    m_sendButton->setEnabled(!sending && !AgentReplyService::isBlank(text) && !tooLong);

    m_unavailable->setVisible(!m_available);
    m_continueIn->setText(continueIn(m_session));
    m_continueIn->setVisible(!m_available);
    // For example, an unavailable session with the id "t3:42" gets the offer if a factory was
    // given; the same id while available, or an id without that prefix, does not.
    const bool offersHostSetup =
        !m_available && m_session.id.startsWith(QLatin1String("t3:")) && bool(m_hostSetupFactory);
    m_hostSetupDisclosure->setVisible(offersHostSetup);
    // Unchecking runs the toggled handler, which hides the slot but keeps the setup widget for a
    // later opening.
    if (!offersHostSetup && m_hostSetupDisclosure->isChecked())
        m_hostSetupDisclosure->setChecked(false);

    const std::optional<QString> status = message();
    m_status->setText(status.value_or(QString()));
    m_status->setVisible(status.has_value());
}

} // namespace pierlane
