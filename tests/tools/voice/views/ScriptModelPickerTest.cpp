#include "tools/voice/views/ScriptModelPicker.h"

#include "tools/voice/ScriptModelSecurity.h"
#include "tools/voice/ScriptModelStore.h"

#include "platform/memory/MemoryUserDefaults.h"
#include "widgets/kit/DeskToolActionStyle.h"

#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

const QColor accent(0x40, 0x90, 0xff);

class Picker : public ::testing::Test {
protected:
    MemoryUserDefaults defaults;
    std::unique_ptr<ScriptModelStore> store;
    std::unique_ptr<ScriptModelPicker> picker;

    void make(const QSet<ScriptModelTier>& installed)
    {
        store = std::make_unique<ScriptModelStore>(
            defaults, std::make_shared<const ScriptModelSecurity>(QByteArray(), QStringLiteral("h")),
            ScriptModelDownload::Settings{}, installed);
        store->setReaderPause([] {});
        picker = std::make_unique<ScriptModelPicker>(*store, accent);
    }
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
        EXPECT_EQ(c.action->style().prominent, tier == ScriptModelTier::better);
    }
    EXPECT_EQ(card(ScriptModelTier::better).role->palette().color(QPalette::WindowText), accent);
    EXPECT_EQ(card(ScriptModelTier::good).role->text(), QStringLiteral("Lightest"));
    EXPECT_EQ(card(ScriptModelTier::best).size->text(), QStringLiteral("269 MB"));
    EXPECT_EQ(card(ScriptModelTier::better).technical->text(), QStringLiteral("PocketSphinx Small"));
    EXPECT_FALSE(shown(picker->errorLine()));
}

TEST_F(Picker, ARunningDownloadDisablesTheOtherCards)
{
    make({ScriptModelTier::good});
    store->setPreviewState(ScriptModelTier::better, 0.25, QStringLiteral("mdef · 1.2 MB"), std::nullopt);
    const auto& loading = card(ScriptModelTier::better);
    EXPECT_TRUE(shown(loading.progress));
    EXPECT_EQ(loading.progress->value(), 250);
    EXPECT_EQ(loading.progress->accessibleName(), QStringLiteral("Better download"));
    EXPECT_EQ(loading.status->text(), QStringLiteral("mdef · 1.2 MB"));
    EXPECT_EQ(loading.status->toolTip(), QStringLiteral("mdef · 1.2 MB"));
    EXPECT_TRUE(shown(loading.cancel));
    EXPECT_FALSE(shown(loading.action));
    EXPECT_FALSE(shown(loading.manage));
    EXPECT_FALSE(card(ScriptModelTier::best).action->isEnabled());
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
    ASSERT_EQ(chosen.manage->menu()->actions().size(), 1);
    EXPECT_EQ(chosen.manage->menu()->actions()[0]->text(), QStringLiteral("Remove Best model (269 MB)"));
    // A selected tier that is not installed is not chosen.
    store->select(ScriptModelTier::good);
    EXPECT_FALSE(shown(card(ScriptModelTier::good).ready));
    EXPECT_EQ(card(ScriptModelTier::best).action->text(), QStringLiteral("Use model"));
}

TEST_F(Picker, ActionsGoToTheStore)
{
    make({ScriptModelTier::good});
    card(ScriptModelTier::good).action->click();
    EXPECT_EQ(store->selected(), ScriptModelTier::good);
    // A download starts; its cancel leaves no error.
    card(ScriptModelTier::best).action->click();
    EXPECT_EQ(store->downloading(), ScriptModelTier::best);
    EXPECT_TRUE(shown(card(ScriptModelTier::best).cancel));
    card(ScriptModelTier::best).cancel->click();
    EXPECT_EQ(store->downloading(), std::nullopt);
    EXPECT_EQ(card(ScriptModelTier::best).action->text(), QStringLiteral("Download"));
    EXPECT_FALSE(shown(picker->errorLine()));
    store->setPreviewState(std::nullopt, 0, QString(),
                           QStringLiteral("Download paused: x. Try again; verified files are kept."));
    EXPECT_TRUE(shown(picker->errorLine()));
    EXPECT_EQ(picker->errorLine()->text(), QStringLiteral("Download paused: x. Try again; verified files are kept."));
}

} // namespace
