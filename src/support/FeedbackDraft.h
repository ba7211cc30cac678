#pragma once

// One feedback message as it would leave the application: the recipient the
// user typed, the message, the website consent and, when the user reviewed
// and approved one, the diagnostic report. It carries the exact texts of the
// mail body and of the exported file, the fixed subject, and the rule that
// decides whether a typed recipient is one acceptable mail address.

#include "support/FeedbackDiagnostics.h"

#include <QString>

#include <optional>

namespace pierlane {

struct FeedbackDraft {
    static inline const QString subject = QStringLiteral("PierLane feedback");
    // The longest message, in characters as the user sees them.
    static constexpr int maximumMessageLength = 12000;

    QString recipient; // already trimmed by the model
    QString message;   // as typed
    bool allowWebsiteUse = false;
    std::optional<FeedbackDiagnosticReport> diagnostic; // a reviewed report only

    // The message trimmed, then the consent lines.
    QString messageBody() const;
    // messageBody() and the line that says whether a report is attached: the
    // text given to the mail program and to the pasteboard.
    QString body() const;
    // The exported file: the recipient and subject header, body() and, with a
    // report, the report's whole text after a separator line.
    QString exportText() const;

    // Whether `text` is one complete mail address. Besides the address rules,
    // one that begins with "-" is refused: a mail program's command line
    // would read it as an option.
    static bool validRecipient(const QString& text);
};

// `text` with Unicode white space and line breaks trimmed from both ends.
QString trimmedFeedbackText(const QString& text);

// How many characters as the user sees them `text` holds (an emoji made of
// several code points is one).
int feedbackCharacterCount(const QString& text);

// `text` cut to its first `count` characters as the user sees them.
QString feedbackCharacterPrefix(const QString& text, int count);

} // namespace pierlane
