#pragma once

// The script reader's length limit, counted in user-perceived characters
// (grapheme clusters), so that an emoji or a letter with its accents counts
// once and a cut never splits one.

#include <QString>

namespace pierlane::ScriptTextLimit {

inline constexpr int characters = 50'000;
// The most combining marks kept in a row, as the stream-safe text format
// bounds them: real text never stacks more on one letter, while a letter
// carrying thousands is one character that pins the text layout.
inline constexpr int marksInARow = 30;

struct StreamSafe {
    QString text;
    // Marks left out past the bound.
    int droppedMarks = 0;
};
// `text` with every run of combining marks cut to marksInARow; the rest of
// the text stays as it is.
StreamSafe streamSafe(const QString& text);

// The number of user-perceived characters of `text`, counting no further
// than `stopAt` (the count then is `stopAt`).
int count(const QString& text, int stopAt = characters + 1);
// The first `limit` user-perceived characters of `text`.
QString prefix(const QString& text, int limit = characters);

// An edit whose result may pass the limit: the edited text and, in it, the
// range of code units the edit inserted.
struct Edit {
    QString text;
    qsizetype insertedAt = 0;
    qsizetype insertedLength = 0;
};

struct LimitedEdit {
    QString text;
    // User-perceived characters of the insertion that were left out.
    int dropped = 0;
};

// The edit kept within `limit`: only the end of what was inserted is left
// out, so the text before and after the insertion point stays whole. When
// the text around the insertion alone passes the limit, its end is cut.
LimitedEdit limit(const Edit& edit, int limit = characters);

} // namespace pierlane::ScriptTextLimit
