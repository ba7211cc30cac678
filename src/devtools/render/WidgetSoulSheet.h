#pragma once

// The widget soul sheet: nine widget kinds, each at the dock heights 88, 52
// and 36 side by side, then the live-data faces in their telling states
// (weather clear, rainy and without a reading; a calendar event under way
// and an all-day one; a music card without a source). Every face is a real
// product view with sample content, all drawn still; the sheet itself
// draws only its headings, captions, a hairline and its ground, and sizes
// itself to its content.

#include "devtools/render/WidgetShowcaseSheets.h"

#include <QList>
#include <QString>
#include <QWidget>

namespace pierlane {

class DockStore;

class WidgetSoulSheet : public QWidget {
    Q_OBJECT

public:
    using Example = WidgetShowcase::Example;
    static QList<Example> examples();
    static constexpr int columnWidth = 310;
    static constexpr double heights[3] = {88, 52, 36};

    // The faces draw from `services` (the utility ones among them).
    explicit WidgetSoulSheet(DockStore& store, QWidget* parent = nullptr, const WidgetServices& services = {});
    // The faces draw from `services`.
};

} // namespace pierlane
