/*
 * Replays scripted clicks and completions against AppOpenRequests with clock values passed in by
 * hand, so nothing here waits for real time. A begin() call either yields a token or is refused,
 * finish() takes the token back together with a failed flag, and the request map is read directly
 * to see what each call left behind. The first test runs step tables on one path, the second mixes
 * four paths to check isolation and pruning, and the third makes folders and links on disk to
 * check that spellings of one path share an entry.
 */
#include "dock/model/AppOpenRequests.h"

#include "foundation/StandardizedPath.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace pierlane;

namespace {

const QString notes = QStringLiteral("/Applications/Notes.app");

enum class Op {
    Begin,              // expected: a token is returned
    Finish,             // with the latest token; expected: the return value
    FinishFailed,       // with the latest token, failed
    FinishEarlierToken, // with the token before the latest one
    FinishUnknownToken, // with a token never handed out
};

struct OpenRequestStep {
    Op op;
    // Seconds on an invented clock; the finishing steps carry 0 here and the loop never reads it
    // for them.
    double now; // for Begin only
    bool expected;
};

// Collects the map's keys as a set, so a comparison does not depend on the order in which the map
// is walked. The keys are standardized paths, not the strings a caller passed in.
QSet<QString> keys(const AppOpenRequests& value)
{
    QSet<QString> result;
    for (auto it = value.requests.cbegin(); it != value.requests.cend(); ++it)
        result.insert(it.key());
    return result;
}

} // namespace

TEST(AppOpenRequests, ClicksOnOneApplication)
{
    struct Case {
        const char* name;
        double interval;
        std::vector<OpenRequestStep> steps;
    };
    // The interval counts from the accepted click, not from its completion, and its end still
    // belongs to it. With 0.5 and a click accepted at 10.0, the clicks at 10.4 and 10.5 are
    // refused and 10.6 opens. While a request is pending the interval plays no part: 12.0 is
    // refused although 2 seconds have passed.
    const std::vector<Case> cases = {
        {"second click during a launch waits for the completion, however long", 0.5,
         {{Op::Begin, 10.0, true}, {Op::Begin, 10.2, false}, {Op::Begin, 12.0, false},
          {Op::Finish, 0, true}, {Op::Begin, 12.1, true}}},
        {"after a success, clicks within the interval are ignored, later ones open", 0.5,
         {{Op::Begin, 10.0, true}, {Op::Begin, 10.2, false}, {Op::Finish, 0, true},
          {Op::Begin, 10.4, false}, {Op::Begin, 10.5, false}, {Op::Begin, 10.6, true}}},
        {"a failed open can be retried at once", 0.5,
         {{Op::Begin, 10.0, true}, {Op::FinishFailed, 0, true}, {Op::Begin, 10.01, true},
          {Op::Begin, 10.02, false}}},
        {"a late completion of an earlier request leaves the current one pending", 0.5,
         {{Op::Begin, 10.0, true}, {Op::FinishFailed, 0, true}, {Op::Begin, 10.1, true},
          {Op::FinishEarlierToken, 0, false}, {Op::Begin, 20.0, false}, {Op::Finish, 0, true},
          {Op::Begin, 20.1, true}}},
        {"a token never handed out is refused", 0.5,
         {{Op::Begin, 10.0, true}, {Op::FinishUnknownToken, 0, false}, {Op::Begin, 30.0, false},
          {Op::Finish, 0, true}}},
        {"a completion without any request is refused", 0.5,
         {{Op::FinishUnknownToken, 0, false}, {Op::Begin, 1.0, true}}},
        {"a zero interval only guards the same instant", 0.0,
         {{Op::Begin, 5.0, true}, {Op::Finish, 0, true}, {Op::Begin, 5.0, false}, {Op::Begin, 5.001, true}}},
        {"a failed completion after a success is refused once the request is replaced", 0.5,
         {{Op::Begin, 1.0, true}, {Op::Finish, 0, true}, {Op::Begin, 2.0, true},
          {Op::FinishEarlierToken, 0, false}, {Op::FinishFailed, 0, true}, {Op::Begin, 2.1, true}}},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppOpenRequests requests;
        std::vector<QUuid> tokens;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(i);
            const OpenRequestStep& step = c.steps[i];
            // A full copy taken before the step, so that a refusal can be checked against the
            // whole state and not just the entry in question.
            const AppOpenRequests before = requests;
            bool result = false;
            switch (step.op) {
            case Op::Begin: {
                const std::optional<QUuid> token = requests.begin(notes, step.now, c.interval);
                result = token.has_value();
                if (token) {
                    EXPECT_FALSE(token->isNull());
                    // Looked up before the push_back below; afterwards the count would be 1 for a
                    // fresh token too.
                    EXPECT_EQ(std::count(tokens.begin(), tokens.end(), *token), 0) << "tokens must be fresh";
                    tokens.push_back(*token);
                    // value() gives a default entry when the key is missing, so a request stored
                    // under another key shows up as a failed comparison.
                    const auto entry = requests.requests.value(standardizedPath(notes));
                    EXPECT_EQ(entry, (AppOpenRequests::Request{*token, step.now, true}));
                }
                break;
            }
            case Op::Finish:
            case Op::FinishFailed: {
                // back() must not be called on an empty vector, so a script that finishes before
                // any accepted click gets a random token instead.
                const QUuid token = tokens.empty() ? QUuid::createUuid() : tokens.back();
                result = requests.finish(notes, token, step.op == Op::FinishFailed);
                // Success keeps the entry, no longer pending, because its start time is still
                // needed to refuse clicks within the interval.
                if (result && step.op == Op::Finish) {
                    ASSERT_TRUE(requests.requests.contains(standardizedPath(notes)));
                    EXPECT_FALSE(requests.requests.value(standardizedPath(notes)).pending);
                }
                // Failure removes the entry altogether. That is why the retry at 10.01 is accepted
                // only 0.01 seconds after the first click.
                if (result && step.op == Op::FinishFailed) {
                    EXPECT_TRUE(requests.requests.isEmpty());
                }
                break;
            }
            case Op::FinishEarlierToken:
                // With fewer than two tokens the unsigned size() - 2 would wrap round to a huge
                // index, so the test stops here first.
                ASSERT_GE(tokens.size(), 2u);
                result = requests.finish(notes, tokens[tokens.size() - 2], false);
                break;
            case Op::FinishUnknownToken:
                result = requests.finish(notes, QUuid::createUuid(), false);
                break;
            }
            EXPECT_EQ(result, step.expected);
            if (!result) {
                EXPECT_EQ(requests, before) << "a refused step changes nothing";
            }
        }
    }
}

TEST(AppOpenRequests, ApplicationsAreIndependentAndOnlyFinishedOldRequestsArePruned)
{
    // Standardized up front, so that these same strings can be compared with the map's keys below.
    const QString a = standardizedPath(QStringLiteral("/opt/apps/a.desktop"));
    const QString b = standardizedPath(QStringLiteral("/opt/apps/b.desktop"));
    const QString c = standardizedPath(QStringLiteral("/opt/apps/c.desktop"));
    const QString d = standardizedPath(QStringLiteral("/opt/apps/d.desktop"));
    const double interval = 0.5;
    AppOpenRequests requests;

    const auto tokenA = requests.begin(a, 10.0, interval);
    const auto tokenB = requests.begin(b, 10.1, interval);
    ASSERT_TRUE(tokenA && tokenB);
    EXPECT_NE(*tokenA, *tokenB);
    // A token is valid only together with its own application. The refusal must leave B's request
    // open, or the next line would fail.
    EXPECT_FALSE(requests.finish(a, *tokenB, false)) << "another application's token";
    EXPECT_TRUE(requests.finish(b, *tokenB, false));

    // B finished 0.9 s after its start: dropped; A is pending: kept however old.
    const auto tokenC = requests.begin(c, 11.0, interval);
    ASSERT_TRUE(tokenC);
    EXPECT_EQ(keys(requests), (QSet<QString>{a, c}));

    // C finished and is still within its interval: kept.
    EXPECT_TRUE(requests.finish(c, *tokenC, false));
    // An edge of the pruning rule: C is exactly 11.5 - 11.0 = 0.5 seconds old, which is not yet
    // past the interval. D is never finished and stays pending for the rest of the test.
    ASSERT_TRUE(requests.begin(d, 11.5, interval));
    EXPECT_EQ(keys(requests), (QSet<QString>{a, c, d}));

    // A refused click prunes nothing, even when done requests have aged.
    const AppOpenRequests before = requests;
    // A has been pending since 10.0, so its own click is refused even 40 seconds later.
    EXPECT_FALSE(requests.begin(a, 50.0, interval));
    EXPECT_EQ(requests, before);

    // The next accepted one does.
    ASSERT_TRUE(requests.begin(b, 50.0, interval));
    // Accepting B at 50.0 drops only C, which is finished and 39 seconds old. A and D are older
    // than the interval as well, but pending.
    EXPECT_EQ(keys(requests), (QSet<QString>{a, b, d}));
}

TEST(AppOpenRequests, PathsInDifferentFormsNameTheSameApplication)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString root = folder.path();
    ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("Applications/Notes.app")));
    ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("Applications/Notes Copy.app")));
    // Links the whole folder, so a path can differ in a parent component while its last one stays
    // the same.
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/Applications"), root + QStringLiteral("/Links")));
    // Here the bundle itself is the link, so the last component differs too and only resolving it
    // leads to the same application.
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/Applications/Notes.app"),
                            root + QStringLiteral("/Applications/Notes Alias.app")));
    const QString real = root + QStringLiteral("/Applications/Notes.app");

    const QStringList sameForms = {
        root + QStringLiteral("/Applications/./Notes.app"),
        root + QStringLiteral("/Links/Notes.app"),
        root + QStringLiteral("/Applications/../Links/./Notes.app"),
        root + QStringLiteral("/Applications//Notes.app/"),
        root + QStringLiteral("/Applications/Notes Alias.app"),
    };
    for (const QString& form : sameForms) {
        SCOPED_TRACE(form.toStdString());
        // Both orders are tried because the stored path and the looked-up path must each be
        // standardized; with one order a mistake on the other side could go unnoticed.
        for (const bool realFirst : {true, false}) {
            const QString first = realFirst ? real : form;
            const QString second = realFirst ? form : real;
            AppOpenRequests requests;
            const auto token = requests.begin(first, 10.0, 0.5);
            ASSERT_TRUE(token);
            EXPECT_FALSE(requests.begin(second, 10.1, 0.5));
            // The completion may arrive under another spelling than the click that started the
            // request.
            EXPECT_TRUE(requests.finish(second, *token, false));
            // No longer pending, but 10.2 is only 0.2 seconds after the start and so within the
            // interval of 0.5.
            EXPECT_FALSE(requests.begin(second, 10.2, 0.5));
            EXPECT_EQ(keys(requests), QSet<QString>{standardizedPath(real)});
        }
    }

    AppOpenRequests requests;
    ASSERT_TRUE(requests.begin(real, 10.0, 0.5));
    EXPECT_TRUE(requests.begin(root + QStringLiteral("/Links/Notes Copy.app"), 10.1, 0.5))
        << "another bundle in the same folder is another application";
}
