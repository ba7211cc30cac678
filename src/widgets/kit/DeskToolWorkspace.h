#pragma once

// A tool window's content with a collapsible side panel on one edge. Where
// the window is wide enough for both, the panel sits beside the content;
// where it is not, a presented panel lies over the content, which is then
// disabled and covered by a dimming button that dismisses the panel. Whether
// the panel shows belongs to the caller: the workspace shows what it is told
// and reports a dismissal.

#include <QPointer>
#include <QWidget>

class QPushButton;

namespace pierlane {

class DeskToolWorkspace : public QWidget {
    Q_OBJECT

public:
    enum class Edge { leading, trailing };

    // `content` and `panel` (may be null) become children of the workspace.
    DeskToolWorkspace(bool panelPresented, Edge edge, int panelWidth, int minimumContentWidth,
                      bool paintsPanelBackdrop, QWidget* content, QWidget* panel, QWidget* parent = nullptr);

    bool panelPresented() const { return m_presented; }
    void setPanelPresented(bool presented);
    QWidget* content() const { return m_content; }
    QWidget* panel() const { return m_panel; }
    // Replaces the panel (the old one is deleted); null: none.
    void setPanel(QWidget* panel);
    int panelWidth() const { return m_panelWidth; }
    int minimumContentWidth() const { return m_minimumContentWidth; }

    // Whether a presented panel lies over the content at the current width.
    bool overlays() const;
    // The dimming button over the content while the panel overlays it.
    QPushButton* dismissButton() const { return m_dismiss; }

signals:
    // The dimming button was pressed: the caller's binding is to become false.
    void panelPresentedWritten(bool presented);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout();

    bool m_presented;
    Edge m_edge;
    int m_panelWidth;
    int m_minimumContentWidth;
    QPointer<QWidget> m_content;
    QPointer<QWidget> m_panel;
    QPushButton* m_dismiss = nullptr;
    QWidget* m_backdrop = nullptr;
};

} // namespace pierlane
