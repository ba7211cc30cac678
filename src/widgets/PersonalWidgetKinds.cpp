// The personal faces: the productivity tools (stopwatch, voice recorder,
// water reminder, habits, emoji, file search, quick note), the photo and the
// GitHub activity.
#include "widgets/WidgetKindRegistry.h"

#include "dock/model/DockStore.h"
#include "widgets/EmojiWidget.h"
#include "widgets/FileSearchWidget.h"
#include "widgets/GitHubWidget.h"
#include "widgets/HabitWidget.h"
#include "widgets/PhotoWidget.h"
#include "widgets/QuickNoteWidget.h"
#include "widgets/RecordingWidget.h"
#include "widgets/StopwatchWidget.h"
#include "widgets/WaterWidget.h"
#include "widgets/WidgetContextMenu.h"
#include "widgets/personal/GitHubService.h"
#include "widgets/personal/ProductivityService.h"
#include "widgets/personal/QuickNoteStore.h"

#include <QPointer>

#include <array>

namespace pierlane {

namespace PersonalKinds {

using namespace WidgetDetails;

// A face over the productivity service, laid out at the face metrics.
template <typename Face>
WidgetFaceView productivityFace(const WidgetFaceInputs& in)
{
    // The service is dereferenced on the next line, so a missing one has to end here. The caller
    // then receives a default-constructed view and no widget has been created.
    if (!in.services.tools)
        return {};
    // Each face used with this template has to be constructible from the service, a width, a
    // height and a parent, in that order. A kind that needs more, such as fileSearch, gets a
    // builder of its own. The metrics pointer is read unchecked, so the caller must have filled it
    // in.
    auto* face = new Face(*in.services.tools, in.face.metrics->width, in.face.metrics->height, in.parent);
    face->setEnvironment(in.environment);
    return faceFollowingEnvironment(face);
}

// The productivity service's shared status whenever it has one (an empty
// text stays empty), else the kind's own description.
WidgetDetailsItem productivityStatus(const WidgetServices& services, const QString& fallback)
{
    // With no service there is no shared status to ask for, so the details pane still shows the
    // kind's description instead of a blank row.
    if (!services.tools)
        return descriptionItem(fallback);
    if (const std::optional<QString>& shared = services.tools->status())
        return statusItem(*shared);
    return descriptionItem(fallback);
}

// Turns a fixed text into a plain function whose type suits the details field of the table below.
// The text is a template argument, not a capture, which lets the constexpr rows name
// describedAs<habitsText> and the like directly.
template <const char16_t* text>
WidgetDetailsContent describedAs(const WidgetDetailsContext&)
{
    // No length is passed, so the conversion reads up to the terminating zero of the literal.
    return {descriptionItem(QString::fromUtf16(text))};
}

// These texts are namespace-scope char16_t arrays because describedAs takes the address of one as
// its template argument. A QString or a bare string literal could not stand there.
constexpr char16_t stopwatchText[] = u"A local stopwatch with a dial that completes a turn each minute. Pause to keep your "
                                     u"time; reset to start again.";
constexpr char16_t habitsText[] = u"Click a dot to mark that day complete. Progress saves locally.";
constexpr char16_t emojiText[] = u"Click an emoji to copy it. + opens the system character palette.";
constexpr char16_t fileSearchText[] = u"Search file names in your home folder using the file manager and file search.";
constexpr char16_t quickNoteText[] = u"A private scratchpad saved on this computer. Use Compose to edit; no account or "
                                     u"network connection required.";

// Pairs the service's status with a button for the recordings folder. The folder path is worked
// out when the button is clicked, not when the pane is built.
WidgetDetailsContent recordingDetails(const WidgetDetailsContext& context)
{
    // The button's callback can run after the context is gone, so it captures a copied QPointer,
    // which turns null once the store is destroyed, and nothing from the context itself.
    const QPointer<DockStore> store(context.store);
    return {productivityStatus(context.services, QStringLiteral("Recordings save as M4A in Music/PierLane Recordings.")),
            buttonItem(QStringLiteral("Open recordings"), [store] {
                // Opened as it is; the recorder creates the folder.
                openWithWorkspace(store, QUrl::fromLocalFile(recordingsFolder()));
            })};
}

WidgetDetailsContent waterDetails(const WidgetDetailsContext& context)
{
    // Tracks the service weakly, as the details pane may outlive it.
    const QPointer<ProductivityService> tools(context.services.tools);
    return {productivityStatus(context.services,
                               QStringLiteral("A reminder to pause for water every 30 minutes. Click to start; stop "
                                              "reminders here whenever you like.")),
            buttonItem(QStringLiteral("Stop reminders"), [tools] {
                // Without a service the button is still shown, and a click on it does nothing.
                if (tools)
                    tools->cancelWater();
            })};
}

WidgetFaceView emoji(const WidgetFaceInputs& in)
{
    // Copying emoji needs none of the shared services, so this builder has no empty result, unlike
    // its neighbours.
    auto* emoji = new EmojiWidget(in.face.metrics->width, in.face.metrics->height, in.parent);
    emoji->setEnvironment(in.environment);
    return faceFollowingEnvironment(emoji);
}

WidgetFaceView fileSearch(const WidgetFaceInputs& in)
{
    // Both services are passed on as references, so either one missing means no face.
    if (!in.services.tools || !in.services.notifications)
        return {};
    // The callback binds a reference to the store itself, not to the inputs, which are gone once
    // the builder returns. The store therefore has to outlive the face.
    auto* fileSearch = new FileSearchWidget(*in.services.tools, *in.services.notifications, in.face.metrics->width,
                                            in.face.metrics->height, in.environment.widgetSnapshot,
                                            // By value: the face may let go while the frame is
                                            // being torn down.
                                            [&store = in.store](const QUuid& interaction, bool active) {
                                                WidgetContent::hold(store, interaction, active);
                                            },
                                            in.parent);
    fileSearch->setEnvironment(in.environment);
    return faceFollowingEnvironment(fileSearch);
}

WidgetFaceView quickNote(const WidgetFaceInputs& in)
{
    // Checked before a note store is made, so an early return leaves no stray store behind under
    // the parent.
    if (!in.services.notifications)
        return {};
    // Previews (and faces handed no note) get a note of their own that never
    // touches the defaults.
    QuickNoteStore* notes = in.services.quickNotes;
    // The throwaway flag wins over a shared store: a preview handed the user's real notes still
    // gets its own, and edits made there stay out of them.
    const bool ownNote = in.face.throwawayNoteStore || !notes;
    if (ownNote)
        notes = new QuickNoteStore(nullptr, QuickNoteStore::defaultKey, false, in.parent);
    // The face reports the start and end of editing through this callback, and the id it passes
    // lets the store tell one face's hold from another's.
    auto* note = new QuickNoteWidget(*notes, *in.services.notifications, in.face.metrics->width, in.face.metrics->height,
                                     [&store = in.store](const QUuid& id, bool active) {
                                         WidgetContent::hold(store, id, active);
                                     },
                                     in.parent);
    // The face's destructor may still commit a draft to the store. Qt deletes children after that
    // destructor's body has run, so a store parented to the face is still alive for the commit. A
    // shared store is not reparented, since it has to survive this face.
    if (ownNote)
        notes->setParent(note); // goes with the face, after the face let go of it
    note->setEnvironment(in.environment);
    return faceFollowingEnvironment(note);
}

WidgetFaceView photo(const WidgetFaceInputs& in)
{
    // The tile takes its width from the face area and prefers the face's own height. With a face
    // height of 120 and an input height of 64 it is 120 high; with no face height it is 64.
    auto* photo = new PhotoWidget(in.store, in.widget, in.faceArea.width(), in.face.height.value_or(in.height), in.parent);
    // The constructor has already begun reading the photo of the widget it was given. Setting the
    // target compares that widget with the target's configuration and starts a new read if the
    // photo differs there.
    photo->setContentTarget(in.contentTarget);
    photo->setEnvironment(in.environment);
    WidgetFaceView face = faceFollowingEnvironment(photo);
    // Lets the holder of the view move the face to another configuration without rebuilding it.
    // The pointer is captured raw, so the function must not be called once the face is deleted.
    face.setContentTarget = [photo](const std::optional<DockContentTarget>& target) { photo->setContentTarget(target); };
    return face;
}

WidgetDetailsContent photoDetails(const WidgetDetailsContext& context)
{
    WidgetDetailsContent content;
    if (context.widget.photoName)
        content.push_back(textItem(*context.widget.photoName));
    else
        content.push_back(descriptionItem(QStringLiteral("Choose an image to keep in your dock.")));
    // Store, id and target are copied for the callback because the context is a borrowed reference
    // that may be gone by the time of the click.
    const QPointer<DockStore> store(context.store);
    const QUuid id = context.widget.id;
    const DockContentTarget target = editTarget(context);
    content.push_back(buttonItem(QStringLiteral("Choose photo\u2026"), [store, id, target] {
        if (store)
            store->choosePhoto(id, target);
    }));
    content.push_back(
        noteItem(QStringLiteral("A small copy stays on this computer, so moving the original will not break the widget.")));
    return content;
}

// Choose or replace the photo, and clear one that is set.
void photoMenu(const WidgetMenuContext& context)
{
    QPointer<DockStore> store = &context.store;
    // This reference serves while the menu is being built. The actions capture the id instead, as
    // the widget may have moved or changed before one is triggered.
    const DockWidget& widget = context.widget;
    const QUuid id = widget.id;
    const DockContentTarget target = context.target;
    // The wording follows the stored asset, not the photo's name, and so does the presence of the
    // clear action below.
    WidgetContextMenu::addItem(context.menu,
                               widget.photoAssetID ? QStringLiteral("Replace photo\u2026")
                                                   : QStringLiteral("Choose photo\u2026"),
                               [store, id, target] {
                                   if (store)
                                       store->choosePhoto(id, target);
                               });
    if (widget.photoAssetID) {
        WidgetContextMenu::addItem(context.menu, QStringLiteral("Clear photo"), [store, id, target] {
            // Does nothing if the store went away while the menu was open, or if it is a preview,
            // whose content is not to be edited.
            if (!store || store->isPreview())
                return;
            // The widget is looked up by id inside the update, in the configuration as it is at
            // that moment. If it has been removed since the menu opened, the loop matches nothing
            // and the configuration stays as it was.
            store->updateContent(target, [id](DockConfiguration& configuration) {
                for (DockWidget& candidate : configuration.widgets) {
                    if (candidate.id == id) {
                        // Both fields go together. The face loads by asset and builds its label
                        // from the name, so a leftover name would keep the tooltip offering to
                        // change a photo that is no longer there.
                        candidate.photoAssetID.reset();
                        candidate.photoName.reset();
                    }
                }
            });
        });
    }
    context.menu.addSeparator();
}

WidgetFaceView github(const WidgetFaceInputs& in)
{
    if (!in.services.github)
        return {};
    // A pointer is taken so that the callback can hold it by value and not refer back to the
    // inputs. It is not a weak pointer: the store has to outlive the face.
    DockStore* store = &in.store;
    auto* github = new GitHubWidget(in.services.github, *in.face.metrics, [store] { WidgetContent::connect(*store); },
                                    in.parent);
    github->setEnvironment(in.environment);
    return faceFollowingEnvironment(github);
}

WidgetDetailsContent githubDetails(const WidgetDetailsContext& context)
{
    const QPointer<DockStore> store(context.store);
    // With no service the status row gets an empty text, while the connection button stays
    // available.
    return {statusItem(context.services.github ? context.services.github->status() : QString()), buttonItem(QStringLiteral("Manage connection\u2026"), [store] {
                if (store)
                    WidgetContent::connect(*store);
            })};
}

// One row ties a kind to its builder, its details and its traits; traits that a row leaves out
// keep their defaults. The designated initializers must follow the declaration order of the
// fields. A new kind can reuse productivityFace and describedAs if it needs nothing beyond the
// service and a fixed text.
constexpr std::array rows{
    WidgetKindRow{WidgetKind::stopwatch,
                  {.face = "StopwatchWidget", .build = productivityFace<StopwatchWidget>,
                   .details = describedAs<stopwatchText>}},
    WidgetKindRow{WidgetKind::recording,
                  {.face = "RecordingWidget", .build = productivityFace<RecordingWidget>, .details = recordingDetails}},
    WidgetKindRow{WidgetKind::water,
                  {.face = "WaterWidget", .build = productivityFace<WaterWidget>, .details = waterDetails}},
    WidgetKindRow{WidgetKind::habits,
                  {.face = "HabitWidget", .build = productivityFace<HabitWidget>, .details = describedAs<habitsText>}},
    WidgetKindRow{WidgetKind::emoji, {.face = "EmojiWidget", .build = emoji, .details = describedAs<emojiText>}},
    WidgetKindRow{WidgetKind::fileSearch,
                  {.face = "FileSearchWidget", .build = fileSearch, .details = describedAs<fileSearchText>}},
    WidgetKindRow{WidgetKind::quickNote,
                  {.face = "QuickNoteWidget",
                   .toldPreview = true,
                   .throwawayNoteStore = true,
                   .build = quickNote,
                   .details = describedAs<quickNoteText>}},
    WidgetKindRow{WidgetKind::photo,
                  {.face = "PhotoWidget",
                   .input = WidgetFaceInput::uncappedHeight,
                   .build = photo,
                   .details = photoDetails,
                   .backing = false,
                   .facePadding = false,
                   .choosesPhoto = true,
                   .menu = photoMenu}},
    WidgetKindRow{WidgetKind::github,
                  {.face = "GitHubWidget",
                   .build = github,
                   .details = githubDetails,
                   .ambientWash = false,
                   .castsShadow = false}},
};

} // namespace PersonalKinds

// The table has static storage, so a pointer to one of its entries stays valid for the whole run.
const WidgetKindRegistration* personalWidgetKinds(WidgetKind kind) { return findWidgetKind(PersonalKinds::rows, kind); }

} // namespace pierlane
