#pragma once

// One clip in the notch clipboard tab's horizontal list: a preview tile that
// copies on a click and drags the clip out, the title under it, a round mark
// control for marking several clips, a hover lift and a context menu with
// copy, details and remove. The card remembers only whether the pointer is
// over it; every action is its caller's.

#include "clipboard/ClipboardManagerItem.h"
#include "clipboard/notch/NotchClipboardFileThumbnail.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>

class QLabel;
class QMenu;

namespace pierlane {

class ClipboardManagerThumbnailDecoder;
class NotchPressFeedback;

// The system settings the card follows, and how it draws a file clip's
// file: the decoded preview when a maker is given, else the file symbol.
struct NotchClipboardCardLook {
    bool reduceMotion = false;
    bool increasedContrast = false;
    NotchClipboardFileThumbnail fileThumbnail;
};

class NotchClipboardCard : public QWidget {
    Q_OBJECT

public:
    static constexpr int cardWidth = 88;
    static constexpr int tileWidth = 82;
    static constexpr int tileHeight = 50;
    static constexpr int excerptCharacters = 180;
    static constexpr int thumbnailPixels = 192;

    struct Actions {
        std::function<void()> copy;
        std::function<void()> details;
        std::function<void()> remove;
        // Absent: no mark control.
        std::function<void()> toggleSelection;
    };

    using Look = struct NotchClipboardCardLook;

    // The tile's border for a state: its opacity and width.
    struct Border {
        double opacity;
        double width;
        friend bool operator==(const Border&, const Border&) = default;
    };
    static Border border(bool selected, bool marked, bool increasedContrast);
    // The placeholder's symbol and caption for a clip without a picture.
    static QString placeholderSymbol(ClipboardManagerKind kind);
    static QString placeholderCaption(ClipboardManagerKind kind, qsizetype files);

    // `decoder` outlives the card.
    NotchClipboardCard(const ClipboardManagerItem& item, bool copied, Actions actions, bool selected, bool marked,
                       ClipboardManagerThumbnailDecoder& decoder, Look look = {}, QWidget* parent = nullptr);

    const ClipboardManagerItem& item() const { return m_item; }
    bool copied() const { return m_copied; }
    bool selected() const { return m_selected; }
    bool marked() const { return m_marked; }
    // The tab's marks for the clip as they change; the card keeps its hover
    // and its decoded picture.
    void setState(bool copied, bool selected, bool marked);
    bool hovered() const { return m_hovered; }
    // The card's lift while hovered: 1 point, none under reduce motion.
    double lift() const;

    QAbstractButton* tile() const { return m_tile; }
    QAbstractButton* markControl() const { return m_mark; }
    // The mark control's opacity as drawn now (the press style's); 1
    // without a mark control.
    double markOpacity() const;
    // The mark control's eased hover and press feedback; none without a mark
    // control.
    const NotchPressFeedback* markFeedback() const;
    QLabel* titleLine() const { return m_title; }
    // The text the tile shows for a text clip; empty otherwise.
    QString excerpt() const { return m_excerpt; }
    // Whether the tile shows the clip's picture.
    bool showsThumbnail() const { return m_thumbnail != nullptr; }
    // The file clip's picture of its first valid file; none otherwise.
    QWidget* fileThumbnail() const { return m_fileThumbnail; }
    QMenu* contextMenu();

    QSize sizeHint() const override;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setHovered(bool hovered);
    void placeTile();
    void applyState();

    ClipboardManagerItem m_item;
    bool m_copied;
    Actions m_actions;
    bool m_selected;
    bool m_marked;
    Look m_look;
    bool m_hovered = false;
    QString m_excerpt;
    QAbstractButton* m_tile = nullptr;
    QAbstractButton* m_mark = nullptr;
    QWidget* m_thumbnail = nullptr;
    QWidget* m_fileThumbnail = nullptr;
    QWidget* m_dragSource = nullptr;
    QLabel* m_title = nullptr;
    QMenu* m_menu = nullptr;
};

} // namespace pierlane
