/*
 * Assembles the feedback texts and checks the recipient's address. The texts build on one another:
 * messageBody holds the message and the website permission, body adds whether diagnostics are
 * attached, and exportText puts the address lines before that and the diagnostics after it. The
 * counting helpers work in graphemes, so an accented letter made of two code points counts as one.
 */
#include "support/FeedbackDraft.h"

#include <QStringList>
#include <QTextBoundaryFinder>

namespace pierlane {

QString trimmedFeedbackText(const QString& text)
{
    // QString::trimmed() takes Unicode white space, line breaks included.
    return text.trimmed();
}

int feedbackCharacterCount(const QString& text)
{
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

QString feedbackCharacterPrefix(const QString& text, int count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    // Stops at a grapheme boundary, so no visible character is cut in half. A count of zero or
    // less gives an empty text, and one beyond the end gives the whole text.
    for (int i = 0; i < count; ++i) {
        const qsizetype next = finder.toNextBoundary();
        if (next == -1)
            return text;
        end = next;
    }
    return text.left(end);
}

QString FeedbackDraft::messageBody() const
{
    return trimmedFeedbackText(message) + QStringLiteral("\n\nAllow my feedback on the PierLane website: ") +
           (allowWebsiteUse ? QStringLiteral("Yes") : QStringLiteral("No")) +
           QStringLiteral(".\nThis permission applies to the feedback message, not diagnostic logs.");
}

QString FeedbackDraft::body() const
{
    return messageBody() + QStringLiteral("\nReviewed diagnostic attachment: ") +
           (diagnostic ? QStringLiteral("Yes") : QStringLiteral("No")) + QLatin1Char('.');
}

QString FeedbackDraft::exportText() const
{
    QString text = QStringLiteral("To: ") + recipient + QStringLiteral("\nSubject: ") + subject +
                   QStringLiteral("\n\n") + body();
    if (diagnostic)
        text += QStringLiteral("\n\n--- Reviewed diagnostics ---\n") + diagnostic->text;
    return text;
}

namespace {

bool allIn(const QString& text, QLatin1StringView allowed)
{
    for (QChar c : text) {
        // The range test must precede the narrowing to char: U+0161 would otherwise be cut to 0x61
        // and pass as "a".
        if (c.unicode() > 0x7f || !allowed.contains(QLatin1Char(char(c.unicode()))))
            return false;
    }
    return true;
}

const QLatin1StringView localScalars("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.!#$%&'*+-/=?^_`{|}~");
const QLatin1StringView labelScalars("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-");

} // namespace

bool FeedbackDraft::validRecipient(const QString& text)
{
    const QString trimmed = trimmedFeedbackText(text);
    if (trimmed.isEmpty() || trimmed.toUtf8().size() > 254)
        return false;
    // Looks at the untrimmed text, because trimming would hide a line break at either end. Blanks
    // around the address are accepted, so a true result describes its trimmed form.
    if (text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')))
        return false;
    const QStringList parts = trimmed.split(QLatin1Char('@'));
    if (parts.size() != 2)
        return false;
    const QString& local = parts.at(0);
    if (local.isEmpty() || local.size() > 64)
        return false;
    if (local.startsWith(QLatin1Char('.')) || local.endsWith(QLatin1Char('.')) || local.contains(QStringLiteral("..")))
        return false;
    if (!allIn(local, localScalars))
        return false;
    // Handed to the mail program as an argument, a leading "-" would read as
    // one of its options.
    if (local.startsWith(QLatin1Char('-')))
        return false;
    // split keeps empty parts, so "a@b..co" yields an empty label and fails in the loop, while
    // "a@localhost" has a single label and fails at once.
    const QStringList labels = parts.at(1).split(QLatin1Char('.'));
    if (labels.size() < 2)
        return false;
    for (const QString& label : labels) {
        if (label.isEmpty() || label.size() > 63 || label.startsWith(QLatin1Char('-')) ||
            label.endsWith(QLatin1Char('-')) || !allIn(label, labelScalars))
            return false;
    }
    return true;
}

} // namespace pierlane
