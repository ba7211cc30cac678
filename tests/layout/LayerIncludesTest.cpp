// The area folders form layers, and a folder's code names only headers of its
// own folder or of folders below it. The linker holds the same rule (each
// folder's library lists only libraries below it); this check reads the
// source tree (its place comes from PIERLANE_SOURCE_DIR at run time), so an
// include that reaches up fails here with its file and line, even where the
// header alone would still compile and link.

#include "support/TestEnvironment.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <vector>

namespace {

// One area folder (relative to src/) and the folders below it whose files
// belong to its library.
struct SourceLayer {
    QString folder;
    QStringList innerFolders;
};

// Bottom first: a folder may include headers of the folders before it.
const std::vector<SourceLayer> sourceLayers{
    {QStringLiteral("foundation"), {}},
    {QStringLiteral("platform"), {QStringLiteral("platform/linux"), QStringLiteral("platform/memory")}},
    {QStringLiteral("widgets/utility"), {}},
    {QStringLiteral("recorder"), {}},
    {QStringLiteral("support"), {}},
    {QStringLiteral("devtools"), {}},
    {QStringLiteral("clipboard"), {}},
    {QStringLiteral("notch/tabs"), {}},
    {QStringLiteral("agents"), {}},
    {QStringLiteral("music"), {}},
    {QStringLiteral("widgets/live"), {}},
    {QStringLiteral("widgets/personal"), {}},
    {QStringLiteral("dock/model"), {}},
    {QStringLiteral("tools"), {}},
    {QStringLiteral("widgets"), {}},
    {QStringLiteral("notch"), {}},
    {QStringLiteral("dock/visibility"), {}},
    {QStringLiteral("permissions"), {QStringLiteral("permissions/media")}},
    {QStringLiteral("onboarding"), {}},
    {QStringLiteral("settings"), {}},
    {QStringLiteral("dock/apps"), {}},
    {QStringLiteral("dock/view"), {}},
    {QStringLiteral("app"), {}},
};

// An include that names a header of a higher layer, or a source file in a
// folder the table does not place (header empty, line 0).
struct LayerIncludeOffence {
    QString file; // relative to src/
    int line = 0;
    QString header;

    friend bool operator==(const LayerIncludeOffence&, const LayerIncludeOffence&) = default;
    friend std::ostream& operator<<(std::ostream& out, const LayerIncludeOffence& offence)
    {
        if (offence.header.isEmpty())
            return out << offence.file.toStdString() << " lies in no layer";
        return out << offence.file.toStdString() << ':' << offence.line << " includes "
                   << offence.header.toStdString();
    }
};

// The position in `layers` of the layer that owns `folder`, if any.
std::optional<size_t> layerOfFolder(const std::vector<SourceLayer>& layers, const QString& folder)
{
    for (size_t index = 0; index < layers.size(); ++index) {
        if (layers[index].folder == folder || layers[index].innerFolders.contains(folder))
            return index;
    }
    return std::nullopt;
}

// Reads every C++ source and header under `root`/src and answers, in file and
// line order, each include directive whose header (taken relative to src/,
// or to the including file when it starts with "./" or "../") lies in a
// layer above the including file's.
std::vector<LayerIncludeOffence> layerIncludeOffences(const QString& root, const std::vector<SourceLayer>& layers)
{
    static const QRegularExpression includeDirective(QStringLiteral(R"(^\s*#\s*include\s*[<"]([^">]+)[">])"));
    static const QStringList sourceSuffixes{QStringLiteral("h"),   QStringLiteral("hh"),  QStringLiteral("hpp"),
                                            QStringLiteral("hxx"), QStringLiteral("c"),   QStringLiteral("cc"),
                                            QStringLiteral("cpp"), QStringLiteral("cxx"), QStringLiteral("inl"),
                                            QStringLiteral("ipp")};
    const QDir sources(root + QStringLiteral("/src"));
    QStringList files;
    QDirIterator walk(sources.path(), QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString path = walk.next();
        if (sourceSuffixes.contains(QFileInfo(path).suffix()))
            files.append(sources.relativeFilePath(path));
    }
    files.sort();

    std::vector<LayerIncludeOffence> offences;
    for (const QString& relative : std::as_const(files)) {
        const QString folder = QFileInfo(relative).path();
        const std::optional<size_t> own = layerOfFolder(layers, folder);
        if (!own) {
            offences.push_back({relative, 0, QString()});
            continue;
        }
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
            if (!match.hasMatch())
                continue;
            const QString header = match.captured(1);
            const bool besideFile = header.startsWith(QLatin1String("./")) || header.startsWith(QLatin1String("../"));
            const QString path = QDir::cleanPath(besideFile ? folder + QLatin1Char('/') + header : header);
            const std::optional<size_t> target = layerOfFolder(layers, QFileInfo(path).path());
            if (target && *target > *own)
                offences.push_back({relative, number, header});
        }
    }
    return offences;
}

void writeLayerFile(const QString& root, const QString& relative, const QByteArray& text)
{
    const QString path = root + QStringLiteral("/src/") + relative;
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath())) << path.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(text), text.size());
}

TEST(LayerIncludes, FindsEveryIncludeThatReachesAHigherLayer)
{
    struct Case {
        const char* name;
        QString file;
        QByteArray text;
        std::vector<LayerIncludeOffence> offences;
    };
    const QString model = QStringLiteral("dock/model/Store.cpp");
    const std::vector<Case> cases{
        {"the model naming a view", model, "#include \"dock/model/Store.h\"\n\n#include \"dock/view/DockView.h\"\n",
         {{model, 3, QStringLiteral("dock/view/DockView.h")}}},
        {"the model naming the shell", model, "#include \"app/AppDelegate.h\"\n",
         {{model, 1, QStringLiteral("app/AppDelegate.h")}}},
        {"a header, angle brackets, spaced directive", QStringLiteral("music/Player.h"),
         "#pragma once\n  #  include <dock/model/DockStore.h>\n",
         {{QStringLiteral("music/Player.h"), 2, QStringLiteral("dock/model/DockStore.h")}}},
        {"a path relative to the file", QStringLiteral("widgets/live/Clock.cpp"), "#include \"../WidgetView.h\"\n",
         {{QStringLiteral("widgets/live/Clock.cpp"), 1, QStringLiteral("../WidgetView.h")}}},
        {"a backend reaching above the platform layer", QStringLiteral("platform/linux/X11Thing.cpp"),
         "#include \"widgets/SymbolCatalog.h\"\n",
         {{QStringLiteral("platform/linux/X11Thing.cpp"), 1, QStringLiteral("widgets/SymbolCatalog.h")}}},
        {"an inner folder naming its outer one", QStringLiteral("notch/tabs/Tab.cpp"),
         "#include \"notch/NotchPanelController.h\"\n",
         {{QStringLiteral("notch/tabs/Tab.cpp"), 1, QStringLiteral("notch/NotchPanelController.h")}}},
        {"a folder the table does not place", QStringLiteral("gadgets/Gadget.cpp"), "#include <QObject>\n",
         {{QStringLiteral("gadgets/Gadget.cpp"), 0, QString()}}},
        {"a view naming the model", QStringLiteral("dock/view/DockView.cpp"),
         "#include \"dock/model/DockStore.h\"\n#include \"widgets/WidgetStyle.h\"\n", {}},
        {"the shell naming everything", QStringLiteral("app/Shell.cpp"),
         "#include \"dock/view/DockView.h\"\n#include \"settings/SettingsPageContent.h\"\n", {}},
        {"the own folder", model, "#include \"dock/model/DockConfiguration.h\"\n", {}},
        {"a backend naming its interface", QStringLiteral("platform/memory/MemoryThing.cpp"),
         "#include \"platform/Thing.h\"\n#include \"foundation/Json.h\"\n", {}},
        {"library and system headers", model, "#include <QWidget>\n#include <sys/stat.h>\n#include <qpa/qplatformwindow.h>\n",
         {}},
        {"a commented-out include", model, "// #include \"app/AppDelegate.h\"\n", {}},
        {"not a source file", QStringLiteral("dock/model/notes.md"), "#include \"app/AppDelegate.h\"\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root(pierlane::testsupport::privateRoot() + QStringLiteral("/layers-XXXXXX"));
        ASSERT_TRUE(root.isValid());
        writeLayerFile(root.path(), c.file, c.text);
        EXPECT_EQ(layerIncludeOffences(root.path(), sourceLayers), c.offences);
    }
}

TEST(LayerIncludes, NoFolderIncludesAHeaderOfAFolderAboveIt)
{
    const QString root = qEnvironmentVariable("PIERLANE_SOURCE_DIR");
    ASSERT_FALSE(root.isEmpty()) << "PIERLANE_SOURCE_DIR names the source tree to check";
    ASSERT_TRUE(QFileInfo(root + QStringLiteral("/src/dock/model")).isDir()) << root.toStdString();

    // The scan reaches the real tree: with the order turned upside down it
    // finds the shell naming the model.
    std::vector<SourceLayer> reversed(sourceLayers.rbegin(), sourceLayers.rend());
    const std::vector<LayerIncludeOffence> upsideDown = layerIncludeOffences(root, reversed);
    EXPECT_TRUE(std::any_of(upsideDown.begin(), upsideDown.end(), [](const LayerIncludeOffence& offence) {
        return offence.file.startsWith(QLatin1String("app/")) && offence.header.startsWith(QLatin1String("dock/model/"));
    }));

    EXPECT_EQ(layerIncludeOffences(root, sourceLayers), std::vector<LayerIncludeOffence>{});
}

} // namespace
