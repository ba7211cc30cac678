#pragma once

// Finds the symbol names written in C++ source text: string literals shaped
// like a symbol name ("clock", "moon.fill") that stand where a symbol goes.
//
// Where a symbol goes is read from the literal's surroundings, since most
// names travel through tables and struct fields before they are drawn:
// - any literal of two or more dotted lower-case words is a symbol name,
//   unless it is one of the other dotted things programs write (below);
// - a one-word literal is a symbol name when the expression it stands in, or
//   the call or initialiser it is an argument of, names a symbol or glyph
//   ("symbol", "m_symbol", "glyph", "SymbolCatalog::paint");
// - in a table (brace rows side by side in one list or call), the column of
//   a symbol name holds symbol names in every row: `{"moon.fill", ...}` next
//   to `{"moon", ...}`, `{"keyboard", ...}` under `{"sun.max.fill", ...}`.

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

namespace pierlane::testsupport {

struct SymbolNameScan {
    // Whether the literal has the shape of a symbol name.
    static bool symbolShaped(const QString& text)
    {
        static const QRegularExpression shape(QStringLiteral("^[a-z][a-z0-9]*(\\.[a-z0-9]+)*$"));
        return shape.match(text).hasMatch();
    }

    // Dotted literals that are not symbols: file names, reverse-domain
    // identifiers (desktop IDs, D-Bus names, settings schemas), host names,
    // dotted settings keys and accessibility identifiers.
    static bool otherDottedName(const QString& text)
    {
        static const QRegularExpression others(QStringLiteral(
            "\\.(desktop|json|plist|pdf|pptx|tmp|list|cache|mp4|wav)$"    // file names
            "|^(com|org|app|local|io|net)\\."                        // reverse-domain identifiers
            "|\\.(com|net|org|me|us|si|ovh|uk|de|in|microsoft|app)$" // host names
            "|^weather\\.(latitude|longitude)$"                     // settings keys
            "|^recording\\.[a-z]"                                   // the recorder's settings keys
            "|^clipboard\\."                                        // the clipboard screens' identifiers
            "|^recorder\\."                                         // the recorder's identifiers
            "|^settings\\.(sidebar|surface|search)$"                // the settings window's toolbar identifiers
            "|^(ocr|pdf|wendo)\\."                                  // text recognition's, the PDF workbench's and the workflows' identifiers
            "|^editor\\.adjustments$"                               // the editor's inspector toggle
            "|^message\\.dispatch$"));                              // the agent host's command type
        return others.match(text).hasMatch();
    }

    static bool dottedSymbol(const QString& text)
    {
        return symbolShaped(text) && text.contains(QLatin1Char('.')) && !otherDottedName(text);
    }

    // The system template images named in one source file's text
    // ("BluetoothTemplate").
    static QSet<QString> templateImagesIn(const QString& source)
    {
        static const QRegularExpression name(QStringLiteral("\"([A-Z][A-Za-z0-9]*Template)\""));
        QSet<QString> names;
        for (auto match = name.globalMatch(source); match.hasNext();)
            names.insert(match.next().captured(1));
        return names;
    }

    // The symbol names in one source file's text.
    static QSet<QString> namesIn(const QString& source)
    {
        SymbolNameScan scan;
        scan.tokenise(source);
        scan.parse();
        return scan.collect();
    }

private:
    enum class Kind { literal, open, close, comma, semicolon, word, other };
    struct Token {
        Kind kind;
        QString text;
    };
    // A literal and where it stands.
    struct Place {
        QString text;
        int group;    // the innermost bracket group
        int element;  // its comma- or semicolon-separated element there
    };
    struct Group {
        int parent = -1;
        int elementInParent = -1;
        bool row = false;      // a brace group that makes up a whole element of its parent
        bool symbolHeader = false; // the call or initialiser names a symbol
        bool fragment = false;     // a substring test: its argument is part of a name
        QSet<int> symbolElements;  // elements that name a symbol themselves
    };

    std::vector<Token> m_tokens;
    std::vector<Group> m_groups;
    std::vector<Place> m_places;

    static bool namesSymbol(const QString& word)
    {
        return word.contains(QLatin1String("symbol"), Qt::CaseInsensitive)
            || word.contains(QLatin1String("glyph"), Qt::CaseInsensitive);
    }

    void tokenise(const QString& s)
    {
        const int n = int(s.size());
        int i = 0;
        bool lineStart = true;
        while (i < n) {
            const QChar c = s[i];
            if (c == QLatin1Char('\n')) {
                lineStart = true;
                ++i;
                continue;
            }
            if (c.isSpace()) {
                ++i;
                continue;
            }
            if (lineStart && c == QLatin1Char('#')) { // preprocessor line, with its continuations
                while (i < n && !(s[i] == QLatin1Char('\n') && s[i - 1] != QLatin1Char('\\')))
                    ++i;
                continue;
            }
            lineStart = false;
            if (s.mid(i, 2) == QLatin1String("//")) {
                while (i < n && s[i] != QLatin1Char('\n'))
                    ++i;
                continue;
            }
            if (s.mid(i, 2) == QLatin1String("/*")) {
                const int end = int(s.indexOf(QLatin1String("*/"), i + 2));
                i = end < 0 ? n : end + 2;
                continue;
            }
            if (c == QLatin1Char('R') && s.mid(i, 2) == QLatin1String("R\"")) { // raw string: not a name
                const int open = int(s.indexOf(QLatin1Char('('), i));
                const QString close = QLatin1Char(')') + s.mid(i + 2, open - i - 2) + QLatin1Char('"');
                const int end = int(s.indexOf(close, open));
                i = end < 0 ? n : end + int(close.size());
                m_tokens.push_back({Kind::other, QString()});
                continue;
            }
            if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                QString text;
                int j = i + 1;
                while (j < n && s[j] != c) {
                    if (s[j] == QLatin1Char('\\') && j + 1 < n)
                        text += s[j++];
                    text += s[j++];
                }
                i = j + 1;
                m_tokens.push_back({c == QLatin1Char('"') ? Kind::literal : Kind::other, text});
                continue;
            }
            if (c.isLetterOrNumber() || c == QLatin1Char('_')) {
                int j = i;
                while (j < n && (s[j].isLetterOrNumber() || s[j] == QLatin1Char('_')))
                    ++j;
                m_tokens.push_back({Kind::word, s.mid(i, j - i)});
                i = j;
                continue;
            }
            ++i;
            if (c == QLatin1Char('(') || c == QLatin1Char('{') || c == QLatin1Char('['))
                m_tokens.push_back({Kind::open, QString(c)});
            else if (c == QLatin1Char(')') || c == QLatin1Char('}') || c == QLatin1Char(']'))
                m_tokens.push_back({Kind::close, QString(c)});
            else if (c == QLatin1Char(','))
                m_tokens.push_back({Kind::comma, QString(c)});
            else if (c == QLatin1Char(';'))
                m_tokens.push_back({Kind::semicolon, QString(c)});
            else
                m_tokens.push_back({Kind::other, QString(c)});
        }
        // A literal wrapped in a string macro or conversion, `QStringLiteral("x")`,
        // stands for the literal itself.
        std::vector<Token> folded;
        for (size_t k = 0; k < m_tokens.size(); ++k) {
            if (k + 2 < m_tokens.size() && m_tokens[k].kind == Kind::open && m_tokens[k].text == QLatin1String("(")
                && m_tokens[k + 1].kind == Kind::literal && m_tokens[k + 2].kind == Kind::close && !folded.empty()
                && folded.back().kind == Kind::word && isStringWrapper(folded.back().text)) {
                folded.back() = m_tokens[k + 1];
                k += 2;
                continue;
            }
            folded.push_back(m_tokens[k]);
        }
        m_tokens = std::move(folded);
    }

    // Calls whose text argument is looked for inside another text:
    // `symbol.contains("sun")` reads part of a name, not a name.
    static const QSet<QString>& substringTests()
    {
        static const QSet<QString> calls{QStringLiteral("contains"), QStringLiteral("startsWith"),
                                         QStringLiteral("endsWith"), QStringLiteral("indexOf"),
                                         QStringLiteral("lastIndexOf"), QStringLiteral("count")};
        return calls;
    }

    static bool isStringWrapper(const QString& word)
    {
        static const QSet<QString> wrappers{QStringLiteral("QStringLiteral"), QStringLiteral("QLatin1String"),
                                            QStringLiteral("QLatin1StringView"), QStringLiteral("QString"),
                                            QStringLiteral("QStringView"), QStringLiteral("QByteArrayLiteral"),
                                            QStringLiteral("fromLatin1"), QStringLiteral("fromUtf8"),
                                            QStringLiteral("QByteArray"), QStringLiteral("tr")};
        return wrappers.contains(word);
    }

    void parse()
    {
        struct Open {
            int group;
            int element = 0;
            int elementStart; // token index where the current element starts
            bool elementHasOtherThanGroup = false;
            int lastChildGroup = -1;
        };
        m_groups.push_back(Group{}); // the file itself
        std::vector<Open> stack{{0, 0, 0}};
        for (int k = 0; k < int(m_tokens.size()); ++k) {
            const Token& t = m_tokens[size_t(k)];
            Open& top = stack.back();
            switch (t.kind) {
            case Kind::open: {
                Group group;
                group.parent = top.group;
                group.elementInParent = top.element;
                // The tokens of the enclosing element before the bracket: the
                // called function, or the member or variable initialised.
                for (int h = top.elementStart; h < k; ++h) {
                    if (m_tokens[size_t(h)].kind == Kind::word && namesSymbol(m_tokens[size_t(h)].text))
                        group.symbolHeader = true;
                }
                group.fragment = k > 0 && m_tokens[size_t(k - 1)].kind == Kind::word
                    && substringTests().contains(m_tokens[size_t(k - 1)].text);
                group.row = t.text == QLatin1String("{") && !top.elementHasOtherThanGroup;
                m_groups.push_back(group);
                top.lastChildGroup = int(m_groups.size()) - 1;
                stack.push_back({int(m_groups.size()) - 1, 0, k + 1});
                break;
            }
            case Kind::close:
                if (stack.size() > 1)
                    stack.pop_back();
                break;
            case Kind::comma:
            case Kind::semicolon:
                ++top.element;
                top.elementStart = k + 1;
                top.elementHasOtherThanGroup = false;
                break;
            case Kind::literal:
                m_places.push_back({t.text, top.group, top.element});
                top.elementHasOtherThanGroup = true;
                break;
            case Kind::word:
                if (namesSymbol(t.text))
                    m_groups[size_t(top.group)].symbolElements.insert(top.element);
                top.elementHasOtherThanGroup = true;
                break;
            case Kind::other:
                top.elementHasOtherThanGroup = true;
                break;
            }
        }
    }

    QSet<QString> collect() const
    {
        // A column: the rows' common list, and the element within each row.
        auto columnOf = [this](const Place& place) -> std::pair<int, int> {
            const Group& group = m_groups[size_t(place.group)];
            if (!group.row)
                return {-1, -1};
            return {group.parent, place.element};
        };
        QSet<std::pair<int, int>> symbolColumns;
        QSet<QString> names;
        std::vector<const Place*> undecided;
        for (const Place& place : m_places) {
            const Group& group = m_groups[size_t(place.group)];
            // "symbol" itself is the key or property a name is stored under.
            if (!symbolShaped(place.text) || group.fragment || place.text == QLatin1String("symbol"))
                continue;
            const bool named = group.symbolHeader || group.symbolElements.contains(place.element);
            if (named || dottedSymbol(place.text)) {
                names.insert(place.text);
                if (columnOf(place).first >= 0)
                    symbolColumns.insert(columnOf(place));
            } else {
                undecided.push_back(&place);
            }
        }
        for (const Place* place : undecided) {
            if (symbolColumns.contains(columnOf(*place)))
                names.insert(place->text);
        }
        return names;
    }
};

} // namespace pierlane::testsupport
