#pragma once

// The quick-actions palette: a header with its close button, a search field,
// the list of matching actions and a footer with the key hints (or the line
// saying a chosen action was refused). Up and Down move the highlighted row
// (stopping at the ends), the pointer highlights the row under it, Return or
// a click carries the highlighted action out through the catalogue; Escape,
// in the field or anywhere in the palette, closes it. While an input method
// composes in the field, its keys stay with the input method. The palette is
// made afresh each time it opens: no query, no highlight, no failure.

#include "tools/CompanionQuickAction.h"
#include "widgets/kit/CompanionControlStyle.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace pierlane {

class Animator;
class ClipboardSearchField;
class CompanionQuickActionsRow;
class DockStore;
struct DeskToolsAccess;
class SystemAppearance;

class CompanionQuickActionsPopover : public QWidget {
    Q_OBJECT

public:
    static inline const QString failureText =
        QStringLiteral("This action is unavailable right now. Try again shortly.");

    // `close` ends the palette; `selected` hears each action carried out.
    // `dark` picks the dark look (always so in the notch). The window
    // actions open through `deskTools` (none: they open nothing).
    CompanionQuickActionsPopover(DockStore& store, DeskToolsAccess* deskTools, CompanionQuickActionsOrigin origin,
                                 bool dark, std::function<void()> close,
                                 std::function<void(CompanionQuickAction)> selected, QWidget* parent = nullptr);
    ~CompanionQuickActionsPopover() override;

    const QString& query() const { return m_query; }
    void setQuery(const QString& query);
    std::optional<CompanionQuickAction> selection() const { return m_selection; }
    void setSelection(std::optional<CompanionQuickAction> selection);
    const std::optional<QString>& failure() const { return m_failure; }

    // One arrow-key step (−1 up, +1 down).
    void move(int step);
    // Return: chooses the highlighted action, if any.
    void submit();
    // Carries the action out when it is among the current results.
    void choose(CompanionQuickAction action);

    // The parts, for the tests and the host.
    ClipboardSearchField* searchField() const { return m_search; }
    CompanionButton* closeButton() const { return m_closeButton; }
    QScrollArea* results() const { return m_scroll; }
    // The rows shown, in order (none while the empty state shows).
    QList<CompanionQuickActionsRow*> rows() const { return m_rows; }
    CompanionQuickActionsRow* row(CompanionQuickAction action) const;
    QWidget* emptyState() const { return m_empty; }
    CompanionButton* clearSearchButton() const { return m_clearSearch; }
    // The footer's texts as shown, in order.
    QStringList footerTexts() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildRows();
    void refreshRows();
    void refreshFooter();
    void scrollTo(QWidget* row, bool toTop);

    DockStore& m_store;
    DeskToolsAccess* m_deskTools;
    CompanionQuickActionsOrigin m_origin;
    bool m_dark;
    std::function<void()> m_close;
    std::function<void(CompanionQuickAction)> m_selected;
    QString m_query;
    std::optional<CompanionQuickAction> m_selection;
    std::optional<QString> m_failure;

    CompanionButton* m_closeButton = nullptr;
    ClipboardSearchField* m_search = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_listLayout = nullptr;
    QList<CompanionQuickActionsRow*> m_rows;
    QWidget* m_empty = nullptr;
    CompanionButton* m_clearSearch = nullptr;
    QWidget* m_footer = nullptr;
    QList<QLabel*> m_hints;
    QLabel* m_failureLabel = nullptr;
};

// One row of the palette: the action's symbol, title and detail, and a
// trailing mark (a check for the notch tab in front, else an arrow saying
// whether a window or a notch tab opens), drawn in the companion control
// style without a hover surface. Every pointer move over it reports it.
class CompanionQuickActionsRow : public CompanionButton {
    Q_OBJECT
public:
    static constexpr int rowHeight = 43;

    CompanionQuickActionsRow(SystemAppearance& appearance, CompanionQuickAction action, bool current, bool dark,
                             QWidget* parent = nullptr);

    CompanionQuickAction action() const { return m_action; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    bool isCurrent() const { return m_current; }
    // The trailing mark's symbol and whether it shows.
    QString markSymbol() const;
    bool markShown() const { return m_current || m_selected; }
    // The value assistive technology reads: "Current panel", "Selected" or empty.
    QString accessibilityValue() const;
    // The selection fill's opacity as drawn now (0 when not selected).
    double selectionOpacity() const;

    QSize sizeHint() const override;

signals:
    void hovered();

protected:
    bool event(QEvent* event) override;
    void paintBackground(QPainter& painter, const QRectF& bounds) override;

private:
    void paintRow(QPainter& painter, const QRectF& rect, const QColor& ink) const;
    void refreshAccessibility();

    CompanionQuickAction m_action;
    bool m_current;
    bool m_dark;
    bool m_selected = false;
    Animator* m_selection = nullptr;
};

} // namespace pierlane
