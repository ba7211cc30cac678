/*
 * Tests KeyboardResultSelection, which remembers the highlighted entry of a result list by its id
 * and not by its position. The current list is handed in with each call: move steps through it and
 * reconcile drops an id that it no longer holds. Tables cover both calls with strings, and a last
 * test runs a sequence on one object with QUuid ids in a std::vector.
 */
#include "foundation/KeyboardResultSelection.h"

#include <QList>
#include <QUuid>

#include <gtest/gtest.h>

#include <climits>
#include <vector>

using namespace pierlane;

namespace {

using Selection = KeyboardResultSelection<QString>;
const QList<QString> abc = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};

// Wraps a literal in an optional, so that table rows can hold either an id or std::nullopt.
std::optional<QString> text(const char* value)
{
    return QString::fromLatin1(value);
}

} // namespace

TEST(KeyboardResultSelection, Move)
{
    struct Case {
        const char* name;
        std::optional<QString> start;
        long long step;
        QList<QString> ids;
        std::optional<QString> expected;
    };
    // An id cannot tell the two "a" entries apart, so a move counts from index 0: one step down
    // reaches "b", not the "c" that follows the second "a".
    const QList<QString> duplicates = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("a"),
                                       QStringLiteral("c")};
    // With a usable selection the target index is clamped to the list: from "c" at index 2, a step
    // of -7 ends at index 0. The extreme steps would overflow if they were simply added to the
    // index. With no selection, or one that is not in the list, the size of the step does not
    // matter: a negative step takes the last entry, zero or a positive one the first.
    const std::vector<Case> cases = {
        {"down from the middle", text("b"), 1, abc, text("c")},
        {"up from the middle", text("b"), -1, abc, text("a")},
        {"down on the last stays", text("c"), 1, abc, text("c")},
        {"up on the first stays", text("a"), -1, abc, text("a")},
        {"a long jump clamps, never wraps", text("a"), 5, abc, text("c")},
        {"a long jump up clamps", text("c"), -7, abc, text("a")},
        {"the largest steps clamp without overflow", text("b"), LLONG_MAX, abc, text("c")},
        {"the smallest steps clamp without overflow", text("b"), LLONG_MIN, abc, text("a")},
        {"zero keeps the selection", text("b"), 0, abc, text("b")},
        {"up with nothing selected takes the last", std::nullopt, -1, abc, text("c")},
        {"down with nothing selected takes the first", std::nullopt, 1, abc, text("a")},
        {"zero with nothing selected takes the first", std::nullopt, 0, abc, text("a")},
        {"a vanished selection moving up takes the last", text("x"), -1, abc, text("c")},
        {"a vanished selection moving down takes the first", text("x"), 1, abc, text("a")},
        {"an empty list clears", text("a"), 1, {}, std::nullopt},
        {"an empty list stays clear", std::nullopt, -1, {}, std::nullopt},
        {"duplicates: moves from the first occurrence", text("a"), 1, duplicates, text("b")},
        {"duplicates: up from the first occurrence stays", text("a"), -1, duplicates, text("a")},
        {"one entry", text("a"), 1, {QStringLiteral("a")}, text("a")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh object for each row keeps one row's result from becoming the next row's start.
        Selection selection;
        selection.id = c.start;
        selection.move(c.step, c.ids);
        EXPECT_EQ(selection.id, c.expected);
    }
}

// Unlike move, reconcile never picks a replacement: a vanished id becomes no selection instead of
// jumping to the first or last entry.
TEST(KeyboardResultSelection, Reconcile)
{
    struct Case {
        const char* name;
        std::optional<QString> start;
        QList<QString> ids;
        std::optional<QString> expected;
    };
    const std::vector<Case> cases = {
        {"keeps a listed selection", text("b"), abc, text("b")},
        {"clears one that disappeared", text("x"), abc, std::nullopt},
        {"clears in an empty list", text("a"), {}, std::nullopt},
        {"an empty selection stays empty", std::nullopt, abc, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Selection selection;
        selection.id = c.start;
        selection.reconcile(c.ids);
        EXPECT_EQ(selection.id, c.expected);
    }
}

TEST(KeyboardResultSelection, UuidsInAVectorAndTheFilterReset)
{
    const std::vector<QUuid> ids = {QUuid::createUuid(), QUuid::createUuid()};
    KeyboardResultSelection<QUuid> selection;
    EXPECT_FALSE(selection.id.has_value()); // starts with nothing highlighted
    selection.move(1, ids);
    // The first move only highlights ids[0], because nothing was selected; it takes this second
    // one to reach ids[1].
    selection.move(1, ids);
    EXPECT_EQ(selection.id, ids[1]);

    // After the filter changes, the list views clear the selection and move
    // down, which highlights the first result or nothing.
    selection.id.reset();
    selection.move(1, ids);
    EXPECT_EQ(selection.id, ids[0]);
    selection.id.reset();
    selection.move(1, std::vector<QUuid>{});
    EXPECT_FALSE(selection.id.has_value());

    // This object gets its id directly, while the other has been through moves and resets. They
    // must still compare equal, so a selection's past must not count in the comparison.
    KeyboardResultSelection<QUuid> other;
    other.id = ids[0];
    selection.id = ids[0];
    EXPECT_EQ(selection, other);
}
