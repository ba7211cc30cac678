// The layers are the link graph: a library may name the headers of the
// libraries it links, directly or through them, and no others. The build
// writes the graph of the targets defined under src/ and tests/ (their source
// files and the targets, Qt modules and outside libraries each links; see
// pierlane_write_link_graph in cmake/PierLane.cmake), and this check reads it
// together with the source tree (their places come from PIERLANE_LINK_GRAPH
// and PIERLANE_SOURCE_DIR at run time). An include of a header that only an
// unlinked library owns fails here with its file and line, even where the
// header alone would still compile and link; so does a cycle in the graph and
// a source file no target owns. A test of a core links no widget: the chain
// of links that reaches Qt's widget module from one fails here too, and so
// does a widget library the dynamic loader maps for the built program of one
// (tests/CMakeLists.txt lists them for the check), whatever pulls it in.
// The dock's model links the foundation, the platform and Qt Gui, nothing else.

#include "layout/SourceTree.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <vector>

namespace {

// The targets, what each links directly and which files (relative to src/)
// each owns, as the build wrote them.
struct LinkGraph {
    QStringList targets; // in the order the file names them
    QHash<QString, QStringList> links;
    QHash<QString, QStringList> owners; // file -> the targets whose sources hold it
};

// One breach of the layers:
// - a cycle: `targets` names it from its smallest name round to it again;
// - a file no target owns: `file` alone;
// - an include of a header owned only by targets the including file's
//   target does not link: `file`, `line`, `header` as written, `targets`
//   the including target and then the header's owners;
// - a graph line the check does not read: `file` the graph, `line`, `header`
//   the text.
struct LayerOffence {
    enum class Kind { Cycle, UnownedFile, UnlinkedInclude, UnreadableGraphLine };
    Kind kind = Kind::UnlinkedInclude;
    QString file;
    int line = 0;
    QString header;
    QStringList targets;

    friend bool operator==(const LayerOffence&, const LayerOffence&) = default;
    friend std::ostream& operator<<(std::ostream& out, const LayerOffence& offence)
    {
        switch (offence.kind) {
        case Kind::Cycle:
            return out << "the link graph has a cycle: " << offence.targets.join(QLatin1String(" -> ")).toStdString();
        case Kind::UnownedFile:
            return out << offence.file.toStdString() << " belongs to no target";
        case Kind::UnlinkedInclude:
            return out << offence.file.toStdString() << ':' << offence.line << " includes "
                       << offence.header.toStdString() << " of " << offence.targets.mid(1).join(QLatin1String(", ")).toStdString()
                       << ", which " << offence.targets.value(0).toStdString() << " does not link";
        case Kind::UnreadableGraphLine:
            return out << offence.file.toStdString() << ':' << offence.line << " is not a line of a link graph: "
                       << offence.header.toStdString();
        }
        return out;
    }
};

// Reads the graph the build wrote; a line it cannot read lands in `offences`.
LinkGraph readLinkGraph(const QString& path, std::vector<LayerOffence>& offences)
{
    LinkGraph graph;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read the link graph " << path.toStdString();
        return graph;
    }
    QString current;
    int number = 0;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        ++number;
        if (line.isEmpty())
            continue;
        const qsizetype space = line.indexOf(QLatin1Char(' '));
        const QString keyword = line.left(space);
        const QString value = space < 0 ? QString() : line.mid(space + 1).trimmed();
        if (keyword == QLatin1String("target") && !value.isEmpty()) {
            current = value;
            if (!graph.targets.contains(current))
                graph.targets.append(current);
        } else if (keyword == QLatin1String("source") && !value.isEmpty() && !current.isEmpty()) {
            graph.owners[QDir::cleanPath(value)].append(current);
        } else if (keyword == QLatin1String("link") && !value.isEmpty() && !current.isEmpty()) {
            graph.links[current].append(value);
        } else {
            offences.push_back({LayerOffence::Kind::UnreadableGraphLine, path, number, line, {}});
        }
    }
    return graph;
}

// Every cycle of the graph once, each turned to start at its smallest name.
std::vector<LayerOffence> linkCycles(const LinkGraph& graph)
{
    enum class Mark { Unseen, OnPath, Done };
    QHash<QString, Mark> marks;
    QStringList path;
    QSet<QStringList> seen;
    std::vector<LayerOffence> cycles;
    std::function<void(const QString&)> visit = [&](const QString& target) {
        marks[target] = Mark::OnPath;
        path.append(target);
        for (const QString& next : graph.links.value(target)) {
            const Mark mark = marks.value(next, Mark::Unseen);
            if (mark == Mark::OnPath) {
                QStringList cycle = path.mid(path.indexOf(next));
                const auto smallest = std::min_element(cycle.begin(), cycle.end());
                std::rotate(cycle.begin(), smallest, cycle.end());
                if (!seen.contains(cycle)) {
                    seen.insert(cycle);
                    cycles.push_back({LayerOffence::Kind::Cycle, {}, 0, {}, cycle + QStringList{cycle.first()}});
                }
            } else if (mark == Mark::Unseen) {
                visit(next);
            }
        }
        path.removeLast();
        marks[target] = Mark::Done;
    };
    QStringList targets = graph.targets;
    targets.sort();
    for (const QString& target : std::as_const(targets)) {
        if (marks.value(target, Mark::Unseen) == Mark::Unseen)
            visit(target);
    }
    return cycles;
}

// The targets `target` reaches through its links, itself included.
QSet<QString> reachableFrom(const LinkGraph& graph, const QString& target)
{
    QSet<QString> reached{target};
    QStringList waiting{target};
    while (!waiting.isEmpty()) {
        const QString next = waiting.takeLast();
        for (const QString& linked : graph.links.value(next)) {
            if (!reached.contains(linked)) {
                reached.insert(linked);
                waiting.append(linked);
            }
        }
    }
    return reached;
}

// Whether `name` is one of Qt's widget modules in the graph (Qt6::Widgets,
// Qt6::MultimediaWidgets and the like).
bool isWidgetModule(const QString& name)
{
    static const QRegularExpression module(QStringLiteral(R"(^Qt6::\w*Widgets$)"));
    return module.match(name).hasMatch();
}

// The shortest chain of links from `target` to a widget module, `target`
// first and the module last; empty when `target` reaches none. Of chains of
// one length, the one through the links named first.
QStringList widgetChain(const LinkGraph& graph, const QString& target)
{
    QHash<QString, QString> cameFrom{{target, QString()}};
    QStringList waiting{target};
    for (qsizetype next = 0; next < waiting.size(); ++next) {
        const QString current = waiting[next];
        if (isWidgetModule(current)) {
            QStringList chain;
            for (QString step = current; !step.isEmpty(); step = cameFrom.value(step))
                chain.prepend(step);
            return chain;
        }
        for (const QString& linked : graph.links.value(current)) {
            if (!cameFrom.contains(linked)) {
                cameFrom.insert(linked, current);
                waiting.append(linked);
            }
        }
    }
    return {};
}

// Reads the graph at `graphPath` and every C++ source and header under
// `root`/src, and answers the graph's unreadable lines and cycles, then in
// file and line order each file no target owns and each include directive
// whose header (quoted: beside the including file if there is one, else
// relative to src/; angled: relative to src/) is owned only by targets that
// the including file's target does not reach through its links. Headers the
// graph does not own (Qt, the system, generated files) are not checked.
std::vector<LayerOffence> layerOffences(const QString& root, const QString& graphPath)
{
    static const QRegularExpression includeDirective(QStringLiteral(R"(^\s*#\s*include\s*([<"])([^">]+)[">])"));
    std::vector<LayerOffence> offences;
    const LinkGraph graph = readLinkGraph(graphPath, offences);
    const std::vector<LayerOffence> cycles = linkCycles(graph);
    offences.insert(offences.end(), cycles.begin(), cycles.end());

    QHash<QString, QSet<QString>> reach;
    for (const QString& target : graph.targets)
        reach.insert(target, reachableFrom(graph, target));

    const QDir sources(root + QStringLiteral("/src"));
    const QStringList files = pierlane::testsupport::cppSourcesUnder(root);

    for (const QString& relative : std::as_const(files)) {
        const QStringList fileOwners = graph.owners.value(relative);
        if (fileOwners.isEmpty()) {
            offences.push_back({LayerOffence::Kind::UnownedFile, relative, 0, {}, {}});
            continue;
        }
        QFile file(sources.filePath(relative));
        if (!file.open(QIODevice::ReadOnly)) {
            ADD_FAILURE() << "cannot read " << relative.toStdString();
            continue;
        }
        const QString folder = QFileInfo(relative).path();
        int number = 0;
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine());
            ++number;
            const QRegularExpressionMatch match = includeDirective.match(line);
            if (!match.hasMatch())
                continue;
            const QString header = match.captured(2);
            QString path = QDir::cleanPath(header);
            if (match.captured(1) == QLatin1String("\"")) {
                const QString beside = QDir::cleanPath(folder + QLatin1Char('/') + header);
                if (graph.owners.contains(beside) || QFileInfo::exists(sources.filePath(beside)))
                    path = beside;
            }
            const QStringList headerOwners = graph.owners.value(path);
            if (headerOwners.isEmpty())
                continue;
            for (const QString& owner : fileOwners) {
                const QSet<QString> reached = reach.value(owner);
                const bool linked = std::any_of(headerOwners.begin(), headerOwners.end(),
                                                [&](const QString& headerOwner) { return reached.contains(headerOwner); });
                if (!linked) {
                    offences.push_back({LayerOffence::Kind::UnlinkedInclude, relative, number, header,
                                        QStringList{owner} + headerOwners});
                    break;
                }
            }
        }
    }
    return offences;
}

using pierlane::testsupport::writeTreeFile;

// A small graph in the shape of the real one: a base, two libraries beside
// each other on it, a model over one of them, a view over the model, and the
// shell over the view and the other library. Each owns the files named
// here, so that a scratch file's include has a header to land on; the base
// owns one file in the model's folder.
const QByteArray scratchGraph = "target base\n"
                                "source base/Json.h\n"
                                "source base/Json.cpp\n"
                                "source model/Detail.cpp\n"
                                "target music\n"
                                "source music/Player.h\n"
                                "source music/Player.cpp\n"
                                "source music/Shared.h\n"
                                "link base\n"
                                "target devtools\n"
                                "source devtools/Hooks.h\n"
                                "source music/Shared.h\n"
                                "link base\n"
                                "target model\n"
                                "source model/Store.h\n"
                                "source model/Store.cpp\n"
                                "source model/Both.cpp\n"
                                "link music\n"
                                "target view\n"
                                "source view/DockView.h\n"
                                "source view/DockView.cpp\n"
                                "source view/inner/Strip.cpp\n"
                                "source model/Both.cpp\n"
                                "link model\n"
                                "target shell\n"
                                "source shell/main.cpp\n"
                                "link devtools\n"
                                "link view\n";

TEST(LayerIncludes, FindsEveryIncludeThatReachesAnUnlinkedLibrary)
{
    using Kind = LayerOffence::Kind;
    struct Case {
        const char* name;
        QString file;
        QByteArray text;
        std::vector<LayerOffence> offences;
    };
    const QString store = QStringLiteral("model/Store.cpp");
    const QString strip = QStringLiteral("view/inner/Strip.cpp");
    const std::vector<Case> cases{
        {"a view naming a library beside its own links", QStringLiteral("view/DockView.cpp"),
         "#include \"view/DockView.h\"\n\n#include \"devtools/Hooks.h\"\n",
         {{Kind::UnlinkedInclude, QStringLiteral("view/DockView.cpp"), 3, QStringLiteral("devtools/Hooks.h"),
           {QStringLiteral("view"), QStringLiteral("devtools")}}}},
        {"the model naming the view above it", store, "#include \"view/DockView.h\"\n",
         {{Kind::UnlinkedInclude, store, 1, QStringLiteral("view/DockView.h"), {QStringLiteral("model"), QStringLiteral("view")}}}},
        {"a header, angle brackets, spaced directive", QStringLiteral("music/Player.h"),
         "#pragma once\n  #  include <model/Store.h>\n",
         {{Kind::UnlinkedInclude, QStringLiteral("music/Player.h"), 2, QStringLiteral("model/Store.h"),
           {QStringLiteral("music"), QStringLiteral("model")}}}},
        {"a path relative to the file", QStringLiteral("base/Json.cpp"), "#include \"../music/Player.h\"\n",
         {{Kind::UnlinkedInclude, QStringLiteral("base/Json.cpp"), 1, QStringLiteral("../music/Player.h"),
           {QStringLiteral("base"), QStringLiteral("music")}}}},
        {"a quoted name beside the file, in a folder of a target not linked", QStringLiteral("model/Detail.cpp"),
         "#include \"Store.h\"\n",
         {{Kind::UnlinkedInclude, QStringLiteral("model/Detail.cpp"), 1, QStringLiteral("Store.h"),
           {QStringLiteral("base"), QStringLiteral("model")}}}},
        {"a quoted name beside the file, of the own target", store, "#include \"Store.h\"\n", {}},
        {"a file of two targets, one of which does not link the header", QStringLiteral("model/Both.cpp"),
         "#include \"view/DockView.h\"\n",
         {{Kind::UnlinkedInclude, QStringLiteral("model/Both.cpp"), 1, QStringLiteral("view/DockView.h"),
           {QStringLiteral("model"), QStringLiteral("view")}}}},
        {"a source file no target owns", QStringLiteral("gadgets/Gadget.cpp"), "#include <QObject>\n",
         {{Kind::UnownedFile, QStringLiteral("gadgets/Gadget.cpp"), 0, {}, {}}}},
        {"a header no target owns", QStringLiteral("music/Extra.h"), "#pragma once\n",
         {{Kind::UnownedFile, QStringLiteral("music/Extra.h"), 0, {}, {}}}},
        {"a view naming a library it reaches through the model", QStringLiteral("view/DockView.cpp"),
         "#include \"model/Store.h\"\n#include \"music/Player.h\"\n#include <base/Json.h>\n", {}},
        {"an inner folder of a target naming its links", strip, "#include \"../DockView.h\"\n#include \"model/Store.h\"\n", {}},
        {"the shell naming everything it links", QStringLiteral("shell/main.cpp"),
         "#include \"view/DockView.h\"\n#include \"devtools/Hooks.h\"\n#include \"base/Json.h\"\n", {}},
        {"the own target", store, "#include \"model/Store.h\"\n", {}},
        {"a header two targets own, one of them linked", store, "#include \"music/Shared.h\"\n", {}},
        {"library, system and generated headers", store,
         "#include <QWidget>\n#include <sys/stat.h>\n#include \"ui_Store.h\"\n#include \"moc_Store.cpp\"\n", {}},
        {"a commented-out include", store, "// #include \"view/DockView.h\"\n", {}},
        {"not a source file", QStringLiteral("model/notes.md"), "#include \"view/DockView.h\"\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root(pierlane::testsupport::privateRoot() + QStringLiteral("/layers-XXXXXX"));
        ASSERT_TRUE(root.isValid());
        const QString graph = root.filePath(QStringLiteral("link-graph.txt"));
        writeTreeFile(graph, scratchGraph);
        writeTreeFile(root.filePath(QStringLiteral("src/model/Store.h")), "#pragma once\n");
        writeTreeFile(root.filePath(QStringLiteral("src/") + c.file), c.text);
        EXPECT_EQ(layerOffences(root.path(), graph), c.offences);
    }
}

TEST(LayerIncludes, FindsCyclesAndUnreadableLinesInTheGraph)
{
    using Kind = LayerOffence::Kind;
    struct Case {
        const char* name;
        QByteArray graph;
        std::vector<LayerOffence> offences;
    };
    const std::vector<Case> cases{
        {"a library linking a library that links it back",
         "target view\nlink model\ntarget model\nlink music\ntarget music\nlink view\ntarget base\n",
         {{Kind::Cycle, {}, 0, {}, {QStringLiteral("model"), QStringLiteral("music"), QStringLiteral("view"), QStringLiteral("model")}}}},
        {"a library linking itself through one other", "target b\nlink a\ntarget a\nlink b\n",
         {{Kind::Cycle, {}, 0, {}, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("a")}}}},
        {"two paths to one library", "target shell\nlink view\nlink base\ntarget view\nlink base\ntarget base\n", {}},
        {"a line of another kind", "target base\nsource base/Json.h\nowner base\n",
         {{Kind::UnreadableGraphLine, QStringLiteral("GRAPH"), 3, QStringLiteral("owner base"), {}}}},
        {"a link before any target", "link base\ntarget base\n",
         {{Kind::UnreadableGraphLine, QStringLiteral("GRAPH"), 1, QStringLiteral("link base"), {}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root(pierlane::testsupport::privateRoot() + QStringLiteral("/layers-XXXXXX"));
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("src")));
        const QString graph = root.filePath(QStringLiteral("link-graph.txt"));
        writeTreeFile(graph, c.graph);
        std::vector<LayerOffence> expected = c.offences;
        for (LayerOffence& offence : expected) {
            if (offence.file == QLatin1String("GRAPH"))
                offence.file = graph;
        }
        EXPECT_EQ(layerOffences(root.path(), graph), expected);
    }
}

TEST(LayerIncludes, NoFileIncludesAHeaderOfALibraryItDoesNotLink)
{
    const QString root = qEnvironmentVariable("PIERLANE_SOURCE_DIR");
    ASSERT_FALSE(root.isEmpty()) << "PIERLANE_SOURCE_DIR names the source tree to check";
    ASSERT_TRUE(QFileInfo(root + QStringLiteral("/src/dock/model")).isDir()) << root.toStdString();
    const QString graphPath = qEnvironmentVariable("PIERLANE_LINK_GRAPH");
    ASSERT_FALSE(graphPath.isEmpty()) << "PIERLANE_LINK_GRAPH names the link graph the build wrote";

    // The graph is the build's: the executable owns main.cpp and reaches,
    // through the shell's library, the library that owns the store.
    std::vector<LayerOffence> unreadable;
    const LinkGraph graph = readLinkGraph(graphPath, unreadable);
    EXPECT_EQ(unreadable, std::vector<LayerOffence>{});
    const QStringList mainOwners = graph.owners.value(QStringLiteral("app/main.cpp"));
    const QStringList storeOwners = graph.owners.value(QStringLiteral("dock/model/DockStore.h"));
    ASSERT_EQ(mainOwners.size(), 1);
    ASSERT_EQ(storeOwners.size(), 1);
    EXPECT_TRUE(reachableFrom(graph, mainOwners.first()).contains(storeOwners.first()));
    EXPECT_FALSE(reachableFrom(graph, storeOwners.first()).contains(mainOwners.first()));

    // The scan reaches the real tree: with every link turned round it finds
    // the shell naming the store.
    QTemporaryDir scratch(pierlane::testsupport::privateRoot() + QStringLiteral("/layers-XXXXXX"));
    ASSERT_TRUE(scratch.isValid());
    QByteArray reversed;
    for (const QString& target : graph.targets) {
        reversed += "target " + target.toUtf8() + '\n';
        for (auto owned = graph.owners.cbegin(); owned != graph.owners.cend(); ++owned) {
            if (owned.value().contains(target))
                reversed += "source " + owned.key().toUtf8() + '\n';
        }
        for (const QString& other : graph.targets) {
            if (graph.links.value(other).contains(target))
                reversed += "link " + other.toUtf8() + '\n';
        }
    }
    const QString reversedPath = scratch.filePath(QStringLiteral("reversed-link-graph.txt"));
    writeTreeFile(reversedPath, reversed);
    const std::vector<LayerOffence> upsideDown = layerOffences(root, reversedPath);
    EXPECT_TRUE(std::any_of(upsideDown.begin(), upsideDown.end(), [](const LayerOffence& offence) {
        return offence.kind == LayerOffence::Kind::UnlinkedInclude && offence.file.startsWith(QLatin1String("app/"))
            && offence.header.startsWith(QLatin1String("dock/model/"));
    }));

    EXPECT_EQ(layerOffences(root, graphPath), std::vector<LayerOffence>{});
}

// The tests of the cores that must stay free of widgets, as their libraries
// are: the store with its services, the clipboard history, the foundation,
// the platform layer, the music core, the recorder's project model, the
// feedback model and the focus service.
const QStringList coreTests{QStringLiteral("test_dock_model"),       QStringLiteral("test_clipboard"),
                            QStringLiteral("test_foundation"),       QStringLiteral("test_platform"),
                            QStringLiteral("test_music"),            QStringLiteral("test_recorder_project"),
                            QStringLiteral("test_support_feedback"), QStringLiteral("test_widgets_live")};

TEST(TestLinks, FindsTheShortestChainToAWidgetModule)
{
    struct Case {
        const char* name;
        QString target;
        QStringList chain;
    };
    // A core and its test beside a view and its test: the view links the
    // drawing kit, which links the widget module, and so does the widget
    // test support; a core that links the kit reaches it too.
    std::vector<LayerOffence> unreadable;
    QTemporaryDir root(pierlane::testsupport::privateRoot() + QStringLiteral("/links-XXXXXX"));
    ASSERT_TRUE(root.isValid());
    const QString path = root.filePath(QStringLiteral("link-graph.txt"));
    writeTreeFile(path, "target base\nlink Qt6::Core\n"
                        "target core\nlink base\nlink Qt6::Gui\n"
                        "target kit\nlink base\nlink Qt6::Widgets\n"
                        "target view\nlink core\nlink kit\n"
                        "target player\nlink core\nlink Qt6::MultimediaWidgets\n"
                        "target leaky\nlink core\nlink kit\n"
                        "target support\nlink Qt6::Widgets\n"
                        "target core_support\nlink Qt6::Gui\n"
                        "target test_core\nlink core_support\nlink core\n"
                        "target test_view\nlink support\nlink view\n"
                        "target test_leaky\nlink core_support\nlink leaky\n"
                        "target test_player\nlink core_support\nlink player\n");
    const LinkGraph graph = readLinkGraph(path, unreadable);
    ASSERT_EQ(unreadable, std::vector<LayerOffence>{});
    const std::vector<Case> cases{
        {"a core's test over the GUI support", QStringLiteral("test_core"), {}},
        {"a view's test, whose support links widgets", QStringLiteral("test_view"),
         {QStringLiteral("test_view"), QStringLiteral("support"), QStringLiteral("Qt6::Widgets")}},
        {"a core's test over a core that links the drawing kit", QStringLiteral("test_leaky"),
         {QStringLiteral("test_leaky"), QStringLiteral("leaky"), QStringLiteral("kit"),
          QStringLiteral("Qt6::Widgets")}},
        {"another widget module", QStringLiteral("test_player"),
         {QStringLiteral("test_player"), QStringLiteral("player"), QStringLiteral("Qt6::MultimediaWidgets")}},
        {"the module itself", QStringLiteral("Qt6::Widgets"), {QStringLiteral("Qt6::Widgets")}},
        {"a target the graph does not have", QStringLiteral("test_other"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(widgetChain(graph, c.target).join(QLatin1String(" -> ")).toStdString(),
                  c.chain.join(QLatin1String(" -> ")).toStdString());
    }
}

TEST(TestLinks, TheCoresTestsLinkNoWidgetOrViewLibrary)
{
    const QString graphPath = qEnvironmentVariable("PIERLANE_LINK_GRAPH");
    ASSERT_FALSE(graphPath.isEmpty()) << "PIERLANE_LINK_GRAPH names the link graph the build wrote";
    std::vector<LayerOffence> unreadable;
    const LinkGraph graph = readLinkGraph(graphPath, unreadable);
    EXPECT_EQ(unreadable, std::vector<LayerOffence>{});

    // The graph holds the tests and the Qt modules: a view's test reaches
    // the widget module.
    EXPECT_FALSE(widgetChain(graph, QStringLiteral("test_dock_view")).isEmpty());
    for (const QString& test : coreTests) {
        SCOPED_TRACE(test.toStdString());
        ASSERT_TRUE(graph.targets.contains(test));
        const QStringList chain = widgetChain(graph, test);
        EXPECT_TRUE(chain.isEmpty()) << "links the widget module: "
                                     << chain.join(QLatin1String(" -> ")).toStdString();
    }
}

TEST(TestLinks, ThePermissionsTestsLinkNoShell)
{
    const QString graphPath = qEnvironmentVariable("PIERLANE_LINK_GRAPH");
    ASSERT_FALSE(graphPath.isEmpty()) << "PIERLANE_LINK_GRAPH names the link graph the build wrote";
    std::vector<LayerOffence> unreadable;
    const LinkGraph graph = readLinkGraph(graphPath, unreadable);
    const QString shell = QStringLiteral("pierlane_app");
    // The shell's own tests reach it; the permissions' tests, below it, do not.
    EXPECT_TRUE(reachableFrom(graph, QStringLiteral("test_app")).contains(shell));
    ASSERT_TRUE(graph.targets.contains(QStringLiteral("test_permissions")));
    EXPECT_FALSE(reachableFrom(graph, QStringLiteral("test_permissions")).contains(shell));
}

// What `target` links directly beyond `allowed` (library targets, Qt
// modules and the outside libraries the build names), in the graph's order.
QStringList linksBeyond(const LinkGraph& graph, const QString& target, const QStringList& allowed)
{
    QStringList beyond;
    for (const QString& linked : graph.links.value(target)) {
        if (!allowed.contains(linked))
            beyond.append(linked);
    }
    return beyond;
}

TEST(TestLinks, FindsWhatALibraryLinksBeyondWhatItMay)
{
    struct Case {
        const char* name;
        QByteArray model;
        QStringList beyond;
    };
    const QStringList allowed{QStringLiteral("base"), QStringLiteral("platform"), QStringLiteral("Qt6::Core"),
                              QStringLiteral("Qt6::Gui")};
    const QByteArray below = "target base\nlink Qt6::Core\n"
                             "target platform\nlink base\nlink Qt6::Gui\nlink Qt6::GuiPrivate\n"
                             "target converter\nlink platform\n";
    const std::vector<Case> cases{
        {"the platform and Qt alone", "target model\nlink Qt6::Gui\nlink platform\n", {}},
        {"what the platform links is not the model's own", "target model\nlink platform\n", {}},
        {"an area's library", "target model\nlink converter\nlink platform\n", {QStringLiteral("converter")}},
        {"the widget module", "target model\nlink Qt6::Widgets\nlink platform\n", {QStringLiteral("Qt6::Widgets")}},
        {"an outside library", "target model\nlink PkgConfig::ICU\nlink platform\nlink z\n",
         {QStringLiteral("PkgConfig::ICU"), QStringLiteral("z")}},
        {"a target the graph does not have", "target other\nlink converter\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root(pierlane::testsupport::privateRoot() + QStringLiteral("/beyond-XXXXXX"));
        ASSERT_TRUE(root.isValid());
        const QString path = root.filePath(QStringLiteral("link-graph.txt"));
        writeTreeFile(path, below + c.model);
        std::vector<LayerOffence> unreadable;
        const LinkGraph graph = readLinkGraph(path, unreadable);
        ASSERT_EQ(unreadable, std::vector<LayerOffence>{});
        EXPECT_EQ(linksBeyond(graph, QStringLiteral("model"), allowed), c.beyond);
    }
}

// The dock's store and its values are the dock's own state over the
// platform's interfaces: no area's library, no widget, nothing from outside.
TEST(TestLinks, TheDocksModelLinksOnlyTheFoundationThePlatformAndQtGui)
{
    const QString graphPath = qEnvironmentVariable("PIERLANE_LINK_GRAPH");
    ASSERT_FALSE(graphPath.isEmpty()) << "PIERLANE_LINK_GRAPH names the link graph the build wrote";
    std::vector<LayerOffence> unreadable;
    const LinkGraph graph = readLinkGraph(graphPath, unreadable);
    EXPECT_EQ(unreadable, std::vector<LayerOffence>{});
    const QString model = QStringLiteral("pierlane_dock_model");
    ASSERT_TRUE(graph.targets.contains(model));
    // The graph holds its links (it builds on the platform) and the outside
    // libraries a library links (the music core's lyrics use ICU).
    EXPECT_TRUE(graph.links.value(model).contains(QStringLiteral("pierlane_platform")));
    EXPECT_TRUE(graph.links.value(QStringLiteral("pierlane_music")).contains(QStringLiteral("PkgConfig::ICU")));
    const QStringList beyond =
        linksBeyond(graph, model,
                    {QStringLiteral("pierlane_foundation"), QStringLiteral("pierlane_platform"),
                     QStringLiteral("Qt6::Core"), QStringLiteral("Qt6::Gui")});
    EXPECT_TRUE(beyond.isEmpty()) << "links " << beyond.join(QLatin1String(", ")).toStdString();
}

// The chains of links by which a product library reaches the developer
// harness, each from the product library to the first harness library on
// it, in the graph's order. A harness library is one whose sources lie in
// devtools/; a product library is one with sources, none of them in
// devtools/ or app/ (the shell picks the harness's modes and may link it;
// a test has no sources in the graph).
std::vector<QStringList> harnessChains(const LinkGraph& graph)
{
    QHash<QString, QStringList> sources;
    for (auto it = graph.owners.cbegin(); it != graph.owners.cend(); ++it) {
        for (const QString& target : it.value())
            sources[target].append(it.key());
    }
    const auto inFolder = [](const QString& folder) {
        return [folder](const QString& file) { return file.startsWith(folder); };
    };
    QSet<QString> harness;
    QStringList products;
    for (const QString& target : graph.targets) {
        const QStringList files = sources.value(target);
        if (files.isEmpty())
            continue;
        if (std::any_of(files.begin(), files.end(), inFolder(QStringLiteral("devtools/"))))
            harness.insert(target);
        else if (std::none_of(files.begin(), files.end(), inFolder(QStringLiteral("app/"))))
            products.append(target);
    }
    std::vector<QStringList> chains;
    for (const QString& product : std::as_const(products)) {
        QHash<QString, QString> cameFrom{{product, QString()}};
        QStringList waiting{product};
        for (qsizetype next = 0; next < waiting.size(); ++next) {
            const QString current = waiting[next];
            if (harness.contains(current)) {
                QStringList chain;
                for (QString step = current; !step.isEmpty(); step = cameFrom.value(step))
                    chain.prepend(step);
                chains.push_back(chain);
                break;
            }
            for (const QString& linked : graph.links.value(current)) {
                if (!cameFrom.contains(linked)) {
                    cameFrom.insert(linked, current);
                    waiting.append(linked);
                }
            }
        }
    }
    return chains;
}

TEST(LayerIncludes, FindsEachProductLibraryThatReachesTheHarness)
{
    // A product view over a model, a harness probe over the view, the shell
    // over both and a test over the probe; then the same with the view
    // linking the probe's hooks, directly or through a library of its own.
    const QByteArray base = "target model\nsource dock/model/Store.cpp\n"
                            "target hooks\nsource devtools/stress/Hooks.h\n"
                            "target probe\nsource devtools/stress/Probe.cpp\nlink view\nlink hooks\n"
                            "target shell\nsource app/Root.cpp\nlink view\nlink probe\n"
                            "target test_probe\nlink probe\n";
    struct Case {
        const char* name;
        QByteArray view;
        std::vector<QStringList> chains;
    };
    const std::vector<Case> cases{
        {"the view links only the model", "target view\nsource dock/view/View.cpp\nlink model\n", {}},
        {"the view links the hooks", "target view\nsource dock/view/View.cpp\nlink model\nlink hooks\n",
         {{QStringLiteral("view"), QStringLiteral("hooks")}}},
        {"the view reaches the hooks through a library of its own",
         "target view\nsource dock/view/View.cpp\nlink bridge\n"
         "target bridge\nsource dock/view/bridge/Bridge.cpp\nlink hooks\n",
         {{QStringLiteral("view"), QStringLiteral("bridge"), QStringLiteral("hooks")},
          {QStringLiteral("bridge"), QStringLiteral("hooks")}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root(pierlane::testsupport::privateRoot() + QStringLiteral("/harness-XXXXXX"));
        ASSERT_TRUE(root.isValid());
        const QString path = root.filePath(QStringLiteral("link-graph.txt"));
        writeTreeFile(path, base + c.view);
        std::vector<LayerOffence> unreadable;
        const LinkGraph graph = readLinkGraph(path, unreadable);
        ASSERT_EQ(unreadable, std::vector<LayerOffence>{});
        EXPECT_EQ(harnessChains(graph), c.chains);
    }
}

TEST(LayerIncludes, NoProductLibraryLinksTheHarness)
{
    const QString graphPath = qEnvironmentVariable("PIERLANE_LINK_GRAPH");
    ASSERT_FALSE(graphPath.isEmpty()) << "PIERLANE_LINK_GRAPH names the link graph the build wrote";
    std::vector<LayerOffence> unreadable;
    const LinkGraph graph = readLinkGraph(graphPath, unreadable);
    EXPECT_EQ(unreadable, std::vector<LayerOffence>{});
    // The graph holds the harness, and the shell reaches it.
    ASSERT_TRUE(graph.targets.contains(QStringLiteral("pierlane_devtools_stress")));
    EXPECT_TRUE(reachableFrom(graph, QStringLiteral("pierlane_app")).contains(QStringLiteral("pierlane_devtools_stress")));
    for (const QStringList& chain : harnessChains(graph))
        ADD_FAILURE() << "a product library links the harness: " << chain.join(QLatin1String(" -> ")).toStdString();
}

// The foundation is the bottom layer, below the platform: every file of its
// folder belongs to its library (a module may compile one in beside it), so
// that nothing built over the platform hides among its helpers.
TEST(LayerIncludes, TheFoundationFolderHoldsOnlyTheFoundationLibrary)
{
    const QString graphPath = qEnvironmentVariable("PIERLANE_LINK_GRAPH");
    ASSERT_FALSE(graphPath.isEmpty()) << "PIERLANE_LINK_GRAPH names the link graph the build wrote";
    std::vector<LayerOffence> unreadable;
    const LinkGraph graph = readLinkGraph(graphPath, unreadable);
    EXPECT_EQ(unreadable, std::vector<LayerOffence>{});
    const QString foundation = QStringLiteral("pierlane_foundation");
    ASSERT_TRUE(graph.targets.contains(foundation));
    EXPECT_FALSE(reachableFrom(graph, foundation).contains(QStringLiteral("pierlane_platform")));
    int files = 0;
    for (auto it = graph.owners.cbegin(); it != graph.owners.cend(); ++it) {
        if (!it.key().startsWith(QLatin1String("foundation/")))
            continue;
        ++files;
        EXPECT_TRUE(it.value().contains(foundation)) << it.key().toStdString() << " belongs to "
                                                      << it.value().join(QLatin1String(", ")).toStdString();
    }
    EXPECT_GT(files, 0);
}

// Qt Network and what it brings (Kerberos, libproxy) are mapped only once
// something is fetched: the network module links it, and no library the
// executable links does.
TEST(TestLinks, OnlyTheNetworkModuleLinksTheNetworkLibrary)
{
    const QString graphPath = qEnvironmentVariable("PIERLANE_LINK_GRAPH");
    ASSERT_FALSE(graphPath.isEmpty()) << "PIERLANE_LINK_GRAPH names the link graph the build wrote";
    std::vector<LayerOffence> unreadable;
    const LinkGraph graph = readLinkGraph(graphPath, unreadable);
    const QString network = QStringLiteral("Qt6::Network");
    ASSERT_TRUE(graph.targets.contains(QStringLiteral("pierlane_network")));
    EXPECT_TRUE(reachableFrom(graph, QStringLiteral("pierlane_network")).contains(network));
    ASSERT_TRUE(graph.targets.contains(QStringLiteral("pierlane")));
    const QSet<QString> linked = reachableFrom(graph, QStringLiteral("pierlane"));
    EXPECT_TRUE(linked.contains(QStringLiteral("pierlane_platform")));
    for (const QString& target : linked) {
        SCOPED_TRACE(target.toStdString());
        EXPECT_FALSE(graph.links.value(target).contains(network));
    }
    EXPECT_FALSE(linked.contains(network));
}

// The widget libraries among what the dynamic loader maps for a program, by
// the names ldd lists them under: "libQt6Widgets.so.6 => /usr/lib/...", a
// library it cannot find ("=> not found", still asked for) and one named by
// its path alike. Qt's widget modules are every libQt6...Widgets.
QStringList widgetLibraries(const QString& lddOutput)
{
    static const QRegularExpression widgetLibrary(QStringLiteral(R"(^\s*(?:\S*/)?(libQt6\w*Widgets\.so\S*))"));
    QStringList found;
    for (const QString& line : lddOutput.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = widgetLibrary.match(line);
        if (match.hasMatch())
            found.append(match.captured(1));
    }
    return found;
}

TEST(TestLinks, FindsTheWidgetLibrariesAProgramMaps)
{
    struct Case {
        const char* name;
        QString lddOutput;
        QStringList widgets;
    };
    const QString core = QStringLiteral("\tlinux-vdso.so.1 (0x00007ffd1e5f2000)\n"
                                        "\tlibQt6Gui.so.6 => /usr/lib/x86_64-linux-gnu/libQt6Gui.so.6 (0x00007f3c1a000000)\n"
                                        "\tlibQt6Core.so.6 => /usr/lib/x86_64-linux-gnu/libQt6Core.so.6 (0x00007f3c19a00000)\n"
                                        "\t/lib64/ld-linux-x86-64.so.2 (0x00007f3c1b2d4000)\n");
    const std::vector<Case> cases{
        {"a core's program", core, {}},
        {"the widget module",
         core + QStringLiteral("\tlibQt6Widgets.so.6 => /usr/lib/x86_64-linux-gnu/libQt6Widgets.so.6 (0x00007f3c1ac00000)\n"),
         {QStringLiteral("libQt6Widgets.so.6")}},
        {"the widget module missing", QStringLiteral("\tlibQt6Widgets.so.6 => not found\n") + core,
         {QStringLiteral("libQt6Widgets.so.6")}},
        {"another widget module and the one it brings",
         QStringLiteral("\tlibQt6MultimediaWidgets.so.6 => /usr/lib/libQt6MultimediaWidgets.so.6 (0x1)\n"
                        "\tlibQt6Widgets.so.6 => /usr/lib/libQt6Widgets.so.6 (0x2)\n"),
         {QStringLiteral("libQt6MultimediaWidgets.so.6"), QStringLiteral("libQt6Widgets.so.6")}},
        {"a widget module named by its path", QStringLiteral("\t/opt/qt/lib/libQt6OpenGLWidgets.so.6 (0x1)\n"),
         {QStringLiteral("libQt6OpenGLWidgets.so.6")}},
        {"a folder of that name on another library's path",
         QStringLiteral("\tlibQt6Gui.so.6 => /opt/libQt6Widgets.so.6/libQt6Gui.so.6 (0x1)\n"), {}},
        {"nothing listed", QString(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(widgetLibraries(c.lddOutput), c.widgets);
    }
}

// The built test programs by name, as the build lists them ("name=path" lines).
QHash<QString, QString> readTestPrograms(const QString& path)
{
    QHash<QString, QString> programs;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        ADD_FAILURE() << "cannot read the list of test programs " << path.toStdString();
        return programs;
    }
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals > 0)
            programs.insert(line.left(equals), line.mid(equals + 1));
    }
    return programs;
}

// What ldd lists for the program at `path`: the libraries the dynamic loader
// maps for it, and those they need in turn.
QString mappedLibraries(const QString& path)
{
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), {path});
    if (!ldd.waitForFinished(60000) || ldd.exitStatus() != QProcess::NormalExit || ldd.exitCode() != 0) {
        ADD_FAILURE() << "ldd " << path.toStdString() << " failed: " << ldd.errorString().toStdString() << ' '
                      << ldd.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromLocal8Bit(ldd.readAllStandardOutput());
}

// The programs of the tests of cores: what they link is what they test, and
// none of it draws a widget, so the loader maps no widget library for them.
const QStringList widgetFreePrograms{QStringLiteral("test_foundation"),       QStringLiteral("test_platform"),
                                     QStringLiteral("test_music"),            QStringLiteral("test_recorder_project"),
                                     QStringLiteral("test_dock_model"),       QStringLiteral("test_support_feedback"),
                                     QStringLiteral("test_widgets_live"),     QStringLiteral("test_dock_services")};

TEST(TestLinks, TheCoresTestProgramsMapNoWidgetLibrary)
{
    const QString listPath = qEnvironmentVariable("PIERLANE_TEST_PROGRAMS");
    ASSERT_FALSE(listPath.isEmpty()) << "PIERLANE_TEST_PROGRAMS names the list of test programs the build wrote";
    const QHash<QString, QString> programs = readTestPrograms(listPath);
    // Where a program maps one, the link graph names the chain of links that
    // brings it, if its links do.
    std::vector<LayerOffence> unreadable;
    const QString graphPath = qEnvironmentVariable("PIERLANE_LINK_GRAPH");
    const LinkGraph graph = graphPath.isEmpty() ? LinkGraph() : readLinkGraph(graphPath, unreadable);

    // The check reads what the loader maps: a view's test maps the widget module.
    ASSERT_TRUE(programs.contains(QStringLiteral("test_dock_view")));
    EXPECT_TRUE(widgetLibraries(mappedLibraries(programs.value(QStringLiteral("test_dock_view"))))
                    .contains(QStringLiteral("libQt6Widgets.so.6")));
    for (const QString& name : widgetFreePrograms) {
        SCOPED_TRACE(name.toStdString());
        const QString path = programs.value(name);
        if (path.isEmpty() || !QFileInfo(path).isExecutable()) {
            ADD_FAILURE() << "the build lists no built program " << name.toStdString() << " (" << path.toStdString()
                          << ')';
            continue;
        }
        const QString mapped = mappedLibraries(path);
        EXPECT_TRUE(mapped.contains(QLatin1String("libQt6Core.so"))) << "ldd lists no Qt for it: "
                                                                     << mapped.toStdString();
        const QStringList widgets = widgetLibraries(mapped);
        const QStringList chain = widgetChain(graph, name);
        EXPECT_TRUE(widgets.isEmpty()) << "maps " << widgets.join(QLatin1String(", ")).toStdString() << ", through "
                                       << (chain.isEmpty() ? std::string("a library it maps, not one it links")
                                                           : chain.join(QLatin1String(" -> ")).toStdString());
    }
}

} // namespace
