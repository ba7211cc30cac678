#pragma once

// The view of an item's stored thumbnail: a placeholder symbol while there is
// no bitmap, the decoded bitmap once the shared decoder delivers it. The
// bitmap is decoded each time the view comes on screen and whenever its bytes
// or its pixel bound change; it is released when the view goes off screen,
// and a result that arrives after that, or after a newer request, is dropped.

#include "clipboard/ClipboardManagerThumbnailDecoder.h"

#include <QByteArray>
#include <QImage>
#include <QWidget>

#include <optional>

namespace pierlane {

class ClipboardManagerThumbnail : public QWidget {
    Q_OBJECT

public:
    // How the bitmap fills the view: whole inside it, or covering it.
    enum class ContentMode { fit, fill };

    // `decoder` is the shared one unless a test hands in its own.
    ClipboardManagerThumbnail(const QByteArray& data, int maxPixelSize, ContentMode contentMode,
                              QWidget* parent = nullptr, ClipboardManagerThumbnailDecoder* decoder = nullptr);
    ~ClipboardManagerThumbnail() override;

    const QByteArray& data() const { return m_data; }
    void setData(const QByteArray& data);
    int maxPixelSize() const { return m_maxPixelSize; }
    void setMaxPixelSize(int maxPixelSize);
    ContentMode contentMode() const { return m_contentMode; }
    // Redraws the shown bitmap; nothing is decoded again.
    void setContentMode(ContentMode contentMode);

    // The bitmap shown; none while the placeholder shows.
    const std::optional<QImage>& image() const { return m_image; }
    // Whether a decode for the current request is outstanding.
    bool loading() const { return m_pending != nullptr; }

signals:
    void imageChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void load();
    void cancel();
    void setImage(std::optional<QImage> image);
    void paintPlaceholder(QPainter& painter) const;

    QByteArray m_data;
    int m_maxPixelSize = 0;
    ContentMode m_contentMode = ContentMode::fit;
    std::optional<QImage> m_image;
    ClipboardManagerThumbnailDecoder* m_decoder;
    ClipboardManagerThumbnailDecoder::Cancellation m_pending;
};

} // namespace pierlane
