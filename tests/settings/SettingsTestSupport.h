#pragma once

// Rendering and text helpers for the settings view tests.

#include <QAbstractButton>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QSet>
#include <QStringList>
#include <QWidget>

namespace pierlane::testsupport {

// Renders the widget at its natural size (or at the given width, with the
// height its layout asks for) into an image.
inline QImage renderAtNaturalSize(QWidget* widget, int width = 0)
{
    widget->ensurePolished();
    if (QLayout* layout = widget->layout())
        layout->activate();
    QSize size = widget->sizeHint();
    if (width > 0) {
        const int height = widget->hasHeightForWidth() ? widget->heightForWidth(width) : size.height();
        size = QSize(width, qMax(height, size.height()));
    }
    widget->resize(size);
    widget->show();
    return widget->grab().toImage();
}

// How many colours an image holds (sampled): a blank surface has one.
inline int distinctColours(const QImage& image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2)
            colours.insert(image.pixel(x, y));
    }
    return int(colours.size());
}

inline void saveSnapshot(const QImage& image, const QString& name)
{
    const QString folder = qEnvironmentVariable("PIERLANE_VIEW_SNAPSHOTS");
    if (!folder.isEmpty() && QDir().mkpath(folder))
        image.save(folder + QLatin1Char('/') + name);
}

// Every text a view shows in labels and buttons, sections' titles included.
inline QStringList shownTexts(const QWidget* root)
{
    QStringList texts;
    for (const QLabel* label : root->findChildren<QLabel*>()) {
        if (!label->text().isEmpty())
            texts.append(label->text());
    }
    for (const QAbstractButton* button : root->findChildren<QAbstractButton*>()) {
        if (!button->text().isEmpty())
            texts.append(button->text());
    }
    return texts;
}

} // namespace pierlane::testsupport
