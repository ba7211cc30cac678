// The dock layout page's widget list: one row per widget of the edited
// configuration, rows that survive moves, edits through the row binding that
// land in the edited profile, and the empty text.
#include "settings/DockSettingsPageContent.h"

#include "dock/model/DockStore.h"
#include "dock/model/DockStoreTestFixture.h"
#include "widgets/WidgetSettingsRow.h"

#include <QLabel>
#include <QSlider>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

class DockSettingsPageContentTest : public DockStoreFixture {
protected:
    std::unique_ptr<DockStore> store;

    void SetUp() override
    {
        store = makeStore();
        store->updateContent(DockContentTarget::unsaved(), [](DockConfiguration& configuration) {
            configuration.widgets = {DockWidget::create(WidgetKind::clock), DockWidget::create(WidgetKind::weather),
                                     DockWidget::create(WidgetKind::cpu)};
        });
    }

    QList<QUuid> rowIDs(const DockSettingsPageContent& page) const
    {
        QList<QUuid> ids;
        for (WidgetSettingsRow* row : page.rows())
            ids.append(row->widget().id);
        return ids;
    }

    QList<QUuid> configurationIDs(const DockContentTarget& target) const
    {
        QList<QUuid> ids;
        const std::optional<DockConfiguration> configuration = store->contentConfiguration(target);
        for (const DockWidget& widget : configuration->widgets)
            ids.append(widget.id);
        return ids;
    }
};

} // namespace

TEST_F(DockSettingsPageContentTest, RowsFollowTheListAndSurviveMoves)
{
    const DockContentTarget live = store->activeContentTarget();
    DockSettingsPageContent page(*store, std::nullopt);
    EXPECT_EQ(rowIDs(page), configurationIDs(live));
    EXPECT_FALSE(page.emptyLabel()->isVisibleTo(&page));

    WidgetSettingsRow* weather = page.rows().at(1);
    weather->toggleExpanded();
    store->moveWidget(weather->widget().id, 1, live);
    EXPECT_EQ(rowIDs(page), configurationIDs(live));
    EXPECT_EQ(page.rows().at(2), weather) << "the same row moves with its widget";
    EXPECT_TRUE(weather->expanded());

    store->updateContent(live, [](DockConfiguration& configuration) { configuration.widgets.clear(); });
    EXPECT_TRUE(page.rows().isEmpty());
    EXPECT_TRUE(page.emptyLabel()->isVisibleTo(&page));
    EXPECT_EQ(page.emptyLabel()->text(), QStringLiteral("Your dock is a blank canvas"));
}

TEST_F(DockSettingsPageContentTest, RowEditsLandInTheEditedProfileOnly)
{
    store->savePreset(QStringLiteral("Home"));
    store->savePreset(QStringLiteral("Work"));
    ASSERT_GE(store->presets().size(), 2);
    // The page edits a profile that is not the active one.
    const DockContentTarget profile = DockContentTarget::preset(store->presets().first().id);
    const DockContentTarget active = store->activeContentTarget();
    ASSERT_NE(active, profile);
    const QList<DockWidget> activeBefore = store->contentConfiguration(active)->widgets;
    DockSettingsPageContent page(*store, profile);
    ASSERT_EQ(rowIDs(page), configurationIDs(profile));

    WidgetSettingsRow* first = page.rows().front();
    first->toggleExpanded();
    // The first slider is the width: dragging it writes through the page's
    // binding into the profile.
    const QList<QSlider*> sliders = first->findChildren<QSlider*>();
    ASSERT_FALSE(sliders.isEmpty());
    const DockWidget before = first->widget();
    const int lower = int(bounds(before.kind).lower);
    sliders.front()->setValue(lower);
    DockWidget stored;
    const std::optional<DockConfiguration> edited = store->contentConfiguration(profile);
    for (const DockWidget& widget : edited->widgets)
        if (widget.id == before.id)
            stored = widget;
    EXPECT_DOUBLE_EQ(stored.width, lower);
    EXPECT_EQ(stored.preserveWidth, std::optional<bool>(true));
    EXPECT_EQ(first->widget(), stored) << "the binding reads the profile's widget back";

    const QUuid removed = page.rows().back()->widget().id;
    store->updateContent(profile, [&](DockConfiguration& configuration) {
        configuration.widgets.removeIf([&](const DockWidget& widget) { return widget.id == removed; });
    });
    EXPECT_FALSE(rowIDs(page).contains(removed));
    EXPECT_EQ(store->contentConfiguration(active)->widgets, activeBefore) << "the active profile is untouched";
}
