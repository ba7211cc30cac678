#include "tools/CompanionQuickAction.h"

#include <array>

namespace pierlane {

namespace {

struct ActionInfo {
    CompanionQuickAction action;
    const char* raw;
    const char* title;
    const char* symbol;
    const char* detail;
    bool opensWindow;
    std::optional<NotchActivity> activity;
};

// One row per action, in catalogue order.
const std::array<ActionInfo, 16>& catalogue()
{
    using A = CompanionQuickAction;
    using N = NotchActivity;
    static const std::array<ActionInfo, 16> rows{{
        {A::music, "music", "Music", "music.note", "Playback controls · Notch", false, N::music},
        {A::events, "events", "Events", "calendar", "Upcoming calendar events · Notch", false, N::agenda},
        {A::mirror, "mirror", "Mirror", "camera", "Camera preview controls · Notch", false, N::camera},
        {A::recording, "recording", "Recording controls", "record.circle", "Recording status and controls · Notch",
         false, N::recording},
        {A::usage, "usage", "Agents", "sparkles", "Agent status, turns and usage · Notch", false, N::usage},
        {A::script, "script", "Read script", "text.alignleft", "Teleprompter reading view · Notch", false, N::script},
        {A::ocr, "ocr", "Extract text", "text.viewfinder", "Text from images · Window", true, std::nullopt},
        {A::recorder, "recorder", "Recorder", "rectangle.inset.filled.and.person.filled",
         "Capture setup and video editor · Window", true, std::nullopt},
        {A::pdf, "pdf", "PDF Workbench", "doc.on.doc", "Arrange and export pages · Window", true, std::nullopt},
        {A::utilities, "utilities", "Local utilities", "wrench.and.screwdriver", "Text and file tools · Window", true,
         std::nullopt},
        {A::converter, "converter", "File converter", "arrow.triangle.2.circlepath",
         "Convert image and PDF copies · Dock", true, std::nullopt},
        {A::editScript, "editScript", "Edit script", "square.and.pencil", "Write and save teleprompter text · Window",
         true, std::nullopt},
        {A::buddy, "buddy", "Wendo", "face.smiling", "Your learned shortcuts · Notch", false, N::buddy},
        {A::presentationPDF, "presentationPDF", "Presentations to PDF", "doc.richtext",
         "Export slide decks with PowerPoint · Window", true, std::nullopt},
        {A::routines, "routines", "Saved routines", "square.stack.3d.up", "Run your saved Apple Shortcuts · Notch",
         false, N::routines},
        {A::askWendo, "askWendo", "File workflows", "wand.and.stars", "Review and run a batch workflow · Window", true,
         std::nullopt},
    }};
    return rows;
}

const ActionInfo& info(CompanionQuickAction action)
{
    return catalogue()[static_cast<size_t>(action)];
}

} // namespace

QString rawValue(CompanionQuickAction action) { return QString::fromUtf8(info(action).raw); }
QString title(CompanionQuickAction action) { return QString::fromUtf8(info(action).title); }
QString symbol(CompanionQuickAction action) { return QString::fromUtf8(info(action).symbol); }
QString detail(CompanionQuickAction action) { return QString::fromUtf8(info(action).detail); }
bool opensWindow(CompanionQuickAction action) { return info(action).opensWindow; }
std::optional<NotchActivity> activity(CompanionQuickAction action) { return info(action).activity; }

template <> const std::vector<CompanionQuickAction>& allCases<CompanionQuickAction>()
{
    static const std::vector<CompanionQuickAction> cases = [] {
        std::vector<CompanionQuickAction> list;
        for (const ActionInfo& row : catalogue())
            list.push_back(row.action);
        return list;
    }();
    return cases;
}

template <> std::optional<CompanionQuickAction> fromRawValue<CompanionQuickAction>(const QString& raw)
{
    for (const ActionInfo& row : catalogue()) {
        if (raw == QLatin1String(row.raw))
            return row.action;
    }
    return std::nullopt;
}

std::vector<CompanionQuickAction> availableQuickActions()
{
    std::vector<CompanionQuickAction> list;
    for (CompanionQuickAction action : allCases<CompanionQuickAction>()) {
        if (action != CompanionQuickAction::buddy && action != CompanionQuickAction::routines
            && action != CompanionQuickAction::askWendo)
            list.push_back(action);
    }
    return list;
}

} // namespace pierlane
