/*
 * Exercises json::withinLimits, which scans raw JSON text against a largest nesting depth and a
 * largest item count. The first test walks through small texts on both sides of each bound,
 * including strings full of brackets and text that is not valid JSON. The second builds long
 * inputs to show that either bound alone can refuse a text.
 */
#include "foundation/Json.h"

#include <gtest/gtest.h>

#include <vector>

using namespace pierlane;

namespace {

TEST(JsonLimits, CountsNestingAndItemsOutsideStringsOnly)
{
    struct Case {
        const char* name;
        QByteArray text;
        int maximumDepth;
        qsizetype maximumItems;
        bool within;
    };
    // An item is an opening bracket or brace, or a comma, outside strings. "[1,2,3,4]" has one
    // bracket and three commas, so it passes a limit of 4 and fails 3. Both bounds are inclusive.
    // A true result does not mean that the text is valid JSON, as the unterminated string and the
    // stray closers show.
    const std::vector<Case> cases{
        {"empty", "", 0, 0, true},
        {"a scalar", "42", 0, 0, true},
        {"an object at depth 1", "{\"a\":1}", 1, 1, true},
        {"an object above depth 0", "{\"a\":1}", 0, 10, false},
        {"three deep", "{\"a\":[{\"b\":2}]}", 3, 10, true},
        {"three deep above 2", "{\"a\":[{\"b\":2}]}", 2, 10, false},
        {"siblings do not add depth", "[[],[],[[]]]", 3, 10, true},
        {"siblings at the item limit", "[[],[],[[]]]", 3, 7, true}, // five arrays, two commas
        {"siblings one item over", "[[],[],[[]]]", 3, 6, false},
        {"scalars count by their commas", "[1,2,3,4]", 1, 4, true},
        {"scalars one item over", "[1,2,3,4]", 1, 3, false},
        {"members count by their commas", "{\"a\":1,\"b\":2}", 1, 2, true},
        {"brackets and commas in a string", "{\"a\":\"[[[[,,,,{{{{\"}", 1, 1, true},
        {"an escaped quote keeps the string open", "[\"\\\"[[[[,,\"]", 1, 1, true},
        {"an escaped backslash ends before the quote", "[\"\\\\\",[[]]]", 3, 4, true},
        {"an escaped backslash ends before the quote, too deep", "[\"\\\\\",[[]]]", 2, 10, false},
        {"an unterminated string hides the rest", "[\"[[[[[[", 1, 1, true},
        {"malformed closers are left to the parser", "]]]][", 1, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(json::withinLimits(c.text, c.maximumDepth, c.maximumItems), c.within);
    }
}

TEST(JsonLimits, StopsAtTheFirstBoundPassedWhateverFollows)
{
    // Deep nesting that the parser itself would take (below its own limit).
    const QByteArray deep = QByteArray(200, '[') + QByteArray(200, ']');
    // The 200 opening brackets count both as depth 200 and as 200 items, so lowering either bound
    // to 199 is enough to refuse the text.
    EXPECT_TRUE(json::withinLimits(deep, 200, 1000));
    EXPECT_FALSE(json::withinLimits(deep, 199, 1000));
    EXPECT_FALSE(json::withinLimits(deep, 1000, 199));

    // A prefix past a bound decides, even when garbage follows.
    const QByteArray wide = "[" + QByteArray(100, '0').replace('0', "0,") + "0]" + QByteArray(1000, '\x01');
    // One bracket and a hundred commas make 101 items; the zeros and the trailing control bytes
    // add none.
    EXPECT_TRUE(json::withinLimits(wide, 1, 101));
    EXPECT_FALSE(json::withinLimits(wide, 1, 100));
}

} // namespace
