#pragma once

// The "GitHub activity" card of the Connections page: what the GitHub widget
// shows and the user-name and token fields, which start empty and stay in
// the view until the user connects.

#include "widgets/SettingsSection.h"

class QLineEdit;

namespace pierlane {

class GitHubService;

class GitHubConnection : public SettingsSection {
    Q_OBJECT

public:
    GitHubConnection(GitHubService* service, bool preview, QWidget* parent = nullptr);

    GitHubService* service() const { return m_service; }
    bool isPreview() const { return m_preview; }
    QLineEdit* usernameField() const { return m_username; }
    QLineEdit* tokenField() const { return m_token; }

private:
    GitHubService* m_service = nullptr;
    bool m_preview = false;
    QLineEdit* m_username = nullptr;
    QLineEdit* m_token = nullptr;
};

} // namespace pierlane
