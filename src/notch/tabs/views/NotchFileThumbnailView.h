#pragma once

// The picture of one shelf file: its decoded preview, scaled to fit and
// centred, or the document symbol ("doc.richtext" for a PDF, else "doc")
// while there is none. The preview is asked for each time the view comes on
// screen while it is live and dropped when it leaves (the decoder's cache
// keeps it, so coming back is cheap); a request overtaken by a new file, by
// the view leaving or by `live` turning off is never shown. Hidden from
// accessibility: the card names the file. Main thread only.

#include "notch/tabs/NotchFileThumbnailDecoder.h"

#include <QImage>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

namespace pierlane {

class NotchFileThumbnailView : public QWidget {
    Q_OBJECT

public:
    // `decoder` is the application's and outlives the view; none: the
    // symbol only.
    NotchFileThumbnailView(const QUrl& url, NotchFileThumbnailDecoder* decoder, bool live, QWidget* parent = nullptr);
    ~NotchFileThumbnailView() override;

    const QUrl& url() const { return m_url; }
    void setUrl(const QUrl& url);
    bool live() const { return m_live; }
    void setLive(bool live);

    const std::optional<QImage>& image() const { return m_image; }
    bool loading() const { return bool(m_pending); }
    // "doc.richtext" or "doc".
    static QString placeholderSymbol(const QUrl& url);
    // Makes this view of a URL over `decoder` (which outlives every view
    // made), for the views of lower libraries that show a file (the
    // clipboard tab's file clips).
    static std::function<QWidget*(const QUrl& url, QWidget* parent)> maker(NotchFileThumbnailDecoder* decoder,
                                                                          bool live);

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    void restart();
    void drop();

    QUrl m_url;
    NotchFileThumbnailDecoder* m_decoder;
    bool m_live;
    std::optional<QImage> m_image;
    NotchFileThumbnailDecoder::Cancellation m_pending;
};

} // namespace pierlane
