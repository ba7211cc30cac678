#pragma once

// The Presentations to PDF window: made on the first show() and kept when
// closed, so the list, folder and status survive reopening (they live in the
// export queue, which outlives the window). It shows the two open panels as
// sheets, one at a time and never while an export runs; closing the window
// dismisses an open panel and cancels a running export.

#include "tools/presentations/views/PresentationPDFPanels.h"

#include <QList>
#include <QObject>
#include <QUrl>
#include <QUuid>

#include <memory>

class QWidget;

namespace pierlane {

class PresentationPDFModel;
class PresentationPDFView;
class SystemAppearance;
class WindowActivation;

class PresentationPDFWindowController : public QObject {
    Q_OBJECT
public:
    static constexpr int width = 640;
    static constexpr int height = 520;
    static constexpr int minimumWidth = 560;
    static constexpr int minimumHeight = 430;

    // All outlive the controller. `activation` brings the window back to the
    // user on every show(); without it only Qt's own requests are made.
    PresentationPDFWindowController(PresentationPDFModel& model, SystemAppearance& appearance,
                                    PresentationPDFPanels& panels, WindowActivation* activation = nullptr,
                                    QObject* parent = nullptr);
    ~PresentationPDFWindowController() override;

    PresentationPDFModel& model() const { return m_model; }
    // Nothing until the first show(); then the same window for good.
    QWidget* window() const;
    PresentationPDFView* view() const { return m_view; }
    bool hasPanel() const { return m_chooser != nullptr; }

    // Makes the window on first use, hands `urls` (when any) to the queue,
    // restores a minimised window and brings it to the front.
    void show(const QList<QUrl>& urls);

private:
    class Window;

    void chooseFiles();
    void chooseFolder();
    void present(bool folders, std::function<void(const QList<QUrl>&)> accept);
    void windowWillClose();

    PresentationPDFModel& m_model;
    SystemAppearance& m_appearance;
    PresentationPDFPanels& m_panels;
    WindowActivation* m_activation = nullptr;
    std::unique_ptr<Window> m_window;
    PresentationPDFView* m_view = nullptr;
    std::unique_ptr<PresentationPDFPanel> m_chooser;
    QUuid m_generation = QUuid::createUuid();
};

} // namespace pierlane
