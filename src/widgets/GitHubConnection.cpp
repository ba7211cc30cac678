/*
 * Builds the card's fields and buttons and keeps them in step with the service. The service's
 * signals and edits to the token lead to sync(), which recomputes the buttons and status line from
 * current state instead of tracking changes. The actions are public and check their own conditions
 * again, so a direct call is held to them even where no button was pressed. The service is held by
 * a guarded pointer and may be null from the start or vanish later; the card then stays up with
 * nothing to act on.
 */
#include "widgets/GitHubConnection.h"

#include "widgets/personal/GitHubService.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace pierlane {

GitHubConnection::GitHubConnection(GitHubService* service, bool preview, QWidget* parent)
    : SettingsSection(QStringLiteral("GitHub activity"), parent)
    , m_service(service)
    , m_preview(preview)
{
    addContent(settingsCaption(QStringLiteral("Your contribution calendar, quietly updated every 15 minutes while "
                                              "visible. Connects directly to GitHub; the token stays in your keyring."),
                               this));
    m_username = new QLineEdit(this);
    m_username->setPlaceholderText(QStringLiteral("GitHub username"));
    m_username->setAccessibleName(QStringLiteral("GitHub username"));
    addContent(m_username);
    m_token = new QLineEdit(this);
    // Masked, kept out of input-method history, never copied out.
    m_token->setEchoMode(QLineEdit::Password);
    m_token->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    m_token->setContextMenuPolicy(Qt::NoContextMenu);
    m_token->setPlaceholderText(QStringLiteral("Personal access token"));
    m_token->setAccessibleName(QStringLiteral("Personal access token"));
    addContent(m_token);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    m_cli = new QPushButton(QStringLiteral("Use GitHub CLI"), this);
    m_connect = new QPushButton(QStringLiteral("Connect"), this);
    m_refresh = new QPushButton(QStringLiteral("Refresh"), this);
    m_disconnect = new QPushButton(QStringLiteral("Disconnect"), this);
    for (QPushButton* button : {m_cli, m_connect, m_refresh, m_disconnect}) {
        // In a dialog, an auto-default button can be pressed by Enter in a text field; this keeps
        // Enter from starting an action by accident.
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    addContent(buttons);

    m_status = settingsCaption(QString(), this);
    m_status->setObjectName(QStringLiteral("github-status"));
    addContent(m_status);

    QLabel* note = settingsCaption(QStringLiteral("GitHub CLI uses your existing gh login without copying its token. "
                                                  "Or use a token with profile read access; no write or "
                                                  "administration access is needed."),
                                   this);
    // A copy of the label's font is changed and set back, so the family and weight stay as the
    // caption style chose them.
    QFont small = note->font();
    small.setPixelSize(10);
    note->setFont(small);
    addContent(note);

    QObject::connect(m_cli, &QPushButton::clicked, this, &GitHubConnection::connectCLI);
    QObject::connect(m_connect, &QPushButton::clicked, this, &GitHubConnection::connectWithToken);
    QObject::connect(m_refresh, &QPushButton::clicked, this, &GitHubConnection::refresh);
    QObject::connect(m_disconnect, &QPushButton::clicked, this, &GitHubConnection::disconnect);
    // Connect depends on the token field being filled, so the first character typed enables it and
    // clearing the field disables it.
    QObject::connect(m_token, &QLineEdit::textChanged, this, &GitHubConnection::sync);
    if (m_service) {
        // The braced list needs one common pointer type, so these signals must share a signature;
        // one with different parameters needs its own connect call.
        for (auto signal : {&GitHubService::usernameChanged, &GitHubService::loadingChanged,
                            &GitHubService::statusChanged})
            QObject::connect(m_service, signal, this, &GitHubConnection::sync);
    }
    // Runs last because it touches the buttons, the token field and the status label, which must
    // exist by now.
    sync();
}

GitHubService* GitHubConnection::service() const
{
    return m_service.data();
}

void GitHubConnection::connectCLI()
{
    // Preview and a running load block this just as they disable the button in sync().
    if (!m_service || m_preview || m_service->loading())
        return;
    m_service->connectCLI();
}

void GitHubConnection::connectWithToken()
{
    if (!m_service || m_preview || m_service->loading() || m_token->text().isEmpty())
        return;
    // Both values are copied before the field is cleared, since clearing it also triggers sync()
    // and disables Connect. An empty user name is passed on to the service as it is.
    const QString username = m_username->text();
    const QString token = m_token->text();
    // Emptied before the service answers: the typed token never lingers in
    // the field, whether the connection succeeds or not.
    m_token->setText(QString());
    m_service->connect(username, token);
}

void GitHubConnection::refresh()
{
    // Preview is not checked here, unlike in the two connecting actions.
    if (!m_service || m_service->loading())
        return;
    m_service->refresh(true);
}

void GitHubConnection::disconnect()
{
    // Allowed during a load too. The token field is emptied even when there is no service.
    if (m_service)
        m_service->disconnect();
    m_token->setText(QString());
}

void GitHubConnection::showEvent(QShowEvent* event)
{
    SettingsSection::showEvent(event);
    // Refilled at each show event, which replaces any unsaved typing. sync() leaves this field
    // alone, so a service update cannot overwrite a name being typed.
    m_username->setText(m_service ? m_service->username() : QString());
}

void GitHubConnection::sync()
{
    const bool loading = m_service && m_service->loading();
    // A non-empty user name is what counts as connected. With a name set and a load running,
    // Refresh is visible but disabled, while Disconnect stays usable. Without a service both are
    // hidden.
    const bool connected = m_service && !m_service->username().isEmpty();
    m_cli->setEnabled(m_service && !m_preview && !loading);
    m_connect->setText(loading ? QStringLiteral("Connecting…") : QStringLiteral("Connect"));
    m_connect->setEnabled(m_service && !m_preview && !loading && !m_token->text().isEmpty());
    m_refresh->setVisible(connected);
    m_refresh->setEnabled(!loading);
    m_disconnect->setVisible(connected);
    m_status->setText(m_service ? m_service->status() : QString());
}

} // namespace pierlane
