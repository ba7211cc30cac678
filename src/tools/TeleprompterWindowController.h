#pragma once

// The script editor window of the script reader. Its views are not built
// yet: asking for the window opens nothing; the request is only kept.

#include <QObject>

namespace pierlane {

class TeleprompterWindowController : public QObject {
    Q_OBJECT

public:
    explicit TeleprompterWindowController(QObject* parent = nullptr);

    // Shows the script editor, with the voice-model list open when `models` is
    // set (none exists yet).
    void show(bool models);
    // How many times the window was asked for.
    int showCount() const { return m_showCount; }
    // Whether the last request asked for the voice-model list.
    bool lastModels() const { return m_lastModels; }

private:
    int m_showCount = 0;
    bool m_lastModels = false;
};

} // namespace pierlane
