#pragma once

// The options menu beside the clipboard history's title: how many clips to
// keep, whether link page previews are allowed, clearing and turning off.
// Choosing a cap and switching previews off act at once; allowing previews,
// clearing and turning off ask first, in an alert of the menu's own or, when
// the host takes the confirmations, through its callback. Everything shown
// is read from the service each time the menu opens.

#include "clipboard/ClipboardManagerConfirmation.h"

#include <QString>
#include <QToolButton>

#include <functional>

class QMenu;

namespace pierlane {

class ClipboardManagerService;

class ClipboardManagerOptions : public QToolButton {
    Q_OBJECT

public:
    using Confirm = std::function<void(ClipboardManagerConfirmation)>;
    // Shows the question and answers whether the user accepted it; the
    // default is a modal alert. Tests answer without one.
    using Ask = std::function<bool(ClipboardManagerConfirmation, QWidget* parent)>;

    struct AlertTexts {
        QString title;
        QString message;
        QString cancel;
        QString accept;
        bool destructive;
    };
    static AlertTexts alertTexts(ClipboardManagerConfirmation confirmation);

    // `service` outlives the menu; without `confirm` the menu asks itself.
    ClipboardManagerOptions(ClipboardManagerService& service, bool compact, Confirm confirm = {},
                            QWidget* parent = nullptr);

    void setAsk(Ask ask) { m_ask = std::move(ask); }
    // The menu as it would open now.
    QMenu* optionsMenu();

    bool confirmingClear() const { return m_confirming == ClipboardManagerConfirmation::clear; }
    bool confirmingDisable() const { return m_confirming == ClipboardManagerConfirmation::disable; }
    bool confirmingPreviews() const { return m_confirming == ClipboardManagerConfirmation::previews; }

private:
    void rebuild();
    void request(ClipboardManagerConfirmation confirmation);

    ClipboardManagerService& m_service;
    bool m_compact;
    Confirm m_confirm;
    Ask m_ask;
    QMenu* m_menu = nullptr;
    std::optional<ClipboardManagerConfirmation> m_confirming;
};

} // namespace pierlane
