/*
 * Offers the history settings as a drop-down menu and decides which choices need a question first.
 * One QMenu lives as long as the button, and rebuild() refills it before each showing, so its
 * entries are throwaway views of the service's settings. Simple choices go straight from an
 * entry's handler to the service. Clearing, turning off and allowing previews pass through
 * request(), which hands them to the host's callback or asks through m_ask and calls perform()
 * only on acceptance.
 */
#include "clipboard/views/ClipboardManagerOptions.h"

#include "clipboard/ClipboardManagerService.h"
#include "widgets/kit/SymbolCatalog.h"

#include <QActionGroup>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

namespace pierlane {

// The switch has no default, so compilers that check switches over enums can point at a
// confirmation added without its texts.
ClipboardManagerOptions::AlertTexts ClipboardManagerOptions::alertTexts(ClipboardManagerConfirmation confirmation)
{
    switch (confirmation) {
    case ClipboardManagerConfirmation::clear:
        return {QStringLiteral("Clear clipboard history?"),
                QStringLiteral("All saved clips and page images will be removed from this computer."),
                QStringLiteral("Cancel"), QStringLiteral("Clear history"), true};
    case ClipboardManagerConfirmation::disable:
        return {QStringLiteral("Turn off history?"),
                QStringLiteral("Stops saving copies and removes saved history and page images."),
                QStringLiteral("Cancel"), QStringLiteral("Turn off and clear"), true};
    case ClipboardManagerConfirmation::previews:
        return {QStringLiteral("Allow page previews?"),
                QStringLiteral("After you choose Load page preview for a link, PierLane contacts its public website "
                               "and image host. Images are saved locally. Private and authenticated URLs are skipped."),
                QStringLiteral("Cancel"), QStringLiteral("Allow previews"), false};
    }
    // Reached only for a value outside the enumerators; the result is then empty texts and a false
    // destructive flag.
    return {};
}

ClipboardManagerOptions::ClipboardManagerOptions(ClipboardManagerService& service, bool compact, Confirm confirm,
                                                 QWidget* parent)
    : QToolButton(parent)
    , m_service(service)
    , m_compact(compact)
    , m_confirm(std::move(confirm))
{
    setObjectName(QStringLiteral("clipboard.options"));
    setToolTip(QStringLiteral("Clipboard options"));
    setAccessibleName(QStringLiteral("Clipboard options"));
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    const int symbol = compact ? 12 : 14;
    setIcon(SymbolCatalog::icon(QStringLiteral("ellipsis"), QColor(255, 255, 255, 217), symbol));
    setIconSize(QSize(symbol, symbol));
    setFixedSize(compact ? QSize(24, 22) : QSize(30, 28));
    setPopupMode(QToolButton::InstantPopup);
    setStyleSheet(QStringLiteral("QToolButton { border: none; } QToolButton::menu-indicator { image: none; }"));
    m_menu = new QMenu(this);
    setMenu(m_menu);
    // aboutToShow comes before the menu appears, so its ticks and enabled entries match the
    // service at that moment.
    connect(m_menu, &QMenu::aboutToShow, this, &ClipboardManagerOptions::rebuild);
    m_ask = [](ClipboardManagerConfirmation confirmation, QWidget* parent) {
        const AlertTexts texts = alertTexts(confirmation);
        QMessageBox alert(QMessageBox::Warning, texts.title, texts.message, QMessageBox::NoButton, parent);
        alert.addButton(texts.cancel, QMessageBox::RejectRole);
        QPushButton* accept = alert.addButton(texts.accept, texts.destructive ? QMessageBox::DestructiveRole
                                                                              : QMessageBox::AcceptRole);
        // exec() waits in an event loop of its own. Escape counts as the button with the reject
        // role, so only a press on the accepting button gives true.
        alert.exec();
        return alert.clickedButton() == accept;
    };
    rebuild();
}

QMenu* ClipboardManagerOptions::optionsMenu()
{
    rebuild();
    return m_menu;
}

// clear() deletes the actions the menu owns, so a pointer to one of them does not outlast the next
// call. Fetch entries afresh through optionsMenu().
void ClipboardManagerOptions::rebuild()
{
    m_menu->clear();
    QMenu* caps = m_menu->addMenu(QStringLiteral("Keep recent clips"));
    auto* group = new QActionGroup(caps);
    // With a cap of 50 the middle entry is ticked; a cap outside these three ticks none. The
    // action group lets only one be ticked at a time.
    for (int cap : {25, 50, 100}) {
        QAction* choice = caps->addAction(QStringLiteral("%1 clips").arg(cap));
        choice->setCheckable(true);
        choice->setChecked(m_service.historyCap() == cap);
        group->addAction(choice);
        connect(choice, &QAction::triggered, this, [this, cap] { m_service.setHistoryCap(cap); });
    }
    QAction* previews = m_menu->addAction(QStringLiteral("Page previews"));
    previews->setCheckable(true);
    previews->setChecked(m_service.previewsEnabled());
    // The action has already flipped its tick when triggered arrives, and `on` is the flipped
    // value. setChecked() emits toggled but not triggered, so putting the tick back does not run
    // this handler again.
    connect(previews, &QAction::triggered, this, [this, previews](bool on) {
        // The toggle shows the setting, which changes only once allowed.
        previews->setChecked(m_service.previewsEnabled());
        if (on)
            request(ClipboardManagerConfirmation::previews);
        else
            m_service.setPreviewsEnabled(false);
    });
    m_menu->addSeparator();
    QAction* clear = m_menu->addAction(QStringLiteral("Clear history…"));
    clear->setEnabled(!m_service.items().isEmpty());
    clear->setProperty("destructive", true);
    connect(clear, &QAction::triggered, this, [this] { request(ClipboardManagerConfirmation::clear); });
    QAction* disable = m_menu->addAction(QStringLiteral("Turn off history…"));
    disable->setProperty("destructive", true);
    connect(disable, &QAction::triggered, this, [this] { request(ClipboardManagerConfirmation::disable); });
}

// With a host callback the method returns at once and performs nothing: acting on the answer is
// then the host's task, and m_confirming stays empty.
void ClipboardManagerOptions::request(ClipboardManagerConfirmation confirmation)
{
    if (m_confirm) {
        m_confirm(confirmation);
        return;
    }
    // Set while m_ask blocks, so confirmingClear() and its siblings can answer during the
    // question, and reset before perform() changes the service. An empty m_ask counts as a
    // refusal.
    m_confirming = confirmation;
    const bool accepted = m_ask && m_ask(confirmation, window());
    m_confirming.reset();
    if (accepted)
        perform(confirmation, m_service);
}

} // namespace pierlane
