#pragma once

// The "GitHub activity" card of the Connections page: connects the GitHub
// widget through gh or with a user name and a personal access token, then
// refreshes or disconnects it, and shows the service's status line. The
// typed token stays in its masked field only until Connect is pressed; the
// field is emptied at once, whatever the outcome.

#include "widgets/kit/SettingsSection.h"

#include <QPointer>

class QLabel;
class QLineEdit;
class QPushButton;

namespace pierlane {

class GitHubService;

class GitHubConnection : public SettingsSection {
    Q_OBJECT

public:
    GitHubConnection(GitHubService* service, bool preview, QWidget* parent = nullptr);

    GitHubService* service() const;
    bool isPreview() const { return m_preview; }
    QLineEdit* usernameField() const { return m_username; }
    QLineEdit* tokenField() const { return m_token; }
    QPushButton* cliButton() const { return m_cli; }
    QPushButton* connectButton() const { return m_connect; }
    QPushButton* refreshButton() const { return m_refresh; }
    QPushButton* disconnectButton() const { return m_disconnect; }
    QLabel* statusLabel() const { return m_status; }

    // The buttons' actions.
    void connectCLI();
    void connectWithToken();
    void refresh();
    void disconnect();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void sync();

    QPointer<GitHubService> m_service;
    bool m_preview = false;
    QLineEdit* m_username = nullptr;
    QLineEdit* m_token = nullptr;
    QPushButton* m_cli = nullptr;
    QPushButton* m_connect = nullptr;
    QPushButton* m_refresh = nullptr;
    QPushButton* m_disconnect = nullptr;
    QLabel* m_status = nullptr;
};

} // namespace pierlane
