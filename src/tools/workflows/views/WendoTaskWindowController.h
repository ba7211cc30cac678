#pragma once

// The Ask Wendo window: made on the first show() the store allows and kept
// when closed, so the next opening shows the same files, plan, folder and
// saved files. The controller makes the window model once and keeps it for
// its own lifetime, binds the model's file and folder panels to the window,
// and stops the running work when the window closes.

#include "tools/workflows/WendoTaskModel.h"
#include "tools/workflows/views/WendoTaskFilePicker.h"

#include <QList>
#include <QObject>
#include <QUrl>

#include <memory>

class QWidget;

namespace pierlane {

class DockStore;
class FileReveal;
class SystemAppearance;
class WendoTaskView;
class WindowActivation;

class WendoTaskWindowController : public QObject {
    Q_OBJECT
public:
    static constexpr int width = 740;
    static constexpr int height = 680;

    struct Environment {
        // Both outlive the controller; `reveal` may be null (saved files are
        // not shown in the file manager).
        SystemAppearance* appearance = nullptr;
        FileReveal* reveal = nullptr;
        // Brings the window back to the user on every show(); absent: Qt's
        // own requests only. Outlives the controller.
        WindowActivation* activation = nullptr;
    };

    // The model runs its work through `work`.
    WendoTaskWindowController(WendoTaskModel::Work work, Environment environment, QObject* parent = nullptr);
    ~WendoTaskWindowController() override;

    WendoTaskModel& model() { return m_model; }
    WendoTaskFilePicker& picker() { return m_picker; }
    // Nothing until the first show() that opens; then the same window.
    QWidget* window() const;
    WendoTaskView* view() const { return m_view; }

    // Shows the window and hands `urls` (when any, and the model is idle)
    // to the model; false, and nothing shown, when `store` allows no
    // companion window now.
    bool show(const DockStore& store, const QList<QUrl>& urls = {});

private:
    class Window;

    void windowWillClose();

    Environment m_environment;
    WendoTaskFilePicker m_picker;
    WendoTaskModel m_model;
    std::unique_ptr<Window> m_window;
    WendoTaskView* m_view = nullptr;
};

} // namespace pierlane
