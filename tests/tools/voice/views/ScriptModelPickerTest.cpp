/*
 * Checks what the model picker's cards offer for a given state of the model store, and that a
 * click on a card reaches the store. The Picker tests name the installed tiers as a set, change
 * the store through select() or setPreviewState(), or click a card's button, and then read the
 * card's widgets without a window on screen. The PickerOffers tests hold the picker in a shown
 * window of the sheet's size, because being in view and wrapped text depend on real geometry. The
 * picker works on the store it is built over, so defaults, store and picker are made in that order
 * and destroyed in reverse.
 */
#include "tools/voice/views/ScriptModelPicker.h"

#include "tools/voice/ScriptModelSecurity.h"
#include "tools/voice/ScriptModelStore.h"
#include "tools/voice/ScriptModelTestFiles.h"

#include "platform/memory/MemoryUserDefaults.h"
#include "widgets/kit/DeskToolActionStyle.h"

#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

const QColor accent(0x40, 0x90, 0xff);

class Picker : public ::testing::Test {
protected:
    // Members are destroyed from the last to the first: the picker goes before the store it
    // watches, and the store before its defaults. Keep this order.
    MemoryUserDefaults defaults;
    std::unique_ptr<ScriptModelStore> store;
    std::unique_ptr<ScriptModelPicker> picker;

    // Over a manifest that has a model for each of the three tiers.
    void make(const QSet<ScriptModelTier>& installed)
    {
        // The last argument states which tiers count as installed, so no model files have to be
        // written. Call make() once per test: a second call would replace the store while the
        // earlier picker still stood on it.
        store = std::make_unique<ScriptModelStore>(
            defaults,
            std::make_shared<const ScriptModelSecurity>(voicetest::manifestFor(voicetest::tierFiles()),
                                                        voicetest::host),
            ScriptModelDownload::Settings{}, installed);
        store->setReaderPause([] {});
        picker = std::make_unique<ScriptModelPicker>(*store, accent);
    }
    // The picker is never shown in this fixture, so isVisible() would be false for every widget.
    // isHidden() tells only whether the widget itself was hidden, which is what the picker
    // decides.
    bool shown(QWidget* widget) const { return !widget->isHidden(); }
    const ScriptModelPicker::Card& card(ScriptModelTier tier) const { return picker->card(tier); }
};

TEST_F(Picker, NothingInstalledOffersThreeDownloads)
{
    make({});
    EXPECT_EQ(picker->objectName(), QStringLiteral("PierLane.Script.ModelPicker"));
    for (ScriptModelTier tier : ScriptModelTiers::allCases) {
        const auto& c = card(tier);
        EXPECT_TRUE(shown(c.action));
        EXPECT_EQ(c.action->text(), QStringLiteral("Download"));
        EXPECT_TRUE(c.action->isEnabled());
        EXPECT_TRUE(shown(c.oneTime));
        EXPECT_FALSE(shown(c.ready));
        EXPECT_FALSE(shown(c.check));
        EXPECT_FALSE(shown(c.manage));
        // Only the recommended middle tier gets the prominent button; for the other two the
        // comparison expects false.
        EXPECT_EQ(c.action->style().prominent, tier == ScriptModelTier::better);
    }
    EXPECT_EQ(card(ScriptModelTier::better).role->palette().color(QPalette::WindowText), accent);
    EXPECT_EQ(card(ScriptModelTier::good).role->text(), QStringLiteral("Lightest"));
    EXPECT_EQ(card(ScriptModelTier::best).size->text(), QStringLiteral("269 MB"));
    EXPECT_EQ(card(ScriptModelTier::better).technical->text(), QStringLiteral("PocketSphinx US English"));
    EXPECT_FALSE(shown(picker->errorLine()));
}

TEST_F(Picker, ARunningDownloadDisablesTheOtherCards)
{
    make({ScriptModelTier::good});
    // Sets the state of a running download directly: tier, share done, status text and no error.
    // Nothing is fetched, so the values stay put while the cards are read.
    store->setPreviewState(ScriptModelTier::better, 0.25, QStringLiteral("mdef · 1.2 MB"), std::nullopt);
    const auto& loading = card(ScriptModelTier::better);
    EXPECT_TRUE(shown(loading.progress));
    // The bar counts in thousandths: a share of 0.25 gives 0.25 × 1000 = 250.
    EXPECT_EQ(loading.progress->value(), 250);
    EXPECT_EQ(loading.progress->accessibleName(), QStringLiteral("Better download"));
    EXPECT_EQ(loading.status->text(), QStringLiteral("mdef · 1.2 MB"));
    EXPECT_EQ(loading.status->toolTip(), QStringLiteral("mdef · 1.2 MB"));
    EXPECT_TRUE(shown(loading.cancel));
    EXPECT_FALSE(shown(loading.action));
    EXPECT_FALSE(shown(loading.manage));
    EXPECT_FALSE(card(ScriptModelTier::best).action->isEnabled());
    // This tier is installed, yet while another one downloads it can be neither taken into use nor
    // removed. Its button keeps the text "Use model" and is only disabled.
    EXPECT_FALSE(card(ScriptModelTier::good).action->isEnabled());
    EXPECT_EQ(card(ScriptModelTier::good).action->text(), QStringLiteral("Use model"));
    EXPECT_FALSE(card(ScriptModelTier::good).manage->isEnabled());
}

TEST_F(Picker, TheChosenTierIsReadyAndCanBeRemoved)
{
    make({ScriptModelTier::best});
    store->select(ScriptModelTier::best);
    const auto& chosen = card(ScriptModelTier::best);
    EXPECT_TRUE(shown(chosen.ready));
    EXPECT_TRUE(shown(chosen.check));
    EXPECT_FALSE(shown(chosen.action));
    EXPECT_TRUE(shown(chosen.manage));
    EXPECT_EQ(chosen.manage->text(), QStringLiteral("Installed · Manage"));
    // Asserted rather than expected, since the next line indexes the first action.
    ASSERT_EQ(chosen.manage->menu()->actions().size(), 1);
    EXPECT_EQ(chosen.manage->menu()->actions()[0]->text(), QStringLiteral("Remove Best model (269 MB)"));
    // A selected tier that is not installed is not chosen.
    store->select(ScriptModelTier::good);
    // Ready needs both conditions, selected and installed. Here "good" is selected but not
    // installed, while "best" is installed but no longer selected, so neither is ready and "best"
    // offers "Use model" again.
    EXPECT_FALSE(shown(card(ScriptModelTier::good).ready));
    EXPECT_EQ(card(ScriptModelTier::best).action->text(), QStringLiteral("Use model"));
}

TEST_F(Picker, ActionsGoToTheStore)
{
    make({ScriptModelTier::good});
    // The same button has two jobs: on an installed tier it selects the model, on one that is not
    // installed it starts the download.
    card(ScriptModelTier::good).action->click();
    EXPECT_EQ(store->selected(), ScriptModelTier::good);
    // A download starts; its cancel leaves no error.
    card(ScriptModelTier::best).action->click();
    // No event loop runs between the click and this check, so the store has to name the tier
    // before click() returns. The same holds for the cancel below.
    EXPECT_EQ(store->downloading(), ScriptModelTier::best);
    EXPECT_TRUE(shown(card(ScriptModelTier::best).cancel));
    card(ScriptModelTier::best).cancel->click();
    EXPECT_EQ(store->downloading(), std::nullopt);
    EXPECT_EQ(card(ScriptModelTier::best).action->text(), QStringLiteral("Download"));
    EXPECT_FALSE(shown(picker->errorLine()));
    // An error without a downloading tier is the state after a failed download; the picker must
    // show the text unchanged.
    store->setPreviewState(std::nullopt, 0, QString(),
                           QStringLiteral("Download paused: x. Try again; verified files are kept."));
    EXPECT_TRUE(shown(picker->errorLine()));
    EXPECT_EQ(picker->errorLine()->text(), QStringLiteral("Download paused: x. Try again; verified files are kept."));
}

// The script editor's model sheet as it holds the picker: 690 by 480, a
// title row above a scroll area whose content has margins of 24.
struct Sheet {
    QWidget window;
    QScrollArea* scroll = nullptr;

    // Everything below hangs on the window as its children, so scroll and picker are plain
    // pointers that it deletes. The store must outlive the sheet, which is why the tests declare
    // it first.
    explicit Sheet(ScriptModelStore& store)
    {
        window.resize(690, 480);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto* title = new QWidget(&window);
        // Of the 480 pixels of height the title takes 66, which leaves 414 for the scroll area.
        title->setFixedHeight(66);
        layout->addWidget(title);
        scroll = new QScrollArea(&window);
        scroll->setFrameShape(QFrame::NoFrame);
        // Makes the holder follow the viewport's width. With margins of 24 on both sides the
        // picker gets at most 690 - 48 = 642 pixels, which is what makes the cards narrow.
        scroll->setWidgetResizable(true);
        auto* holder = new QWidget(scroll);
        auto* holderLayout = new QVBoxLayout(holder);
        holderLayout->setContentsMargins(24, 24, 24, 24);
        picker = new ScriptModelPicker(store, accent, holder);
        holderLayout->addWidget(picker);
        scroll->setWidget(holder);
        layout->addWidget(scroll, 1);
        window.show();
        settle();
    }
    // Layout and scrolling may post further events while being handled, so one pass may not be
    // enough. Five rounds with a wait of 10 ms each let them finish before positions are read.
    void settle()
    {
        for (int i = 0; i < 5; ++i) {
            QApplication::processEvents();
            QTest::qWait(10);
        }
    }
    // Whether all of `widget` lies inside the scroll area's visible part.
    bool inView(QWidget* widget) const
    {
        // The rectangle is taken in the viewport's coordinates, so the scroll position counts.
        // Partly visible is not enough: in a viewport 414 high, a widget 20 high at y = 400 ends
        // at 420 and fails.
        const QRect where(widget->mapTo(scroll->viewport(), QPoint(0, 0)), widget->size());
        return !widget->isHidden() && scroll->viewport()->rect().contains(where);
    }
    ScriptModelPicker* picker = nullptr;
};

// The shipped manifest has one model, the speech package's US English one
// of about 10 MB: the picker offers that alone, with its true size and name.
TEST(PickerOffers, OnlyTheModelsThatAreThere)
{
    voicetest::ModelFolder folder;
    MemoryUserDefaults defaults;
    ScriptModelStore store(defaults, QSet<ScriptModelTier>{});
    Sheet sheet(store);
    const ScriptModelPicker& picker = *sheet.picker;
    // card() can be asked for a tier that is not offered; its frame is then null. Check the frame
    // before touching the card's other widgets.
    EXPECT_EQ(picker.card(ScriptModelTier::good).frame, nullptr);
    EXPECT_EQ(picker.card(ScriptModelTier::best).frame, nullptr);
    const ScriptModelPicker::Card& only = picker.card(ScriptModelTier::better);
    ASSERT_NE(only.frame, nullptr);
    EXPECT_TRUE(sheet.inView(only.size));
    EXPECT_EQ(only.size->text(), QStringLiteral("10 MB"));
    EXPECT_EQ(only.technical->text(), QStringLiteral("PocketSphinx US English"));
    QStringList shown;
    for (const QLabel* text : picker.findChildren<QLabel*>()) {
        // Leaves out labels the picker has hidden, but keeps those merely scrolled out of the
        // viewport.
        if (text->isVisibleTo(sheet.picker))
            shown.append(text->text());
    }
    for (const char* absent : {"45 MB", "142 MB", "269 MB", "Most accurate", "Lightest", "PocketSphinx Tiny",
                               "PocketSphinx Small", "PocketSphinx Medium",
                               "All three follow your voice offline. Better is our everyday recommendation."})
        EXPECT_FALSE(shown.contains(QString::fromUtf8(absent))) << absent;
    EXPECT_TRUE(shown.contains(QStringLiteral("It follows your voice offline.")));
}

// With no model host (the build's default) the sheet says, without
// scrolling, which package brings the model; a failed download's line is
// brought into view.
TEST(PickerOffers, ThePackageAndAFailureAreInViewInTheSheet)
{
    voicetest::ModelFolder folder;
    MemoryUserDefaults defaults;
    // The speech package's folder, without its files.
    ScriptModelDownload::Settings withoutPackage;
    // The test writes nothing to this path, so there are no files to copy from.
    withoutPackage.localFolders = {folder.root() + QStringLiteral("/package")};
    ScriptModelStore store(defaults,
                           std::make_shared<const ScriptModelSecurity>(ScriptModelSecurity::shippedManifest(),
                                                                       ScriptModelSecurity::shippedModelHost),
                           withoutPackage, QSet<ScriptModelTier>{});
    Sheet sheet(store);
    ASSERT_NE(sheet.picker->packageHint(), nullptr);
    EXPECT_TRUE(sheet.inView(sheet.picker->packageHint()));
    EXPECT_TRUE(sheet.picker->packageHint()->text().contains(QStringLiteral("pocketsphinx-en-us")));
    store.setPreviewState(std::nullopt, 0, QString(),
                          QStringLiteral("Download paused: The voice model comes with the pocketsphinx-en-us "
                                         "package: install it. Try again; verified files are kept."));
    // The new error line changes the layout, and the sheet has to scroll to it, before its
    // position means anything.
    sheet.settle();
    EXPECT_TRUE(sheet.inView(sheet.picker->errorLine()));
}

// With the package's files on this computer the download copies them: no
// line asks for the package.
TEST(PickerOffers, NoPackageLineWhenThePackagesFilesAreThere)
{
    voicetest::ModelFolder folder;
    const QMap<QString, QByteArray> files = voicetest::tierFiles();
    const QString package = folder.root() + QStringLiteral("/package");
    QDir().mkpath(package);
    // Each QFile closes at the end of its round, so all bytes are on disk before a store looks at
    // the folder.
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        QFile file(package + QLatin1Char('/') + it.key());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(it.value());
    }
    // The manifest describes exactly the files written above, with its host replaced by the marker
    // for an unset one. The local folder is thus what decides about the hint.
    const QByteArray manifest =
        voicetest::manifestFor(files).replace(voicetest::host.toUtf8(), ScriptModelSecurity::unsetModelHost.toUtf8());
    ScriptModelDownload::Settings withPackage;
    withPackage.localFolders = {package};
    MemoryUserDefaults defaults;
    ScriptModelStore store(defaults, std::make_shared<const ScriptModelSecurity>(manifest, QString()), withPackage,
                           QSet<ScriptModelTier>{});
    Sheet sheet(store);
    EXPECT_TRUE(sheet.picker->packageHint()->isHidden());
    // The second store differs only in its folder, which does not exist, so the hint must come
    // from the missing files and not from the manifest.
    withPackage.localFolders = {folder.root() + QStringLiteral("/elsewhere")};
    ScriptModelStore bare(defaults, std::make_shared<const ScriptModelSecurity>(manifest, QString()), withPackage,
                          QSet<ScriptModelTier>{});
    Sheet bareSheet(bare);
    EXPECT_TRUE(bareSheet.inView(bareSheet.picker->packageHint()));
}

// In the sheet's width the three cards are narrow: each description shows
// all of its lines.
TEST(PickerOffers, CardDescriptionsShowWhole)
{
    MemoryUserDefaults defaults;
    ScriptModelStore store(defaults,
                           std::make_shared<const ScriptModelSecurity>(voicetest::manifestFor(voicetest::tierFiles()),
                                                                       voicetest::host),
                           ScriptModelDownload::Settings{}, QSet<ScriptModelTier>{});
    Sheet sheet(store);
    for (ScriptModelTier tier : ScriptModelTiers::allCases) {
        const QLabel* description = sheet.picker->card(tier).description;
        // heightForWidth() gives the height the wrapped text needs at the label's present width; a
        // lower label would cut off its last lines.
        EXPECT_GE(description->height(), description->heightForWidth(description->width()))
            << qPrintable(ScriptModelTiers::rawValue(tier));
        // The check above would also pass for a label with one short line, so a fixed minimum is
        // asked for as well.
        EXPECT_GE(description->height(), 66);
    }
}

// A model file of the right size whose bytes changed: the card offers the
// download that repairs it, not "Ready to read", and says why.
TEST(PickerOffers, TheRepairOfADamagedModel)
{
    voicetest::ModelFolder folder;
    QMap<QString, QByteArray> files = voicetest::tierFiles();
    // Built before file2 is changed, so the manifest still describes the intact bytes.
    const auto security = std::make_shared<const ScriptModelSecurity>(voicetest::manifestFor(files), voicetest::host);
    // The length stays the same, so comparing sizes cannot reveal the change; the contents have to
    // be checked.
    files["file2"] = QByteArray(files["file2"].size(), 'z');
    folder.install(ScriptModelTier::better, files);
    MemoryUserDefaults defaults;
    // Stored before the store is built, so the damaged tier is also the chosen one. If it still
    // counted as installed, its card would say it is ready.
    defaults.setValue(QStringLiteral("scriptVoiceModel"), QStringLiteral("better"));
    // No set of installed tiers is passed here: the store has to find out from the folder itself.
    ScriptModelStore store(defaults, security, ScriptModelDownload::Settings{});
    Sheet sheet(store);
    const ScriptModelPicker::Card& card = sheet.picker->card(ScriptModelTier::better);
    // The finding may arrive through the event loop, so wait for it before reading the card.
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.installed().isEmpty(); }));
    EXPECT_TRUE(card.ready->isHidden());
    EXPECT_TRUE(sheet.inView(card.action));
    EXPECT_EQ(card.action->text(), QStringLiteral("Download"));
    EXPECT_TRUE(card.manage->isHidden());
    EXPECT_TRUE(sheet.inView(sheet.picker->errorLine()));
    EXPECT_EQ(sheet.picker->errorLine()->text(),
              QStringLiteral("The voice model is incomplete or has changed. Download it again to repair it."));
}

} // namespace
