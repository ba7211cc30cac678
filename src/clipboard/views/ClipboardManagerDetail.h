#pragma once

// The side pane of the clipboard history window: one clip in full. A header
// with the clip's kind and a close button; a scrolling column with its
// picture, title, file paths, link host, text (at most 6,000 characters
// laid out), capture date and, for links, the page-preview block; a copy
// button (Ctrl+Shift+C while the pane is on screen) and a removal button.
// The pane copies and removes through the service itself; its one state is
// the copied form of the copy button, which lasts until the service's status
// turns to anything but "Copied" or the pane is handed another clip.

#include "clipboard/ClipboardManagerItem.h"

#include <QWidget>

#include <functional>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace pierlane {

class ClipboardManagerPreviewControls;
class ClipboardManagerService;
class ClipboardManagerThumbnailDecoder;
class CompanionButton;
class DeskToolActionButton;

class ClipboardManagerDetail : public QWidget {
    Q_OBJECT

public:
    static constexpr int textLimit = 6000;

    // `service` and `decoder` outlive the pane; `close` closes it.
    ClipboardManagerDetail(const ClipboardManagerItem& item, ClipboardManagerService& service,
                           ClipboardManagerThumbnailDecoder& decoder, std::function<void()> close,
                           QWidget* parent = nullptr);

    const ClipboardManagerItem& item() const { return m_item; }
    // Another clip resets the copied form; the same clip changed keeps it.
    void setItem(const ClipboardManagerItem& item);
    bool copied() const { return m_copied; }

    // The kind label of the header: TEXT, IMAGE, LINK or FILE.
    static QString kindLabel(ClipboardManagerKind kind);
    // The header's symbol of each kind.
    static QString kindSymbol(ClipboardManagerKind kind);

    // Pieces, for the tests.
    QWidget* column() const { return m_column; }
    DeskToolActionButton* copyButton() const { return m_copy; }
    CompanionButton* removeButton() const { return m_remove; }
    CompanionButton* closeButton() const { return m_closeButton; }
    // The shown text block, the shortening note, the host and the date; null
    // when left out.
    QLabel* textBlock() const { return m_text; }
    QLabel* shortenedNote() const { return m_note; }
    QLabel* hostLine() const { return m_host; }
    QLabel* dateLine() const { return m_date; }
    QLabel* titleLine() const { return m_title; }
    QList<QLabel*> pathLines() const { return m_paths; }
    ClipboardManagerPreviewControls* previewControls() const { return m_preview; }
    QWidget* picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void buildColumn();
    void copy();
    void setCopied(bool copied);

    ClipboardManagerItem m_item;
    ClipboardManagerService& m_service;
    ClipboardManagerThumbnailDecoder& m_decoder;
    std::function<void()> m_close;
    bool m_copied = false;

    class NativeSymbol* m_kindSymbol = nullptr;
    QLabel* m_kindLabel = nullptr;
    CompanionButton* m_closeButton = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_column = nullptr;
    DeskToolActionButton* m_copy = nullptr;
    CompanionButton* m_remove = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_text = nullptr;
    QLabel* m_note = nullptr;
    QLabel* m_host = nullptr;
    QLabel* m_date = nullptr;
    QList<QLabel*> m_paths;
    ClipboardManagerPreviewControls* m_preview = nullptr;
    QWidget* m_picture = nullptr;
};

} // namespace pierlane
