#pragma once

// The clipboard history window. Its views are not built yet: asking for the
// window opens nothing; the request is only counted.

#include <QObject>

namespace pierlane {

class ClipboardManagerWindowController : public QObject {
    Q_OBJECT

public:
    explicit ClipboardManagerWindowController(QObject* parent = nullptr);

    // Shows the clipboard history window (none exists yet).
    void show();
    // How many times the window was asked for.
    int showCount() const { return m_showCount; }

private:
    int m_showCount = 0;
};

} // namespace pierlane
