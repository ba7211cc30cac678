#pragma once

// A tool window's content with a collapsible side panel on one edge. Where
// the window is wide enough for both (the panel, the content's least width
// and the one-point separator), the panel takes a column of its own beside
// the content; where it is not, a presented panel lies over the content,
// which is then disabled, left out of what screen readers see and covered by
// a dimming button that dismisses the panel. However narrow the window, 44
// points beside the panel stay uncovered. Whether the panel shows belongs to
// the caller: the workspace shows what it is told and reports a dismissal.
// Showing and hiding slide the panel in from its edge on a critically damped
// spring (0.28 s opening, 0.22 s closing), at once under Reduce Motion. A
// hidden panel stays built, so its state survives being hidden.

#include "widgets/kit/CompanionControlStyle.h"

#include <QPointer>
#include <QWidget>

class QPushButton;

namespace pierlane {

class Animator;
class SystemAppearance;

class DeskToolWorkspace : public QWidget {
    Q_OBJECT

public:
    enum class Edge { leading, trailing };

    // What one layout gives for a width: the panel's drawn width, the
    // content's inset on the panel's edge, and whether a presented panel
    // floats over the content.
    struct Layout {
        int panelWidth = 0;
        int contentInset = 0;
        bool floating = false;

        friend bool operator==(const Layout&, const Layout&) = default;
    };
    // The layout of a workspace `width` wide.
    static Layout layout(int width, bool presented, int panelWidth, int minimumContentWidth);

    // `content` and `panel` (may be null) become children of the workspace.
    // `appearance` supplies Reduce Motion and Reduce Transparency; it
    // outlives the workspace.
    DeskToolWorkspace(SystemAppearance& appearance, bool panelPresented, Edge edge, int panelWidth,
                      int minimumContentWidth, bool paintsPanelBackdrop, QWidget* content, QWidget* panel,
                      QWidget* parent = nullptr);
    // Without the system's appearance: every accessibility setting off (the
    // workspace keeps a settings object of its own).
    DeskToolWorkspace(bool panelPresented, Edge edge, int panelWidth, int minimumContentWidth,
                      bool paintsPanelBackdrop, QWidget* content, QWidget* panel, QWidget* parent = nullptr);
    ~DeskToolWorkspace() override;

    bool panelPresented() const { return m_presented; }
    void setPanelPresented(bool presented);
    Edge edge() const { return m_edge; }
    QWidget* content() const { return m_content; }
    QWidget* panel() const { return m_panel; }
    // Replaces the panel (the old one is deleted); null: none.
    void setPanel(QWidget* panel);
    int panelWidth() const { return m_panelWidth; }
    int minimumContentWidth() const { return m_minimumContentWidth; }

    // Whether a presented panel lies over the content at the current width.
    bool overlays() const;
    // The layout at the current width (where a running slide is going).
    Layout currentLayout() const;
    // The dimming button over the content while the panel overlays it.
    QPushButton* dismissButton() const { return m_dismiss; }
    // The panel's column: the separator on its inner edge, the backdrop and
    // the panel, moved out past its edge while hidden.
    QWidget* panelColumn() const { return m_column; }
    // The separator on the panel's inner edge.
    QWidget* separator() const { return m_separator; }
    // 0 (hidden) ... 1 (shown) as drawn now.
    double presentation() const;
    bool isSliding() const;

signals:
    // The dimming button was pressed: the caller's binding is to become false.
    void panelPresentedWritten(bool presented);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void build(bool paintsPanelBackdrop);
    void relayout();

    SystemAppearance& m_appearance;
    bool m_presented;
    Edge m_edge;
    int m_panelWidth;
    int m_minimumContentWidth;
    QPointer<QWidget> m_content;
    QPointer<QWidget> m_panel;
    QPushButton* m_dismiss = nullptr;
    QWidget* m_column = nullptr;
    QWidget* m_backdrop = nullptr;
    QWidget* m_separator = nullptr;
    Animator* m_slide = nullptr;
};

// The button that shows and hides a workspace's panel: the panel's title
// beside the sidebar symbol of its edge, in the primary label colour while
// the panel shows and the secondary one otherwise. Screen readers hear
// "Show sidebar" or "Hide sidebar" with the value "Hidden" or "Shown", and
// the tooltip says the same.
class DeskToolPanelToggle : public CompanionButton {
    Q_OBJECT
public:
    DeskToolPanelToggle(SystemAppearance& appearance, const QString& title, bool isPresented,
                        DeskToolWorkspace::Edge edge, QWidget* parent = nullptr);

    QString title() const { return m_title; }
    bool isPresented() const { return m_presented; }
    // Follows the caller's binding; a change the toggle did not make.
    void setPresented(bool presented);
    // The accessibility value: "Shown" or "Hidden".
    QString accessibleValue() const;

signals:
    // Clicked: the toggle inverted itself, and the caller's binding is to
    // become `presented` too.
    void isPresentedWritten(bool presented);

private:
    void refresh();

    QString m_title;
    bool m_presented;
};

} // namespace pierlane
