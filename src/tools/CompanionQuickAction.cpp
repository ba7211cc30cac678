/*
 * Keeps one table of quick actions and derives from it their names, the palette's search results,
 * the arrow-key steps and the way a chosen action is carried out. matching() narrows the offered
 * actions to a search text, moved() steps through such a list, and perform() sends the choice on.
 * An action with a notch tab goes to the store, the converter is asked for by a notification, and
 * the other windows open through the desk tools. The table's order has to follow the enumeration,
 * because rows are found by position.
 */
#include "tools/CompanionQuickAction.h"

#include "clipboard/ClipboardManagerSearch.h"
#include "dock/model/DeskTools.h"
#include "dock/model/DockStore.h"
#include "platform/AppNotifications.h"

#include <QVariant>

#include <algorithm>
#include <array>
#include <string>

namespace pierlane {

namespace {

// The strings are literals that live as long as the program, so rows can hold bare pointers. They
// are read as UTF-8 because the details contain a middle dot.
struct ActionInfo {
    CompanionQuickAction action;
    const char* raw;
    const char* title;
    const char* symbol;
    const char* detail;
    bool opensWindow;
    std::optional<NotchActivity> activity;
    // Lower-case search words, never shown.
    const char* aliases;
};

// One row per action, in catalogue order.
const std::array<ActionInfo, 16>& catalogue()
{
    using A = CompanionQuickAction;
    using N = NotchActivity;
    // A new action needs its row at the same position as its enumerator, and the array size raised
    // with it. This order is also the one in which the palette lists the actions.
    static const std::array<ActionInfo, 16> rows{{
        {A::music, "music", "Music", "music.note", "Playback controls · Notch", false, N::music, "audio song player now playing lyrics"},
        {A::events, "events", "Events", "calendar", "Upcoming calendar events · Notch", false, N::agenda, "agenda schedule meeting calendar"},
        {A::mirror, "mirror", "Mirror", "camera", "Camera preview controls · Notch", false, N::camera, "camera webcam video face"},
        {A::recording, "recording", "Recording controls", "record.circle", "Recording status and controls · Notch",
         false, N::recording, "record capture stop pause status"},
        {A::usage, "usage", "Agents", "sparkles", "Agent status, turns and usage · Notch", false, N::usage, "ai usage token tokens quota account agents running waiting turns bill cost"},
        {A::script, "script", "Read script", "text.alignleft", "Teleprompter reading view · Notch", false, N::script, "teleprompter read reading speech"},
        {A::ocr, "ocr", "Extract text", "text.viewfinder", "Text from images · Window", true, std::nullopt, "ocr scan screenshot image recognize copy text"},
        {A::recorder, "recorder", "Recorder", "rectangle.inset.filled.and.person.filled",
         "Capture setup and video editor · Window", true, std::nullopt, "record screen capture edit editor zoom video"},
        {A::pdf, "pdf", "PDF Workbench", "doc.on.doc", "Arrange and export pages · Window", true, std::nullopt, "document merge split reorder pages"},
        {A::utilities, "utilities", "Local utilities", "wrench.and.screwdriver", "Text and file tools · Window", true,
         std::nullopt, "utility base64 decode checksum sha256 hash verify timestamp unix epoch iso8601 date file text"},
        {A::converter, "converter", "File converter", "arrow.triangle.2.circlepath",
         "Convert image and PDF copies · Dock", true, std::nullopt, "convert conversion image photo png jpeg jpg tiff heic bmp gif jp2 webp"},
        {A::editScript, "editScript", "Edit script", "square.and.pencil", "Write and save teleprompter text · Window",
         true, std::nullopt, "teleprompter write writing speech draft editor"},
        {A::buddy, "buddy", "Wendo", "face.smiling", "Your learned shortcuts · Notch", false, N::buddy, "helper learned routines suggestions local model"},
        {A::presentationPDF, "presentationPDF", "Presentations to PDF", "doc.richtext",
         "Export slide decks with LibreOffice · Window", true, std::nullopt, "ppt pptx slides presentation convert pdf batch"},
        {A::routines, "routines", "Saved routines", "square.stack.3d.up", "Run your saved Apple Shortcuts · Notch",
         false, N::routines, "shortcuts automation favorite saved repeat routine"},
        {A::askWendo, "askWendo", "File workflows", "wand.and.stars", "Review and run a batch workflow · Window", true,
         std::nullopt, "batch workflows combine convert images files review run"},
    }};
    return rows;
}

const ActionInfo& info(CompanionQuickAction action)
{
    // Indexes by the enumerator's value with no search: ocr has the value 6 and gets the seventh
    // row. Rows in another order would give an action the title and tab of its neighbour.
    return catalogue()[static_cast<size_t>(action)];
}

// Kept in the catalogue, never offered, searched or carried out.
bool hidden(CompanionQuickAction action)
{
    // Checked both when the list is offered and again in perform(), since fromRawValue() still
    // returns these actions for their raw names.
    return action == CompanionQuickAction::buddy || action == CompanionQuickAction::routines
        || action == CompanionQuickAction::askWendo;
}

} // namespace

QString rawValue(CompanionQuickAction action) { return QString::fromUtf8(info(action).raw); }
QString title(CompanionQuickAction action) { return QString::fromUtf8(info(action).title); }
QString symbol(CompanionQuickAction action) { return QString::fromUtf8(info(action).symbol); }
QString detail(CompanionQuickAction action) { return QString::fromUtf8(info(action).detail); }
bool opensWindow(CompanionQuickAction action) { return info(action).opensWindow; }
// perform() routes by this value and does not consult opensWindow(), so the two columns of a row
// have to agree.
std::optional<NotchActivity> activity(CompanionQuickAction action) { return info(action).activity; }

template <> const std::vector<CompanionQuickAction>& allCases<CompanionQuickAction>()
{
    // Built once on first use, so the returned reference stays valid for the rest of the run.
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
        // The comparison is exact: "editScript" is found, "editscript" is not.
        if (raw == QLatin1String(row.raw))
            return row.action;
    }
    return std::nullopt;
}

std::vector<CompanionQuickAction> availableQuickActions()
{
    std::vector<CompanionQuickAction> list;
    for (CompanionQuickAction action : allCases<CompanionQuickAction>()) {
        if (!hidden(action))
            list.push_back(action);
    }
    return list;
}

namespace {

// The text an action is searched in: title, detail and search words.
std::string searchText(CompanionQuickAction action)
{
    // The spaces keep the end of one field from joining the start of the next, so "musicplayback"
    // does not match the title Music followed by its detail. The text is folded like the query's
    // words, or the byte search in matching() would miss equal letters.
    const ActionInfo& row = info(action);
    return ClipboardManagerSearchIndex::fold(QString::fromUtf8(row.title) + QLatin1Char(' ')
                                             + QString::fromUtf8(row.detail) + QLatin1Char(' ')
                                             + QString::fromUtf8(row.aliases));
}

QVariant storeObject(DockStore& store)
{
    // The cast makes the variant hold a plain QObject pointer rather than a DockStore one, which
    // is a different type to QVariant. The store is neither copied nor owned.
    return QVariant::fromValue(static_cast<QObject*>(&store));
}

} // namespace

std::vector<CompanionQuickAction> matching(const QString& query)
{
    // The same folding as the clipboard's search: case folded, compatibility
    // decomposed (full-width forms become plain ones) and without combining
    // marks, by Unicode's rules rather than the user's locale.
    const std::vector<std::string> tokens = ClipboardManagerSearchIndex::query(query).words;
    std::vector<CompanionQuickAction> kept;
    for (CompanionQuickAction action : availableQuickActions()) {
        if (tokens.empty()) {
            kept.push_back(action);
            continue;
        }
        const std::string text = searchText(action);
        // Words may match inside longer ones, in any order and in different fields: "pdf mer"
        // finds PDF Workbench through its title and the search word "merge".
        if (std::all_of(tokens.begin(), tokens.end(),
                        [&](const std::string& token) { return text.find(token) != std::string::npos; }))
            kept.push_back(action);
    }
    // Nothing to rank without words; an empty prefix would match every title anyway.
    if (tokens.empty())
        return kept;
    std::string joined;
    for (const std::string& token : tokens)
        joined += (joined.empty() ? "" : " ") + token;
    // The title has to start with the whole joined text, though not end on a word boundary. "edit"
    // matches Recorder and Edit script, in that catalogue order; only the second title begins with
    // it, so Edit script comes out first. A title shorter than the typed text compares unequal.
    const auto titleLeads = [&](CompanionQuickAction action) {
        const std::string folded = ClipboardManagerSearchIndex::fold(title(action));
        return folded.compare(0, joined.size(), joined) == 0;
    };
    // Kept in catalogue order, so a stable partition leaves each group in it.
    std::stable_partition(kept.begin(), kept.end(), titleLeads);
    return kept;
}

std::optional<CompanionQuickAction> moved(std::optional<CompanionQuickAction> current, int offset,
                                          const std::vector<CompanionQuickAction>& list)
{
    if (list.empty())
        return std::nullopt;
    // No selection and a selection that has dropped out of the list both end up at end(), so they
    // share the entry rule below.
    const auto at = current ? std::find(list.begin(), list.end(), *current) : list.end();
    if (at == list.end())
        return offset < 0 ? list.back() : list.front();
    const size_t index = static_cast<size_t>(at - list.begin());
    // The index is unsigned, so 0 is caught before the subtraction could wrap round.
    if (offset < 0)
        return list[index == 0 ? 0 : index - 1];
    // An offset of 0 lands here too and moves down. In a list of 13, index 12 gives min(13, 12) =
    // 12 and stays on the last action.
    return list[std::min(index + 1, list.size() - 1)];
}

bool perform(CompanionQuickAction action, DockStore& store, AppNotifications& notifications,
             DeskToolsAccess* deskTools, CompanionQuickActionsOrigin origin)
{
    // Comes before any routing, so a refused action posts nothing and opens nothing.
    if (!store.canUseCompanion() || hidden(action))
        return false;
    if (const std::optional<NotchActivity> tab = activity(action)) {
        // Music chosen in the dock while the store is in music mode goes to the music hand-over,
        // but only if the playback has a title. Otherwise it falls through to the ordinary notch
        // tab.
        if (origin == CompanionQuickActionsOrigin::dock && action == CompanionQuickAction::music && store.musicMode()) {
            if (store.musicPlayback().titled)
                return store.presentMusicInNotch();
        }
        // An unset handler counts as a refusal instead of being called.
        if (!store.canUseCompanion() || !store.companionOpenHandler)
            return false;
        // The handler's own answer is passed on. Notch actions return here, so they never reach
        // the collapse request below.
        return store.companionOpenHandler(*tab, false);
    }
    DeskTools* tools = DeskToolsAccess::of(deskTools);
    // The converter lives in the dock; every other window belongs to the
    // shell's desk tools, without which (a preview, a bare test store)
    // nothing can open.
    if (action == CompanionQuickAction::converter) {
        // Tested before the desk tools, so the converter can be revealed even when there are none.
        notifications.post(NotificationName::revealConverter, storeObject(store));
    } else if (!tools) {
        return false;
    } else {
        // The switch covers the window actions that are left: those with a tab have returned,
        // hidden ones were refused and the converter was handled. A new window action without a
        // case here ends in the default, opening nothing and leaving the notch as it is.
        switch (action) {
        case CompanionQuickAction::ocr: tools->showTextRecognition(); break;
        case CompanionQuickAction::recorder: tools->showRecorder(); break;
        case CompanionQuickAction::pdf: tools->showPDFWorkbench(); break;
        case CompanionQuickAction::utilities: tools->showLocalUtilities(); break;
        case CompanionQuickAction::editScript: tools->showTeleprompter(false); break;
        case CompanionQuickAction::presentationPDF: tools->showPresentationPDF({}); break;
        default: return false;
        }
    }
    // Sent last, so the notch is asked to collapse only after a tool was called or the converter
    // requested, and not after a refusal.
    if (origin == CompanionQuickActionsOrigin::notch)
        notifications.post(NotificationName::collapseCompanion, storeObject(store));
    // Says that the request was passed on; the tools' show calls report nothing back here.
    return true;
}

} // namespace pierlane
