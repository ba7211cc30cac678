#pragma once

// The quick actions that the companion palette offers: each brings a notch
// tab to the front or opens a tool window. The raw value is the case name.
// The search, the arrow-key moves and the routing of a chosen action live
// here too, so that the dock's and the notch's palettes behave alike.

#include "dock/model/NotchActivity.h"

#include <QString>

#include <optional>
#include <vector>

namespace pierlane {

class AppNotifications;
class DockStore;
struct DeskToolsAccess;

enum class CompanionQuickAction {
    music, events, mirror, recording, usage, script, ocr, recorder, pdf, utilities, converter, editScript,
    buddy, presentationPDF, routines, askWendo,
};

// Where the palette was opened.
enum class CompanionQuickActionsOrigin { dock, notch };

QString rawValue(CompanionQuickAction action);
template <> std::optional<CompanionQuickAction> fromRawValue<CompanionQuickAction>(const QString& raw);
template <> const std::vector<CompanionQuickAction>& allCases<CompanionQuickAction>();

QString title(CompanionQuickAction action);
QString symbol(CompanionQuickAction action);
QString detail(CompanionQuickAction action);
bool opensWindow(CompanionQuickAction action);
// The notch tab the action brings to the front; none for a window action.
std::optional<NotchActivity> activity(CompanionQuickAction action);
// Every action but buddy, routines and askWendo, in catalogue order.
std::vector<CompanionQuickAction> availableQuickActions();

// The offered actions for a search text, in display order: every white-space
// separated word must occur in the action's title, detail or search words,
// ignoring case, accents and full-width forms under no locale's rules; the
// actions whose title begins with the words (joined by single spaces) come
// first. A text without words gives every offered action.
std::vector<CompanionQuickAction> matching(const QString& query);
// The selection after one arrow-key step in `list`: from none (or an action
// not in the list) a step up gives the last action and a step down the
// first; otherwise it moves one place and stops at either end. Only the sign
// of `offset` counts. An empty list gives none.
std::optional<CompanionQuickAction> moved(std::optional<CompanionQuickAction> current, int offset,
                                          const std::vector<CompanionQuickAction>& list);
// Carries the action out for the store: a notch action through the store's
// companion open handler (the dock's music hand-over for music from the
// dock), a window action through `deskTools` (none: no window opens), the
// converter by asking the dock to reveal it. A window action from the notch
// then asks the notch to collapse. Both requests are posted on
// `notifications`. False when it was refused: the companion cannot be used
// now, the action is hidden, or the notch could not be opened.
bool perform(CompanionQuickAction action, DockStore& store, AppNotifications& notifications,
             DeskToolsAccess* deskTools, CompanionQuickActionsOrigin origin);

} // namespace pierlane
