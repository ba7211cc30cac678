#pragma once

// Raw-value conversion and case lists of the project's enumerations: one
// explicit specialisation per enumeration beside its declaration, plus an
// overloaded free `QString rawValue(E)`.

#include <QString>

#include <optional>
#include <vector>

namespace pierlane {

template <typename E> std::optional<E> fromRawValue(const QString& raw);
template <typename E> const std::vector<E>& allCases();

// The case whose `rawValue` is `raw`, found among allCases<E>(), for the
// specialisations of fromRawValue that match raw values exactly.
template <typename E> std::optional<E> caseWithRawValue(const QString& raw)
{
    for (E e : allCases<E>()) {
        if (rawValue(e) == raw)
            return e;
    }
    return std::nullopt;
}

} // namespace pierlane
