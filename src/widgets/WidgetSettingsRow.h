#pragma once

// The editor of one dock widget in the settings window's widget list: a
// 48-point header (expand, move earlier, move later, remove) and, while
// expanded, the sizing controls (photo, width, keep-width, default width,
// height, compact information).
//
// The widget's own fields are written through the binding the page hands in
// (one whole DockWidget value per write); its place in the list and its photo
// change through DockStore operations aimed at the row's target, so an edit of
// a profile other than the live one lands in that profile.

#include "dock/model/DockConfiguration.h"
#include "dock/model/DockContentTarget.h"
#include "foundation/Animation.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QSlider;
class QToolButton;

namespace pierlane {

class Animator;
class DockStore;
class LineLimitedLabel;
class PierLaneIcon;
class SettingsToggle;
class SystemAppearance;

// The row's rules, free of any view.
namespace WidgetSettingsRowRules {

inline constexpr double headerHeight = 48;
inline constexpr double cornerRadius = 10;
inline constexpr double minimumHeightFraction = 0.65;
inline constexpr double maximumHeightFraction = 1.0;
// The height slider is an integer slider over this many steps per unit of
// fraction, fine enough to read as continuous.
inline constexpr int heightSliderScale = 1000;

// `target` when given, otherwise the store's active target.
DockContentTarget effectiveTarget(const std::optional<DockContentTarget>& target, const DockContentTarget& active);

struct MoveEnablement {
    bool earlier = true;
    bool later = true;

    friend bool operator==(const MoveEnablement&, const MoveEnablement&) = default;
};

// "Move earlier" is off for the first widget of the list, "Move later" for
// the last; an empty list (no configuration) leaves both on.
MoveEnablement moveEnablement(const QList<DockWidget>& widgets, const QUuid& id);

// The whole-number part of the width followed by " pt" ("152 pt"). Values
// that are not finite show as 0.
QString widthText(double width);
// The whole-number part of fraction x 100 followed by "%" (0.655 -> "65%").
QString heightText(double fraction);

// "Expand <title>" while collapsed, "Collapse <title>" while expanded.
QString expandLabel(bool expanded, const QString& title);

// The motion of a toggle: none under Reduce Motion; otherwise a critically
// damped spring of 0.22 s when the row is expanded now (it collapses) and
// 0.28 s when it is collapsed now.
std::optional<Spring> expandAnimation(bool expandedNow, bool reduceMotion);

// The height slider's integer position for a fraction and back.
int heightSliderValue(double fraction);
double heightFraction(int sliderValue);

} // namespace WidgetSettingsRowRules

class WidgetSettingsRow : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool expanded READ expanded NOTIFY expandedChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion)

public:
    using WidgetGetter = std::function<DockWidget()>;
    using WidgetSetter = std::function<void(const DockWidget&)>;

    // The backing follows `appearance`'s reduced transparency.
    WidgetSettingsRow(DockStore& store, SystemAppearance& appearance, WidgetGetter widget, WidgetSetter setWidget,
                      std::optional<DockContentTarget> target, QWidget* parent = nullptr);
    ~WidgetSettingsRow() override;

    DockWidget widget() const { return m_widget(); }
    DockContentTarget effectiveTarget() const;

    bool expanded() const { return m_expanded; }
    bool hovering() const { return m_hovering; }
    // The expand button's action: toggles the sizing section, animated unless
    // Reduce Motion is on.
    void toggleExpanded();

    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool on);

    // 0 collapsed, 1 expanded; in between while the section moves.
    double expansionProgress() const;
    bool isAnimating() const;

    // Reads the widget and the store again and updates every control. The row
    // does this by itself on every published change of the store.
    void refresh();

signals:
    void expandedChanged(bool expanded);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class Header;
    class ExpandButton;
    class Chevron;
    class SizingClip;
    class BorderOverlay;

    QWidget* buildSizingSection();
    // Reads the widget, changes one field and writes the whole value back.
    void writeWidget(const std::function<void(DockWidget&)>& change);
    void remove();
    void applyProgress(double progress);
    void setHovering(bool on);

    DockStore& m_store;
    SystemAppearance& m_appearance;
    WidgetGetter m_widget;
    WidgetSetter m_setWidget;
    std::optional<DockContentTarget> m_target;
    bool m_expanded = false;
    bool m_hovering = false;
    bool m_reduceMotion = false;

    Animator* m_expansion = nullptr;

    Header* m_header = nullptr;
    ExpandButton* m_expandButton = nullptr;
    Chevron* m_chevron = nullptr;
    PierLaneIcon* m_icon = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_headerWidth = nullptr;
    QToolButton* m_moveEarlier = nullptr;
    QToolButton* m_moveLater = nullptr;
    QToolButton* m_remove = nullptr;

    SizingClip* m_clip = nullptr;
    QWidget* m_section = nullptr;
    QWidget* m_photoLine = nullptr;
    LineLimitedLabel* m_photoName = nullptr;
    QPushButton* m_choosePhoto = nullptr;
    QSlider* m_widthSlider = nullptr;
    QLabel* m_widthValue = nullptr;
    SettingsToggle* m_keepWidth = nullptr;
    QPushButton* m_defaultWidth = nullptr;
    QSlider* m_heightSlider = nullptr;
    QLabel* m_heightValue = nullptr;
    SettingsToggle* m_compact = nullptr;
    BorderOverlay* m_border = nullptr;
};

} // namespace pierlane
