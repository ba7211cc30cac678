/*
 * Drives a DockStore through choosing, replacing and clearing the picture of a photo widget, using
 * real image files and a stubbed open panel. A test makes a picture in the chosen folder, lets
 * runOpenPanel hand back its URL and calls choosePhoto; the import ends later, so its results are
 * read once photoImporting is empty. Three places then have to agree: the widget in the store, the
 * copy in the Photos folder and the saved document. The later tests settle when a copy may be
 * deleted: after a successful save that leaves it unnamed, or when a store is made over the dock's
 * own document.
 */
#include "dock/model/DockStore.h"
#include "dock/model/DockStoreTestFixture.h"
#include "dock/model/PhotoAssets.h"
#include "dock/model/PhotoFixtures.h"
#include "foundation/Json.h"
#include "platform/DataFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace pierlane {
namespace {

using namespace testsupport;

// Compared word for word with the store's message, so a change of wording there has to be made
// here too.
const QString photoInvalidSentence = QStringLiteral("This file could not be opened as an image.");

// Keeps the pictures a user would pick apart from the copies the store makes: sources lie in
// `chosen`, copies in `Photos` beside the document. A listing of `Photos` therefore counts copies
// alone.
class PhotoSelectionTest : public DockStoreFixture {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a
        // folder that could not be made.
        ASSERT_TRUE(folder.isValid());
        // The override is static and outlives this fixture object. TearDown runs even after a
        // failed assertion, so the next test does not inherit the path of a deleted folder.
        DataFolder::setOverride(documentFolder());
        ASSERT_TRUE(QDir().mkpath(chosenFolder()));
    }
    void TearDown() override { DataFolder::clearOverride(); }

    QString chosenFolder() const { return folder.path() + QStringLiteral("/chosen"); }
    QString photoFolder() const { return documentFolder() + QStringLiteral("/Photos"); }
    PhotoAssets assets() const { return PhotoAssets{photoFolder()}; }

    // The extension in `name` decides which format convert writes. A function with a return value
    // cannot use ASSERT, so a failed conversion is recorded and the path is returned all the same.
    QString makePicture(const QString& name, const QString& colour = QStringLiteral("orange"))
    {
        const QString path = chosenFolder() + QLatin1Char('/') + name;
        EXPECT_TRUE(convertPhotoFixture({QStringLiteral("-size"), QStringLiteral("64x48"), QStringLiteral("xc:") + colour, path}));
        return path;
    }

    // Finds the new widget by looking for the last one of kind photo, which relies on addWidget
    // placing it after the existing ones. With widgets [clock, photo A, photo B] the search starts
    // at index 2 and answers B, so two calls in a row give two different ids.
    static QUuid addPhotoWidget(DockStore& store, const std::optional<DockContentTarget>& target = std::nullopt)
    {
        const DockContentTarget aim = target.value_or(store.displayedContentTarget());
        store.addWidget(WidgetKind::photo, aim);
        const std::optional<DockConfiguration> configuration = store.contentConfiguration(aim);
        // Starts at -1 when the target has no configuration or no widgets, which skips the loop
        // and ends in the recorded failure and a null id.
        for (qsizetype i = configuration ? configuration->widgets.size() - 1 : -1; i >= 0; --i) {
            if (configuration->widgets[i].kind == WidgetKind::photo)
                return configuration->widgets[i].id;
        }
        ADD_FAILURE() << "no photo widget was added";
        return {};
    }

    // Answers a copy, so a widget kept as `before` stays as it was while the store changes. A
    // missing target and a missing widget both give nullopt; callers that dereference at once
    // count on the widget being there.
    static std::optional<DockWidget> widgetIn(const DockStore& store, const QUuid& id,
                                              const std::optional<DockContentTarget>& target = std::nullopt)
    {
        const std::optional<DockConfiguration> configuration =
            store.contentConfiguration(target.value_or(store.displayedContentTarget()));
        if (!configuration)
            return std::nullopt;
        for (const DockWidget& widget : configuration->widgets) {
            if (widget.id == id)
                return widget;
        }
        return std::nullopt;
    }

    // Chooses `path` in the panel for the widget and waits for the import.
    static void choose(DockStore& store, const QUuid& widgetID, const QString& path,
                       const std::optional<DockContentTarget>& target = std::nullopt)
    {
        // The path is captured by value because the store keeps this callback after the helper has
        // returned.
        store.runOpenPanel = [path](const OpenPanelRequest&) -> std::optional<QList<QUrl>> {
            return QList<QUrl>{QUrl::fromLocalFile(path)};
        };
        store.choosePhoto(widgetID, target);
        // A choice the store turns down leaves the set empty, so this wait also succeeds then;
        // callers have to check the outcome themselves. A timeout ends this helper but not the
        // test that called it.
        ASSERT_TRUE(waitUntil([&] { return store.photoImporting().isEmpty(); }));
    }

    // Searches the raw bytes for the identifier's text, so a mention in any profile counts, not
    // just in the one on display.
    bool documentNames(const QUuid& id) const
    {
        return readDocument().contains(json::uuidText(id).toUtf8());
    }
};

TEST_F(PhotoSelectionTest, ChosenPictureBecomesTheWidgetsPhoto)
{
    auto store = makeStore();
    const QUuid widgetID = addPhotoWidget(*store);
    const QString picture = makePicture(QStringLiteral("Beach day.png"));

    std::optional<OpenPanelRequest> asked;
    QSet<QUuid> importingDuringPanel;
    bool heldDuringPanel = false;
    // The importing mark and the dock hold are read inside the callback because both are gone once
    // the import ends. They are checked later, since ASSERT cannot be used in a lambda that
    // returns a value.
    store->runOpenPanel = [&](const OpenPanelRequest& request) -> std::optional<QList<QUrl>> {
        asked = request;
        importingDuringPanel = store->photoImporting();
        heldDuringPanel = store->hasDockInteraction();
        return QList<QUrl>{QUrl::fromLocalFile(picture)};
    };
    store->choosePhoto(widgetID);
    ASSERT_TRUE(waitUntil([&] { return store->photoImporting().isEmpty(); }));

    ASSERT_TRUE(asked.has_value());
    EXPECT_EQ(asked->title, QStringLiteral("Choose a photo for your dock"));
    EXPECT_EQ(asked->prompt, QStringLiteral("Use photo"));
    EXPECT_TRUE(asked->imagesOnly);
    EXPECT_FALSE(asked->allowsMultipleSelection);
    EXPECT_FALSE(asked->canChooseDirectories);
    // The widget counts as importing from the moment the panel is open, before any file is known.
    EXPECT_EQ(importingDuringPanel, QSet<QUuid>{widgetID});
    EXPECT_TRUE(heldDuringPanel);
    EXPECT_FALSE(store->hasDockInteraction());

    const std::optional<DockWidget> widget = widgetIn(*store, widgetID);
    ASSERT_TRUE(widget.has_value());
    ASSERT_TRUE(widget->photoAssetID.has_value());
    EXPECT_EQ(widget->photoName, QStringLiteral("Beach day.png"));
    // Decodes the stored copy instead of testing that it exists: an unreadable file would give a
    // null image of size 0x0, not 64x48.
    EXPECT_EQ(QImage(assets().path(*widget->photoAssetID)).size(), QSize(64, 48));
    EXPECT_TRUE(documentNames(*widget->photoAssetID));
    EXPECT_FALSE(store->message().has_value());
}

// Each refused file has to leave the widget, its earlier copy and the dock hold as they were, with
// the message as the sole trace.
TEST_F(PhotoSelectionTest, FailedImportKeepsThePreviousPhotoAndSaysWhy)
{
    auto store = makeStore();
    const QUuid widgetID = addPhotoWidget(*store);
    choose(*store, widgetID, makePicture(QStringLiteral("first.png")));
    const DockWidget before = *widgetIn(*store, widgetID);
    ASSERT_TRUE(before.photoAssetID.has_value());

    // Plain text under a .jpg name, so the refusal has to come from the content and not from the
    // extension.
    const QString text = chosenFolder() + QStringLiteral("/letter.jpg");
    ASSERT_TRUE(writePhotoFixture(text, "Dear diary,\n"));
    const QString huge = chosenFolder() + QStringLiteral("/huge.jpg");
    ASSERT_TRUE(convertPhotoFixture({QStringLiteral("-size"), QStringLiteral("32x32"), QStringLiteral("xc:gray"), huge}));
    // The 32x32 picture is rewritten to claim 30000x30000, or 900,000,000 pixels, while the file
    // itself stays small. The refusal therefore depends on the size in the header, not on the
    // number of bytes on disk.
    QByteArray jpeg = readPhotoFixture(huge);
    ASSERT_TRUE(claimJpegSize(jpeg, 30000, 30000));
    ASSERT_TRUE(writePhotoFixture(huge, jpeg));

    struct Case {
        QString path;
        QString message;
    };
    const Case cases[] = {
        {text, photoInvalidSentence},
        {huge, QStringLiteral("Choose an image smaller than 100 MB.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // Cleared so that each case has to raise its own message.
        store->setMessage(std::nullopt);
        choose(*store, widgetID, c.path);
        EXPECT_EQ(store->message(), c.message);
        EXPECT_EQ(widgetIn(*store, widgetID), before);
        EXPECT_TRUE(QFileInfo::exists(assets().path(*before.photoAssetID)));
        EXPECT_FALSE(store->hasDockInteraction());
    }
    // The one file is the copy of first.png; a refused import may not leave a partial copy behind.
    EXPECT_EQ(QDir(photoFolder()).entryList(QDir::Files).size(), 1);
}

TEST_F(PhotoSelectionTest, PanelIsNotShownWhereThereIsNoPhotoWidget)
{
    auto store = makeStore();
    const QUuid photoID = addPhotoWidget(*store);
    store->addWidget(WidgetKind::clock, store->displayedContentTarget());
    QUuid clockID;
    const std::optional<DockConfiguration> shown = store->contentConfiguration(store->displayedContentTarget());
    ASSERT_TRUE(shown.has_value());
    // Any clock serves here; without a break the loop settles on the last one.
    for (const DockWidget& widget : shown->widgets) {
        if (widget.kind == WidgetKind::clock)
            clockID = widget.id;
    }
    ASSERT_FALSE(clockID.isNull());

    struct Case {
        const char* what;
        QUuid widgetID;
        std::optional<DockContentTarget> target;
    };
    // The third case pairs a widget that does exist in the displayed profile with a profile that
    // does not, so the store may not fall back to the displayed one.
    const Case cases[] = {
        {"widget of another kind", clockID, std::nullopt},
        {"no such widget", QUuid::createUuid(), std::nullopt},
        {"profile that is gone", photoID, DockContentTarget::preset(QUuid::createUuid())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool shown = false;
        store->runOpenPanel = [&](const OpenPanelRequest&) -> std::optional<QList<QUrl>> {
            shown = true;
            return std::nullopt;
        };
        store->choosePhoto(c.widgetID, c.target);
        // Read without waiting, because the tests count on choosePhoto running the panel before it
        // returns.
        EXPECT_FALSE(shown);
        EXPECT_TRUE(store->photoImporting().isEmpty());
        EXPECT_FALSE(store->hasDockInteraction());
    }
}

// In a preview store the panel must stay closed for the widgets it shows as well as for an
// identifier it does not hold.
TEST_F(PhotoSelectionTest, PreviewStoreNeverChooses)
{
    auto store = makeStore(true);
    bool shown = false;
    store->runOpenPanel = [&](const OpenPanelRequest&) -> std::optional<QList<QUrl>> {
        shown = true;
        return std::nullopt;
    };
    for (const DockWidget& widget : store->configuration().widgets)
        store->choosePhoto(widget.id);
    DockWidget photo = DockWidget::create(WidgetKind::photo);
    store->choosePhoto(photo.id);
    EXPECT_FALSE(shown);
}

TEST_F(PhotoSelectionTest, CancelledPanelChangesNothing)
{
    auto store = makeStore();
    const QUuid widgetID = addPhotoWidget(*store);
    const DockWidget before = *widgetIn(*store, widgetID);
    const QList<QList<QUrl>> answers = {{}, {QUrl(QStringLiteral("https://example.com/a.png"))}};
    // Cancelled, then an answer that is no local file.
    store->runOpenPanel = [](const OpenPanelRequest&) -> std::optional<QList<QUrl>> { return std::nullopt; };
    store->choosePhoto(widgetID);
    EXPECT_TRUE(store->photoImporting().isEmpty());
    store->runOpenPanel = [](const OpenPanelRequest&) -> std::optional<QList<QUrl>> {
        return QList<QUrl>{QUrl(QStringLiteral("https://example.com/a.png"))};
    };
    store->choosePhoto(widgetID);
    EXPECT_TRUE(store->photoImporting().isEmpty());
    EXPECT_FALSE(store->hasDockInteraction());
    // Neither answer counts as a failed import: the widget is untouched and no message appears,
    // unlike a local file that cannot be opened.
    EXPECT_EQ(widgetIn(*store, widgetID), before);
    EXPECT_FALSE(store->message().has_value());
}

// One choice at a time holds for the whole store, not per widget: the second widget is turned away
// both during the panel and during the import.
TEST_F(PhotoSelectionTest, SecondChoiceWhileAPanelIsOpenDoesNothing)
{
    auto store = makeStore();
    const QUuid first = addPhotoWidget(*store);
    const QUuid second = addPhotoWidget(*store);
    const QString picture = makePicture(QStringLiteral("one.png"));
    int panels = 0;
    store->runOpenPanel = [&](const OpenPanelRequest&) -> std::optional<QList<QUrl>> {
        // Counted before the nested request. Were that request accepted, this same callback would
        // run again inside itself and the count would pass 1.
        ++panels;
        // The second widget asks while this panel is still open.
        store->choosePhoto(second);
        return QList<QUrl>{QUrl::fromLocalFile(picture)};
    };
    store->choosePhoto(first);
    // And asks again while the import runs.
    store->choosePhoto(second);
    // Waits for the first import, which also keeps the locals captured by reference alive until
    // the store is done with them.
    ASSERT_TRUE(waitUntil([&] { return store->photoImporting().isEmpty(); }));
    EXPECT_EQ(panels, 1);
    EXPECT_TRUE(widgetIn(*store, first)->photoAssetID.has_value());
    EXPECT_FALSE(widgetIn(*store, second)->photoAssetID.has_value());
}

TEST_F(PhotoSelectionTest, ReplacedOrClearedCopyGoesOnceSaved)
{
    auto store = makeStore();
    const QUuid widgetID = addPhotoWidget(*store);
    choose(*store, widgetID, makePicture(QStringLiteral("old.png")));
    const QUuid oldCopy = *widgetIn(*store, widgetID)->photoAssetID;

    // Replacing: a new identifier, and the old copy is gone after the save.
    choose(*store, widgetID, makePicture(QStringLiteral("new.png"), QStringLiteral("purple")));
    const QUuid newCopy = *widgetIn(*store, widgetID)->photoAssetID;
    EXPECT_NE(newCopy, oldCopy);
    EXPECT_EQ(widgetIn(*store, widgetID)->photoName, QStringLiteral("new.png"));
    // Checked without a further wait: by the time photoImporting is empty, the save that drops the
    // old copy and the deletion have both happened.
    EXPECT_FALSE(QFileInfo::exists(assets().path(oldCopy)));
    EXPECT_TRUE(QFileInfo::exists(assets().path(newCopy)));
    EXPECT_FALSE(documentNames(oldCopy));

    // Clearing: the widget forgets the photo and the copy goes.
    store->clearPhoto(widgetID);
    // clearPhoto does its work before it returns, so nothing is awaited here. The name has to go
    // together with the identifier.
    EXPECT_FALSE(widgetIn(*store, widgetID)->photoAssetID.has_value());
    EXPECT_FALSE(widgetIn(*store, widgetID)->photoName.has_value());
    EXPECT_FALSE(QFileInfo::exists(assets().path(newCopy)));
    EXPECT_TRUE(QDir(photoFolder()).entryList(QDir::Files).isEmpty());
}

// Order matters here: the document is written first and the copy deleted after. Deleting first
// would leave the old document on disk naming a picture that is gone if the save failed.
TEST_F(PhotoSelectionTest, CopyStaysWhileTheSaveThatDropsItFails)
{
    auto store = makeStore();
    const QUuid widgetID = addPhotoWidget(*store);
    choose(*store, widgetID, makePicture(QStringLiteral("kept.png")));
    const QUuid copy = *widgetIn(*store, widgetID)->photoAssetID;

    // The document cannot be replaced while a folder stands in its place.
    ASSERT_TRUE(QFile::remove(documentPath()));
    ASSERT_TRUE(QDir().mkdir(documentPath()));
    // Connected after the import, so the clearing's save is the one recorded. Its first argument
    // tells whether the write worked.
    QSignalSpy saves(store.get(), &DockStore::saved);
    store->clearPhoto(widgetID);
    ASSERT_EQ(saves.size(), 1);
    EXPECT_FALSE(saves.at(0).at(0).toBool());
    EXPECT_TRUE(QFileInfo::exists(assets().path(copy)));

    // Once a save succeeds, the copy goes.
    ASSERT_TRUE(QDir().rmdir(documentPath()));
    // A plain save is enough, with no second clearPhoto: the leftover copy must still be found
    // after the failed attempt.
    store->save();
    EXPECT_FALSE(QFileInfo::exists(assets().path(copy)));
}

TEST_F(PhotoSelectionTest, CopyNamedByAnotherProfileStays)
{
    auto store = makeStore();
    const QUuid widgetID = addPhotoWidget(*store);
    choose(*store, widgetID, makePicture(QStringLiteral("shared.png")));
    const DockWidget withPhoto = *widgetIn(*store, widgetID);

    // A second profile shows the same copy.
    const DockContentTarget shown = store->displayedContentTarget();
    QUuid other;
    // Takes the first profile that is not on display, so that the two targets cleared below
    // differ.
    for (const SavedPreset& preset : store->presets()) {
        if (!(DockContentTarget::preset(preset.id) == shown)) {
            other = preset.id;
            break;
        }
    }
    ASSERT_FALSE(other.isNull());
    // The whole widget is appended, identifier included. Both profiles now hold the same widget
    // id, and the target passed to clearPhoto decides which one is cleared.
    ASSERT_TRUE(store->updateContent(DockContentTarget::preset(other),
                                     [&](DockConfiguration& configuration) { configuration.widgets.append(withPhoto); }));

    // The other profile still names the copy, so it stays; the second clearing removes the last
    // mention and the file with it.
    store->clearPhoto(widgetID);
    EXPECT_TRUE(QFileInfo::exists(assets().path(*withPhoto.photoAssetID)));
    store->clearPhoto(widgetID, DockContentTarget::preset(other));
    EXPECT_FALSE(QFileInfo::exists(assets().path(*withPhoto.photoAssetID)));
}

TEST_F(PhotoSelectionTest, StrayCopiesGoAtLaunchAndNothingElse)
{
    const QUuid used = QUuid::createUuid();
    const QUuid stray = QUuid::createUuid();
    const QUuid linked = QUuid::createUuid();
    {
        // This first store serves to write a document that names `used`. It is gone before the
        // files are laid out, so the makeStore further down is the launch being tested.
        auto store = makeStore();
        const QUuid widgetID = addPhotoWidget(*store);
        ASSERT_TRUE(store->updateWidget(widgetID, store->displayedContentTarget(), [&](DockWidget& widget) {
            widget.photoAssetID = used;
            widget.photoName = QStringLiteral("used.png");
        }));
    }
    ASSERT_TRUE(QDir().mkpath(photoFolder()));
    ASSERT_TRUE(writePhotoFixture(assets().path(used), "used"));
    ASSERT_TRUE(writePhotoFixture(assets().path(stray), "stray"));
    // Lies in the photo folder, but its name is not built from an identifier, so it is not taken
    // for a copy.
    const QString foreign = photoFolder() + QStringLiteral("/holiday.png");
    ASSERT_TRUE(writePhotoFixture(foreign, "someone put this here"));
    const QString outside = chosenFolder() + QStringLiteral("/precious.png");
    ASSERT_TRUE(writePhotoFixture(outside, "outside"));
    // The link bears a copy's name and no widget names it, yet both the link and the file it
    // points to have to survive.
    ASSERT_TRUE(QFile::link(outside, assets().path(linked)));
    // Reuses the stray identifier, so its name alone would mark it for removal; lying outside the
    // photo folder is what spares it.
    const QString beside = documentFolder() + QStringLiteral("/") + PhotoAssets::fileName(stray);
    ASSERT_TRUE(writePhotoFixture(beside, "beside the photo folder"));

    auto store = makeStore();
    EXPECT_FALSE(QFileInfo::exists(assets().path(stray)));
    // Contents are compared, not mere existence, so a file replaced by another would be noticed
    // too.
    EXPECT_EQ(readPhotoFixture(assets().path(used)), "used");
    EXPECT_EQ(readPhotoFixture(foreign), "someone put this here");
    EXPECT_TRUE(QFileInfo(assets().path(linked)).isSymLink());
    EXPECT_EQ(readPhotoFixture(outside), "outside");
    EXPECT_EQ(readPhotoFixture(beside), "beside the photo folder");
}

// Without a document the store cannot tell which copies are in use, so an unnamed copy has to be
// kept.
TEST_F(PhotoSelectionTest, NoLaunchCleanUpWithoutAReadableDocument)
{
    struct Case {
        const char* what;
        std::optional<QByteArray> document;
    };
    const Case cases[] = {
        {"document missing", std::nullopt},
        {"document unreadable", QByteArray("{ this is not json")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The result is ignored because there may be no document yet, as in the first case.
        QFile::remove(documentPath());
        if (c.document)
            writeDocument(*c.document);
        ASSERT_TRUE(QDir().mkpath(photoFolder()));
        const QUuid copy = QUuid::createUuid();
        ASSERT_TRUE(writePhotoFixture(assets().path(copy), "maybe still named"));
        auto store = makeStore();
        EXPECT_TRUE(QFileInfo::exists(assets().path(copy)));
    }
}

TEST_F(PhotoSelectionTest, StoreOverADocumentElsewhereLeavesTheCopiesAlone)
{
    // A store over a copy of the document (a one-off render) must not clear
    // the copies of the running dock.
    {
        // Leaves a document at the usual path for the copy made below; QFile::copy would fail
        // without it.
        auto store = makeStore();
        addPhotoWidget(*store);
    }
    ASSERT_TRUE(QDir().mkpath(photoFolder()));
    const QUuid copy = QUuid::createUuid();
    ASSERT_TRUE(writePhotoFixture(assets().path(copy), "the dock's"));
    const QString elsewhere = folder.path() + QStringLiteral("/render/configuration.json");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(elsewhere).absolutePath()));
    ASSERT_TRUE(QFile::copy(documentPath(), elsewhere));

    // Its document lies outside the overridden data folder, while the photo folder belongs to that
    // data folder. The explicit save covers the clean-up after saving as well as the one at
    // launch.
    DockStore store(false, elsewhere, environment());
    store.save();
    EXPECT_TRUE(QFileInfo::exists(assets().path(copy)));
}

} // namespace
} // namespace pierlane
