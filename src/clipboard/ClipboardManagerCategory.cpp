/*
 * Gives each history filter its title, clip kind and symbol, and finds the filter for a title.
 * Parsing walks allCases and compares with rawValue, so each title is written only once. The
 * filter `all` has no kind, and categoryAdmits takes that empty value as no restriction.
 */
#include "clipboard/ClipboardManagerCategory.h"

namespace pierlane {

QString rawValue(ClipboardManagerCategory category)
{
    // Without a default label, compilers can warn when a new enumerator is not handled. The return
    // after the switch serves values outside the enumeration.
    switch (category) {
    case ClipboardManagerCategory::all:
        // The title differs from the enumerator's name: "History" parses to `all`, while "All"
        // parses to nothing.
        return QStringLiteral("History");
    case ClipboardManagerCategory::text:
        return QStringLiteral("Text");
    case ClipboardManagerCategory::image:
        return QStringLiteral("Images");
    case ClipboardManagerCategory::link:
        return QStringLiteral("Links");
    case ClipboardManagerCategory::file:
        return QStringLiteral("Files");
    }
    return {};
}

template <> std::optional<ClipboardManagerCategory> fromRawValue<ClipboardManagerCategory>(const QString& raw)
{
    // Titles compare exactly: the lower-case forms of the accessibility
    // identifiers are no categories.
    for (ClipboardManagerCategory category : allCases<ClipboardManagerCategory>()) {
        if (rawValue(category) == raw)
            return category;
    }
    return std::nullopt;
}

template <> const std::vector<ClipboardManagerCategory>& allCases<ClipboardManagerCategory>()
{
    // A category missing from this list would still compile, but its title could no longer be
    // parsed. The static makes the returned reference last beyond the call.
    static const std::vector<ClipboardManagerCategory> cases{
        ClipboardManagerCategory::all, ClipboardManagerCategory::text, ClipboardManagerCategory::image,
        ClipboardManagerCategory::link, ClipboardManagerCategory::file};
    return cases;
}

std::optional<ClipboardManagerKind> categoryKind(ClipboardManagerCategory category)
{
    switch (category) {
    case ClipboardManagerCategory::all:
        return std::nullopt;
    case ClipboardManagerCategory::text:
        return ClipboardManagerKind::text;
    case ClipboardManagerCategory::image:
        return ClipboardManagerKind::image;
    case ClipboardManagerCategory::link:
        return ClipboardManagerKind::link;
    case ClipboardManagerCategory::file:
        return ClipboardManagerKind::file;
    }
    return std::nullopt;
}

bool categoryAdmits(ClipboardManagerCategory category, ClipboardManagerKind clipKind)
{
    const std::optional<ClipboardManagerKind> admitted = categoryKind(category);
    // For `link`, a text clip gives false and a link clip true; the empty value must be tested
    // before it is dereferenced.
    return !admitted || *admitted == clipKind;
}

QString categorySymbol(ClipboardManagerCategory category)
{
    switch (category) {
    case ClipboardManagerCategory::all:
        return {};
    case ClipboardManagerCategory::text:
        return QStringLiteral("text.alignleft");
    case ClipboardManagerCategory::image:
        return QStringLiteral("photo");
    case ClipboardManagerCategory::link:
        return QStringLiteral("link");
    case ClipboardManagerCategory::file:
        return QStringLiteral("doc");
    }
    return {};
}

} // namespace pierlane
