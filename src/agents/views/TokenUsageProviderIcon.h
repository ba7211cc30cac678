#pragma once

// The artwork of a coding agent in a `size` square: the provider's picture
// scaled to fit when there is one, otherwise the brand's "person.2" glyph at
// 80 % of the square, centred. Hidden from accessibility: the row around it
// names the agent.

#include "agents/TokenUsageProvider.h"

#include <QImage>
#include <QWidget>

namespace pierlane {

class TokenUsageProviderIcon : public QWidget {
    Q_OBJECT

public:
    // `artwork` is the provider's picture; a null image draws the glyph.
    TokenUsageProviderIcon(TokenUsageProvider provider, double size, QImage artwork = QImage(),
                           QWidget* parent = nullptr);

    TokenUsageProvider provider() const { return m_provider; }
    double iconSize() const { return m_size; }
    bool usesArtwork() const { return !m_artwork.isNull(); }
    // The rectangle the picture is drawn in: fitted, aspect kept, centred.
    static QRectF artworkRect(const QSizeF& image, double size);
    // The glyph's edge in a square of `size`.
    static double glyphSize(double size) { return size * 0.8; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TokenUsageProvider m_provider;
    double m_size;
    QImage m_artwork;
};

} // namespace pierlane
