#pragma once

// One clip in full inside the notch clipboard tab, in place of the clip
// list: its kind and capture time, its picture beside a scrollable,
// selectable rendering of its text, link or files, and a row with the copy
// button (which also drags the clip out), the link preview controls for
// links, and a remove button. The way back is the tab's; the detail keeps no
// state and calls only the copy and remove it is handed.

#include "clipboard/ClipboardManagerItem.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QToolButton;

namespace pierlane {

class ClipboardManagerService;
class ClipboardManagerThumbnailDecoder;

class NotchClipboardDetail : public QWidget {
    Q_OBJECT

public:
    static inline const QString identifier = QStringLiteral("PierLane.Notch.Clipboard.Detail");
    static inline const QString copyIdentifier = QStringLiteral("PierLane.Notch.Clipboard.Detail.Copy");
    // The body is cut to this many user-perceived characters before layout.
    static constexpr int bodyCharacters = 6000;
    static constexpr int thumbnailPixels = 240;
    static constexpr int thumbnailWidth = 96;

    // The header's symbol and word for a kind.
    static QString kindSymbol(ClipboardManagerKind kind);
    static QString kindWord(ClipboardManagerKind kind);

    // `service` and `decoder` outlive the detail.
    NotchClipboardDetail(const ClipboardManagerItem& item, ClipboardManagerService& service, bool copied,
                         std::function<void()> copy, std::function<void()> remove,
                         ClipboardManagerThumbnailDecoder& decoder, QWidget* parent = nullptr);

    const ClipboardManagerItem& item() const { return m_item; }
    bool copied() const { return m_copied; }
    void setCopied(bool copied);

    // What the detail shows, for the tab and for tests.
    QLabel* titleLine() const { return m_title; }
    QLabel* bodyText() const { return m_body; }
    QLabel* note() const { return m_note; }
    QList<QLabel*> fileLines() const { return m_files; }
    QPushButton* copyButton() const { return m_copy; }
    QToolButton* removeButton() const { return m_remove; }
    QWidget* thumbnail() const { return m_thumbnail; }
    QWidget* previewControls() const { return m_previewControls; }
    QString headerWord() const;
    QString headerTime() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showCopied();

    ClipboardManagerItem m_item;
    ClipboardManagerService& m_service;
    bool m_copied = false;
    std::function<void()> m_copyAction;
    std::function<void()> m_removeAction;

    QLabel* m_word = nullptr;
    QLabel* m_time = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_body = nullptr;
    QLabel* m_note = nullptr;
    QList<QLabel*> m_files;
    QPushButton* m_copy = nullptr;
    QWidget* m_dragSource = nullptr;
    QToolButton* m_remove = nullptr;
    QWidget* m_thumbnail = nullptr;
    QWidget* m_previewControls = nullptr;
};

} // namespace pierlane
