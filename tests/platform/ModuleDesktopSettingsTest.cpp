/*
 * Reads and writes a desktop setting once with the settings module at hand and once with an empty
 * folder in its place. Both calls go through a fresh proxy in each round, and the status tells who
 * answered: noSuchKey comes from the loaded module, noStore from the proxy alone.
 */
#include "platform/ModuleDesktopSettings.h"

#include "support/TestEnvironment.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pierlane;

TEST(ModuleDesktopSettings, LoadsTheModuleOnTheFirstReadAndHasNoStoreWithoutIt)
{
    QTemporaryDir empty;
    struct Case {
        const char* name;
        QString folder;
        bool loaded;
        DesktopSettingStatus status;
    };
    const Case cases[] = {
        // A schema no system installs: the module's answer, with no store
        // made and no user setting touched.
        {"module built", QFileInfo(testsupport::buildPath("pierlane_desktop_settings")).absolutePath(), true,
         DesktopSettingStatus::noSuchKey},
        {"no module", empty.path(), false, DesktopSettingStatus::noStore},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModuleDesktopSettings settings({c.folder});
        EXPECT_FALSE(settings.isLoaded());
        const QString schema = QStringLiteral("org.pierlane.test.never-installed");
        // A failed read carries the status and no value, so an unset flag cannot be mistaken for
        // one that is false.
        EXPECT_EQ(settings.readBool(schema, QStringLiteral("flag")), (DesktopSettingRead{c.status, std::nullopt}));
        EXPECT_EQ(settings.writeBool(schema, QStringLiteral("flag"), true), c.status);
        EXPECT_EQ(settings.isLoaded(), c.loaded);
    }
}
