/*
 * Feeds hand-built logs, one JSON object per line, to TokenUsageLogParser and checks the snapshot
 * it gives back. Codex lines carry running totals, so the newest totals replace the ones before;
 * Claude lines carry the usage of one message, so figures are merged by message id and then
 * summed. The helpers at the top write lines of both kinds, and parse() runs a finished log
 * through a fresh parser in a single append. Tests about chunks, limits or buffers drive a parser
 * themselves and look at the snapshot between appends. No parser outlives its test, so the tests
 * can run in any order.
 */
#include "agents/TokenUsageLogParser.h"

#include "agents/TokenUsageTestValues.h"

#include <gtest/gtest.h>

#include <string>

using namespace pierlane;
using namespace pierlane::tokenUsageTest;

namespace {


// Ends every entry with a newline, the last one too, because the parser only counts a line once
// its newline has arrived. An empty entry becomes an empty line. A test that wants an unfinished
// last line adds it after the result of this call.
std::string lines(std::initializer_list<std::string> list)
{
    std::string text;
    for (const std::string& line : list)
        text += line + "\n";
    return text;
}

// Writes a Codex token_count event. The total is passed in and not worked out from input and
// output, so a test can set it freely. A null time leaves the timestamp member out altogether. The
// extra text lands inside total_token_usage, right behind total_tokens, so it has to begin with a
// comma. The four closing braces end total_token_usage, info, payload and the line itself.
std::string codexTotals(const char* time, qint64 input, qint64 output, qint64 total, const std::string& extra = {})
{
    std::string line = R"({"type":"event_msg",)";
    if (time)
        line += std::string(R"("timestamp":")") + time + R"(",)";
    line += R"("payload":{"type":"token_count","info":{"total_token_usage":{"input_tokens":)" + std::to_string(input)
            + R"(,"output_tokens":)" + std::to_string(output) + R"(,"total_tokens":)" + std::to_string(total) + extra
            + "}}}}";
    return line;
}

// Writes a Claude assistant line around a usage object given as raw JSON. The extra text goes into
// the outermost object, between sessionId and message, so it has to end with a comma. Nothing is
// escaped: an id, session or extra text that holds a quote or backslash changes the JSON itself,
// which some tests make use of.
std::string claudeMessage(const char* time, const char* id, const std::string& usage, const char* session = "s1",
                          const std::string& extra = {})
{
    std::string line = R"({"type":"assistant",)";
    if (time)
        line += std::string(R"("timestamp":")") + time + R"(",)";
    line += std::string(R"("sessionId":")") + session + R"(",)" + extra + R"("message":{"id":")" + id
            + R"(","role":"assistant","usage":)" + usage + "}}";
    return line;
}

// Gives the whole log in one append. A log whose last line has no newline leaves that line pending
// in the snapshot, so callers passing a single line add the newline themselves.
TokenUsageSnapshot parse(TokenUsageProvider provider, const std::string& log, qint64 maximumMessages = 4096,
                         qint64 maximumLineBytes = TokenUsageLogParser::standardMaximumLineBytes)
{
    // The constructor takes the line limit before the message limit, the other way round from this
    // helper. Both are qint64, so swapping them would compile without complaint.
    TokenUsageLogParser parser(provider, maximumLineBytes, maximumMessages);
    parser.append(log);
    return parser.snapshot();
}

} // namespace

// Codex totals are cumulative, so the snapshot shows the last event and not the sum of all three.
// The trend holds growth between events instead: the first event only sets the baseline of 100,
// the repeat adds 0, and the third adds 250 - 100 = 150 to the hour that starts at 10:00.
TEST(TokenUsageLogParser, CodexKeepsTheLatestCumulativeTotals)
{
    const std::string log = lines({
        R"({"type":"session_meta","payload":{"id":"codex-1","cwd":"/w"}})",
        codexTotals("2026-03-01T10:00:00Z", 80, 20, 100),
        codexTotals("2026-03-01T10:10:00Z", 80, 20, 100), // the same totals again
        codexTotals("2026-03-01T10:20:00.5Z", 200, 50, 250, R"(,"cached_input_tokens":30,"reasoning_output_tokens":7)"),
    });
    const TokenUsageSnapshot snapshot = parse(TokenUsageProvider::codex, log);
    // Counts are written in the order input, output, cache read, cache creation, reasoning, total.
    // Here none stands for a figure the log did not give, which is not the same as 0: Codex
    // reports no cache creation.
    EXPECT_EQ(snapshot.counts, (Counts{200, 50, 30, none, 7, 250}));
    EXPECT_EQ(snapshot.sessionID, QStringLiteral("codex-1"));
    ASSERT_EQ(snapshot.hourly.size(), 1u);
    EXPECT_EQ(snapshot.hourly[0], (TokenUsageTrendPoint{utc("2026-03-01T10:00:00Z"), 150}));
    // The time keeps its fraction of a second, so 20.5 seconds' worth of precision is not rounded
    // away; only the trend cuts times down to the hour.
    EXPECT_EQ(snapshot.usageUpdatedAt, utc("2026-03-01T10:20:00.500Z"));
    EXPECT_EQ(snapshot.counterResets, 0);
    EXPECT_EQ(snapshot.skippedLines, 0);
    EXPECT_FALSE(snapshot.partialLine);

    // The repeated event leaves the time of the first one.
    const TokenUsageSnapshot two = parse(TokenUsageProvider::codex,
                                         lines({codexTotals("2026-03-01T10:00:00Z", 80, 20, 100),
                                                codexTotals("2026-03-01T10:10:00Z", 80, 20, 100)}));
    EXPECT_EQ(two.usageUpdatedAt, utc("2026-03-01T10:00:00Z"));
    EXPECT_TRUE(two.hourly.empty()); // the first totals are the baseline
}

// Totals that fall from 250 to 40 mean the counter began again. The 40 becomes the new baseline
// and adds nothing to the trend, so there is no entry for 10:00. The next event adds 65 - 40 = 25
// to 11:00. The counts follow the newest event and do not add up the figures from before and after
// the fall.
TEST(TokenUsageLogParser, CodexFallingTotalsCountAReset)
{
    const TokenUsageSnapshot snapshot =
        parse(TokenUsageProvider::codex, lines({
                                             codexTotals("2026-03-01T10:00:00Z", 200, 50, 250),
                                             codexTotals("2026-03-01T10:05:00Z", 30, 10, 40),
                                             codexTotals("2026-03-01T11:05:00Z", 50, 15, 65),
                                         }));
    EXPECT_EQ(snapshot.counterResets, 1);
    EXPECT_EQ(snapshot.counts, (Counts{50, 15, none, none, none, 65}));
    ASSERT_EQ(snapshot.hourly.size(), 1u);
    EXPECT_EQ(snapshot.hourly[0], (TokenUsageTrendPoint{utc("2026-03-01T11:00:00Z"), 25}));
}

// The id member wins over session_id, and a null id counts as absent, so session_id steps in. An
// empty id gives no session at all. The length limit is inclusive: 512 characters are kept whole,
// while 513 give no id and not a shortened one.
TEST(TokenUsageLogParser, CodexSessionIdFallsBackToSessionIdMember)
{
    const std::vector<std::pair<std::string, std::optional<QString>>> cases{
        {R"({"type":"session_meta","payload":{"id":"a","session_id":"b"}})", QStringLiteral("a")},
        {R"({"type":"session_meta","payload":{"id":null,"session_id":"b"}})", QStringLiteral("b")},
        {R"({"type":"session_meta","payload":{"id":""}})", std::nullopt},
        {R"({"type":"session_meta","payload":{"id":")" + std::string(513, 'x') + R"("}})", std::nullopt},
        {R"({"type":"session_meta","payload":{"id":")" + std::string(512, 'x') + R"("}})", QString(512, u'x')},
    };
    for (const auto& [line, expected] : cases) {
        // Cut to 80 characters so that a failure in the long-id cases does not fill the output.
        SCOPED_TRACE(line.substr(0, 80));
        EXPECT_EQ(parse(TokenUsageProvider::codex, line + "\n").sessionID, expected);
    }
}

// The same message is logged several times while its output grows. Each report replaces the
// earlier one with the same id, so the result is 10 and 9, not 40 and 23. The trend gets only the
// growth, which is why its sum matches the total of 19.
TEST(TokenUsageLogParser, ClaudeCountsEachMessageOnce)
{
    const std::string log = lines({
        claudeMessage("2026-03-01T10:00:00Z", "m1", R"({"input_tokens":10,"output_tokens":1})"),
        claudeMessage("2026-03-01T10:01:00Z", "m1", R"({"input_tokens":10,"output_tokens":4})"),
        claudeMessage("2026-03-01T10:02:00Z", "m1", R"({"input_tokens":10,"output_tokens":9})"),
        claudeMessage("2026-03-01T10:03:00Z", "m1", R"({"input_tokens":10,"output_tokens":9})"),
    });
    const TokenUsageSnapshot snapshot = parse(TokenUsageProvider::claude, log);
    EXPECT_EQ(snapshot.counts, (Counts{10, 9, none, none, none, 19}));
    ASSERT_EQ(snapshot.hourly.size(), 1u);
    EXPECT_EQ(snapshot.hourly[0].tokens, 19); // 11, then +3, then +5
    // The fourth, identical line changes nothing, not even the time.
    EXPECT_EQ(snapshot.usageUpdatedAt, utc("2026-03-01T10:02:00Z"));
    EXPECT_EQ(snapshot.sessionID, QStringLiteral("s1"));
}

// For Claude the cache tokens are part of the input: 10 + 200 + 50 = 260. The total is worked out
// as 260 + 5 = 265, and the total_tokens given in the line is passed over, as is the reasoning
// figure. The two raw strings are joined by the compiler into one usage object.
TEST(TokenUsageLogParser, ClaudeUsageFields)
{
    const TokenUsageSnapshot snapshot = parse(
        TokenUsageProvider::claude,
        lines({claudeMessage("2026-03-01T10:00:00Z", "m1",
                             R"({"input_tokens":10,"cache_read_input_tokens":200,"cache_creation_input_tokens":50,)"
                             R"("output_tokens":5,"total_tokens":999999,"reasoning_output_tokens":3})")}));
    EXPECT_EQ(snapshot.counts, (Counts{260, 5, 200, 50, none, 265}));
}

// A cache figure is shown only when every counted message reports it, since a partial sum would
// look like a complete one. The input still includes whatever cache tokens are known.
TEST(TokenUsageLogParser, ClaudeCacheFiguresNeedEveryMessage)
{
    const std::string withCache = R"({"input_tokens":1,"output_tokens":1,"cache_read_input_tokens":4,"cache_creation_input_tokens":2})";
    const std::string withoutRead = R"({"input_tokens":1,"output_tokens":1,"cache_creation_input_tokens":2})";
    TokenUsageLogParser parser(TokenUsageProvider::claude, TokenUsageLogParser::standardMaximumLineBytes, 4096);
    parser.append(lines({claudeMessage("2026-03-01T10:00:00Z", "a", withCache),
                         claudeMessage("2026-03-01T10:00:01Z", "b", withoutRead)}));
    // Message a gives 1 + 4 + 2 = 7 input tokens and message b gives 1 + 2 = 3, together 10. Cache
    // creation is known for both, 2 + 2 = 4, but the read figure is missing from b, so it is none
    // and not 4.
    EXPECT_EQ(parser.snapshot().counts, (Counts{10, 2, none, 4, none, 12}));
    // Reported again with the figure, the message completes the cache figure.
    parser.append(lines({claudeMessage("2026-03-01T10:00:02Z", "b", withCache)}));
    // The new report for b replaces the old one and raises its input from 3 to 7, so the input
    // becomes 14 and the cache reads 4 + 4 = 8.
    EXPECT_EQ(parser.snapshot().counts, (Counts{14, 2, 8, 4, none, 16}));
}

// Separates two ways in which a line adds no usage. A well-formed line that does not concern usage
// is passed over silently, with skipped at 0. A line that is not valid JSON, or has a member of
// the wrong type or out of range, adds one to skippedLines. Changing a case from one group to the
// other changes what the snapshot reports as damaged.
TEST(TokenUsageLogParser, ClaudeLinesThatAreNotCounted)
{
    const std::string usage = R"({"input_tokens":10,"output_tokens":1})";
    struct Case {
        const char* name;
        std::string line;
        qint64 skipped;
    };
    // Every case runs in a parser of its own, so skipped is the full count for that line. An
    // unusable message id, empty or of 513 bytes, is no damage, but a bad number is, even in a key
    // that Claude's figures do not use. A number has to be written as a whole number: 1.0 is
    // refused although its value is 1.
    const std::vector<Case> cases{
        {"sidechain", claudeMessage("2026-03-01T10:00:00Z", "m", usage, "s1", R"("isSidechain":true,)"), 0},
        {"user role", R"({"type":"assistant","message":{"id":"m","role":"user","usage":{"input_tokens":1,"output_tokens":1}}})", 0},
        {"no usage", R"({"type":"assistant","message":{"id":"m","role":"assistant"}})", 0},
        {"no message", R"({"type":"assistant","sessionId":"s"})", 0},
        {"empty id", claudeMessage("2026-03-01T10:00:00Z", "", usage), 0},
        {"id of 513 bytes", claudeMessage("2026-03-01T10:00:00Z", std::string(513, 'i').c_str(), usage), 0},
        {"other type", R"({"type":"user","message":{"id":"m","role":"assistant","usage":{"input_tokens":1,"output_tokens":1}}})", 0},
        {"no type", R"({"message":{"id":"m","role":"assistant","usage":{"input_tokens":1,"output_tokens":1}}})", 0},
        {"required key missing", claudeMessage("2026-03-01T10:00:00Z", "m", R"({"input_tokens":10})"), 1},
        {"value above the limit", claudeMessage("2026-03-01T10:00:00Z", "m", R"({"input_tokens":1000000000001,"output_tokens":1})"), 1},
        {"negative value in an unused key", claudeMessage("2026-03-01T10:00:00Z", "m", R"({"input_tokens":1,"output_tokens":1,"cached_input_tokens":-1})"), 1},
        {"value past 64 bits", claudeMessage("2026-03-01T10:00:00Z", "m", R"({"input_tokens":9223372036854775808,"output_tokens":1})"), 1},
        {"fractional value", claudeMessage("2026-03-01T10:00:00Z", "m", R"({"input_tokens":1.0,"output_tokens":1})"), 1},
        {"string value", claudeMessage("2026-03-01T10:00:00Z", "m", R"({"input_tokens":"1","output_tokens":1})"), 1},
        {"sidechain of the wrong type", claudeMessage("2026-03-01T10:00:00Z", "m", usage, "s1", R"("isSidechain":"no",)"), 1},
        {"session id of the wrong type", R"({"type":"assistant","sessionId":7,"message":{"id":"m","role":"assistant","usage":{"input_tokens":1,"output_tokens":1}}})", 1},
        {"message not an object", R"({"type":"assistant","message":[1]})", 1},
        {"timestamp a number", R"({"type":"assistant","timestamp":5,"message":{"id":"m","role":"assistant","usage":{"input_tokens":1,"output_tokens":1}}})", 1},
        {"type not a string", R"({"type":1})", 1},
        {"not an object", R"([{"type":"assistant"}])", 1},
        {"garbled", R"({"type":"assistant",)", 1},
        {"trailing bytes", R"({"type":"assistant"} {})", 1},
        {"not JSON", "hello", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TokenUsageSnapshot snapshot = parse(TokenUsageProvider::claude, c.line + "\n");
        EXPECT_EQ(snapshot.counts, std::nullopt);
        EXPECT_EQ(snapshot.skippedLines, c.skipped);
    }

    // Null is absent: a null sidechain flag is not true, and the line counts.
    const TokenUsageSnapshot nullFlag = parse(
        TokenUsageProvider::claude,
        claudeMessage("2026-03-01T10:00:00Z", "m", R"({"input_tokens":1,"output_tokens":1,"total_tokens":null})", "s1",
                      R"("isSidechain":null,"unknown":{"deep":[1,{"x":"y"}]},)")
            + "\n");
    // The null total_tokens does not spoil the line either, and the unknown member is passed over
    // with everything nested in it. The total is 1 + 1 = 2.
    EXPECT_EQ(nullFlag.counts, (Counts{1, 1, none, none, none, 2}));
}

// Codex needs total_tokens in the line, where Claude's total is summed from the parts, so leaving
// it out makes the line a skipped one. A null info or an info without total_token_usage is normal
// and costs nothing. The assistant line has a message of the wrong type, yet is not counted as
// skipped, because for Codex that kind of line is not examined; the Claude test above counts a
// similar one.
TEST(TokenUsageLogParser, CodexLinesThatAreNotCounted)
{
    struct Case {
        const char* name;
        std::string line;
        qint64 skipped;
    };
    const std::vector<Case> cases{
        {"no info", R"({"type":"event_msg","payload":{"type":"token_count","info":null}})", 0},
        {"no totals", R"({"type":"event_msg","payload":{"type":"token_count","info":{"last_token_usage":{}}}})", 0},
        {"other payload", R"({"type":"event_msg","payload":{"type":"agent_message","message":"hi"}})", 0},
        {"claude's cache keys are not read",
         codexTotals("2026-03-01T10:00:00Z", 1, 1, 2, R"(,"cache_read_input_tokens":"x")"), 1},
        {"total missing",
         R"({"type":"event_msg","payload":{"type":"token_count","info":{"total_token_usage":{"input_tokens":1,"output_tokens":1}}}})", 1},
        {"payload of the wrong type", R"({"type":"event_msg","payload":"token_count"})", 1},
        {"payload id of the wrong type", R"({"type":"session_meta","payload":{"id":5}})", 1},
        {"info of the wrong type", R"({"type":"event_msg","payload":{"type":"token_count","info":[]}})", 1},
        {"out of range", codexTotals("2026-03-01T10:00:00Z", 1000000000001, 1, 2), 1},
        {"assistant lines are Claude's", R"({"type":"assistant","message":5})", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TokenUsageSnapshot snapshot = parse(TokenUsageProvider::codex, c.line + "\n");
        EXPECT_EQ(snapshot.counts, std::nullopt);
        EXPECT_EQ(snapshot.skippedLines, c.skipped);
    }
}

// When the session id changes, the counts, trend and recorded cost of the old session are dropped
// and one counter reset is noted. Without this the 15 tokens of s1 would be added to the 4 of s2.
TEST(TokenUsageLogParser, ANewSessionStartsTheFiguresOver)
{
    const std::string usage = R"({"input_tokens":10,"output_tokens":5})";
    const TokenUsageSnapshot snapshot = parse(
        TokenUsageProvider::claude,
        lines({claudeMessage("2026-03-01T10:00:00Z", "m1", usage, "s1"), "garbage",
               R"({"type":"result","session_id":"s1","total_cost_usd":0.25})",
               claudeMessage("2026-03-01T11:30:00Z", "m2", R"({"input_tokens":3,"output_tokens":1})", "s2")}));
    EXPECT_EQ(snapshot.counts, (Counts{3, 1, none, none, none, 4}));
    EXPECT_EQ(snapshot.counterResets, 1);
    // The garbage line came while s1 was current, so this shows that the number of skipped lines
    // carries on across the change of session.
    EXPECT_EQ(snapshot.skippedLines, 1);
    // The 0.25 belonged to s1 and must not be shown as the cost of s2.
    EXPECT_EQ(snapshot.recordedCostUSD, std::nullopt);
    EXPECT_EQ(snapshot.sessionID, QStringLiteral("s2"));
    ASSERT_EQ(snapshot.hourly.size(), 1u);
    EXPECT_EQ(snapshot.hourly[0], (TokenUsageTrendPoint{utc("2026-03-01T11:00:00Z"), 4}));
    EXPECT_EQ(snapshot.usageUpdatedAt, utc("2026-03-01T11:30:00Z"));
}

// The cost is a decimal, compared as text so that no digit can get lost: the first case has 19
// digits after the point, more than a double can hold. A newer usable cost replaces the earlier
// one and is not added to it, while one that is out of range leaves the earlier one standing, so 2
// followed by 1000000001 stays 2.
TEST(TokenUsageLogParser, RecordedCost)
{
    struct Case {
        const char* name;
        std::vector<std::string> results;
        // Holds no value where the snapshot should carry no cost. That differs from "0", which is
        // a recorded cost of zero.
        std::optional<const char*> expected;
    };
    const std::vector<Case> cases{
        {"kept exactly", {R"({"type":"result","total_cost_usd":0.1234567890123456789})"}, "0.1234567890123456789"},
        {"a later one replaces", {R"({"type":"result","total_cost_usd":1.5})", R"({"type":"result","total_cost_usd":0.5})"}, "0.5"},
        {"the limit itself", {R"({"type":"result","total_cost_usd":1e9})"}, "1000000000"},
        {"above the limit is ignored", {R"({"type":"result","total_cost_usd":2})", R"({"type":"result","total_cost_usd":1000000001})"}, "2"},
        {"negative is ignored", {R"({"type":"result","total_cost_usd":-0.01})"}, std::nullopt},
        {"a string is ignored", {R"({"type":"result","total_cost_usd":"1"})"}, std::nullopt},
        {"null", {R"({"type":"result","total_cost_usd":null})"}, std::nullopt},
        {"zero", {R"({"type":"result","total_cost_usd":0})"}, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string log;
        for (const std::string& line : c.results)
            log += line + "\n";
        const TokenUsageSnapshot snapshot = parse(TokenUsageProvider::claude, log);
        // An ASSERT leaves the test when the two differ, so expected is only dereferenced below
        // when it holds a value.
        ASSERT_EQ(snapshot.recordedCostUSD.has_value(), c.expected.has_value());
        if (snapshot.recordedCostUSD) {
            EXPECT_EQ(snapshot.recordedCostUSD->toString(), QString::fromLatin1(*c.expected));
        }
        EXPECT_EQ(snapshot.skippedLines, 0); // result lines are never counted as skipped
    }
    // Codex logs carry no cost.
    EXPECT_EQ(parse(TokenUsageProvider::codex, R"({"type":"result","total_cost_usd":1})" "\n").recordedCostUSD,
              std::nullopt);
}

// A missing timestamp or one that cannot be read does not stop the figures from counting: the
// totals still move from 2 to 10 to 12. The growth has no hour to go to, so the trend stays empty.
TEST(TokenUsageLogParser, TimestampsOnlyDateTheTrend)
{
    const TokenUsageSnapshot snapshot =
        parse(TokenUsageProvider::codex, lines({codexTotals("2026-03-01T10:00:00Z", 1, 1, 2),
                                                codexTotals(nullptr, 5, 5, 10), codexTotals("soon", 6, 6, 12)}));
    EXPECT_EQ(snapshot.counts, (Counts{6, 6, none, none, none, 12}));
    EXPECT_TRUE(snapshot.hourly.empty());
    // The time belongs to the newest change of the figures. As that change has no usable time, the
    // 10:00 of the first event is not kept in its place.
    EXPECT_EQ(snapshot.usageUpdatedAt, std::nullopt);
}

// Writes one message of one token into each of 49 hours in a row, from midnight on 1 March to
// midnight on 3 March. The last one pushes out the first, so 48 remain, starting at 01:00. The
// limit concerns the trend alone; the counts keep every message.
TEST(TokenUsageLogParser, TheTrendKeepsTheNewest48Hours)
{
    std::vector<std::string> log;
    QDateTime hour = utc("2026-03-01T00:00:00Z");
    for (int i = 0; i < 49; ++i) {
        const std::string time = hour.addSecs(3600 * i).toString(Qt::ISODate).toStdString();
        // Each hour gets an id of its own, since equal ids would be merged into a single message.
        log.push_back(claudeMessage(time.c_str(), ("m" + std::to_string(i)).c_str(),
                                    R"({"input_tokens":1,"output_tokens":0})"));
    }
    TokenUsageLogParser parser(TokenUsageProvider::claude, TokenUsageLogParser::standardMaximumLineBytes, 4096);
    for (const std::string& line : log)
        parser.append(line + "\n");
    ASSERT_EQ(parser.snapshot().hourly.size(), 48u);
    EXPECT_EQ(parser.snapshot().hourly.front().date, utc("2026-03-01T01:00:00Z"));
    EXPECT_EQ(parser.snapshot().hourly.back().date, utc("2026-03-03T00:00:00Z"));

    // An hour older than all 48 is dropped at once; a held hour adds up.
    parser.append(claudeMessage("2026-02-27T00:00:00Z", "old", R"({"input_tokens":7,"output_tokens":0})") + "\n");
    parser.append(claudeMessage("2026-03-02T05:59:59Z", "held", R"({"input_tokens":7,"output_tokens":0})") + "\n");
    ASSERT_EQ(parser.snapshot().hourly.size(), 48u);
    EXPECT_EQ(parser.snapshot().hourly.front().date, utc("2026-03-01T01:00:00Z"));
    // The trend starts at 01:00 on 1 March, so index 28 is 28 hours later, 05:00 on 2 March. The
    // value is the one token already there plus the 7 of the late message.
    EXPECT_EQ(parser.snapshot().hourly[28], (TokenUsageTrendPoint{utc("2026-03-02T05:00:00Z"), 8}));
    // The 49 hourly tokens and both late messages of 7 make 63. The message that was too old for
    // the trend is in here all the same.
    EXPECT_EQ(parser.snapshot().counts->total, 49 + 14);
}

// With room for two messages, a and b are taken and give 2 + 2 = 4. The third id finds the table
// full, so its 101 tokens are left out and limited tells that the figures are incomplete.
TEST(TokenUsageLogParser, TheMessageTableIsBounded)
{
    TokenUsageLogParser parser(TokenUsageProvider::claude, TokenUsageLogParser::standardMaximumLineBytes, 2);
    parser.append(lines({claudeMessage("2026-03-01T10:00:00Z", "a", R"({"input_tokens":1,"output_tokens":1})"),
                         claudeMessage("2026-03-01T10:00:00Z", "b", R"({"input_tokens":1,"output_tokens":1})"),
                         claudeMessage("2026-03-01T10:00:00Z", "c", R"({"input_tokens":100,"output_tokens":1})")}));
    EXPECT_TRUE(parser.snapshot().limited);
    EXPECT_EQ(parser.snapshot().counts->total, 4);
    // A known id is still merged.
    parser.append(claudeMessage("2026-03-01T10:00:00Z", "a", R"({"input_tokens":1,"output_tokens":6})") + "\n");
    // The output of a rises from 1 to 6, so the total rises by 5, from 4 to 9. A full table turns
    // away new ids only.
    EXPECT_EQ(parser.snapshot().counts->total, 9);
}

// A line may be cut anywhere between two appends. The parser holds the unfinished part, reports it
// through partialLine and counts nothing from it until the newline arrives. An empty append
// neither ends the pending line nor drops it.
TEST(TokenUsageLogParser, LinesAcrossChunks)
{
    const std::string line = codexTotals("2026-03-01T10:00:00Z", 1, 1, 2);
    TokenUsageLogParser parser(TokenUsageProvider::codex, TokenUsageLogParser::standardMaximumLineBytes, 4096);
    parser.append(line.substr(0, 20));
    EXPECT_TRUE(parser.snapshot().partialLine);
    EXPECT_EQ(parser.snapshot().counts, std::nullopt);
    parser.append(std::string_view());
    EXPECT_TRUE(parser.snapshot().partialLine);
    parser.append(line.substr(20) + "\n");
    EXPECT_FALSE(parser.snapshot().partialLine);
    EXPECT_EQ(parser.snapshot().counts, (Counts{1, 1, none, none, none, 2}));

    // Any split of a log gives the figures of the whole.
    const std::string log = lines({
        R"({"type":"session_meta","payload":{"id":"x"}})", "", "{bad",
        codexTotals("2026-03-01T10:00:00Z", 10, 1, 11), "\r",
        codexTotals("2026-03-01T10:30:00Z", 20, 2, 22) + "\r",
        codexTotals("2026-03-01T11:30:00Z", 25, 3, 28),
    }) + codexTotals("2026-03-01T12:00:00Z", 99, 9, 108);
    const TokenUsageSnapshot whole = parse(TokenUsageProvider::codex, log);
    // The last line, with a total of 108, has no newline and so does not count yet. The figures
    // stay at those of the event before it.
    EXPECT_EQ(whole.counts, (Counts{25, 3, none, none, none, 28}));
    // An empty line is not counted as skipped, and a carriage return behind a complete object does
    // no harm; only a carriage return alone on its line does.
    EXPECT_EQ(whole.skippedLines, 2); // "{bad" and the lone carriage return
    EXPECT_TRUE(whole.partialLine);
    // One byte at a time puts a cut at every possible place, while 1000 lets several lines lie
    // within one chunk. The whole snapshot is compared, trend and times included.
    for (size_t chunk : {size_t(1), size_t(7), size_t(64), size_t(1000)}) {
        TokenUsageLogParser pieces(TokenUsageProvider::codex, TokenUsageLogParser::standardMaximumLineBytes, 4096);
        for (size_t at = 0; at < log.size(); at += chunk)
            pieces.append(std::string_view(log).substr(at, chunk));
        EXPECT_EQ(pieces.snapshot(), whole) << chunk;
    }
}

// A line above the limit is dropped up to its newline and counted once, however many chunks it
// spans, and reading goes on with the next line. The newline is not part of the length, so a limit
// of good.size() still accepts the line.
TEST(TokenUsageLogParser, OverLongLinesAreSkippedOnce)
{
    const std::string good = codexTotals("2026-03-01T10:00:00Z", 1, 1, 2);
    struct Case {
        const char* name;
        qint64 maximumLineBytes;
        std::vector<std::string> chunks;
        qint64 skipped;
        bool counted;
    };
    const std::string exact(100, ' ');
    // In the second case the two skips have different reasons: the first line is one byte too
    // long, and the ten bytes after it fit but are cut-off JSON. In the last case the 151 bytes of
    // x arrive in four chunks and count once; the short object after them is valid but holds no
    // usage, so nothing is counted.
    const std::vector<Case> cases{
        {"exactly the limit is accepted", qint64(good.size()), {good + "\n"}, 0, true},
        {"one byte more is over-long", qint64(good.size()) - 1, {good + "\n" + good.substr(0, 10) + "\n"}, 2, false},
        {"2 MiB line, then a good one", TokenUsageLogParser::standardMaximumLineBytes,
         {std::string(2 * 1024 * 1024, 'x') + "\n" + good + "\n"}, 1, true},
        {"an over-long line across many chunks", 64,
         {std::string(50, 'x'), std::string(50, 'x'), std::string(50, 'x'), "x\n", "{\"type\":\"x\"}\n"}, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TokenUsageLogParser parser(TokenUsageProvider::codex, c.maximumLineBytes, 4096);
        for (const std::string& chunk : c.chunks)
            parser.append(chunk);
        EXPECT_EQ(parser.snapshot().skippedLines, c.skipped);
        EXPECT_EQ(parser.snapshot().counts.has_value(), c.counted);
        EXPECT_FALSE(parser.snapshot().partialLine);
    }
    // While an over-long line is being dropped the log ends unfinished.
    TokenUsageLogParser parser(TokenUsageProvider::codex, 10, 4096);
    parser.append(std::string(20, 'x'));
    EXPECT_TRUE(parser.snapshot().partialLine);
    // The skip is counted as soon as the limit is passed, without waiting for the newline.
    EXPECT_EQ(parser.snapshot().skippedLines, 1);
}

// appendPadded expects readablePadding bytes to be readable behind the view it is given. The
// decoder may look at them, but they must not change the result.
TEST(TokenUsageLogParser, PaddedChunksDecodeLinesWhereTheyLie)
{
    // What lies behind a chunk is the next bytes of the log, or leftovers of
    // an earlier read: never part of the line before it.
    const std::string log = lines({
        R"({"type":"session_meta","payload":{"id":"x"}})", "", "{bad",
        codexTotals("2026-03-01T10:00:00Z", 10, 1, 11),
        codexTotals("2026-03-01T10:30:00Z", 20, 2, 22) + "\r",
        R"({"type":"event_msg","payload":{"type":"token_count","info":{"total_token_usage":{"input_tokens":)",
        codexTotals("2026-03-01T11:30:00Z", 25, 3, 28),
    }) + codexTotals("2026-03-01T12:00:00Z", 99, 9, 108);
    // The padding characters are ones that would matter to JSON or to the splitting of lines if
    // they were taken for part of the log: a brace could close a cut-off object, a newline could
    // end a pending line. The chunk of 100000 bytes takes the whole log at once.
    struct Case {
        size_t chunk;
        char padding;
        bool releaseBetween;
    };
    const Case cases[] = {
        {1, '}', false}, {7, '"', true}, {64, '\n', false}, {100, '{', true}, {100000, '\\', false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chunk);
        TokenUsageLogParser parser(TokenUsageProvider::codex, TokenUsageLogParser::standardMaximumLineBytes, 4096);
        for (size_t at = 0; at < log.size(); at += c.chunk) {
            std::string chunk = log.substr(at, c.chunk);
            // The size is taken before the padding is added, so the view below ends where the
            // log's own bytes end. The chunk is gone after each round, so the parser cannot lean
            // on it for a line that is still pending.
            const size_t size = chunk.size();
            chunk.append(TokenUsageLogParser::readablePadding, c.padding);
            parser.appendPadded(std::string_view(chunk.data(), size));
            // Releasing the buffers in the middle of a line must not lose the part already
            // received, or the totals checked below would come out wrong.
            if (c.releaseBetween)
                parser.releaseBuffers();
        }
        const TokenUsageSnapshot& snapshot = parser.snapshot();
        EXPECT_EQ(snapshot.counts, (Counts{25, 3, none, none, none, 28}));
        EXPECT_EQ(snapshot.sessionID, std::optional<QString>(QStringLiteral("x")));
        EXPECT_EQ(snapshot.skippedLines, 2); // "{bad" and the cut-off token count
        EXPECT_EQ(snapshot.counterResets, 0);
        EXPECT_TRUE(snapshot.partialLine);
    }
}

// The two long lines differ in which member holds the bulk, toolUseResult or content, and both
// must still give their usage. Four messages of 10 and 1 make 40, 4 and 44.
TEST(TokenUsageLogParser, ALongLineIsDecodedShortenedHoweverItArrives)
{
    // Lines of 20,000 and 60,000 bytes, nearly all of it a tool's output,
    // between two short ones: whether a line lies whole in a read's chunk or
    // comes a few bytes at a time, the decoder never needs room for its
    // length, only for what token usage reads of it.
    const std::string usage = R"({"input_tokens":10,"output_tokens":1})";
    const std::string log = claudeMessage("2026-03-01T10:00:00Z", "m1", usage) + "\n"
                            + claudeMessage("2026-03-01T10:01:00Z", "m2", usage, "s1",
                                            R"("toolUseResult":")" + std::string(20'000, 'a') + R"(",)")
                            + "\n"
                            + claudeMessage("2026-03-01T10:02:00Z", "m3", usage, "s1",
                                            R"("content":")" + std::string(60'000, 'b') + R"(",)")
                            + "\n" + claudeMessage("2026-03-01T10:03:00Z", "m4", usage) + "\n";
    struct Case {
        const char* name;
        size_t chunk;
        bool padded;
    };
    // The log is a little over 80,000 bytes, so the chunks of 65,536 cut the 60,000-byte line in
    // two, while the 20,000-byte line lies whole in the first chunk.
    const Case cases[] = {
        {"the whole log in one padded chunk", log.size(), true},
        {"padded chunks of a read", 65'536, true},
        {"small padded chunks", 1000, true},
        {"seven bytes at a time", 7, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TokenUsageLogParser parser(TokenUsageProvider::claude, TokenUsageLogParser::standardMaximumLineBytes, 4096);
        for (size_t at = 0; at < log.size(); at += c.chunk) {
            std::string chunk = log.substr(at, c.chunk);
            const size_t size = chunk.size();
            chunk.append(TokenUsageLogParser::readablePadding, ' ');
            // Both calls get the same bytes. Only appendPadded relies on the padding behind them.
            if (c.padded)
                parser.appendPadded(std::string_view(chunk.data(), size));
            else
                parser.append(std::string_view(chunk.data(), size));
        }
        EXPECT_EQ(parser.snapshot().counts, (Counts{40, 4, none, none, none, 44}));
        EXPECT_EQ(parser.snapshot().skippedLines, 0);
        // The decoder still holds a buffer after its work, so the 0 after releaseBuffers is a real
        // change. The upper bound is far below both long lines, which is what would fail if a line
        // were copied whole.
        EXPECT_GT(parser.decoderCapacity(), 0);
        EXPECT_LE(parser.decoderCapacity(), 4096);
        parser.releaseBuffers();
        EXPECT_EQ(parser.decoderCapacity(), 0);
    }
}

// Shortening a long line must not change what it means. Text that is left out still has to be
// checked for bad UTF-8, control characters and a missing end quote, and a long value must not
// pass for its own beginning.
TEST(TokenUsageLogParser, LongLinesDecodeAsTheirWholeText)
{
    // Lines far longer than a read's chunk, most of it text the figures never
    // read: a message's content, a long key, long values where figures are.
    const std::string usage = R"({"input_tokens":10,"output_tokens":1})";
    const std::string text(100'000, 'a');
    // The content is put in as it is, so escapes in it are read as JSON escapes. It stands before
    // message in the line, so the parser has to get past all of it before it reaches the usage.
    const auto withContent = [&](const std::string& content, const std::string& id = "m",
                                 const std::string& session = "s1") {
        return claudeMessage("2026-03-01T10:00:00Z", id.c_str(), usage, session.c_str(),
                             R"("content":")" + content + R"(",)");
    };
    // A raw string, so the backslashes reach the parser. The last two escapes are a surrogate pair
    // for one character, and it is the same character that the UTF-8 case writes as four bytes.
    const std::string escapes = R"(\n\"\\\/\t\u00e9\ud83d\ude00)";
    struct Case {
        const char* name;
        std::string line;
        bool counted;
        qint64 skipped;
        // No value here means either that the whole line was left uncounted, in which case its
        // session id is not taken over, or that the id itself was too long to keep.
        std::optional<QString> session;
        bool dated;
    };
    const std::vector<Case> cases{
        {"plain text", withContent(text), true, 0, QStringLiteral("s1"), true},
        {"escapes throughout", withContent(text + escapes + text + escapes), true, 0, QStringLiteral("s1"), true},
        {"UTF-8 throughout", withContent(text + "\xc3\xa9\xf0\x9f\x98\x80" + text), true, 0, QStringLiteral("s1"),
         true},
        {"an escaped quote where a chunk could end", withContent(std::string(65'535, 'a') + R"(\")" + text), true, 0,
         QStringLiteral("s1"), true},
        {"a byte that is no UTF-8 deep in the text", withContent(text + "\xff" + text), false, 1, std::nullopt,
         false},
        {"a cut-off UTF-8 character at the end of the text", withContent(text + "\xe2\x82"), false, 1, std::nullopt,
         false},
        {"an unescaped control character deep in the text", withContent(text + "\x01" + text), false, 1,
         std::nullopt, false},
        {"an id of 5000 bytes", withContent(text, std::string(5000, 'i')), false, 0, std::nullopt, false},
        {"a session id of 5000 bytes", withContent(text, "m", std::string(5000, 's')), true, 0, std::nullopt, true},
        {"a type of 5000 bytes",
         R"({"type":"assistant)" + std::string(5000, 'x') + R"(","content":")" + text
             + R"(","message":{"id":"m","role":"assistant","usage":)" + usage + "}}",
         false, 0, std::nullopt, false},
        {"a key of 5000 bytes", withContent(text).insert(1, "\"" + std::string(5000, 'k') + "\":1,"), true, 0,
         QStringLiteral("s1"), true},
        {"a time with 5000 digits of a second",
         R"({"type":"assistant","timestamp":"2026-03-01T10:00:00.)" + std::string(5000, '0') + R"(Z","content":")"
             + text + R"(","sessionId":"s1","message":{"id":"m","role":"assistant","usage":)" + usage + "}}",
         true, 0, QStringLiteral("s1"), true},
        {"a time written with escapes and 5000 digits",
         R"({"type":"assistant","timestamp":"\u0032\u00302\u0036-03-01T10:00:00.)" + std::string(5000, '0')
             + R"(Z","sessionId":"s1","message":{"id":"m","role":"assistant","usage":)" + usage
             + R"(},"content":")" + text + R"("})",
         true, 0, QStringLiteral("s1"), true},
        {"a text that is not a time where the time is",
         R"({"type":"assistant","timestamp":")" + text + R"(","sessionId":"s1","message":{"id":"m","role":"assistant","usage":)"
             + usage + "}}",
         true, 0, QStringLiteral("s1"), false},
        {"a long text where the sidechain flag is",
         claudeMessage("2026-03-01T10:00:00Z", "m", usage, "s1", R"("isSidechain":")" + text + R"(",)"), false, 1,
         std::nullopt, false},
        {"a long text where a figure is",
         claudeMessage("2026-03-01T10:00:00Z", "m", R"({"input_tokens":")" + text + R"(","output_tokens":1})"), false,
         1, std::nullopt, false},
        {"a control character in the last bytes of a text", withContent(text + "\x1f"), false, 1, std::nullopt,
         false},
        {"a string that never ends", withContent(text).substr(0, 80'000), false, 1, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // In one piece, in pieces of a read's chunk and in small ones.
        for (const size_t piece : {c.line.size() + 1, size_t(65'536), size_t(1000), size_t(7)}) {
            SCOPED_TRACE(piece);
            // The newline ends even the string that has no end quote, so each case is a finished
            // line and partialLine has to be false at the end.
            const std::string log = c.line + "\n";
            TokenUsageLogParser parser(TokenUsageProvider::claude, TokenUsageLogParser::standardMaximumLineBytes, 4096);
            for (size_t at = 0; at < log.size(); at += piece)
                parser.append(std::string_view(log).substr(at, piece));
            const TokenUsageSnapshot& snapshot = parser.snapshot();
            EXPECT_EQ(snapshot.counts, c.counted ? std::optional<Counts>(Counts{10, 1, none, none, none, 11}) : std::nullopt);
            EXPECT_EQ(snapshot.skippedLines, c.skipped);
            EXPECT_EQ(snapshot.sessionID, c.session);
            // A trend entry shows that the timestamp was understood, since usage without a time
            // adds to the counts alone.
            EXPECT_EQ(!snapshot.hourly.empty(), c.dated);
            EXPECT_FALSE(snapshot.partialLine);
        }
    }
}
