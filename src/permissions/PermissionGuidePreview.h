#pragma once

// A small card that sums up the trip to grant one permission in four
// pictograms joined by chevrons: open System Settings, search, the
// permission's pane, switch it on; "PREVIEW · REPLAY" under them. The stage
// given as `phase` (0 ... 3) is marked: every pictogram up to it is rose, the
// current one sits on a faint rose ground and is enlarged (not under Reduce
// Motion); stage 3 turns the drawn switch on. Stage changes glide with a
// critically damped spring, or jump under Reduce Motion. Hidden from
// accessibility: the button that carries it says what it is.

#include "dock/model/OnboardingPermission.h"

#include <QString>
#include <QStringList>
#include <QWidget>

class QPainter;

namespace pierlane {

class Animator;
class SystemAppearance;

class PermissionGuidePreview : public QWidget {
    Q_OBJECT
public:
    static inline const QString caption = QStringLiteral("PREVIEW · REPLAY");
    static constexpr int stages = 4;
    static constexpr double cellSize = 22;
    static constexpr double spacing = 4;
    static constexpr double symbolSize = 13;
    static constexpr double chevronSize = 6;
    static constexpr double switchWidth = 26;
    static constexpr double switchHeight = 16;
    static constexpr double knobInset = 2;
    static constexpr double knobTravel = 10;
    static constexpr double highlightOpacity = 0.13;
    static constexpr double highlightRadius = 5;
    static constexpr double highlightScale = 1.08;
    static constexpr double horizontalPadding = 10;
    static constexpr double verticalPadding = 6;
    static constexpr double cornerRadius = 10;
    static constexpr double groundOpacity = 0.2;
    static constexpr int captionSize = 7;
    static constexpr double captionTracking = 0.5;
    static constexpr double springResponse = 0.28;

    // How one pictogram cell (stages 0-2) looks at a stage.
    struct Cell {
        bool reached = false;     // rose, else the quietest text colour
        bool highlighted = false; // on the faint rose ground
        double scale = 1;

        friend bool operator==(const Cell&, const Cell&) = default;
    };

    // `appearance` says whether Reduce Motion is on; it outlives the preview.
    PermissionGuidePreview(SystemAppearance& appearance, OnboardingPermission permission, int phase = 0,
                           QWidget* parent = nullptr);
    ~PermissionGuidePreview() override;

    OnboardingPermission permission() const { return m_permission; }
    void setPermission(OnboardingPermission permission);
    int phase() const { return m_phase; }
    // Moves the mark to `phase` (clamped to 0 ... 3); with `animated` it
    // glides there unless Reduce Motion is on.
    void setPhase(int phase, bool animated = true);
    // The stage drawn now, between two stages while gliding.
    double shownPhase() const;

    // The three pictograms' symbol names for a permission.
    static QStringList symbols(OnboardingPermission permission);
    // The third pictogram: the permission's pane.
    static QString paneSymbol(OnboardingPermission permission);
    static Cell cell(int index, int phase, bool reduceMotion);
    static bool switchOn(int phase) { return phase >= 3; }

    // Draws the card into `bounds` as it stands now (hosts that paint the
    // card as a button's face call this).
    void paintCard(QPainter& painter, const QRectF& bounds) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    // Each step of the drawn stage.
    void shownPhaseChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool reduceMotion() const;

    SystemAppearance& m_appearance;
    OnboardingPermission m_permission;
    int m_phase = 0;
    Animator* m_shown = nullptr;
};

} // namespace pierlane
