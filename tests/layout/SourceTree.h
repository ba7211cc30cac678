#pragma once

// The source tree as the layout checks read and, in their own cases, write it.

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <vector>

namespace pierlane::testsupport {

// The C++ sources and headers under `root`/src, relative to src/, in name
// order. Symbolic links are not followed.
inline QStringList cppSourcesUnder(const QString& root)
{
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
    return files;
}

// One token of a C++ source as the layout checks read it. Spacing, comments
// and include lines are no tokens.
struct CppToken {
    enum class Kind {
        Word,             // an identifier, a keyword or a number (digit separators and all)
        StringLiteral,    // `text`: what stands between the quotes (the parentheses of a raw one), as written
        CharacterLiteral, // `text`: what stands between the quotes
        Punctuation,      // `text`: one character
    };
    Kind kind = Kind::Word;
    int line = 0; // where the token starts
    QString text;
};

inline bool isCppIdentifierCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// The tokens of one C++ source in order. A literal's prefix (u8, R, L...) is
// part of the literal, not a word of its own; a quote ends a plain literal at
// the end of its line at the latest.
inline std::vector<CppToken> cppTokens(const QString& s)
{
    static const QSet<QString> stringPrefixes{QStringLiteral("u"),   QStringLiteral("U"),   QStringLiteral("L"),
                                              QStringLiteral("u8"),  QStringLiteral("R"),   QStringLiteral("uR"),
                                              QStringLiteral("UR"),  QStringLiteral("LR"),  QStringLiteral("u8R")};
    static const QRegularExpression include(QStringLiteral("^#\\s*include\\b"));
    std::vector<CppToken> tokens;
    const qsizetype n = s.size();
    qsizetype i = 0;
    int line = 1;
    bool lineStart = true;
    auto advanceTo = [&](qsizetype end) {
        line += int(s.mid(i, end - i).count(QLatin1Char('\n')));
        i = end;
    };
    while (i < n) {
        const QChar c = s[i];
        if (c == QLatin1Char('\n')) {
            ++line;
            ++i;
            lineStart = true;
            continue;
        }
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (lineStart && c == QLatin1Char('#') && include.match(s.mid(i, 20)).hasMatch()) {
            const qsizetype end = s.indexOf(QLatin1Char('\n'), i);
            advanceTo(end < 0 ? n : end);
            continue;
        }
        lineStart = false;
        if (s.mid(i, 2) == QLatin1String("//")) {
            const qsizetype end = s.indexOf(QLatin1Char('\n'), i);
            advanceTo(end < 0 ? n : end);
            continue;
        }
        if (s.mid(i, 2) == QLatin1String("/*")) {
            const qsizetype end = s.indexOf(QLatin1String("*/"), i + 2);
            advanceTo(end < 0 ? n : end + 2);
            continue;
        }
        QString prefix;
        if (isCppIdentifierCharacter(c)) {
            qsizetype j = i;
            while (j < n && (isCppIdentifierCharacter(s[j]) || (c.isDigit() && s[j] == QLatin1Char('\''))))
                ++j;
            prefix = s.mid(i, j - i);
            const QChar next = j < n ? s[j] : QChar();
            const bool quoted =
                next == QLatin1Char('"') || (next == QLatin1Char('\'') && !prefix.endsWith(QLatin1Char('R')));
            if (!quoted || !stringPrefixes.contains(prefix)) {
                tokens.push_back({CppToken::Kind::Word, line, prefix});
                i = j;
                continue;
            }
            i = j; // the literal's prefix; the quote follows
        }
        const QChar quote = s[i];
        if (quote == QLatin1Char('"') && prefix.endsWith(QLatin1Char('R'))) {
            const qsizetype open = s.indexOf(QLatin1Char('('), i);
            const QString close = QLatin1Char(')') + s.mid(i + 1, open - i - 1) + QLatin1Char('"');
            const qsizetype end = open < 0 ? -1 : s.indexOf(close, open);
            const int startLine = line;
            const QString text = open < 0 || end < 0 ? QString() : s.mid(open + 1, end - open - 1);
            advanceTo(end < 0 ? n : end + close.size());
            tokens.push_back({CppToken::Kind::StringLiteral, startLine, text});
            continue;
        }
        if (quote == QLatin1Char('"') || quote == QLatin1Char('\'')) {
            qsizetype j = i + 1;
            while (j < n && s[j] != quote && s[j] != QLatin1Char('\n'))
                j += s[j] == QLatin1Char('\\') ? 2 : 1;
            const QString text = s.mid(i + 1, j - i - 1);
            const int startLine = line;
            advanceTo(qMin(j + 1, n));
            const CppToken::Kind kind =
                quote == QLatin1Char('"') ? CppToken::Kind::StringLiteral : CppToken::Kind::CharacterLiteral;
            tokens.push_back({kind, startLine, text});
            continue;
        }
        tokens.push_back({CppToken::Kind::Punctuation, line, QString(c)});
        ++i;
    }
    return tokens;
}

// Writes `text` to the file at `path`, making its folders.
inline void writeTreeFile(const QString& path, const QByteArray& text)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath())) << path.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(text), text.size());
}

} // namespace pierlane::testsupport
