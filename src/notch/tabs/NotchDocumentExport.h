#pragma once

#include <QObject>

namespace pierlane {

// The document-outline export of the notch's files tab: its save panel and
// the export task that follows it.
class NotchDocumentExport : public QObject {
    Q_OBJECT

public:
    explicit NotchDocumentExport(QObject* parent = nullptr);

    bool hasPanel() const { return m_panelOpen; }
    bool hasTask() const { return m_taskRunning; }

    // Dismisses an open save panel as if the user pressed Cancel and cancels
    // a running export.
    void cancel();
    int cancelCount() const { return m_cancelCount; }

private:
    bool m_panelOpen = false;
    bool m_taskRunning = false;
    int m_cancelCount = 0;
};

} // namespace pierlane
