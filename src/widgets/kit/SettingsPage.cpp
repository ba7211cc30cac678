/*
 * Answers questions about the settings pages and sidebar groups from fixed tables, keeping no
 * state besides lists that are built on first use and then stay unchanged. Titles do double duty:
 * they are shown to the user and they are the strings that are turned back into a page or group.
 * The sidebar search reads the same title, subtitle and keyword texts, so rewording one of them
 * also changes what a query finds. The lists are kept by hand beside the enumerations, and a new
 * page has to be entered in each switch and list it belongs to.
 */
#include "widgets/kit/SettingsPage.h"

#include <QStringList>

#include <utility>

namespace pierlane {

// The title does not follow the enumerator's name: widgets reads "My dock" and companion reads
// "Notch". Titles have to stay different from one another, since the reverse lookup returns the
// first page whose title is equal. After a title is changed, a string holding the old one no
// longer leads to the page.
QString rawValue(SettingsPage page)
{
    // Having no default label lets a compiler with switch warnings on point out an enumerator that
    // is not handled here.
    switch (page) {
    case SettingsPage::widgets: return QStringLiteral("My dock");
    case SettingsPage::library: return QStringLiteral("Widget library");
    case SettingsPage::appearance: return QStringLiteral("Appearance");
    case SettingsPage::behavior: return QStringLiteral("Behavior");
    case SettingsPage::shortcuts: return QStringLiteral("App shortcuts");
    case SettingsPage::connections: return QStringLiteral("Connections");
    case SettingsPage::presets: return QStringLiteral("Presets");
    case SettingsPage::layout: return QStringLiteral("Size & spacing");
    case SettingsPage::music: return QStringLiteral("Music");
    case SettingsPage::permissions: return QStringLiteral("Permissions");
    case SettingsPage::search: return QStringLiteral("Search");
    case SettingsPage::updates: return QStringLiteral("Updates");
    case SettingsPage::tools: return QStringLiteral("Tools");
    case SettingsPage::companion: return QStringLiteral("Notch");
    case SettingsPage::feedback: return QStringLiteral("Feedback");
    case SettingsPage::notchLayout: return QStringLiteral("Notch shape");
    case SettingsPage::notchInteractions: return QStringLiteral("Notch interactions");
    case SettingsPage::notchWidgets: return QStringLiteral("Notch tools");
    }
    // Reached only by a value cast from outside the enumerators; the result is a null string.
    return {};
}

// The sentence is searched as well as shown. The query "camera", for example, finds notchLayout
// through this text alone, because neither its title nor its keywords hold the word.
QString subtitle(SettingsPage page)
{
    switch (page) {
    case SettingsPage::widgets: return QStringLiteral("Choose what appears in your dock.");
    case SettingsPage::library: return QStringLiteral("Add the tools you use most.");
    case SettingsPage::appearance: return QStringLiteral("Choose the dock theme and glass material.");
    case SettingsPage::behavior: return QStringLiteral("Make the dock feel at home on your desktop.");
    case SettingsPage::shortcuts: return QStringLiteral("Your favorite apps, always within reach.");
    case SettingsPage::connections: return QStringLiteral("Connect accounts and widget data sources.");
    case SettingsPage::presets: return QStringLiteral("Save a setup. Switch when your work changes.");
    case SettingsPage::layout: return QStringLiteral("Adjust dock dimensions, padding, and widget spacing.");
    case SettingsPage::music: return QStringLiteral("Playback, album colours, and inline lyrics.");
    case SettingsPage::permissions: return QStringLiteral("Manage optional system access in one place.");
    case SettingsPage::search: return QStringLiteral("Choose how web and file searches open.");
    case SettingsPage::updates: return QStringLiteral("Check for a newer version of PierLane.");
    case SettingsPage::tools: return QStringLiteral("Recording, text capture, files, and other desktop tools.");
    case SettingsPage::companion: return QStringLiteral("Shape, motion, widgets, and the small things within reach.");
    case SettingsPage::feedback: return QStringLiteral("Send feedback and optionally include reviewed diagnostics.");
    case SettingsPage::notchLayout:
        return QStringLiteral("Adjust the open notch while keeping the camera cutout clear.");
    case SettingsPage::notchInteractions: return QStringLiteral("Choose how the notch responds to your work.");
    case SettingsPage::notchWidgets: return QStringLiteral("Music and calendar on Home. Every tool in the top menu.");
    }
    return {};
}

// These words add to the title and subtitle and need not be unique to a page: "browser" finds both
// permissions and search.
QString keywords(SettingsPage page)
{
    switch (page) {
    case SettingsPage::appearance:
        return QStringLiteral("glass backdrop blur tint charcoal light dark transparency lens");
    case SettingsPage::connections:
        return QStringLiteral("github contribution account calendar events tokens usage codex claude logs");
    case SettingsPage::layout: return QStringLiteral("width height padding radius corners spacing density");
    case SettingsPage::music: return QStringLiteral("song album artwork colour bleed lyrics player pause playback");
    case SettingsPage::permissions:
        return QStringLiteral(
            "access microphone recording notifications reminders location privacy browser automation");
    case SettingsPage::search: return QStringLiteral("browser engine safari google duckduckgo files finder");
    case SettingsPage::updates: return QStringLiteral("version update release download");
    case SettingsPage::tools:
        return QStringLiteral("file convert conversion image audio video format export recorder recording ocr pdf "
                              "teleprompter script");
    case SettingsPage::companion:
        return QStringLiteral(
            "notch height width animation speed widgets files drag drop timer agents volume headphones");
    case SettingsPage::feedback: return QStringLiteral("feedback email report issue diagnostics logs contact");
    case SettingsPage::notchLayout: return QStringLiteral("notch height width size animation speed");
    case SettingsPage::notchInteractions:
        return QStringLiteral("notch audio volume headphones timer circles drag drop position");
    case SettingsPage::notchWidgets: return QStringLiteral("notch home music calendar agents focus files tools widgets");
    // These five pages have no extra words, so a query can find them by title and subtitle only.
    // Listing them, instead of using a default label, keeps a forgotten new page visible to
    // compiler warnings.
    case SettingsPage::widgets:
    case SettingsPage::library:
    case SettingsPage::behavior:
    case SettingsPage::shortcuts:
    case SettingsPage::presets:
        return {};
    }
    return {};
}

// A symbol does not identify a page. Library, shortcuts and notchWidgets share one grid, and
// layout and notchLayout share one arrow.
QString symbol(SettingsPage page)
{
    switch (page) {
    case SettingsPage::widgets: return QStringLiteral("rectangle.bottomthird.inset.filled");
    case SettingsPage::library: return QStringLiteral("square.grid.2x2");
    case SettingsPage::appearance: return QStringLiteral("circle.lefthalf.filled");
    case SettingsPage::behavior: return QStringLiteral("slider.horizontal.3");
    case SettingsPage::shortcuts: return QStringLiteral("square.grid.2x2");
    case SettingsPage::connections: return QStringLiteral("point.3.connected.trianglepath.dotted");
    case SettingsPage::presets: return QStringLiteral("square.stack");
    case SettingsPage::layout: return QStringLiteral("arrow.left.and.right");
    case SettingsPage::music: return QStringLiteral("music.note");
    case SettingsPage::permissions: return QStringLiteral("hand.raised");
    case SettingsPage::search: return QStringLiteral("magnifyingglass");
    case SettingsPage::updates: return QStringLiteral("arrow.down.circle");
    case SettingsPage::tools: return QStringLiteral("arrow.triangle.2.circlepath.document");
    case SettingsPage::companion: return QStringLiteral("rectangle.topthird.inset.filled");
    case SettingsPage::feedback: return QStringLiteral("bubble.left.and.bubble.right");
    case SettingsPage::notchLayout: return QStringLiteral("arrow.left.and.right");
    case SettingsPage::notchInteractions: return QStringLiteral("cursorarrow.motionlines");
    case SettingsPage::notchWidgets: return QStringLiteral("square.grid.2x2");
    }
    return {};
}

// Tokens match as parts of words and may each be found in a different text. For " Notch  timer "
// the tokens are "Notch" and "timer": companion matches with the first in its title and the second
// in its keywords, while notchLayout fails because "timer" occurs nowhere in its texts. The order
// of the tokens does not matter.
bool matches(SettingsPage page, const QString& query)
{
    // Words split at any white space; runs count as one separator.
    const QStringList tokens = query.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // The loop below would also end in true with no tokens; returning here saves building the
    // text.
    if (tokens.isEmpty())
        return true;
    // The spaces keep a token from matching across a seam. Without them "Behavior" and "Make the
    // dock" would run together and "rmake" would find the behavior page. A token holds no white
    // space itself, so the added spaces can never be matched.
    const QString haystack = rawValue(page) + QLatin1Char(' ') + subtitle(page) + QLatin1Char(' ') + keywords(page);
    for (const QString& token : tokens) {
        // One missing word is enough to drop the page.
        if (!haystack.contains(token, Qt::CaseInsensitive))
            return false;
    }
    return true;
}

// The list is in the order of the enumeration and has to be extended together with it, as no
// compiler warning covers it. A page left out could not be found by its title either, because that
// lookup walks this list.
template <> const std::vector<SettingsPage>& allCases<SettingsPage>()
{
    // Built once, on the first call, and alive until the program ends, so callers may hold on to
    // the reference.
    static const std::vector<SettingsPage> pages{
        SettingsPage::widgets, SettingsPage::library, SettingsPage::appearance, SettingsPage::behavior,
        SettingsPage::shortcuts, SettingsPage::connections, SettingsPage::presets, SettingsPage::layout,
        SettingsPage::music, SettingsPage::permissions, SettingsPage::search, SettingsPage::updates,
        SettingsPage::tools, SettingsPage::companion, SettingsPage::feedback, SettingsPage::notchLayout,
        SettingsPage::notchInteractions, SettingsPage::notchWidgets,
    };
    return pages;
}

// Compares the text with each title in turn. "Notch" gives companion; "notch" gives nothing
// because of its case, and an empty string gives nothing because no page has an empty title.
template <> std::optional<SettingsPage> fromRawValue<SettingsPage>(const QString& raw)
{
    for (SettingsPage page : allCases<SettingsPage>()) {
        if (rawValue(page) == raw)
            return page;
    }
    return std::nullopt;
}

// Must name the same pages as notchPages(), which repeats them as an ordered list.
bool isNotchPage(SettingsPage page)
{
    switch (page) {
    case SettingsPage::companion:
    case SettingsPage::notchLayout:
    case SettingsPage::notchInteractions:
    case SettingsPage::notchWidgets:
        return true;
    // A page not named above counts as outside the notch surface, so a new notch page has to be
    // added by hand.
    default:
        return false;
    }
}

// A change here has to be made in isNotchPage() too.
const std::vector<SettingsPage>& notchPages()
{
    static const std::vector<SettingsPage> pages{SettingsPage::companion, SettingsPage::notchLayout,
                                                 SettingsPage::notchInteractions, SettingsPage::notchWidgets};
    return pages;
}

// No page is both shared and a notch page. Nine of the eighteen, such as appearance and music, are
// neither, and both tests return false for them.
bool isSharedPage(SettingsPage page)
{
    switch (page) {
    case SettingsPage::tools:
    case SettingsPage::connections:
    case SettingsPage::permissions:
    case SettingsPage::updates:
    case SettingsPage::feedback:
        return true;
    default:
        return false;
    }
}

// Group and page names overlap without meaning the same thing: the page SettingsPage::widgets is
// listed in the dock group, not in the group titled "Widgets".
QString rawValue(SettingsGroup group)
{
    switch (group) {
    case SettingsGroup::dock: return QStringLiteral("Dock");
    case SettingsGroup::widgets: return QStringLiteral("Widgets");
    case SettingsGroup::access: return QStringLiteral("Access");
    case SettingsGroup::app: return QStringLiteral("PierLane");
    }
    return {};
}

template <> const std::vector<SettingsGroup>& allCases<SettingsGroup>()
{
    static const std::vector<SettingsGroup> groups{SettingsGroup::dock, SettingsGroup::widgets,
                                                   SettingsGroup::access, SettingsGroup::app};
    return groups;
}

// Works as the page lookup does: "Access" gives the access group, and "access" gives nothing.
template <> std::optional<SettingsGroup> fromRawValue<SettingsGroup>(const QString& raw)
{
    for (SettingsGroup group : allCases<SettingsGroup>()) {
        if (rawValue(group) == raw)
            return group;
    }
    return std::nullopt;
}

// The four lists hold 6, 4, 2 and 2 pages, each page once. These 14 and the four notch pages make
// up the 18, so a page added to the enumeration but to none of these lists is in no group.
const std::vector<SettingsPage>& settingsPages(SettingsGroup group)
{
    // The order is the sidebar's own and differs from the enumeration, where layout comes after
    // presets. All four lists are built on the first call, whichever group is asked for.
    static const std::vector<SettingsPage> dock{SettingsPage::widgets,    SettingsPage::layout,
                                                SettingsPage::appearance, SettingsPage::behavior,
                                                SettingsPage::shortcuts,  SettingsPage::presets};
    static const std::vector<SettingsPage> widgets{SettingsPage::library, SettingsPage::music, SettingsPage::search,
                                                   SettingsPage::tools};
    static const std::vector<SettingsPage> access{SettingsPage::permissions, SettingsPage::connections};
    static const std::vector<SettingsPage> app{SettingsPage::updates, SettingsPage::feedback};
    switch (group) {
    case SettingsGroup::dock: return dock;
    case SettingsGroup::widgets: return widgets;
    case SettingsGroup::access: return access;
    case SettingsGroup::app: return app;
    }
    // A reference has to refer to something that outlives the call, so a value outside the
    // enumerators gets the dock list rather than a temporary empty one.
    return dock;
}

} // namespace pierlane
