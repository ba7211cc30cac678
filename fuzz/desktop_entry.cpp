// Desktop entries and their Exec lines: whatever the bytes, reading the entry
// and expanding its Exec line for a few kinds of targets never crashes, and
// an expansion, when there is one, has a program to run.

#include "FuzzSupport.h"

#include "platform/DesktopEntry.h"

#include <QStringList>

using namespace pierlane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzz::inputBytes(data, size);
    DesktopEntry::declaresHidden(bytes);
    static const QStringList locales{QString(), QStringLiteral("C"), QStringLiteral("de_DE.UTF-8@euro"),
                                     QStringLiteral("sr@latin")};
    const QString& locale = locales[size % locales.size()];
    const std::optional<DesktopEntry> entry =
        DesktopEntry::parse(bytes, QStringLiteral("/usr/share/applications/fuzz.desktop"), locale);
    if (!entry)
        return 0;
    static const QList<QStringList> targetSets{
        {},
        {QStringLiteral("/tmp/a file \"quoted\" $HOME.pdf")},
        {QStringLiteral("file:///tmp/x%20y.txt"), QStringLiteral("https://example.org/?q=%25u"),
         QStringLiteral("/tmp/%f")},
    };
    for (const QStringList& targets : targetSets) {
        const std::optional<QStringList> arguments = expandExec(*entry, targets);
        if (arguments)
            PIERLANE_FUZZ_CHECK(!arguments->isEmpty());
    }
    return 0;
}
