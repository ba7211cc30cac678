#include "tools/voice/ScriptDocument.h"

namespace pierlane {

// Not available yet: the document keeps its text and finds no words.
ScriptDocument::ScriptDocument(const QString& text) : text(text) {}

QString ScriptDocument::normalize(const QString& token)
{
    return token;
}

} // namespace pierlane
