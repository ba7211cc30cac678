#pragma once

// The notch clipboard tab's inline question: the notch is too small for an
// alert, so clearing, turning off and allowing page previews ask here, below
// the tab's header, in place of the list. The panel only asks; the tab
// carries an accepted request out. It binds no key: Return never confirms,
// and Escape goes on to the tab, which treats it as Cancel.

#include "clipboard/ClipboardManagerConfirmation.h"

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace pierlane {

class NotchClipboardConfirmation : public QWidget {
    Q_OBJECT

public:
    static inline const QString identifier = QStringLiteral("PierLane.Notch.Clipboard.Confirmation");
    static constexpr int spacing = 8;

    struct Texts {
        QString title;
        QString message;
        QString confirm;
    };
    static Texts texts(ClipboardManagerConfirmation request);

    NotchClipboardConfirmation(ClipboardManagerConfirmation request, std::function<void()> confirm,
                               std::function<void()> cancel, QWidget* parent = nullptr);

    ClipboardManagerConfirmation request() const { return m_request; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* messageLabel() const { return m_message; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* confirmButton() const { return m_confirm; }

private:
    ClipboardManagerConfirmation m_request;
    QLabel* m_title = nullptr;
    QLabel* m_message = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_confirm = nullptr;
};

} // namespace pierlane
