#pragma once

// One clip of the history window's card list: a preview, the title, a
// summary and a line with the kind and the capture time, then a copy button
// and a details button. A click on the content copies the clip, the details
// button opens it, and a context menu offers copy, details and removal. The
// card never talks to the service: its three actions are the caller's. It
// keeps only whether the pointer is over it; selected and copied are the
// caller's and are set on every change.

#include "clipboard/ClipboardManagerItem.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>

class QLabel;
class QMenu;

namespace pierlane {

class ClipboardDragSource;
class ClipboardManagerThumbnail;
class ClipboardManagerThumbnailDecoder;
class CompanionButton;
class NativeSymbol;

// The content button: the preview and the text column, copying on click.
class ClipboardManagerCardContent : public QAbstractButton {
    Q_OBJECT

public:
    explicit ClipboardManagerCardContent(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override {}
};

class ClipboardManagerCard : public QWidget {
    Q_OBJECT

public:
    static constexpr int summaryCharacters = 180;

    struct Actions {
        std::function<void()> select;
        std::function<void()> copy;
        std::function<void()> remove;
    };

    // `decoder` outlives the card.
    ClipboardManagerCard(const ClipboardManagerItem& item, bool selected, Actions actions, bool copied,
                         ClipboardManagerThumbnailDecoder& decoder, QWidget* parent = nullptr);

    const ClipboardManagerItem& item() const { return m_item; }
    void setItem(const ClipboardManagerItem& item);
    bool selected() const { return m_selected; }
    void setSelected(bool selected);
    bool copied() const { return m_copied; }
    void setCopied(bool copied);
    bool hovered() const { return m_hovered; }
    bool increasedContrast() const { return m_increasedContrast; }
    void setIncreasedContrast(bool increased);

    // The second line: file names, or the start of the text or link, or
    // "Original image".
    static QString summary(const ClipboardManagerItem& item);
    // "Text", "Image", "Link" or "File".
    static QString kindWord(ClipboardManagerKind kind);
    // The symbol shown for a clip without a thumbnail.
    static QString kindSymbol(ClipboardManagerKind kind);
    // Ampersands kept as text and tabs and line breaks as spaces, so that a
    // clip's title can name a menu entry.
    static QString menuTitle(const QString& text);

    ClipboardManagerCardContent* content() const { return m_content; }
    // The click-to-copy and drag-out overlay over the content.
    ClipboardDragSource* dragSource() const { return m_drag; }
    CompanionButton* copyButton() const { return m_copy; }
    CompanionButton* detailsButton() const { return m_details; }
    QLabel* titleLine() const { return m_title; }
    QLabel* summaryLine() const { return m_summary; }
    QLabel* metaLine() const { return m_meta; }
    // The thumbnail, when the clip has one; otherwise the kind symbol shows.
    ClipboardManagerThumbnail* thumbnail() const { return m_thumbnail; }
    NativeSymbol* symbol() const { return m_symbol; }
    // The context menu as it would open now (owned by the caller).
    QMenu* makeContextMenu(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fill();
    void restyleCopy();

    ClipboardManagerItem m_item;
    bool m_selected;
    Actions m_actions;
    bool m_copied;
    bool m_hovered = false;
    bool m_increasedContrast = false;
    ClipboardManagerThumbnailDecoder& m_decoder;

    ClipboardManagerCardContent* m_content = nullptr;
    ClipboardDragSource* m_drag = nullptr;
    QWidget* m_previewFrame = nullptr;
    ClipboardManagerThumbnail* m_thumbnail = nullptr;
    NativeSymbol* m_symbol = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_summary = nullptr;
    QLabel* m_meta = nullptr;
    CompanionButton* m_copy = nullptr;
    CompanionButton* m_details = nullptr;
};

} // namespace pierlane
