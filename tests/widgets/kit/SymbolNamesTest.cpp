// Every symbol name the product's code hands the symbol drawing path must be
// one the catalog draws: an unknown name draws nothing, so a button or row
// that asks for one shows a blank where its icon should be and no test of the
// view notices. The scan reads src/ for string literals shaped like symbol
// names ("video", "arrow.up.right") that stand in a symbol context: a
// statement, or an enclosing block's head (a function returning a symbol, a
// table of symbols), that names a symbol, icon or glyph.

#include "layout/SourceTree.h"
#include "widgets/kit/SymbolCatalog.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <vector>

namespace {

using pierlane::testsupport::CppToken;

struct SymbolUse {
    QString file; // relative to src/
    int line = 0;
    QString name;
    friend bool operator==(const SymbolUse&, const SymbolUse&) = default;
};

std::ostream& operator<<(std::ostream& out, const SymbolUse& use)
{
    return out << use.file.toStdString() << ':' << use.line << " asks for the symbol \"" << use.name.toStdString()
               << "\", which the catalog does not draw";
}

bool looksLikeSymbolName(const QString& text)
{
    static const QRegularExpression shape(QStringLiteral("^[a-z][a-z0-9]*(\\.[a-z0-9]+)*$"));
    return shape.match(text).hasMatch();
}

bool namesASymbolContext(const QString& word)
{
    static const QRegularExpression context(QStringLiteral("[sS]ymbol|[iI]con|[gG]lyph|Button"));
    return context.match(word).hasMatch();
}

// Symbols are asked for by QString: a literal the statement hands as text
// (QStringLiteral), not as a C string (an object name, a property) nor as
// an argument of a call that only names the widget or compares text.
bool givenAsText(const std::vector<CppToken>& statement)
{
    const qsizetype n = qsizetype(statement.size());
    if (n < 3 || statement[n - 2].text != QLatin1String("(") || statement[n - 3].text != QLatin1String("QStringLiteral"))
        return false;
    if (n >= 5 && statement[n - 4].text == QLatin1String("(")) {
        static const QStringList namingCalls{QStringLiteral("setObjectName"), QStringLiteral("setProperty"),
                                             QStringLiteral("property"), QStringLiteral("findChild")};
        if (namingCalls.contains(statement[n - 5].text))
            return false;
    }
    return true;
}

// The literals of one source that stand in a symbol context.
std::vector<SymbolUse> symbolUsesIn(const QString& file, const QString& text)
{
    std::vector<SymbolUse> uses;
    // The head of each open block (what stood before its brace) and the
    // statement read so far.
    std::vector<std::vector<CppToken>> heads;
    std::vector<CppToken> statement;
    auto inContext = [&] {
        auto named = [](const std::vector<CppToken>& tokens) {
            return std::any_of(tokens.begin(), tokens.end(), [](const CppToken& token) {
                return token.kind == CppToken::Kind::Word && namesASymbolContext(token.text);
            });
        };
        return named(statement) || std::any_of(heads.begin(), heads.end(), named);
    };
    for (const CppToken& token : pierlane::testsupport::cppTokens(text)) {
        if (token.kind == CppToken::Kind::Punctuation) {
            if (token.text == QLatin1String("{")) {
                heads.push_back(statement);
                statement.clear();
                continue;
            }
            if (token.text == QLatin1String("}")) {
                if (!heads.empty())
                    heads.pop_back();
                statement.clear();
                continue;
            }
            if (token.text == QLatin1String(";")) {
                statement.clear();
                continue;
            }
        }
        statement.push_back(token);
        if (token.kind == CppToken::Kind::StringLiteral && looksLikeSymbolName(token.text) && givenAsText(statement) &&
            inContext())
            uses.push_back({file, token.line, token.text});
    }
    return uses;
}

// Literals in a symbol context that are not symbol names: a value written,
// looked up or compared beside one.
bool isKnownNonSymbol(const SymbolUse& use)
{
    static const QList<std::pair<QString, QString>> values{
        // The icon's motion trace says whether it has a native window.
        {QStringLiteral("dock/apps/AppIconButton.cpp"), QStringLiteral("true")},
        {QStringLiteral("dock/apps/AppIconButton.cpp"), QStringLiteral("false")},
        // The system dock's preference key for its icon size.
        {QStringLiteral("dock/model/NativeDockSnapshot.cpp"), QStringLiteral("tilesize")},
        // The key under which a notch notice carries its symbol.
        {QStringLiteral("notch/NotchActions.h"), QStringLiteral("symbol")},
        // The import button's error line's object name.
        {QStringLiteral("recorder/editor/RecorderImportButton.cpp"), QStringLiteral("recorder.import.error")},
        // A profile row's buttons, found by their object names.
        {QStringLiteral("settings/PresetsSettings.cpp"), QStringLiteral("switch")},
        {QStringLiteral("settings/PresetsSettings.cpp"), QStringLiteral("customize")},
        {QStringLiteral("settings/PresetsSettings.cpp"), QStringLiteral("more")},
        // The name of the command runner's request that shows the desktop.
        {QStringLiteral("widgets/utility/UtilityKitToggles.cpp"), QStringLiteral("desktop")},
    };
    return std::any_of(values.begin(), values.end(), [&](const auto& value) {
        return use.file == value.first && use.name == value.second;
    });
}

TEST(SymbolNames, TheScanFindsNamesInContinuedCallsTablesAndSymbolFunctions)
{
    const QString source = QStringLiteral(
        "auto* button = symbolButton(title,\n"
        "                            meeting ? QStringLiteral(\"video\") : QStringLiteral(\"link\"), row);\n"
        "QString kindSymbol(Kind kind) {\n"
        "    switch (kind) {\n"
        "    case Kind::a: return QStringLiteral(\"doc.text\");\n"
        "    }\n"
        "}\n"
        "const QMap<QString, QString> rowIcons{{QStringLiteral(\"key\"), QStringLiteral(\"house.fill\")}};\n"
        "settings.setValue(QStringLiteral(\"window.width\"), 3);\n"
        "label->setText(QStringLiteral(\"plain text\"));\n");
    const std::vector<SymbolUse> expected{
        {QStringLiteral("A.cpp"), 2, QStringLiteral("video")},
        {QStringLiteral("A.cpp"), 2, QStringLiteral("link")},
        {QStringLiteral("A.cpp"), 5, QStringLiteral("doc.text")},
        {QStringLiteral("A.cpp"), 8, QStringLiteral("key")},
        {QStringLiteral("A.cpp"), 8, QStringLiteral("house.fill")},
    };
    EXPECT_EQ(symbolUsesIn(QStringLiteral("A.cpp"), source), expected);
}

TEST(SymbolNames, EverySymbolTheCodeAsksForIsDrawn)
{
    const QString root = QStringLiteral(PIERLANE_SOURCE_ROOT);
    ASSERT_TRUE(QFileInfo(root + QStringLiteral("/src/widgets/kit/SymbolCatalog.cpp")).isFile()) << root.toStdString();

    bool sawAgendaJoin = false;
    std::vector<SymbolUse> unknown;
    for (const QString& relative : pierlane::testsupport::cppSourcesUnder(root)) {
        // The catalog's own tables are the names it draws.
        if (relative.startsWith(QLatin1String("widgets/kit/SymbolCatalog")))
            continue;
        QFile file(root + QStringLiteral("/src/") + relative);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << relative.toStdString();
        for (const SymbolUse& use : symbolUsesIn(relative, QString::fromUtf8(file.readAll()))) {
            sawAgendaJoin = sawAgendaJoin || (use.file == QLatin1String("notch/tabs/views/NotchAgendaContent.cpp") &&
                                              use.name == QLatin1String("video"));
            if (!pierlane::SymbolCatalog::isKnown(use.name) && !isKnownNonSymbol(use))
                unknown.push_back(use);
        }
    }
    // The scan reaches the real tree: the agenda's Join button asks for
    // "video" in a call continued over two lines.
    EXPECT_TRUE(sawAgendaJoin);
    for (const SymbolUse& use : unknown)
        ADD_FAILURE() << use;
}

} // namespace
