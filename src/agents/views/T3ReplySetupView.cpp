/*
 * Shows one of two row groups over a shared connector: the connected address with a disconnect
 * button, or the form for connecting. Buttons and the Return key call into the connector, its
 * stateChanged signal leads to refresh, and refresh rebuilds what is shown from the connector's
 * state. The one piece of state kept here is m_working, which marks a connect begun by this view,
 * so that hiding the view cancels that connect and not one begun elsewhere. The connector is held
 * through a QPointer, and the methods that use it check it first because it may be destroyed
 * before the view.
 */
#include "agents/views/T3ReplySetupView.h"

#include "agents/T3ReplyConnector.h"
#include "widgets/kit/NativeTypography.h"
#include "widgets/kit/SettingsStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pierlane {

namespace {

// A secondary label changes only its WindowText role; a primary one keeps the palette it inherits
// from its parent.
QLabel* rowLabel(const QString& objectName, const QString& text, const QFont& font, bool secondary, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (secondary) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, SettingsStyle::secondary());
        label->setPalette(palette);
    }
    return label;
}

// The alignment is set on the layout itself, to hold the rows at the top left when the widget is
// larger than they need.
QVBoxLayout* stack(QWidget* widget)
{
    auto* column = new QVBoxLayout(widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return column;
}

} // namespace

T3ReplySetupView::T3ReplySetupView(T3ReplyConnector& connector, QWidget* parent)
    : QWidget(parent)
    , m_connector(&connector)
{
    setObjectName(QStringLiteral("t3-reply-setup"));
    auto* column = stack(this);

    // Both groups are built once and stay alive; refresh shows exactly one of them, so text typed
    // in the form survives a connect followed by a disconnect.
    m_connectedRows = new QWidget(this);
    auto* connected = stack(m_connectedRows);
    connected->addWidget(rowLabel(QStringLiteral("t3-setup-connected-title"), QStringLiteral("T3 Code connected"),
                                  NativeTypography::systemFont(11, QFont::Medium), false, m_connectedRows));
    m_address = rowLabel(QStringLiteral("t3-setup-address"), {}, NativeTypography::systemFont(10), true, m_connectedRows);
    connected->addWidget(m_address);
    auto* disconnectButton = new QPushButton(QStringLiteral("Disconnect"), m_connectedRows);
    disconnectButton->setObjectName(QStringLiteral("t3-setup-disconnect"));
    connected->addWidget(disconnectButton, 0, Qt::AlignLeft);
    column->addWidget(m_connectedRows);

    m_formRows = new QWidget(this);
    auto* form = stack(m_formRows);
    form->addWidget(rowLabel(QStringLiteral("t3-setup-title"), QStringLiteral("Connect T3 Code"),
                             NativeTypography::systemFont(11, QFont::Medium), false, m_formRows));
    form->addWidget(rowLabel(QStringLiteral("t3-setup-explanation"),
                             QStringLiteral("Allow PierLane to read thread activity and send input to your selected "
                                            "T3 thread."),
                             NativeTypography::systemFont(10), true, m_formRows));
    // The prefilled value is only a starting point. refresh enables or disables the field but
    // never rewrites it, so the user's edit is kept after a failed attempt.
    m_field = new QLineEdit(QStringLiteral("http://127.0.0.1:3773"), m_formRows);
    m_field->setObjectName(QStringLiteral("t3-setup-endpoint"));
    m_field->setPlaceholderText(QStringLiteral("Local T3 server URL"));
    m_field->setAccessibleName(QStringLiteral("Local T3 server URL"));
    m_field->setFont(NativeTypography::systemFont(11));
    form->addWidget(m_field);
    m_note = rowLabel(QStringLiteral("t3-setup-note"), note(connector.persistent(), connector.keyringLocked()),
                      NativeTypography::systemFont(10),
                      true, m_formRows);
    form->addWidget(m_note);
    m_error = rowLabel(QStringLiteral("t3-setup-error"), {}, NativeTypography::systemFont(10), true, m_formRows);
    form->addWidget(m_error);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_connect = new QPushButton(QStringLiteral("Connect"), m_formRows);
    m_connect->setObjectName(QStringLiteral("t3-setup-connect"));
    m_cancel = new QPushButton(QStringLiteral("Cancel"), m_formRows);
    m_cancel->setObjectName(QStringLiteral("t3-setup-cancel"));
    buttons->addWidget(m_connect);
    buttons->addWidget(m_cancel);
    form->addLayout(buttons);
    column->addWidget(m_formRows);

    QObject::connect(m_connect, &QPushButton::clicked, this, &T3ReplySetupView::startConnect);
    // Return in the address field does what the form's button does.
    QObject::connect(m_field, &QLineEdit::returnPressed, this, &T3ReplySetupView::startConnect);
    QObject::connect(m_cancel, &QPushButton::clicked, this, &T3ReplySetupView::cancel);
    // This button is a local because nothing changes it later: it appears and disappears with
    // m_connectedRows.
    QObject::connect(disconnectButton, &QPushButton::clicked, this, [this] {
        if (m_connector)
            m_connector->disconnect();
    });
    QObject::connect(&connector, &AgentReplyConnector::stateChanged, this, &T3ReplySetupView::refresh);
    refresh();
}

// qobject_cast gives null both for a null connector and for one of another type. The factory then
// returns null, and the composer keeps its setup slot hidden. Otherwise the new view belongs to
// the parent passed in.
AgentReplyComposer::HostSetupFactory T3ReplySetupView::factory()
{
    return [](AgentReplyConnector* t3, QWidget* parent) -> QWidget* {
        auto* connector = qobject_cast<T3ReplyConnector*>(t3);
        if (!connector)
            return nullptr;
        return new T3ReplySetupView(*connector, parent);
    };
}

// The locked case must be tested before the plain persistent one, which would also match it.
// note(true, true) tells of the locked keyring, note(true, false) says the credential is saved,
// and with persistent false the value of locked makes no difference.
QString T3ReplySetupView::note(bool persistent, bool locked)
{
    // A locked keyring keeps nothing until it is unlocked: the note never
    // says the credential is saved then.
    if (persistent && locked)
        return QStringLiteral("Uses your installed t3 pair command. The keyring is locked, so the credential is not "
                              "saved until you unlock it.");
    if (persistent)
        return QStringLiteral("Uses your installed t3 pair command. Credentials are saved in the keyring.");
    // Without a Secret Service nothing is written anywhere; saying it was
    // saved would promise a restore the next launch cannot make.
    return QStringLiteral("Uses your installed t3 pair command. No keyring is running, so the credential lasts until "
                          "PierLane quits.");
}

// The field's text as it stands, which need not be the address of the current connection.
QString T3ReplySetupView::endpoint() const { return m_field->text(); }

void T3ReplySetupView::startConnect()
{
    if (!m_connector || m_working)
        return;
    // Set before the call, so that if connect reports its state at once, a repeated request is
    // already turned away by the check above. If the attempt has ended by the time connect
    // returns, the refresh below clears the flag again.
    m_working = true;
    // The text goes as typed: checking it is the connector's work.
    m_connector->connect(m_field->text());
    refresh();
}

// cancelConnect is reserved for an attempt begun here, while disconnect is called either way,
// including for a connecting phase that something else began. m_working is left to refresh, which
// clears it once the phase is no longer connecting.
void T3ReplySetupView::cancel()
{
    if (!m_connector)
        return;
    if (m_working)
        m_connector->cancelConnect();
    m_connector->disconnect();
    refresh();
}

// An attempt begun here ends when the view is hidden. Closing the composer's disclosure is enough,
// since hiding the slot hides this view inside it. The flag is cleared even when the connector is
// already gone.
void T3ReplySetupView::hideEvent(QHideEvent* event)
{
    if (m_working && m_connector)
        m_connector->cancelConnect();
    m_working = false;
    QWidget::hideEvent(event);
}

void T3ReplySetupView::refresh()
{
    if (!m_connector)
        return;
    using Phase = T3ReplyConnector::Phase;
    const auto& state = m_connector->state();
    const bool connecting = state.phase == Phase::connecting;
    // The connect started here has ended once the connector leaves connecting.
    if (!connecting)
        m_working = false;

    // Which group shows depends on isConnected and not on the phase, so a failed phase displays
    // its error only while the form is the visible group.
    const bool connected = m_connector->isConnected();
    m_connectedRows->setVisible(connected);
    m_formRows->setVisible(!connected);
    // Without a credential the address is emptied, so an old one does not linger in the hidden
    // rows.
    m_address->setText(m_connector->credential() ? m_connector->credential()->endpoint.absoluteString() : QString());

    m_field->setEnabled(!connecting);
    m_note->setText(note(m_connector->persistent(), m_connector->keyringLocked()));
    // The message is cleared as soon as the phase is no longer failed, for instance when a retry
    // starts. The accessible name adds what the layout shows by position: a message "refused" is
    // announced as "Connection error: refused".
    const bool failed = state.phase == Phase::failed;
    m_error->setText(failed ? state.message : QString());
    m_error->setAccessibleName(failed ? QStringLiteral("Connection error: ") + state.message : QString());
    m_error->setVisible(failed);
    m_connect->setText(connecting ? QStringLiteral("Connecting\u2026") : QStringLiteral("Connect"));
    m_connect->setEnabled(!connecting && !m_working);
    m_cancel->setVisible(connecting);
}

} // namespace pierlane
