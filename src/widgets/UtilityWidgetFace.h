#pragma once

// The face of a one-action utility widget: its glyph in an accent colour, a
// title and a status line from the utility kit, and one kit operation on a
// click. The face keeps no state of its own; it redraws only when a kit change
// alters what it shows, so a change of one status does not repaint every
// utility widget on the dock.

#include "dock/model/WidgetMetrics.h"
#include "widgets/UtilityFaces.h"
#include "widgets/kit/WidgetEnvironment.h"
#include "widgets/kit/WidgetFaceCache.h"

#include <QAbstractButton>
#include <QImage>
#include <QPointer>

#include <functional>
#include <memory>

class QMenu;
class QPainter;
class QVariantAnimation;

namespace pierlane {

class AlignedTimeline;
class DockStore;
class UtilityKit;

class UtilityWidgetFace : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr double glyphSize = 18;
    static constexpr double spacing = 9;
    static constexpr double lineSpacing = 3;
    // From this metrics height on the readout line is 18 points, below it 15.
    static constexpr double tallHeight = 70;

    // `store`: the dock store, for the faces of the dock's own settings.
    UtilityWidgetFace(const UtilityFaces::Spec& spec, UtilityKit* kit, WidgetMetrics metrics,
                      QWidget* parent = nullptr, DockStore* store = nullptr);

    const UtilityFaces::Spec& spec() const { return m_spec; }
    const WidgetMetrics& metrics() const { return m_metrics; }

    const WidgetEnvironment& environment() const { return m_environment; }
    void setEnvironment(const WidgetEnvironment& environment);

    // What the face shows now.
    const UtilityFaces::Lines& lines() const { return m_lines; }
    // How often the face asked to be repainted because what it shows changed.
    int repaintRequests() const { return m_repaintRequests; }

    QFont titleFont() const;
    QFont statusFont() const;
    // The readout font: medium, 15 or 18 points (the system font's digits
    // are of one width).
    static QFont readoutFont(const QFont& base, double metricsHeight);
    static QColor accentColour(UtilityFaces::Accent accent, bool dark);
    // How many lines each text line may take (0 = no limit).
    static int firstLineLimit(UtilityFaces::Layout layout);
    static int secondLineLimit(UtilityFaces::Layout layout);

    // `text` laid out `width` wide in at most `limit` lines (0 = as many as
    // it takes); the last allowed line ends in an ellipsis when text is left.
    static QStringList layoutLines(const QString& text, const QFont& font, double width, int limit);

    // The padding the face keeps above and below its lines: 8 points on a
    // face lower than 70 points, 12 from there on, as on its two sides.
    static double verticalPadding(double height);

    // The two lines as a face `height` high shows them, `width` wide, inside
    // its vertical padding: the title keeps at least one line, the status
    // takes the lines left below it and its last shown line ends in an
    // ellipsis when text is cut. `top` is where the block starts, from the
    // face's top, centred in the face.
    struct FittedLines {
        QStringList first;
        QStringList second;
        double top = 0;
    };
    static FittedLines fitLines(const UtilityFaces::Lines& lines, const QFont& first, const QFont& second,
                                UtilityFaces::Layout layout, double width, double height);

    // Draws a face of the standard structure in `area`: the glyph (or what
    // `glyph` paints in the glyph's square), then the two lines in `first`
    // and `second` with the line limits of `layout`. The glyph's square is
    // `glyphSide` points.
    static void paintFace(QPainter& painter, const QRectF& area, const UtilityFaces::Lines& lines, const QFont& first,
                          const QFont& second, UtilityFaces::Layout layout, bool dark,
                          const std::function<void(QPainter&, const QRectF&)>& glyph = {},
                          double glyphSide = glyphSize);

    QSize sizeHint() const override;

    // The menu a click opens, for a face that is a menu; null otherwise.
    std::unique_ptr<QMenu> makeMenu();
    // The timeline runs while the face is on screen and live.
    bool timelineRunning() const;
    // The glow pulses while its flag is on and the face is on screen and live.
    bool glowRunning() const;
    // How strong the glow is now, 0 to 1.
    double glowStrength() const { return m_glowStrength; }

    // Everything a paint of the face reads: the picture of the last paint is
    // drawn again while it is unchanged.
    struct Look {
        UtilityFaces::Lines lines;
        QFont title;
        QFont status;
        bool dark = false;
        double glowStrength = 0;
        // A picture in place of the glyph (loaded anew for each look).
        bool picture = false;
        friend bool operator==(const Look&, const Look&) = default;
    };
    // How often the face was drawn afresh.
    int faceRenders() const { return m_faceCache.renders(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private Q_SLOTS:
    void refresh();

private:
    void follow();
    void syncTimeline();
    void syncGlow();
    void paintGlow(QPainter& painter, const QRectF& glyph);
    void run();

    UtilityFaces::Spec m_spec;
    QPointer<UtilityKit> m_kit;
    QPointer<DockStore> m_store;
    WidgetMetrics m_metrics;
    WidgetEnvironment m_environment;
    UtilityFaces::Lines m_lines;
    int m_repaintRequests = 0;
    AlignedTimeline* m_timeline = nullptr;
    QVariantAnimation* m_glow = nullptr;
    double m_glowStrength = 0;
    // The blurred glyph of the glow, drawn once per glyph and colour.
    QImage m_glowPicture;
    QString m_glowPictureKey;
    KeyedFaceCache<Look> m_faceCache{this};
};

} // namespace pierlane
