#pragma once

// The face of the five desk-tool widgets: the tool's symbol, its title and,
// on tall widgets, a one-line caption. A click opens the tool through the
// shell's desk tools (for text recognition it copies the text of the whole
// display); the text-recognition face also offers the area capture and
// its window in a context menu. Nothing opens from a preview, a still render
// or a face that is not live.

#include "dock/model/WidgetKind.h"
#include "widgets/kit/WidgetEnvironment.h"
#include "dock/model/WidgetMetrics.h"

#include <QAbstractButton>
#include <QFont>
#include <QString>

#include <functional>
#include <memory>

class QMenu;

namespace pierlane {

class DeskTools;

class DeskToolLaunchWidget : public QAbstractButton {
    Q_OBJECT
public:
    // The calls the face makes. Each defaults to the shell's desk tools;
    // tests put counters in their place.
    struct Actions {
        std::function<void()> showRecorder;
        std::function<void()> captureFullScreen;
        std::function<void()> captureSelectedArea;
        std::function<void()> showTextRecognition;
        std::function<void()> showLocalUtilities;
        std::function<void()> showPDFWorkbench;
        std::function<void(bool models)> showTeleprompter;

        // Every call on the desk tools; with none, every call does nothing.
        static Actions opening(DeskTools* tools);
    };

    // From this metrics height on the caption shows and the symbol is larger.
    static constexpr double tallHeight = 70;
    static constexpr double spacing = 8;
    static constexpr double lineSpacing = 3;

    // `preview`: drawn for a preview store; a preview never opens anything.
    // `tools`: where the clicks go (the shell's desk tools), or none.
    DeskToolLaunchWidget(WidgetKind kind, WidgetMetrics metrics, bool preview, DeskTools* tools,
                         QWidget* parent = nullptr);
    ~DeskToolLaunchWidget() override;

    WidgetKind kind() const { return m_kind; }
    const WidgetMetrics& metrics() const { return m_metrics; }
    bool preview() const { return m_preview; }

    const WidgetEnvironment& environment() const { return m_environment; }
    void setEnvironment(const WidgetEnvironment& environment);

    const Actions& actions() const { return m_actions; }
    void setActions(Actions actions);

    // The second line of a tall face; "Open tool" for a kind that is no desk
    // tool.
    static QString caption(WidgetKind kind);
    static bool showsCaption(double height);
    // The symbol's point size: 17 below the tall height, else 20.
    static double symbolSize(double height);
    static QString tooltip(WidgetKind kind);
    static QString accessibilityLabel(WidgetKind kind);
    static QString accessibilityHint(WidgetKind kind);
    // Whether a click opens the tool.
    static bool canOpen(bool preview, bool live, bool snapshot);
    // Whether the context-menu items act; a still render does not block them.
    static bool canUseMenu(bool preview, bool live);

    // The title's font (the system font at 12 points, medium) and the
    // caption's (10 points, regular).
    QFont titleFont() const;
    QFont captionFont() const;

    // The context menu as it would be shown now: the two text-recognition
    // items for `ocr`, none (null) for the other kinds, whose secondary click
    // goes on to the widget frame.
    std::unique_ptr<QMenu> makeContextMenu();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // Opens the kind's tool when a click may.
    void open();

    WidgetKind m_kind;
    WidgetMetrics m_metrics;
    bool m_preview;
    WidgetEnvironment m_environment;
    Actions m_actions;
};

} // namespace pierlane
