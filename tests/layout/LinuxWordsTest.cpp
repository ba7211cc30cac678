// A text the user reads names what stands here for a macOS notion: "this
// computer" where it would say "this Mac", "Show in Folder" for "Show in
// Finder", LibreOffice for the converter PowerPoint was. This check reads
// every string literal under src/ (its place comes from PIERLANE_SOURCE_DIR at
// run time) and names each one that still carries one of those macOS words.
// Adjacent literals are read as the one text they make. Literals shaped like
// keys and identifiers ("com.apple.finder", "dock-trash") are not texts, and
// comments, include lines and log lines are not read; the few texts that keep
// their word on purpose are allowed by file and text below.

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
#include <utility>
#include <vector>

namespace {

// A macOS word of a user-visible text and what a text says for it here.
struct MacWord {
    QRegularExpression pattern;
    QString onLinux;
};

const std::vector<MacWord>& macWords()
{
    static const std::vector<MacWord> words{
        {QRegularExpression(QStringLiteral("\\bMac\\b")),
         QStringLiteral("this computer, your computer, the computer, computer’s")},
        {QRegularExpression(QStringLiteral("\\bmacOS\\b")), QStringLiteral("the system")},
        {QRegularExpression(QStringLiteral("\\b(?:system|Apple[’']s) Dock\\b")), QStringLiteral("the system dock")},
        {QRegularExpression(QStringLiteral("\\bFinder\\b")), QStringLiteral("Show in Folder, the file manager")},
        {QRegularExpression(QStringLiteral("\\bmenu bar\\b")), QStringLiteral("the status menu")},
        // The file type keeps its name: "a PowerPoint presentation".
        {QRegularExpression(QStringLiteral("\\bPowerPoint\\b(?! presentation)")), QStringLiteral("LibreOffice")},
        {QRegularExpression(QStringLiteral("\\b(?:in|with|through) Preview\\b")), QStringLiteral("the document viewer")},
        {QRegularExpression(QStringLiteral("\\bSpotlight\\b")), QStringLiteral("file search")},
        {QRegularExpression(QStringLiteral("\\bMission Control\\b")), QStringLiteral("the desktop overview")},
        {QRegularExpression(QStringLiteral("\\bkern\\.boottime\\b")), QStringLiteral("/proc/uptime")},
        {QRegularExpression(QStringLiteral("\\bCommand(?:-| key\\b)|⌘")), QStringLiteral("Ctrl, Ctrl+click, Ctrl+Shift+1")},
        {QRegularExpression(QStringLiteral("\\bKeychain\\b")), QStringLiteral("the keyring")},
        {QRegularExpression(QStringLiteral("\\bSafari\\b")), QStringLiteral("your browser, or left out")},
        {QRegularExpression(QStringLiteral("\\bAutomation access\\b")), QStringLiteral("left out: nothing asks for it")},
        {QRegularExpression(QStringLiteral("\\bSpaces\\b")), QStringLiteral("desktops, full-screen windows, All desktops")},
        {QRegularExpression(QStringLiteral("\\bOriginal Dock\\b")), QStringLiteral("the system dock")},
        {QRegularExpression(QStringLiteral("\\bLogin Items\\b")), QStringLiteral("Startup Applications")},
        {QRegularExpression(QStringLiteral("\\bLocation Services\\b")), QStringLiteral("location")},
        // Apple's mail program by name; a mail program here is whichever one the desktop opens.
        {QRegularExpression(QStringLiteral("\\bin Mail\\b|^Mail\\b")), QStringLiteral("your mail program, Compose Email")},
        {QRegularExpression(QStringLiteral("\\bReduce Motion\\b")), QStringLiteral("Reduce animation")},
        {QRegularExpression(QStringLiteral("System Settings\\s*(?:→|\\\\u2192)|\\bPrivacy & Security\\b")),
         QStringLiteral("what PierLane checks on this desktop")},
        // What the readings and the awake faces name: the Mach memory kinds, the
        // boot disk's name and the program that holds a Mac awake.
        {QRegularExpression(QStringLiteral("\\bwired\\b|\\bStartup volume\\b|\\bcaffeinate\\b")),
         QStringLiteral("memory in use, System disk, Idle inhibitor")},
    };
    return words;
}

// A literal the user never reads that keeps its macOS word: a file and the
// literal's text as written there.
using AllowedText = std::pair<QString, QString>;

const QSet<AllowedText> allowedTexts{
    // The pairing service's value for the client's operating system.
    {QStringLiteral("agents/T3ReplyHTTPClient.cpp"), QStringLiteral("macOS")},
    // The User-Agent the lyrics services know the application by.
    {QStringLiteral("music/LyricsProviders.h"), QStringLiteral("PierLane (macOS dock; contact: pierlane)")},
    // The widget kind's stored raw value.
    {QStringLiteral("dock/model/WidgetKind.cpp"), QStringLiteral("caffeinate")},
    // The stream a legacy presentation file keeps its slides in.
    {QStringLiteral("tools/presentations/PresentationPDFValidation.cpp"), QStringLiteral("PowerPoint Document")},
};

// One literal that still carries a macOS word.
struct MacWordOffence {
    QString file; // relative to src/
    int line = 0; // of the literal's first piece
    QString text; // as written, escapes left as they are
    QString onLinux;

    friend bool operator==(const MacWordOffence&, const MacWordOffence&) = default;
    friend std::ostream& operator<<(std::ostream& out, const MacWordOffence& offence)
    {
        return out << offence.file.toStdString() << ':' << offence.line << " \"" << offence.text.toStdString()
                   << "\" names a macOS notion; here it says " << offence.onLinux.toStdString();
    }
};

// A string literal, or adjacent ones joined, and where it starts.
struct SourceText {
    int line = 0;
    QString text;
};

// Whether the literal is a key, a file or resource name or an identifier
// rather than a text: no space, and pieces joined by dots, slashes, colons,
// dashes or the like ("com.apple.finder", "recorder.feedback.reveal").
bool identifierShaped(const QString& text)
{
    static const QRegularExpression shape(QStringLiteral("^[A-Za-z0-9_]+(?:[./:?=#-][A-Za-z0-9_]*)+$"));
    return shape.match(text).hasMatch();
}

bool isLogWord(const QString& word)
{
    static const QSet<QString> words{QStringLiteral("qDebug"),    QStringLiteral("qInfo"),
                                     QStringLiteral("qWarning"),  QStringLiteral("qCritical"),
                                     QStringLiteral("qFatal"),    QStringLiteral("qCDebug"),
                                     QStringLiteral("qCInfo"),    QStringLiteral("qCWarning"),
                                     QStringLiteral("qCCritical"), QStringLiteral("cerr"),
                                     QStringLiteral("clog"),      QStringLiteral("stderr")};
    return words.contains(word);
}

// Reads the string literals of one C++ source, adjacent ones joined, leaving
// out comments, include lines and the literals of a statement that writes to
// the log or to standard error.
std::vector<SourceText> sourceTexts(const QString& s)
{
    using Kind = pierlane::testsupport::CppToken::Kind;
    std::vector<SourceText> texts;
    bool logStatement = false;
    bool lastWasLiteral = false; // the previous token was a literal: the next one joins it
    for (const pierlane::testsupport::CppToken& token : pierlane::testsupport::cppTokens(s)) {
        switch (token.kind) {
        case Kind::Word:
            if (isLogWord(token.text))
                logStatement = true;
            lastWasLiteral = false;
            break;
        case Kind::StringLiteral:
            if (!logStatement) {
                if (lastWasLiteral && !texts.empty())
                    texts.back().text += token.text;
                else
                    texts.push_back({token.line, token.text});
            }
            lastWasLiteral = true;
            break;
        case Kind::CharacterLiteral:
            lastWasLiteral = false;
            break;
        case Kind::Punctuation:
            if (QStringLiteral(";{}").contains(token.text))
                logStatement = false;
            lastWasLiteral = false;
            break;
        }
    }
    return texts;
}

// Reads every C++ source and header under `root`/src and answers the
// literals that carry a macOS word, except those `allowed`, in file and line
// order.
std::vector<MacWordOffence> macWordOffences(const QString& root, const QSet<AllowedText>& allowed)
{
    const QDir sources(root + QStringLiteral("/src"));
    const QStringList files = pierlane::testsupport::cppSourcesUnder(root);

    std::vector<MacWordOffence> offences;
    for (const QString& relative : std::as_const(files)) {
        QFile file(sources.filePath(relative));
        if (!file.open(QIODevice::ReadOnly)) {
            ADD_FAILURE() << "cannot read " << relative.toStdString();
            continue;
        }
        for (const SourceText& literal : sourceTexts(QString::fromUtf8(file.readAll()))) {
            if (identifierShaped(literal.text) || allowed.contains({relative, literal.text}))
                continue;
            for (const MacWord& word : macWords()) {
                if (word.pattern.match(literal.text).hasMatch()) {
                    offences.push_back({relative, literal.line, literal.text, word.onLinux});
                    break;
                }
            }
        }
    }
    return offences;
}

void writeSourceFile(const QString& root, const QString& relative, const QByteArray& text)
{
    pierlane::testsupport::writeTreeFile(root + QStringLiteral("/src/") + relative, text);
}

TEST(LinuxWords, FindsEveryTextThatStillNamesAMacOSNotion)
{
    struct Case {
        const char* name;
        QByteArray text;
        std::vector<MacWordOffence> offences;
    };
    const QString file = QStringLiteral("tools/views/Panel.cpp");
    const QString computer = QStringLiteral("this computer, your computer, the computer, computer’s");
    const QString system = QStringLiteral("the system");
    const QString folder = QStringLiteral("Show in Folder, the file manager");
    const std::vector<Case> cases{
        {"a label", "label(QStringLiteral(\"Saved on this Mac\"));\n",
         {{file, 1, QStringLiteral("Saved on this Mac"), computer}}},
        {"a possessive with an escaped apostrophe", "\n  tip(u\"Shows this Mac\\u2019s load.\");\n",
         {{file, 2, QStringLiteral("Shows this Mac\\u2019s load."), computer}}},
        {"pieces on two lines make one text", "note(QStringLiteral(\"Some apps ignore \"\n    \"macOS hiding.\"));\n",
         {{file, 1, QStringLiteral("Some apps ignore macOS hiding."), system}}},
        {"a tr() text", "button(tr(\"Show in Finder\"));\n", {{file, 1, QStringLiteral("Show in Finder"), folder}}},
        {"a raw string", "text(R\"(Restart Finder)\");\n", {{file, 1, QStringLiteral("Restart Finder"), folder}}},
        {"after a quote character", "a(QLatin1Char('\"')); b(\"the menu bar\");\n",
         {{file, 1, QStringLiteral("the menu bar"), QStringLiteral("the status menu")}}},
        {"after a number with separators", "int n = 2'000'000; b(\"Restricted by macOS\");\n",
         {{file, 1, QStringLiteral("Restricted by macOS"), system}}},
        {"the converter", "s(\"Export with Microsoft PowerPoint.\");\n",
         {{file, 1, QStringLiteral("Export with Microsoft PowerPoint."), QStringLiteral("LibreOffice")}}},
        {"the system Dock", "s(\"Restore Apple’s Dock now\"); t(\"Hide the system Dock\");\n",
         {{file, 1, QStringLiteral("Restore Apple’s Dock now"), QStringLiteral("the system dock")},
          {file, 1, QStringLiteral("Hide the system Dock"), QStringLiteral("the system dock")}}},
        {"the viewer, search, overview and boot time",
         "a(\"Export a copy in Preview first.\");\nb(\"using Spotlight\");\nc(\"Mission Control opens\");\n"
         "d(\"from kern.boottime.\");\n",
         {{file, 1, QStringLiteral("Export a copy in Preview first."), QStringLiteral("the document viewer")},
          {file, 2, QStringLiteral("using Spotlight"), QStringLiteral("file search")},
          {file, 3, QStringLiteral("Mission Control opens"), QStringLiteral("the desktop overview")},
          {file, 4, QStringLiteral("from kern.boottime."), QStringLiteral("/proc/uptime")}}},
        {"the mail program",
         "a(\"Compose in Mail\"); b(\"Mail opened for your review.\");\n"
         "c(\"Compose Email\"); d(\"Your mail program opened.\"); e(\"Email\");\n",
         {{file, 1, QStringLiteral("Compose in Mail"), QStringLiteral("your mail program, Compose Email")},
          {file, 1, QStringLiteral("Mail opened for your review."), QStringLiteral("your mail program, Compose Email")}}},
        {"the texts here",
         "a(\"Saved on this computer\"); b(\"Show in Folder\"); c(\"a PowerPoint presentation\");\n"
         "d(\"Preview volume\"); e(\"Keep in Dock\"); f(\"Restore them from the PierLane status menu.\");\n",
         {}},
        {"keys and identifiers",
         "a(QStringLiteral(\"com.apple.finder\")); b(\"FinderPathWidget\"); c(\"revealFinder\"); d(\"sleepMac\");\n"
         "e(\"kern.boottime\"); f(\"x-apple.systempreferences:com.apple.Finder\"); g(\"macOSDock\");\n",
         {}},
        {"comments and includes",
         "#include \"tools/Show in Finder.h\"\n// Show in Finder\n/* \"this Mac\"\n   \"macOS\" */\nint x; // \"Finder\"\n", {}},
        {"log lines",
         "qWarning() << \"the Mac refused\" << x;\nqCDebug(cat, \"macOS said %s\", y);\n"
         "std::cerr << \"Finder gone\\n\";\nstd::fprintf(stderr, \"this Mac\\n\");\nok(\"fine\");\n",
         {}},
        {"a log word ends with its statement", "qInfo() << \"ok\";\nlabel(\"this Mac\");\n",
         {{file, 2, QStringLiteral("this Mac"), computer}}},
        {"a word inside another word", "a(\"Macintosh\"); b(\"Finders\"); c(\"macOSish\");\n", {}},
        {"keys, the keyring, the browser and its access",
         "a(\"Command-click to select\"); b(\"Press ⌘⇧1\"); c(\"Saved in PierLane’s Keychain.\");\n"
         "d(\"Enable Safari.\"); e(\"Needs Automation access.\");\n",
         {{file, 1, QStringLiteral("Command-click to select"), QStringLiteral("Ctrl, Ctrl+click, Ctrl+Shift+1")},
          {file, 1, QStringLiteral("Press ⌘⇧1"), QStringLiteral("Ctrl, Ctrl+click, Ctrl+Shift+1")},
          {file, 1, QStringLiteral("Saved in PierLane’s Keychain."), QStringLiteral("the keyring")},
          {file, 2, QStringLiteral("Enable Safari."), QStringLiteral("your browser, or left out")},
          {file, 2, QStringLiteral("Needs Automation access."), QStringLiteral("left out: nothing asks for it")}}},
        {"desktops, the system dock, startup, location and animation",
         "a(\"All Spaces\"); b(\"Use Original Dock\"); c(\"Login Items…\"); d(\"Uses Location Services\");\n"
         "e(\"with Reduce Motion\");\n",
         {{file, 1, QStringLiteral("All Spaces"), QStringLiteral("desktops, full-screen windows, All desktops")},
          {file, 1, QStringLiteral("Use Original Dock"), QStringLiteral("the system dock")},
          {file, 1, QStringLiteral("Login Items…"), QStringLiteral("Startup Applications")},
          {file, 1, QStringLiteral("Uses Location Services"), QStringLiteral("location")},
          {file, 2, QStringLiteral("with Reduce Motion"), QStringLiteral("Reduce animation")}}},
        {"a settings route, written or escaped",
         "a(\"Allow PierLane in System Settings → Privacy & Security → Camera.\");\n"
         "b(\"in System Settings \\u2192 Notifications\"); c(\"Privacy & Security\");\n",
         {{file, 1, QStringLiteral("Allow PierLane in System Settings → Privacy & Security → Camera."),
           QStringLiteral("what PierLane checks on this desktop")},
          {file, 2, QStringLiteral("in System Settings \\u2192 Notifications"),
           QStringLiteral("what PierLane checks on this desktop")},
          {file, 2, QStringLiteral("Privacy & Security"), QStringLiteral("what PierLane checks on this desktop")}}},
        {"the Linux words and the keys that keep theirs",
         "a(\"Ctrl+click to select\"); b(\"Saved in the keyring.\"); c(\"All desktops\");\n"
         "d(\"Use the system dock\"); e(\"Reduce animation\"); f(\"platform/Keychain.h\"); g(\"Open System Settings\");\n"
         "h(\"com.apple.Safari\"); i(\"Spacesuit\");\n",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root(pierlane::testsupport::privateRoot() + QStringLiteral("/linux-words-XXXXXX"));
        ASSERT_TRUE(root.isValid());
        writeSourceFile(root.path(), file, c.text);
        EXPECT_EQ(macWordOffences(root.path(), {}), c.offences);
    }
}

TEST(LinuxWords, AllowsATextByItsFileAndText)
{
    QTemporaryDir root(pierlane::testsupport::privateRoot() + QStringLiteral("/linux-words-XXXXXX"));
    ASSERT_TRUE(root.isValid());
    writeSourceFile(root.path(), QStringLiteral("agents/Client.cpp"), "q(\"client_os\", \"macOS\");\n");
    writeSourceFile(root.path(), QStringLiteral("agents/Other.cpp"), "label(\"macOS\");\n");
    const QSet<AllowedText> allowed{{QStringLiteral("agents/Client.cpp"), QStringLiteral("macOS")}};
    const std::vector<MacWordOffence> expected{
        {QStringLiteral("agents/Other.cpp"), 1, QStringLiteral("macOS"), QStringLiteral("the system")}};
    EXPECT_EQ(macWordOffences(root.path(), allowed), expected);
}

TEST(LinuxWords, NoUserVisibleTextNamesAMacOSNotion)
{
    const QString root = qEnvironmentVariable("PIERLANE_SOURCE_DIR");
    ASSERT_FALSE(root.isEmpty()) << "PIERLANE_SOURCE_DIR names the source tree to check";
    ASSERT_TRUE(QFileInfo(root + QStringLiteral("/src/app")).isDir()) << root.toStdString();

    // The scan reaches the real tree: without the allowances it finds the
    // pairing service's operating-system value.
    const std::vector<MacWordOffence> everywhere = macWordOffences(root, {});
    EXPECT_TRUE(std::any_of(everywhere.begin(), everywhere.end(), [](const MacWordOffence& offence) {
        return offence.file == QLatin1String("agents/T3ReplyHTTPClient.cpp") && offence.text == QLatin1String("macOS");
    }));

    // Each offence on a line of its own: there may be more than a printed
    // list shows.
    const std::vector<MacWordOffence> offences = macWordOffences(root, allowedTexts);
    for (const MacWordOffence& offence : offences)
        ADD_FAILURE() << offence;
    EXPECT_TRUE(offences.empty());
}

} // namespace
