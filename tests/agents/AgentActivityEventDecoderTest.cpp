/*
 * Feeds hand-written JSON lines and byte buffers to the activity decoders and compares each result
 * with a spelled-out expected value. The field rules for identifiers, dates, projects and costs
 * come first, then whole lines of both providers, then the reading of a buffer that may hold only
 * the beginning of a first line. Whole-line cases go through decodeLine, which makes a new decoder
 * per call, so no such case depends on the one before it; the object test shares one decoder on
 * purpose. An empty optional means that no event or value came out, which is not the same as an
 * event with few fields.
 */
#include "agents/AgentActivityEventDecoder.h"

#include "agents/AgentActivityTestValues.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <limits>
#include <optional>
#include <string>
#include <vector>

using namespace pierlane;
using namespace pierlane::agentActivityTest;

namespace {

using AS = AgentActivityStatus;
using OptEvent = std::optional<AgentActivityEvent>;

// Uses a decoder made for this call, so nothing kept from an earlier line can reach the result. An
// empty return stands for a line from which no event came; a line that is not a JSON object also
// fails the running test.
OptEvent decodeLine(const std::string& json, TokenUsageProvider provider, bool dedicated)
{
    AgentActivityLineDecoder decoder;
    const AgentActivityLineDecoding decoded = decoder.decode(json, provider, dedicated);
    // A non-fatal check is needed here, because gtest's ASSERT macros work only in functions that
    // return void. After a failure the event is still returned and compared by the caller.
    EXPECT_TRUE(decoded.isObject) << json;
    return decoded.event;
}

// `dedicated` stays false except in the last check of ClaudeTranscriptLines, where the same
// side-chain line gives nothing with false and a user event with true.
OptEvent decodeClaude(const std::string& json, bool dedicated = false)
{
    return decodeLine(json, TokenUsageProvider::claude, dedicated);
}

OptEvent decodeCodex(const std::string& json)
{
    return decodeLine(json, TokenUsageProvider::codex, false);
}

// An empty literal gives empty text, which inside an optional is still a value and differs from
// std::nullopt; the project cases depend on that difference.
QString q(const char* text)
{
    return QString::fromUtf8(text);
}

// One line and the whole event it must give. The events use designated initializers, so fields
// must be named in their declaration order and an omitted field keeps its default; a row therefore
// lists only what the line should set. std::nullopt in `expected` says that the line is an object
// but yields no event.
struct LineCase {
    const char* name;
    std::string json;
    OptEvent expected;
};

} // namespace

// An identifier is taken whole or refused whole, so one bad character gives nothing rather than a
// shortened text. The line tests below show the effect: "t 2" is left out of the resolved IDs, and
// "bad id" as a message id makes the event fall back to the line's uuid.
TEST(AgentActivityEventDecoder, IdentifiersAreLettersDigitsAndFourMarks)
{
    struct Case {
        const char* name;
        std::string text;
        bool accepted;
    };
    // The length rows sit on both sides of the limit: 160 bytes pass, 161 do not. In the
    // zero-width joiner row the literal is split before "b" because a hex escape takes every hex
    // digit that follows, and "b" is one; joined, the escape would no longer be the intended byte.
    const std::vector<Case> cases{
        {"plain", "abc-123_x.y:z", true},
        {"letters of other scripts and marks", "caf\xC3\xA9-\xE6\x97\xA5\xE6\x9C\xAC-e\xCC\x81", true},
        {"digits of other scripts", "\xD9\xA3\xD9\xA4", true},
        {"a blank", "t 2", false},
        {"a slash", "a/b", false},
        {"an emoji", "run-\xF0\x9F\x98\x80", false},
        {"empty", "", false},
        {"160 bytes", std::string(160, 'a'), true},
        {"161 bytes", std::string(161, 'a'), false},
        {"80 two-byte letters", [] {
             std::string s;
             // 80 letters of two bytes each make 160 bytes, which is exactly the longest accepted
             // length.
             for (int i = 0; i < 80; ++i)
                 s += "\xC3\xA9";
             return s;
         }(),
         true},
        {"a control character", "a\tb", false},
        {"a zero-width joiner (format)", "a\xE2\x80\x8D" "b", false},
        {"broken UTF-8", "a\xC3", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QString> id = AgentActivityEventDecoder::identifier(c.text);
        EXPECT_EQ(id.has_value(), c.accepted);
        // The check before is non-fatal, so this guard keeps a refused identifier from being
        // dereferenced. The comparison shows that accepted text comes back unchanged, neither
        // trimmed nor cut.
        if (id) {
            EXPECT_EQ(*id, QString::fromUtf8(c.text.data(), qsizetype(c.text.size())));
        }
    }
}

// Dates are tested through a whole line, not by a direct call, so that the JSON type of the value
// counts too: the same digits are refused both as a number and as text. A refused date leaves the
// event in place with an empty date.
TEST(AgentActivityEventDecoder, DatesAreInternetDateTimesInText)
{
    struct Case {
        const char* name;
        // Raw JSON, so a text value brings its own quotes and a number or null has none.
        std::string json; // the "timestamp" member's value
        std::optional<QDateTime> expected;
    };
    // An offset is applied to the instant: 13:34:56+01:00 equals 12:34:56Z. The length limit
    // counts the text without its quotes: 20 characters up to the dot, 43 digits and the Z make 64
    // and pass, while 50 digits make 71 and fail. A long fraction is cut to milliseconds, so 43
    // ones become .111.
    const std::vector<Case> cases{
        {"fraction and Z", R"("2026-03-01T12:34:56.789Z")", at("2026-03-01T12:34:56.789Z")},
        {"no fraction, an offset", R"("2026-03-01T13:34:56+01:00")", at("2026-03-01T12:34:56.000Z")},
        {"a space for T", R"("2026-03-01 12:34:56Z")", std::nullopt},
        {"no zone", R"("2026-03-01T12:34:56")", std::nullopt},
        {"seconds as a number", "1772368496", std::nullopt},
        {"seconds as text", R"("1772368496")", std::nullopt},
        {"longer than 64 bytes", "\"2026-03-01T12:34:56." + std::string(50, '1') + "Z\"", std::nullopt},
        {"64 bytes", "\"2026-03-01T12:34:56." + std::string(43, '1') + "Z\"", at("2026-03-01T12:34:56.111Z")},
        {"null", "null", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A line that says nothing but its project, so that its date shows.
        const OptEvent event = decodeClaude(R"({"cwd":"/p/q","timestamp":)" + c.json + "}");
        // Fatal on purpose: the next line dereferences the event, and doing so on an empty
        // optional is undefined. The price is that one failure here ends the test and skips the
        // remaining rows.
        ASSERT_TRUE(event.has_value());
        EXPECT_EQ(event->date, c.expected);
    }
}

// Tells two kinds of "no name" apart. A path without a last component, a relative path or one that
// is too long gives no value, whereas a component made only of control characters is found and
// then stripped, which leaves a value holding empty text.
TEST(AgentActivityEventDecoder, ProjectsAreTheLastComponentOfAnAbsolutePath)
{
    struct Case {
        const char* name;
        std::string path;
        std::optional<QString> expected;
    };
    // Two limits apply. The whole path may have 4096 bytes: a slash, 4093 letters and "/b" make
    // exactly that and give "b", while one letter more is refused although the component itself is
    // short. The name is cut, not refused, at 60 scalars, so 70 letters become 60.
    const std::vector<Case> cases{
        {"plain", "/Users/u/proj", q("proj")},
        {"trailing slash", "/Users/u/proj/", q("proj")},
        {"several trailing slashes", "/Users/u/proj///", q("proj")},
        {"the root", "/", std::nullopt},
        {"only slashes", "///", std::nullopt},
        {"relative", "Users/u/proj", std::nullopt},
        {"empty", "", std::nullopt},
        {"control and format characters go", "/x/pr\x01o\xE2\x80\x8Bj\x7F", q("proj")},
        {"only control characters give empty text", "/x/\x01\x02", q("")},
        {"cut to 60 scalars", "/x/" + std::string(70, 'a'), QString(60, QLatin1Char('a'))},
        {"60 scalars of two bytes", [] {
             std::string s = "/x/";
             // 61 letters of two bytes are one over the cut. The expected 60 letters take 120
             // bytes, which shows that the cut counts scalars and not bytes.
             for (int i = 0; i < 61; ++i)
                 s += "\xC3\xA9";
             return s;
         }(),
         QString(60, QChar(0xE9))},
        {"4096 bytes", "/" + std::string(4093, 'a') + "/b", q("b")},
        {"4097 bytes", "/" + std::string(4094, 'a') + "/b", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AgentActivityEventDecoder::project(c.path), c.expected);
    }
}

// The accepted range is 0 to 1000000 with both ends included, so 1000000.5 already fails. A value
// out of range is dropped, not clamped to the nearest end, and neither text nor a boolean is
// converted to a number.
TEST(AgentActivityEventDecoder, CostsAreNumbersInRange)
{
    struct Case {
        const char* json; // the "total_cost_usd" member's value
        std::optional<double> expected;
    };
    const std::vector<Case> cases{
        {"1.25", 1.25}, {"0", 0.0}, {"1000000", 1'000'000.0}, {"1000000.5", std::nullopt},
        {"-0.01", std::nullopt}, {"2000000", std::nullopt}, {"\"1.25\"", std::nullopt}, {"true", std::nullopt},
        {"18446744073709551615", std::nullopt}, {"3", 3.0}, {"1e2", 100.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // A "result" line yields an event whatever its cost is, so a refused cost shows up as an
        // empty field and not as a missing event.
        const OptEvent event = decodeClaude(std::string(R"({"type":"result","total_cost_usd":)") + c.json + "}");
        ASSERT_TRUE(event.has_value());
        EXPECT_EQ(event->costUSD, c.expected);
    }
    // JSON has no spelling for infinity or NaN, so these two go straight to the function. NaN
    // needs its own check because every ordered comparison with it is false; a test that only asks
    // whether a value is below 0 or above the maximum would let it through.
    EXPECT_EQ(AgentActivityEventDecoder::cost(std::numeric_limits<double>::infinity()), std::nullopt);
    EXPECT_EQ(AgentActivityEventDecoder::cost(std::numeric_limits<double>::quiet_NaN()), std::nullopt);
}

TEST(AgentActivityLineDecoder, TellsObjectsFromOtherLines)
{
    struct Case {
        const char* line;
        bool isObject;
    };
    // Blanks before the object and a carriage return after it are allowed, as in a file with CRLF
    // line ends, but a second value after the first is not: "{} {}" is refused.
    const std::vector<Case> cases{
        {"{}", true}, {"  {\"a\":1}\r", true}, {"[1]", false}, {"\"x\"", false}, {"{oops", false},
        {"{} {}", false}, {"", false}, {"\r", false}, {"null", false},
    };
    // Shared by all the rows and by the checks after them, so a broken line such as "{oops" must
    // not spoil the decoding of the next one.
    AgentActivityLineDecoder decoder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(decoder.decode(c.line, TokenUsageProvider::codex, false).isObject, c.isObject);
    }
    // One decoder goes on after a line far over its kept buffers.
    const std::string big = R"({"type":"x","pad":")" + std::string(300'000, 'p') + R"(","cwd":"/a/b"})";
    // The cwd stands after 300000 bytes of padding, so the project "b" appears only if the line is
    // read to its end. The parentheses around the expected event are required: the preprocessor
    // would otherwise split the macro's arguments at the commas inside the braces.
    EXPECT_EQ(decoder.decode(big, TokenUsageProvider::claude, false).event,
              (AgentActivityEvent{.name = q("metadata"), .projectName = q("b")}));
    // A two-byte line straight after the huge one checks that leftovers of the larger input do not
    // leak into a shorter line.
    EXPECT_TRUE(decoder.decode("{}", TokenUsageProvider::codex, false).isObject);
}

// Covers what a transcript line says about the turn: a prompt starts one, tool results only
// continue it, and end_turn, turn_duration or a successful result completes it. A line of another
// type is kept as "metadata" if it names a session or project; a uuid alone is not enough, as the
// summary row shows.
TEST(AgentActivityEventDecoder, ClaudeTranscriptLines)
{
    const QDateTime t = at("2026-03-01T12:00:00.500Z");
    // The same instant as `t`, written as a JSON member so that it can be spliced into a line.
    const std::string ts = R"("timestamp":"2026-03-01T12:00:00.500Z")";
    // Precedence matters in several rows. An API error and an open question each win over
    // end_turn, and of two questions the first, "q1", becomes the pending one. Fallbacks differ by
    // field: a refused message id gives way to the uuid, but a sessionId that is present and
    // refused blocks session_id. One non-object in a content array voids the whole array, so that
    // line reads as a prompt and its tool result is not resolved. Flags must be real booleans:
    // isMeta 1 has no effect.
    const std::vector<LineCase> cases{
        {"typed prompt",
         R"({"type":"user","sessionId":"abc","cwd":"/Users/u/proj","uuid":"u-1",)" + ts
             + R"(,"message":{"role":"user","content":"fix it"}})",
         AgentActivityEvent{.name = q("user"), .date = t, .status = AS::running, .sessionID = q("abc"),
                            .projectName = q("proj"), .eventID = q("u-1"), .startsTurn = true,
                            .clearsPending = true}},
        {"tool results, blanks refused, duplicates kept",
         R"({"type":"user","message":{"content":[{"type":"tool_result","tool_use_id":"t-1"},)"
         R"({"type":"text","text":"x"},{"type":"tool_result","tool_use_id":"t 2"},)"
         R"({"type":"tool_result","tool_use_id":"t-1"}]}})",
         AgentActivityEvent{.name = q("tool_result"), .status = AS::running, .resolvedIDs = {q("t-1"), q("t-1")}}},
        {"content with a non-object counts as empty",
         R"({"type":"user","message":{"content":[{"type":"tool_result","tool_use_id":"t-1"},"x"]}})",
         AgentActivityEvent{.name = q("user"), .status = AS::running, .startsTurn = true, .clearsPending = true}},
        {"meta user line", R"({"type":"user","isMeta":true,"sessionId":"abc","message":{"content":"x"}})",
         AgentActivityEvent{.name = q("metadata"), .sessionID = q("abc")}},
        {"meta user line without facts stays an event",
         R"({"type":"user","isMeta":true,"message":{"content":"x"}})", AgentActivityEvent{.name = q("metadata")}},
        {"isMeta 1 is not true", R"({"type":"user","isMeta":1,"message":{"content":"x"}})",
         AgentActivityEvent{.name = q("user"), .status = AS::running, .startsTurn = true, .clearsPending = true}},
        {"user line whose message is no object", R"({"type":"user","message":"hi"})", std::nullopt},
        {"api error beats end_turn",
         R"({"type":"assistant","isApiErrorMessage":true,"uuid":"u-2","message":{"stop_reason":"end_turn"}})",
         AgentActivityEvent{.name = q("api_error"), .status = AS::error, .eventID = q("u-2"),
                            .clearsPending = true}},
        {"question beats end_turn; the message id is the event id",
         R"({"type":"assistant","uuid":"u-3","message":{"id":"msg_1","stop_reason":"end_turn","content":[)"
         R"({"type":"tool_use","name":"Bash","id":"b1"},{"type":"tool_use","name":"AskUserQuestion","id":"q1"},)"
         R"({"type":"tool_use","name":"AskUserQuestion","id":"q2"}]}})",
         AgentActivityEvent{.name = q("AskUserQuestion"), .status = AS::waiting, .eventID = q("msg_1"),
                            .pendingID = q("q1")}},
        {"question without a valid id",
         R"({"type":"assistant","message":{"content":[{"type":"tool_use","name":"AskUserQuestion","id":7}]}})",
         AgentActivityEvent{.name = q("AskUserQuestion"), .status = AS::waiting,
                            .pendingID = q("unidentified-request")}},
        {"end_turn", R"({"type":"assistant","message":{"id":"bad id","stop_reason":"end_turn"},"uuid":"u-4"})",
         AgentActivityEvent{.name = q("end_turn"), .status = AS::finished, .eventID = q("u-4"), .completesTurn = true,
                            .clearsPending = true}},
        {"max_tokens", R"({"type":"assistant","message":{"stop_reason":"max_tokens"}})",
         AgentActivityEvent{.name = q("assistant"), .status = AS::unknown, .clearsPending = true}},
        {"refusal", R"({"type":"assistant","message":{"stop_reason":"refusal"}})",
         AgentActivityEvent{.name = q("assistant"), .status = AS::unknown, .clearsPending = true}},
        {"streaming assistant", R"({"type":"assistant","message":{"stop_reason":null}})",
         AgentActivityEvent{.name = q("assistant"), .status = AS::running}},
        {"turn duration", R"({"type":"system","subtype":"turn_duration"})",
         AgentActivityEvent{.name = q("turn_duration"), .status = AS::finished, .completesTurn = true,
                            .clearsPending = true}},
        {"another system line with a project", R"({"type":"system","subtype":"x","cwd":"/w/site"})",
         AgentActivityEvent{.name = q("metadata"), .projectName = q("site")}},
        {"successful result with a cost",
         R"({"type":"result","subtype":"success","is_error":false,"total_cost_usd":1.25,"session_id":"s1"})",
         AgentActivityEvent{.name = q("result"), .status = AS::finished, .sessionID = q("s1"), .completesTurn = true,
                            .clearsPending = true, .costUSD = 1.25}},
        {"error subtype without is_error", R"({"type":"result","subtype":"error_max_turns","is_error":false})",
         AgentActivityEvent{.name = q("result"), .status = AS::unknown, .clearsPending = true}},
        {"is_error", R"({"type":"result","subtype":"success","is_error":true,"total_cost_usd":2000000})",
         AgentActivityEvent{.name = q("result"), .status = AS::error, .clearsPending = true}},
        {"a present sessionId wins although refused", R"({"type":"x","sessionId":17,"session_id":"s1"})",
         std::nullopt},
        {"session_id when sessionId is missing", R"({"type":"x","session_id":"s1"})",
         AgentActivityEvent{.name = q("metadata"), .sessionID = q("s1")}},
        {"another type without facts", R"({"type":"summary","summary":"x","uuid":"u"})", std::nullopt},
        {"no type, with a cwd", R"({"cwd":"/a/b/"})", AgentActivityEvent{.name = q("metadata"),
                                                                          .projectName = q("b")}},
        {"a relative cwd names nothing", R"({"type":"summary","cwd":"a/b"})", std::nullopt},
        {"side-chain line in a main transcript", R"({"type":"user","isSidechain":true,"message":{"content":"x"}})",
         std::nullopt},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodeClaude(c.json), c.expected);
    }
    // Same line as the last row, now with `dedicated` set: the side-chain mark no longer
    // suppresses it and it reads as an ordinary prompt.
    EXPECT_EQ(decodeClaude(R"({"type":"user","isSidechain":true,"message":{"content":"x"}})", true),
              (AgentActivityEvent{.name = q("user"), .status = AS::running, .startsTurn = true,
                                  .clearsPending = true}));
}

// A textual hook_event_name takes priority over "type": the first row also says "assistant" and
// still gives the hook's event. If the name is not text, as with 3, the line is read as a
// transcript line instead.
TEST(AgentActivityEventDecoder, ClaudeHookRecords)
{
    const std::vector<LineCase> cases{
        {"prompt submitted", R"({"hook_event_name":"UserPromptSubmit","session_id":"s1","type":"assistant"})",
         AgentActivityEvent{.name = q("UserPromptSubmit"), .status = AS::running, .sessionID = q("s1"),
                            .startsTurn = true, .clearsPending = true}},
        {"permission request", R"({"hook_event_name":"PermissionRequest","tool_use_id":"tu1"})",
         AgentActivityEvent{.name = q("PermissionRequest"), .status = AS::waiting, .pendingID = q("tu1")}},
        {"permission prompt notification", R"({"hook_event_name":"Notification","notification_type":"permission_prompt"})",
         AgentActivityEvent{.name = q("Notification"), .status = AS::waiting, .pendingID = q("unidentified-request")}},
        {"idle prompt notification", R"({"hook_event_name":"Notification","notification_type":"idle_prompt"})",
         AgentActivityEvent{.name = q("Notification"), .status = AS::waiting, .pendingID = q("unidentified-request")}},
        {"another notification", R"({"hook_event_name":"Notification","notification_type":"auth_success"})",
         std::nullopt},
        {"stop while its hook is active", R"({"hook_event_name":"Stop","stop_hook_active":true})", std::nullopt},
        {"stop", R"({"hook_event_name":"Stop","stop_hook_active":false})",
         AgentActivityEvent{.name = q("Stop"), .status = AS::finished, .completesTurn = true, .clearsPending = true}},
        {"stop failure", R"({"hook_event_name":"StopFailure"})",
         AgentActivityEvent{.name = q("StopFailure"), .status = AS::error, .clearsPending = true}},
        {"session start", R"({"hook_event_name":"SessionStart"})",
         AgentActivityEvent{.name = q("SessionStart"), .status = AS::unknown, .clearsPending = true}},
        {"session end", R"({"hook_event_name":"SessionEnd"})",
         AgentActivityEvent{.name = q("SessionEnd"), .status = AS::unknown, .clearsPending = true}},
        {"tool use resolves its id", R"({"hook_event_name":"PostToolUse","tool_use_id":"tu1"})",
         AgentActivityEvent{.name = q("PostToolUse"), .status = AS::running, .resolvedIDs = {q("tu1")}}},
        {"permission denied without a valid id", R"({"hook_event_name":"PermissionDenied","tool_use_id":"a b"})",
         AgentActivityEvent{.name = q("PermissionDenied"), .status = AS::running}},
        {"compaction", R"({"hook_event_name":"PreCompact"})",
         AgentActivityEvent{.name = q("PreCompact"), .status = AS::running}},
        {"sub-agent stop", R"({"hook_event_name":"SubagentStop"})",
         AgentActivityEvent{.name = q("SubagentStop"), .status = AS::running}},
        {"names are case-sensitive", R"({"hook_event_name":"stop"})", std::nullopt},
        {"a hook name that is no text is no hook record", R"({"hook_event_name":3,"type":"system","subtype":"turn_duration"})",
         AgentActivityEvent{.name = q("turn_duration"), .status = AS::finished, .completesTurn = true,
                            .clearsPending = true}},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodeClaude(c.json), c.expected);
    }
}

// Rollout lines carry their facts in a payload object, and both the outer type and the payload's
// type must be known. A line that matches neither gives no event even when it has a valid date or
// a cwd, unlike the other provider's "metadata" lines.
TEST(AgentActivityEventDecoder, CodexRolloutLines)
{
    const QDateTime t = at("2026-03-01T09:00:00.000Z");
    // Wraps a payload in an event_msg line whose timestamp is the instant `t`, so every row built
    // with it expects that date; rows written out without a timestamp expect none.
    auto msg = [](const std::string& payload) {
        return R"({"timestamp":"2026-03-01T09:00:00Z","type":"event_msg","payload":)" + payload + "}";
    };
    // The ID rules depend on the kind of line. In event messages "id" is used only if call_id is
    // absent; a call_id of 5 is present but refused, so the request stays unidentified and "i1" is
    // ignored. Response items never fall back to "id": a user input call then waits as
    // unidentified, and a call output gives no event at all. The "functions." prefix is dropped
    // from the reported name. An aborted turn clears pending requests without completing the turn.
    const std::vector<LineCase> cases{
        {"session meta",
         R"({"timestamp":"2026-03-01T09:00:00Z","type":"session_meta","payload":{"id":"0199-ab","cwd":"/home/u/repo"}})",
         AgentActivityEvent{.name = q("session_meta"), .date = t, .sessionID = q("0199-ab"), .projectName = q("repo")}},
        {"task started", msg(R"({"type":"task_started","turn_id":"A"})"),
         AgentActivityEvent{.name = q("task_started"), .date = t, .status = AS::running, .turnID = q("A"),
                            .startsTurn = true, .clearsPending = true}},
        {"turn complete", msg(R"({"type":"turn_complete","turn_id":"A"})"),
         AgentActivityEvent{.name = q("turn_complete"), .date = t, .status = AS::finished, .turnID = q("A"),
                            .completesTurn = true, .clearsPending = true}},
        {"aborted", msg(R"({"type":"turn_aborted"})"),
         AgentActivityEvent{.name = q("turn_aborted"), .date = t, .status = AS::interrupted, .clearsPending = true}},
        {"error", msg(R"({"type":"error","message":"x"})"),
         AgentActivityEvent{.name = q("error"), .date = t, .status = AS::error, .clearsPending = true}},
        {"approval request", msg(R"({"type":"exec_approval_request","call_id":"c1","turn_id":"A"})"),
         AgentActivityEvent{.name = q("exec_approval_request"), .date = t, .status = AS::waiting, .turnID = q("A"),
                            .pendingID = q("c1")}},
        {"a present call_id wins although refused", msg(R"({"type":"exec_approval_request","call_id":5,"id":"i1"})"),
         AgentActivityEvent{.name = q("exec_approval_request"), .date = t, .status = AS::waiting,
                            .pendingID = q("unidentified-request")}},
        {"id when call_id is missing", msg(R"({"type":"elicitation_request","id":"i1"})"),
         AgentActivityEvent{.name = q("elicitation_request"), .date = t, .status = AS::waiting, .pendingID = q("i1")}},
        {"command begin resolves", msg(R"({"type":"exec_command_begin","call_id":"c1"})"),
         AgentActivityEvent{.name = q("exec_command_begin"), .date = t, .status = AS::running,
                            .resolvedIDs = {q("c1")}}},
        {"patch end without an id", msg(R"({"type":"patch_apply_end"})"),
         AgentActivityEvent{.name = q("patch_apply_end"), .date = t, .status = AS::running}},
        {"reasoning", msg(R"({"type":"agent_reasoning","text":"x"})"),
         AgentActivityEvent{.name = q("agent_reasoning"), .date = t, .status = AS::running}},
        {"token count", msg(R"({"type":"token_count","info":{}})"),
         AgentActivityEvent{.name = q("token_count"), .date = t, .status = AS::running}},
        {"shutdown", msg(R"({"type":"shutdown_complete"})"),
         AgentActivityEvent{.name = q("shutdown_complete"), .date = t, .status = AS::unknown, .clearsPending = true}},
        {"an event type missing from the table", msg(R"({"type":"user_message"})"), std::nullopt},
        {"an event payload without a type", msg(R"({"kind":"task_started"})"), std::nullopt},
        {"a user input call", R"({"type":"response_item","payload":{"type":"function_call","name":"functions.request_user_input","call_id":"c2"}})",
         AgentActivityEvent{.name = q("request_user_input"), .status = AS::waiting, .pendingID = q("c2")}},
        {"a user input call without an id", R"({"type":"response_item","timestamp":"2026-03-01T09:00:00Z","payload":{"type":"function_call","name":"request_user_input","id":"x"}})",
         AgentActivityEvent{.name = q("request_user_input"), .date = t, .status = AS::waiting,
                            .pendingID = q("unidentified-request")}},
        {"another call", R"({"type":"response_item","payload":{"type":"function_call","name":"shell","call_id":"c3"}})",
         std::nullopt},
        {"call output", R"({"type":"response_item","payload":{"type":"function_call_output","call_id":"c3"}})",
         AgentActivityEvent{.name = q("function_call_output"), .status = AS::running, .resolvedIDs = {q("c3")}}},
        {"call output without call_id", R"({"type":"response_item","payload":{"type":"function_call_output","id":"c3"}})",
         std::nullopt},
        {"another top-level type", R"({"type":"turn_context","payload":{"cwd":"/a"}})", std::nullopt},
        {"a payload that is no object", R"({"type":"event_msg","payload":"task_started"})", std::nullopt},
        {"no type", R"({"payload":{"type":"task_started"}})", std::nullopt},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodeCodex(c.json), c.expected);
    }
}

// Checks two ways of reading the same bytes. If the buffer holds a complete first line that
// parses, that line is decoded whole and its verdict stands, even if it is nothing. Otherwise a
// forward scan collects the type, id and cwd until it meets something it cannot pass.
TEST(AgentActivityHeader, FindsTheSessionInTheFirstBytes)
{
    // 40000 bytes of filler make the first line longer than the buffer, so `cut` removes its end
    // and the line cannot be parsed as JSON.
    const std::string instructions = "\"instructions\":\"" + std::string(40'000, 'x') + "\"";
    auto cut = [](const std::string& text) { return QByteArray::fromStdString(text.substr(0, 16384)); };
    // What a full scan gives. It has no date, although the first row's line contains a valid
    // timestamp; only a line decoded whole brings its date along.
    const AgentActivityEvent found{.name = q("session_meta"), .sessionID = q("0199-ab"), .projectName = q("repo")};
    struct Case {
        const char* name;
        QByteArray bytes;
        OptEvent expected;
    };
    // The scan keeps what it found before it stopped. With a nested object ahead of "id" it knows
    // only the type; with the buffer ending inside the cwd text it keeps the id and drops the
    // unfinished path. A first line counts as complete only with its newline: the row with id 12
    // is valid JSON but has none, so it is scanned, stops at the number and never reaches the cwd.
    const std::vector<Case> cases{
        {"a long first line",
         cut(R"({"timestamp":"2026-03-01T09:00:00Z", "type" : "session_meta","payload":{"id":"0199-ab","timestamp":"x","cwd":"/home/u/repo",)"
             + instructions),
         found},
        {"numbers, literals and escapes are skipped",
         cut(R"({"n":-1.5e3,"b":true,"z":null,"s":"a\"b\\","type":"session_meta","payload":{"k":7,"id":"0199-ab","cwd":"/home/u/repo",)"
             + instructions),
         found},
        {"a nested object before id ends the scan",
         cut(R"({"type":"session_meta","payload":{"git":{"branch":"main"},"id":"0199-ab","cwd":"/home/u/repo",)"
             + instructions),
         AgentActivityEvent{.name = q("session_meta")}},
        {"type after the payload does not count",
         cut(R"({"payload":{"id":"0199-ab","cwd":"/home/u/repo",)" + instructions), std::nullopt},
        {"another type", cut(R"({"type":"event_msg","payload":{"id":"0199-ab","cwd":"/home/u/repo",)" + instructions),
         std::nullopt},
        {"a later type overrides",
         cut(R"({"type":"session_meta","type":"x","payload":{"id":"0199-ab","cwd":"/home/u/repo",)" + instructions),
         std::nullopt},
        {"the scan ends at the buffer's end with what it found",
         QByteArray(R"({"type":"session_meta","payload":{"id":"0199-ab","cwd":"/home/u/rep)"),
         AgentActivityEvent{.name = q("session_meta"), .sessionID = q("0199-ab")}},
        {"an id that is no string ends the scan",
         QByteArray(R"({"type":"session_meta","payload":{"id":12,"cwd":"/home/u/repo"}})"),
         AgentActivityEvent{.name = q("session_meta")}},
        {"a complete first line is decoded whole, with its date",
         QByteArray(R"({"timestamp":"2026-03-01T09:00:00Z","type":"session_meta","payload":{"id":"0199-ab","cwd":"/home/u/repo"}})"
                    "\n{\"type\":\"event_msg\"}"),
         AgentActivityEvent{.name = q("session_meta"), .date = at("2026-03-01T09:00:00Z"), .sessionID = q("0199-ab"),
                            .projectName = q("repo")}},
        {"a complete session_meta line without a payload object gives nothing",
         QByteArray(R"({"type":"session_meta","payload":[]})" "\n"), std::nullopt},
        {"an unparsable first line falls back to the scan",
         QByteArray(R"({"type":"session_meta","payload":{"id":"0199-ab","cwd":"/home/u/repo"})" "\n"), found},
        {"no object", QByteArray(R"(["type","session_meta"])"), std::nullopt},
        {"empty", QByteArray(), std::nullopt},
        {"a string broken by a control byte", QByteArray("{\"type\":\"session\x01meta\"}"), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AgentActivityHeader::decode(c.bytes), c.expected);
    }
    const QByteArray within = cut(R"({"type":"session_meta","payload":{"id":"0199-ab","cwd":"/home/u/repo",)" + instructions);
    // Makes sure that the buffer is exactly at the limit; if it were shorter, the added byte below
    // would not cross it and the last check would prove nothing.
    EXPECT_EQ(within.size(), 16384);
    EXPECT_EQ(AgentActivityHeader::decode(within), found);
    // One byte over 16384 is refused outright, though the session stands at the very start;
    // callers must cut the buffer themselves before passing it in.
    EXPECT_EQ(AgentActivityHeader::decode(within + 'x'), std::nullopt);
}
