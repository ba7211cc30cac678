#pragma once

// The quick actions that the companion palette offers: each brings a notch
// tab to the front or opens a tool window. The raw value is the case name.

#include "dock/model/NotchActivity.h"

#include <QString>

#include <optional>
#include <vector>

namespace pierlane {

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

} // namespace pierlane
