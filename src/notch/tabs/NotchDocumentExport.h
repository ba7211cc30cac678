#pragma once

// The Word outline export of the shelf: "Export text to Word…" asks where to
// save with a free-standing save panel, converts the presentation's slide
// text off the main thread, keeps one status sentence for the notch to show
// and hands the URL actually written to its caller, so that the new
// document can join the shelf. One export runs at a time; the utility
// services own the one instance. Main thread only.

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace pierlane {

class FileConversionPanels;
class PresentationWordService;
class TaskCancellation;

class NotchDocumentExport : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool busy READ busy NOTIFY changed)

public:
    // `service` converts and `panels` asks for the destination; both outlive
    // the export. Without a panel no export starts, without a service every
    // confirmed export fails with the general sentence.
    explicit NotchDocumentExport(PresentationWordService* service = nullptr, FileConversionPanels* panels = nullptr,
                                 QObject* parent = nullptr);
    // Cancels a running conversion.
    ~NotchDocumentExport() override;

    // From the moment the save panel opens until the export has ended.
    bool busy() const { return m_busy; }
    // The sentence of the current or last export: none while its panel is
    // open, "Creating Word outline…" while it converts, then the outcome.
    const std::optional<QString>& message() const { return m_message; }
    bool hasPanel() const { return m_panelOpen; }
    bool hasTask() const { return bool(m_task); }

    // Asks where to save the outline of the PPTX `source`, then converts it;
    // `completed` gets the written document's URL once, only on success.
    // Nothing while an export is under way.
    void wordOutline(const QUrl& source, std::function<void(const QUrl&)> completed);

    // Dismisses an open save panel as if the user pressed Cancel, then
    // cancels a running conversion; the export reports the outcome itself.
    void cancel();
    int cancelCount() const { return m_cancelCount; }

    // The name the panel proposes: the presentation's name without its last
    // extension, then "-outline.docx".
    static QString proposedName(const QUrl& source);

signals:
    void changed();

private:
    void setState(bool busy, std::optional<QString> message);
    void destinationChosen(const QUrl& source, const std::optional<QUrl>& destination,
                           std::function<void(const QUrl&)> completed);

    PresentationWordService* m_service;
    FileConversionPanels* m_panels;
    bool m_busy = false;
    bool m_panelOpen = false;
    std::optional<QString> m_message;
    std::shared_ptr<TaskCancellation> m_task;
    int m_cancelCount = 0;
};

} // namespace pierlane
