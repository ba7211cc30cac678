// Only the platform layer and the composition roots may name a Linux
// backend: the application's root, which chooses the session's backends, and
// the small roots of the launch modes that run without it. Every other part
// of the code, the rest of the shell included, takes the platform interfaces
// it is handed. This check reads the source tree (its place comes from
// PIERLANE_SOURCE_DIR at run time) and names each include of a backend's
// header and each use of a backend's class (a header's name under
// platform/linux/, in code, not in comments or texts) that breaks that. Qt's
// D-Bus module talks to the system's buses as much as any system header:
// only the platform layer includes its headers.

#include "layout/SourceTree.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <vector>

namespace {

// One include of a Linux backend header, or one use of a Linux backend's
// class, where none may be.
struct PlatformIncludeOffence {
    enum class Kind { Include, Name };
    QString file; // relative to src/
    int line = 0;
    QString header; // the header as written, or the class named
    Kind kind = Kind::Include;

    friend bool operator==(const PlatformIncludeOffence&, const PlatformIncludeOffence&) = default;
    friend std::ostream& operator<<(std::ostream& out, const PlatformIncludeOffence& offence)
    {
        return out << offence.file.toStdString() << ':' << offence.line
                   << (offence.kind == Kind::Include ? " includes " : " names the backend ")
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

// The Linux backends' classes: the names of the headers under
// `root`/src/platform/linux (a header is named after its main type).
QSet<QString> linuxBackendNames(const QString& root)
{
    QSet<QString> names;
    const QDir backends(root + QStringLiteral("/src/platform/linux"));
    for (const QFileInfo& header : backends.entryInfoList({QStringLiteral("*.h")}, QDir::Files))
        names.insert(header.completeBaseName());
    return names;
}

// Reads every C++ source and header under `root`/src, except those in the
// `exemptFolders` (relative to src/) and the `allowedFiles`, and answers the
// include directives that name a header under platform/linux/ and the uses
// of the classes those headers are named after, in file and line order.
std::vector<PlatformIncludeOffence> platformIncludeOffences(const QString& root, const QStringList& exemptFolders,
                                                            const QStringList& allowedFiles)
{
    static const QRegularExpression includeDirective(QStringLiteral(R"(^\s*#\s*include\s*[<"]([^">]+)[">])"));
    const QDir sources(root + QStringLiteral("/src"));
    const QStringList files = pierlane::testsupport::cppSourcesUnder(root);
    const QSet<QString> backendNames = linuxBackendNames(root);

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
        const QString text = QString::fromUtf8(file.readAll());
        std::vector<PlatformIncludeOffence> found;
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (int index = 0; index < lines.size(); ++index) {
            const QRegularExpressionMatch match = includeDirective.match(lines[index]);
            if (match.hasMatch() && namesLinuxBackend(match.captured(1)))
                found.push_back({relative, index + 1, match.captured(1), PlatformIncludeOffence::Kind::Include});
        }
        for (const pierlane::testsupport::CppToken& token : pierlane::testsupport::cppTokens(text)) {
            if (token.kind == pierlane::testsupport::CppToken::Kind::Word && backendNames.contains(token.text))
                found.push_back({relative, token.line, token.text, PlatformIncludeOffence::Kind::Name});
        }
        const auto byLine = [](const PlatformIncludeOffence& a, const PlatformIncludeOffence& b) {
            return a.line < b.line;
        };
        std::stable_sort(found.begin(), found.end(), byLine);
        offences.insert(offences.end(), found.begin(), found.end());
    }
    return offences;
}

const QStringList layoutExemptFolders{QStringLiteral("platform")};

// Whether an include names one of Qt's D-Bus headers (<QDBusConnection>,
// <QtDBus/qdbusmessage.h>, <QtDBus>).
bool namesQtDBus(const QString& header)
{
    return header.startsWith(QLatin1String("QDBus")) || header == QLatin1String("QtDBus")
        || header.startsWith(QLatin1String("QtDBus/"));
}

// The includes of Qt's D-Bus headers in the C++ sources and headers under
// `root`/src outside the platform layer, in file and line order.
std::vector<PlatformIncludeOffence> dbusIncludeOffences(const QString& root)
{
    static const QRegularExpression includeDirective(QStringLiteral(R"(^\s*#\s*include\s*[<"]([^">]+)[">])"));
    const QDir sources(root + QStringLiteral("/src"));
    std::vector<PlatformIncludeOffence> offences;
    for (const QString& relative : pierlane::testsupport::cppSourcesUnder(root)) {
        if (std::any_of(layoutExemptFolders.begin(), layoutExemptFolders.end(),
                        [&relative](const QString& folder) { return isUnderFolder(relative, folder); }))
            continue;
        QFile file(sources.filePath(relative));
        if (!file.open(QIODevice::ReadOnly)) {
            ADD_FAILURE() << "cannot read " << relative.toStdString();
            continue;
        }
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        for (int index = 0; index < lines.size(); ++index) {
            const QRegularExpressionMatch match = includeDirective.match(lines[index]);
            if (match.hasMatch() && namesQtDBus(match.captured(1)))
                offences.push_back({relative, index + 1, match.captured(1), PlatformIncludeOffence::Kind::Include});
        }
    }
    return offences;
}

// The composition roots: the application's root, and the launch modes that
// build no application root and choose the few backends they read
// themselves (the dispatch's own modes, the GitHub command-line sign-in, the
// render of the current dock, and the normal launch's preparation of the
// session bus).
const QStringList compositionRoots{QStringLiteral("app/ApplicationRoot.h"),
                                   QStringLiteral("app/ApplicationRoot.cpp"),
                                   QStringLiteral("app/PierLaneApp.cpp"),
                                   QStringLiteral("app/ConnectGitHubCliMode.cpp"),
                                   QStringLiteral("app/CurrentDockRender.cpp"),
                                   QStringLiteral("app/LaunchPreparation.cpp")};

TEST(PlatformIncludes, FindsEveryLinuxBackendIncludeAndNameOutsideThePlatformLayerAndTheRoots)
{
    using Kind = PlatformIncludeOffence::Kind;
    struct Case {
        const char* name;
        QString file;
        QByteArray text;
        std::vector<PlatformIncludeOffence> offences;
    };
    const QString feature = QStringLiteral("dock/view/Feature.cpp");
    const QString delegate = QStringLiteral("app/AppDelegate.cpp");
    const QString backend = QStringLiteral("X11Thing");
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
        {"the shell beside its roots", QStringLiteral("app/Shell.cpp"), "#include \"platform/linux/X11Thing.h\"\n",
         {{QStringLiteral("app/Shell.cpp"), 1, QStringLiteral("platform/linux/X11Thing.h")}}},
        {"the shell making a backend it reaches through another header", delegate,
         "#include \"app/AppDelegate.h\"\n\nvoid f()\n{\n    auto thing = std::make_unique<X11Thing>();\n}\n",
         {{delegate, 5, backend, Kind::Name}}},
        {"a forward declaration of a backend", QStringLiteral("app/Notices.h"),
         "#pragma once\nnamespace pierlane {\nclass X11Thing;\n}\n",
         {{QStringLiteral("app/Notices.h"), 3, backend, Kind::Name}}},
        {"an include and a use", feature, "#include \"platform/linux/X11Thing.h\"\nX11Thing thing; /* X11Thing */\n",
         {{feature, 1, QStringLiteral("platform/linux/X11Thing.h")}, {feature, 2, backend, Kind::Name}}},
        {"a use after a text and a comment that look like code", feature,
         "const char* a = \"/* X11Thing\";\nconst char b = '\"'; // X11Thing\nX11Thing c;\n",
         {{feature, 3, backend, Kind::Name}}},
        {"the application's root", QStringLiteral("app/ApplicationRoot.cpp"),
         "#include \"platform/linux/X11Thing.h\"\nauto thing = std::make_unique<X11Thing>();\n", {}},
        {"a launch mode's own root", QStringLiteral("app/CurrentDockRender.cpp"),
         "#include \"platform/linux/X11Thing.h\"\nX11Thing thing;\n", {}},
        {"the platform layer's own factory", QStringLiteral("platform/Factory.cpp"),
         "#include \"platform/linux/X11Thing.h\"\nX11Thing thing;\n", {}},
        {"an in-memory backend", QStringLiteral("platform/memory/MemoryThing.cpp"),
         "#include \"platform/linux/X11Thing.h\"\n", {}},
        {"an interface", feature, "#include \"platform/KeyboardMonitor.h\"\n", {}},
        {"a commented-out include", feature, "// #include \"platform/linux/X11Thing.h\"\n", {}},
        {"a folder that only starts like the backends", feature, "#include \"platform/linuxish/Thing.h\"\n", {}},
        {"a backend named in comments and texts only", delegate,
         "// The X11Thing of the session.\n/* X11Thing\n   X11Thing */\n"
         "const auto name = QStringLiteral(\"X11Thing\");\n"
         "const auto raw = R\"(X11Thing \"quoted\")\";\n",
         {}},
        {"names that only start or end like a backend", delegate, "X11ThingFactory a;\nMyX11Thing b;\nx11thing c;\n",
         {}},
        {"not a source file", QStringLiteral("dock/view/notes.md"),
         "#include \"platform/linux/X11Thing.h\"\nX11Thing\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root(pierlane::testsupport::privateRoot() + QStringLiteral("/layout-XXXXXX"));
        ASSERT_TRUE(root.isValid());
        pierlane::testsupport::writeTreeFile(root.path() + QStringLiteral("/src/platform/linux/X11Thing.h"),
                                             "#pragma once\nclass X11Thing {};\n");
        pierlane::testsupport::writeTreeFile(root.path() + QStringLiteral("/src/") + c.file, c.text);
        EXPECT_EQ(platformIncludeOffences(root.path(), layoutExemptFolders, compositionRoots), c.offences);
    }
}

TEST(PlatformIncludes, FindsEveryQtDBusIncludeOutsideThePlatformLayer)
{
    struct Case {
        const char* name;
        QString file;
        QByteArray text;
        std::vector<PlatformIncludeOffence> offences;
    };
    const QString feature = QStringLiteral("music/Player.cpp");
    const QString header = QStringLiteral("music/Player.h");
    const Case cases[] = {
        {"a class header", feature, "#include \"music/Player.h\"\n\n#include <QDBusConnection>\n",
         {{feature, 3, QStringLiteral("QDBusConnection")}}},
        {"the module's folder", header, "#pragma once\n  #  include <QtDBus/qdbusmessage.h>\n",
         {{header, 2, QStringLiteral("QtDBus/qdbusmessage.h")}}},
        {"the whole module", feature, "#include <QtDBus>\n", {{feature, 1, QStringLiteral("QtDBus")}}},
        {"in the platform layer", QStringLiteral("platform/linux/Bus.cpp"), "#include <QDBusReply>\n", {}},
        {"in the composition root", QStringLiteral("app/ApplicationRoot.cpp"), "#include <QDBusReply>\n",
         {{QStringLiteral("app/ApplicationRoot.cpp"), 1, QStringLiteral("QDBusReply")}}},
        {"other Qt headers", feature, "#include <QDebug>\n#include <QDateTime>\n#include <QtGui/QImage>\n", {}},
        {"a commented-out include", feature, "// #include <QDBusConnection>\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root(pierlane::testsupport::privateRoot() + QStringLiteral("/layout-XXXXXX"));
        ASSERT_TRUE(root.isValid());
        pierlane::testsupport::writeTreeFile(root.path() + QStringLiteral("/src/") + c.file, c.text);
        EXPECT_EQ(dbusIncludeOffences(root.path()), c.offences);
    }
}

TEST(PlatformIncludes, OnlyThePlatformLayerIncludesQtDBus)
{
    const QString root = qEnvironmentVariable("PIERLANE_SOURCE_DIR");
    ASSERT_FALSE(root.isEmpty()) << "PIERLANE_SOURCE_DIR names the source tree to check";
    // The scan reaches the real tree: the platform layer's bus backends
    // include the module.
    bool platformIncludes = false;
    for (const QString& relative : pierlane::testsupport::cppSourcesUnder(root)) {
        if (!relative.startsWith(QLatin1String("platform/linux/")))
            continue;
        QFile file(root + QStringLiteral("/src/") + relative);
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains("#include <QDBus"))
            platformIncludes = true;
    }
    EXPECT_TRUE(platformIncludes);
    EXPECT_EQ(dbusIncludeOffences(root), std::vector<PlatformIncludeOffence>{});
}

TEST(PlatformIncludes, OnlyThePlatformLayerAndTheCompositionRootsNameALinuxBackend)
{
    const QString root = qEnvironmentVariable("PIERLANE_SOURCE_DIR");
    ASSERT_FALSE(root.isEmpty()) << "PIERLANE_SOURCE_DIR names the source tree to check";
    ASSERT_TRUE(QFileInfo(root + QStringLiteral("/src/platform")).isDir()) << root.toStdString();
    for (const QString& file : compositionRoots)
        EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/src/") + file)) << file.toStdString();

    // The scan reaches the real tree: without the exemptions it finds the
    // application's root including its backends and making them.
    const std::vector<PlatformIncludeOffence> everywhere = platformIncludeOffences(root, {}, {});
    using Kind = PlatformIncludeOffence::Kind;
    for (const Kind kind : {Kind::Include, Kind::Name})
        EXPECT_TRUE(std::any_of(everywhere.begin(), everywhere.end(), [kind](const PlatformIncludeOffence& offence) {
            return offence.file == QLatin1String("app/ApplicationRoot.cpp") && offence.kind == kind;
        }));

    EXPECT_EQ(platformIncludeOffences(root, layoutExemptFolders, compositionRoots),
              std::vector<PlatformIncludeOffence>{});
}

} // namespace
