#pragma once

// The PDF workbench window: made on the first show() and kept when closed,
// so the next opening shows the same pages. It shows the add and export
// panels as sheets on the window, grows and shrinks the window between a
// compact and a tall layout as the view asks, and stops the running work
// when the window closes. Nothing opens while presentation mode is on.
//
// The composition root owns the one controller; the notch's file actions and
// the presentation exporter hand files over with show() and then the
// model's importFiles(), after checking that the model is not busy.

#include "tools/pdf/views/PDFWorkbenchPanels.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QUuid>

#include <functional>
#include <memory>

class QVariantAnimation;
class QWidget;

namespace pierlane {

class FileReveal;
class PDFWorkbenchModel;
class PDFWorkbenchView;
class SystemAppearance;
class WindowActivation;

class PDFWorkbenchWindowController : public QObject {
    Q_OBJECT
public:
    static constexpr int width = 360;
    static constexpr int compactHeight = 430;
    static constexpr int tallHeight = 680;

    struct Environment {
        // All outlive the controller; `reveal` may be null (nothing is shown
        // in the file manager).
        SystemAppearance* appearance = nullptr;
        PDFWorkbenchPanels* panels = nullptr;
        FileReveal* reveal = nullptr;
        // While on, show() opens nothing; absent: off.
        std::function<bool()> presentationMode;
        // Brings the window back to the user on every show(); absent: Qt's
        // own requests only. Outlives the controller.
        WindowActivation* activation = nullptr;
        // The visible frame of the window's screen, for tests; absent: the
        // screen's available geometry.
        std::function<QRect()> visibleFrame;
    };

    PDFWorkbenchWindowController(PDFWorkbenchModel& model, Environment environment, QObject* parent = nullptr);
    ~PDFWorkbenchWindowController() override;

    PDFWorkbenchModel& model() const { return m_model; }
    // Nothing until the first show(); then the same window for good.
    QWidget* window() const;
    PDFWorkbenchView* view() const { return m_view; }
    bool hasPanel() const { return m_chooser != nullptr; }
    // The size the window is at or animating to.
    QSize targetContentSize() const { return m_target.size(); }
    bool isAnimating() const;

    void show();

private:
    class Window;

    void chooseImports();
    void chooseExport();
    void resize(bool expanded, bool reduceMotion);
    void windowWillClose();
    QRect visibleFrame() const;

    PDFWorkbenchModel& m_model;
    Environment m_environment;
    std::unique_ptr<Window> m_window;
    PDFWorkbenchView* m_view = nullptr;
    std::unique_ptr<PDFWorkbenchPanel> m_chooser;
    QUuid m_panelGeneration = QUuid::createUuid();
    QVariantAnimation* m_animation = nullptr;
    QRect m_target;
};

} // namespace pierlane
