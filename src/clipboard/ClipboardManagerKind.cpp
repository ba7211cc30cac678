/*
 * Converts the four clip kinds to their stored text and back, and to the word and symbol name used
 * for display. rawValue() is the one place that spells a kind: parsing compares against it and the
 * display word is built from it, so changing a spelling stops records written with the old one
 * from being read.
 */
#include "clipboard/ClipboardManagerKind.h"

namespace pierlane {

QString rawValue(ClipboardManagerKind kind)
{
    switch (kind) {
    case ClipboardManagerKind::text:
        return QStringLiteral("text");
    case ClipboardManagerKind::image:
        return QStringLiteral("image");
    case ClipboardManagerKind::link:
        return QStringLiteral("link");
    case ClipboardManagerKind::file:
        return QStringLiteral("file");
    }
    return {};
}

template <> std::optional<ClipboardManagerKind> fromRawValue<ClipboardManagerKind>(const QString& raw)
{
    // The comparison is exact, so "Image" does not parse as "image".
    for (ClipboardManagerKind kind : allCases<ClipboardManagerKind>()) {
        if (rawValue(kind) == raw)
            return kind;
    }
    return std::nullopt;
}

template <> const std::vector<ClipboardManagerKind>& allCases<ClipboardManagerKind>()
{
    // Parsing walks this list, so a new kind must be added here as well as in rawValue() to be
    // read back.
    static const std::vector<ClipboardManagerKind> cases{ClipboardManagerKind::text, ClipboardManagerKind::image,
                                                         ClipboardManagerKind::link, ClipboardManagerKind::file};
    return cases;
}

QString clipboardManagerKindWord(ClipboardManagerKind kind)
{
    const QString word = rawValue(kind);
    return word.left(1).toUpper() + word.mid(1);
}

QString clipboardManagerKindSymbol(ClipboardManagerKind kind)
{
    switch (kind) {
    case ClipboardManagerKind::text:
        return QStringLiteral("text.alignleft");
    case ClipboardManagerKind::image:
        return QStringLiteral("photo");
    case ClipboardManagerKind::link:
        return QStringLiteral("link");
    case ClipboardManagerKind::file:
        return QStringLiteral("doc");
    }
    return {};
}

} // namespace pierlane
