/*
 * Builds the card once, in the constructor, adding a caption, the two input fields and a smaller
 * note in turn. It stores the service pointer and the preview flag unchanged for the accessors to
 * hand out.
 */
#include "settings/GitHubConnection.h"

#include <QLabel>
#include <QLineEdit>

namespace pierlane {

GitHubConnection::GitHubConnection(GitHubService* service, bool preview, QWidget* parent)
    : SettingsSection(QStringLiteral("GitHub activity"), parent)
    , m_service(service)
    , m_preview(preview)
{
    addContent(settingsCaption(QStringLiteral("Your contribution calendar, quietly updated every 15 minutes while "
                                              "visible. Connects directly to GitHub; the token stays in your Mac’s "
                                              "login Keychain."),
                               this));
    m_username = new QLineEdit(this);
    m_username->setPlaceholderText(QStringLiteral("GitHub username"));
    // The placeholder vanishes once text is entered, so the accessible name keeps the field
    // identifiable to a screen reader.
    m_username->setAccessibleName(QStringLiteral("GitHub username"));
    addContent(m_username);
    m_token = new QLineEdit(this);
    // Masks the characters on screen only; text() still returns the token as typed.
    m_token->setEchoMode(QLineEdit::Password);
    m_token->setPlaceholderText(QStringLiteral("Personal access token"));
    m_token->setAccessibleName(QStringLiteral("Personal access token"));
    addContent(m_token);

    QLabel* note = settingsCaption(QStringLiteral("GitHub CLI uses your existing gh login without copying its token. "
                                                  "Or use a token with profile read access; no write or "
                                                  "administration access is needed."),
                                   this);
    // Starting from the caption's own font changes the size alone and keeps its family and weight.
    QFont small = note->font();
    small.setPixelSize(10);
    note->setFont(small);
    addContent(note);
}

} // namespace pierlane
