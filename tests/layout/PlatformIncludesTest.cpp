// Only the platform layer and the shell that chooses the backends may name a
// Linux backend: every other part of the code takes the platform interfaces
// it is handed. This check reads the source tree (its place comes from
// PIERLANE_SOURCE_DIR at run time) and names each include that breaks that.

#include "layout/SourceTree.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <vector>

namespace {

// One include of a Linux backend header where none may be.
struct PlatformIncludeOffence {
    QString file; // relative to src/
    int line = 0;
    QString header;

    friend bool operator==(const PlatformIncludeOffence&, const PlatformIncludeOffence&) = default;
    friend std::ostream& operator<<(std::ostream& out, const PlatformIncludeOffence& offence)
    {
        return out << offence.file.toStdString() << ':' << offence.line << " includes "
                   << offence.header.toStdString();
    }
};

bool isUnderFolder(const QString& relative, const QString& folder)
{
    return relative.startsWith(folder + QLatin1Char('/'));
}

bool namesLinuxBackend(const QString& header)
{
    const QString cleaned = QDir::cleanPath(header);
    return cleaned.startsWith(QLatin1String("platform/linux/")) || cleaned.contains(QLatin1String("/platform/linux/"));
}

// Reads every C++ source and header under `root`/src, except those in the
// `exemptFolders` (relative to src/) and the `allowedFiles`, and answers the
// include directives that name a header under platform/linux/, in file and
// line order.
std::vector<PlatformIncludeOffence> platformIncludeOffences(const QString& root, const QStringList& exemptFolders,
                                                            const QStringList& allowedFiles)
{
    static const QRegularExpression includeDirective(QStringLiteral(R"(^\s*#\s*include\s*[<"]([^">]+)[">])"));
    const QDir sources(root + QStringLiteral("/src"));
    const QStringList files = pierlane::testsupport::cppSourcesUnder(root);

    std::vector<PlatformIncludeOffence> offences;
    for (const QString& relative : std::as_const(files)) {
        const bool exempt = std::any_of(exemptFolders.begin(), exemptFolders.end(),
                                        [&relative](const QString& folder) { return isUnderFolder(relative, folder); });
        if (exempt || allowedFiles.contains(relative))
            continue;
        QFile file(sources.filePath(relative));
        if (!file.open(QIODevice::ReadOnly)) {
            ADD_FAILURE() << "cannot read " << relative.toStdString();
            continue;
        }
        int number = 0;
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine());
            ++number;
            const QRegularExpressionMatch match = includeDirective.match(line);
            if (match.hasMatch() && namesLinuxBackend(match.captured(1)))
                offences.push_back({relative, number, match.captured(1)});
        }
    }
    return offences;
}

const QStringList layoutExemptFolders{QStringLiteral("platform"), QStringLiteral("app")};

// The profile switcher still builds its desktop-state backend itself; the
// change that hands it in is being made alongside this check, and this entry
// goes once it lands.
const QStringList layoutAllowedFiles{QStringLiteral("dock/view/ProfileSwitcherPanel.cpp")};

TEST(PlatformIncludes, FindsEveryLinuxBackendIncludeOutsideThePlatformLayerAndTheShell)
{
    struct Case {
        const char* name;
        QString file;
        QByteArray text;
        std::vector<PlatformIncludeOffence> offences;
    };
    const QString feature = QStringLiteral("dock/view/Feature.cpp");
    const std::vector<Case> cases{
        {"a feature including a backend", feature,
         "#include \"dock/view/Feature.h\"\n\n#include \"platform/linux/X11Thing.h\"\n",
         {{feature, 3, QStringLiteral("platform/linux/X11Thing.h")}}},
        {"a header, angle brackets, spaced directive", QStringLiteral("widgets/Face.h"),
         "#pragma once\n  #  include <platform/linux/X11Thing.h>\n",
         {{QStringLiteral("widgets/Face.h"), 2, QStringLiteral("platform/linux/X11Thing.h")}}},
        {"a relative path", QStringLiteral("music/Player.cc"), "#include \"../platform/linux/Pulse.h\"\n",
         {{QStringLiteral("music/Player.cc"), 1, QStringLiteral("../platform/linux/Pulse.h")}}},
        {"a folder that only starts like the shell", QStringLiteral("application/Thing.cpp"),
         "#include \"platform/linux/X11Thing.h\"\n",
         {{QStringLiteral("application/Thing.cpp"), 1, QStringLiteral("platform/linux/X11Thing.h")}}},
        {"the platform layer's own factory", QStringLiteral("platform/Factory.cpp"),
         "#include \"platform/linux/X11Thing.h\"\n", {}},
        {"an in-memory backend", QStringLiteral("platform/memory/MemoryThing.cpp"),
         "#include \"platform/linux/X11Thing.h\"\n", {}},
        {"the shell", QStringLiteral("app/Shell.cpp"), "#include \"platform/linux/X11Thing.h\"\n", {}},
        {"a file allowed by name", QStringLiteral("dock/view/ProfileSwitcherPanel.cpp"),
         "#include \"platform/linux/X11DesktopState.h\"\n", {}},
        {"an interface", feature, "#include \"platform/KeyboardMonitor.h\"\n", {}},
        {"a commented-out include", feature, "// #include \"platform/linux/X11Thing.h\"\n", {}},
        {"a folder that only starts like the backends", feature, "#include \"platform/linuxish/Thing.h\"\n", {}},
        {"not a source file", QStringLiteral("dock/view/notes.md"), "#include \"platform/linux/X11Thing.h\"\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root(pierlane::testsupport::privateRoot() + QStringLiteral("/layout-XXXXXX"));
        ASSERT_TRUE(root.isValid());
        pierlane::testsupport::writeTreeFile(root.path() + QStringLiteral("/src/") + c.file, c.text);
        EXPECT_EQ(platformIncludeOffences(root.path(), layoutExemptFolders, layoutAllowedFiles), c.offences);
    }
}

TEST(PlatformIncludes, OnlyThePlatformLayerAndTheShellNameALinuxBackend)
{
    const QString root = qEnvironmentVariable("PIERLANE_SOURCE_DIR");
    ASSERT_FALSE(root.isEmpty()) << "PIERLANE_SOURCE_DIR names the source tree to check";
    ASSERT_TRUE(QFileInfo(root + QStringLiteral("/src/platform")).isDir()) << root.toStdString();

    // The scan reaches the real tree: without the exemptions it finds the
    // shell choosing its backends.
    const std::vector<PlatformIncludeOffence> everywhere = platformIncludeOffences(root, {}, {});
    EXPECT_TRUE(std::any_of(everywhere.begin(), everywhere.end(), [](const PlatformIncludeOffence& offence) {
        return isUnderFolder(offence.file, QStringLiteral("app"));
    }));

    EXPECT_EQ(platformIncludeOffences(root, layoutExemptFolders, layoutAllowedFiles),
              std::vector<PlatformIncludeOffence>{});
}

} // namespace
