// The name a workflow list shows for a chosen file: its last path component
// without control or format characters, cut to its first 160 characters
// without splitting one.

#include "tools/workflows/WendoTaskValues.h"

#include <gtest/gtest.h>

using namespace pierlane;

// A row's path goes through QUrl::fromLocalFile into file.url, and no other field is set before
// name() is read, so the shown name must come from the url alone.
TEST(WendoTaskFileNameTest, NamesAreCleanedAndCut)
{
    // With 159 letters in front, the next character is the 160th, so whatever a row puts after
    // them sits right on the cut.
    const QString a159(159, u'a');
    struct Case {
        const char* name;
        QString path;
        QString shown;
    };
    // The cut counts whole characters, not UTF-16 units: 159 letters plus "e" and U+0301, or plus
    // an emoji's surrogate pair, give 161 units and are still kept. In the last row the ten line
    // feeds go first; cutting the 171 units before removing them would leave only 150 letters a.
    const Case cases[] = {
        {"plain", QStringLiteral("/chosen/Holiday.png"), QStringLiteral("Holiday.png")},
        {"last component only", QStringLiteral("/chosen/deep/er/Report.pdf"), QStringLiteral("Report.pdf")},
        {"line feed", QStringLiteral("/chosen/two\nlines.png"), QStringLiteral("twolines.png")},
        {"tab and bell", QStringLiteral("/chosen/a\tb\u0007.png"), QStringLiteral("ab.png")},
        {"direction override", QStringLiteral("/chosen/invoice\u202Egnp.exe"), QStringLiteral("invoicegnp.exe")},
        {"zero width joiner", QStringLiteral("/chosen/x\u200Dy.png"), QStringLiteral("xy.png")},
        {"exactly 160", QStringLiteral("/chosen/") + a159 + u'b', a159 + u'b'},
        {"long", QStringLiteral("/chosen/") + QString(200, u'c') + QStringLiteral(".png"), QString(160, u'c')},
        {"combining mark kept with its letter", QStringLiteral("/chosen/") + a159 + QStringLiteral("e\u0301zz"),
         a159 + QStringLiteral("e\u0301")},
        {"pair not split", QStringLiteral("/chosen/") + a159 + QStringLiteral("\U0001F600zz"),
         a159 + QStringLiteral("\U0001F600")},
        {"removed before cutting", QStringLiteral("/chosen/") + QString(10, u'\n') + a159 + QStringLiteral("bz"),
         a159 + u'b'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WendoTaskFile file;
        file.url = QUrl::fromLocalFile(c.path);
        EXPECT_EQ(file.name(), c.shown);
    }
}
