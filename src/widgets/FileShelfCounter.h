#pragma once

// The face of the file shelf widget: the tray symbol and the number of files
// on the shared shelf, as a bare number on narrow widgets and as a readout
// labelled "Files" otherwise. It follows the shelf while it lives.

#include "widgets/WidgetContent.h"
#include "widgets/kit/WidgetEnvironment.h"

#include <QFont>
#include <QWidget>

namespace pierlane {

class DockStore;
class Readout;

class FileShelfCounter : public QWidget {
    Q_OBJECT
public:
    FileShelfCounter(DockStore& store, double metricsHeight, double width, QWidget* parent = nullptr);

    const WidgetContent::ShelfCounter& counter() const { return m_counter; }
    // The readout, on widgets 100 points wide or more.
    Readout* readout() const { return m_readout; }
    void setEnvironment(const WidgetEnvironment& environment);
    // The bare number's font at `size` points (device-independent pixels),
    // semibold.
    static QFont numberFont(double size);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    QRectF symbolRect() const;

    DockStore& m_store;
    double m_metricsHeight;
    double m_width;
    WidgetContent::ShelfCounter m_counter;
    WidgetEnvironment m_environment;
    Readout* m_readout = nullptr;
};

} // namespace pierlane
