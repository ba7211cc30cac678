#pragma once

// Four fixed compositions of the product's own widgets, drawn only by the
// widget preview export: the widget study (eight captioned faces and a row
// of small ones), a strip of compact widgets with a GitHub card and the
// profile switcher, the dock strip on a light ground, and every available
// kind at two heights. Each draws the real widget views over the store it
// is given; none takes input. Every sheet sizes itself to its content.

#include "dock/model/DockConfiguration.h"
#include "dock/model/WidgetKind.h"
#include "widgets/WidgetServices.h"
#include "widgets/personal/ContributionCalendar.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QWidget>

class QLabel;

namespace pierlane {

class DockStore;

namespace WidgetShowcase {

// A row of a sheet's fixed examples: a caption over a face of one kind.
struct Example {
    QString title;
    WidgetKind kind;
    double width;
};

// A fresh widget entry of `kind`: its default width clamped into its bounds
// (the lower bound when the default is no finite number), full height.
DockWidget entry(WidgetKind kind);

// A sheet's text: the system font at `points` in `weight` and `colour`.
QLabel* text(const QString& words, double points, QFont::Weight weight, const QColor& colour, QWidget* parent);
// `sheet` fills itself with `ground`.
void fillGround(QWidget* sheet, const QColor& ground);

// The widgets' dark surface in a rounded rectangle of `radius` points, under
// whatever the caller lays into it.
class RoundedSurface : public QWidget {
public:
    explicit RoundedSurface(double radius, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_radius;
};

} // namespace WidgetShowcase

// "Little things. Well made.": eight captioned faces in two columns over a
// row of the same instruments at 36 points; every face drawn still.
class WidgetCraftSheet : public QWidget {
    Q_OBJECT

public:
    using Example = WidgetShowcase::Example;
    static QList<Example> examples();

    // The faces draw from `services` (the utility ones among them).
    explicit WidgetCraftSheet(DockStore& store, QWidget* parent = nullptr, const WidgetServices& services = {});
    // The faces draw from `services`.
};

// A strip of compact widgets with a GitHub activity card, and the profile
// switcher.
class NewWidgetSheet : public QWidget {
    Q_OBJECT

public:
    // 91 sample days "Sample 0" to "Sample 90", counting (3 + 17 i) mod 11.
    static QList<ContributionDay> sampleDays();

    explicit NewWidgetSheet(DockStore& store, QWidget* parent = nullptr, const WidgetServices& services = {});
};

// The dock strip of the store at 1100 points on a light grey ground; it
// draws whatever configuration the store holds when it is drawn.
class DockPreviewStrip : public QWidget {
    Q_OBJECT

public:
    static constexpr double stripWidth = 1100;

    explicit DockPreviewStrip(DockStore& store, QWidget* parent = nullptr, const WidgetServices& services = {});
};

// One row per available kind: its title, a face at its default width and
// 88 points high, and one at its narrowest width and 36 points high.
class WidgetDensitySheet : public QWidget {
    Q_OBJECT

public:
    explicit WidgetDensitySheet(DockStore& store, QWidget* parent = nullptr, const WidgetServices& services = {});
};

} // namespace pierlane
