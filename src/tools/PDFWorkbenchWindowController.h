#pragma once

// The PDF workbench window. Its views are not built yet: asking for the
// window opens nothing; the request is only counted.

#include <QObject>

namespace pierlane {

class PDFWorkbenchWindowController : public QObject {
    Q_OBJECT

public:
    explicit PDFWorkbenchWindowController(QObject* parent = nullptr);

    // Shows the PDF workbench window (none exists yet).
    void show();
    // How many times the window was asked for.
    int showCount() const { return m_showCount; }

private:
    int m_showCount = 0;
};

} // namespace pierlane
