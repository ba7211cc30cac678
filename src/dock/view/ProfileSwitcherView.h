#pragma once

// The content of the floating profile switcher: the dock's starter profiles
// as a row of small pills (at most three, 72 × 24 each, 3 pt apart, 3 pt
// padding: three fill the 228 × 30 switcher exactly), the active one marked.
// The row slides towards the dock and fades with the switcher's stage, is
// clipped by the switcher's lower edge, and switches the dock's profile on a
// click. A context menu per pill leads into the settings window. While the
// pointer is over the row the view holds the dock revealed through the
// store's interaction holds; it lets go on leaving, on hiding, when the
// stage leaves expanded and on a Space transition.
//
// The pills take the dock's look: the solid surface or the thin material
// (SwitcherGlass), a dark or silver fill, and a faint album-colour wash while
// music plays.

#include "dock/model/DockGlassSettings.h"
#include "dock/view/ProfileStripMaterial.h"
#include "dock/view/ProfileSwitcherStages.h"
#include "foundation/Animation.h"
#include "music/AlbumPalette.h"

#include <QAbstractButton>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <optional>

class QMenu;

namespace pierlane {

class DockStore;
struct DeskToolsAccess;
class NowPlayingService;
class ProfileSwitcherPresentation;
class ProfileSwitcherView;
class UserDefaults;
struct SavedPreset;

// The view's pure rules.
namespace ProfileSwitcherLook {

inline constexpr double pillWidth = 72;
inline constexpr double pillHeight = 24;
inline constexpr double spacing = 3;
inline constexpr double padding = 3;
inline constexpr double fontSize = 10;
inline constexpr Spring stageSpring{0.24, 1.0};
inline constexpr Spring selectionSpring{0.28, 1.0};
inline constexpr Spring playingSpring{2.1, 1.0};
inline constexpr Spring paletteSpring{0.9, 1.0};
inline constexpr double pressDuration = 0.12;
inline constexpr double pressedScale = 0.97;
inline constexpr double pressedOpacity = 0.8;
inline constexpr double washSaturation = 1.45;
inline constexpr double washMinBrightness = 0.3;
inline const QString ambientEnabledKey = QStringLiteral("albumAmbientEnabled");
inline const QString ambientStrengthKey = QStringLiteral("albumAmbientStrength");
inline constexpr double defaultStrength = 0.22;

// A pill's rectangle inside the 228 × 30 row for `count` pills, centred.
QRectF pillRect(int index, int count);
// The text's opacity: 1 for the active profile, 0.7 for the others.
double textOpacity(bool active);
// The pill's fill: the dark surface at 0.8 when dark; otherwise silver at
// the glass white tint clamped to 0...0.08 (0 without glass settings, tint,
// or a finite tint).
QColor pillFill(bool dark, const std::optional<DockGlassSettings>& glass);
// Whether the wash layer exists: the wash is on and a palette is known.
bool washShown(bool ambient, bool hasPalette);
// The wash's opacity: min(strength × 0.6, 0.2) while playing, else 0 (a
// strength that is not a number counts as 0).
double washOpacity(double strength, bool playing);
// "Switch to " + the name.
QString switchLabel(const QString& name);

} // namespace ProfileSwitcherLook

// One profile's pill: a button whose label is the profile's name.
class ProfileSwitcherPill : public QAbstractButton {
    Q_OBJECT
public:
    ProfileSwitcherPill(ProfileSwitcherView& view, const QUuid& profile, const QString& name, QWidget* parent);

    QUuid profile() const { return m_profile; }
    QString name() const { return m_name; }
    void setName(const QString& name);
    // The text as drawn: elided at the tail to the pill's width.
    QString displayedText() const;
    double pressProgress() const { return m_press.value(); }
    Animator& pressAnimator() { return m_press; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    // The checked (selected) state follows the store's active profile, never
    // the click itself.
    void nextCheckState() override {}

private:
    ProfileSwitcherView& m_view;
    QUuid m_profile;
    QString m_name;
    Animator m_press;
};

class ProfileSwitcherView : public QWidget {
    Q_OBJECT

public:
    // `nowPlaying` gives the album wash its colours (absent: no wash);
    // `defaults` holds the album wash settings (absent: the store's
    // defaults). The menu's shelf item opens through `deskTools` (none: it
    // opens nothing), which outlives the view.
    ProfileSwitcherView(DockStore& store, NowPlayingService* nowPlaying, DeskToolsAccess* deskTools,
                        ProfileSwitcherPresentation& presentation, UserDefaults* defaults = nullptr,
                        QWidget* parent = nullptr);
    ~ProfileSwitcherView() override;

    DockStore& store() const { return m_store; }
    QUuid hold() const { return m_hold; }
    ProfileSwitcherStage stage() const;

    // The row (the pills' parent) and its pills in order.
    QWidget* row() const { return m_row; }
    QList<ProfileSwitcherPill*> pills() const { return m_pills; }
    ProfileSwitcherPill* pill(const QUuid& profile) const;

    // The row's current offset and opacity (animated towards the stage's).
    double rowOffset() const { return m_offset.value(); }
    double rowOpacity() const { return m_opacity.value(); }
    Animator& offsetAnimator() { return m_offset; }
    Animator& selectionAnimator() { return m_selection; }
    Animator& washAnimator() { return m_wash; }
    // Hidden from accessibility unless expanded.
    bool accessibilityHidden() const;

    // The selection marker's left edge in row coordinates; none without an
    // active profile among the pills.
    std::optional<double> markerLeft() const;

    // The look now.
    bool dark() const;
    bool reduceMotion() const;
    bool reduceTransparency() const;
    SwitcherGlass glass() const;
    QColor pillFill() const;
    bool ambientEnabled() const;
    double ambientStrength() const;
    // The now-playing service's palette, followed as it changes.
    std::optional<AlbumPalette> albumPalette() const { return m_palette; }
    Animator& paletteAnimator() { return m_paletteMix; }
    // The wash as drawn now: none when it is not shown, else its two colours
    // (the palette part way to a new one) and its current opacity.
    bool washShown() const;
    double washOpacity() const { return m_wash.value(); }
    std::optional<AlbumPalette> displayedPalette() const;

    // The six-item context menu of a pill (caller owns it).
    QMenu* makeContextMenu(const QUuid& profile, const QString& name, QWidget* parent = nullptr);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuildPills();
    void stageChanged(ProfileSwitcherStage stage, bool animated);
    void updateSelection(bool animated);
    void updateWash(bool animated);
    void takePalette(bool animated);
    void applyReduceMotion();
    void placeRow();
    void setHeld(bool held);
    DockStore& m_store;
    NowPlayingService* m_nowPlaying = nullptr;
    DeskToolsAccess* m_deskTools = nullptr;
    UserDefaults& m_defaults;
    ProfileSwitcherPresentation& m_presentation;
    QUuid m_hold = QUuid::createUuid();
    QWidget* m_row = nullptr;
    QList<ProfileSwitcherPill*> m_pills;
    Animator m_offset;
    Animator m_opacity;
    Animator m_selection;
    bool m_selectionShown = false;
    Animator m_wash;
    Animator m_paletteMix;
    std::optional<AlbumPalette> m_palette;
    std::optional<AlbumPalette> m_fromPalette;
};

} // namespace pierlane
