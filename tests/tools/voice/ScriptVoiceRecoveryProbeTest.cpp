/*
 * Runs the recovery probe against the voice service, with memory backends in place of the
 * microphone, permissions and recogniser, and checks the JSON report it writes. The probe repeats
 * start, listen and stop, and records for each cycle the state reached, the updates counted and
 * whether it stayed quiet after the stop. Each test arranges a working or failing setup first and
 * then calls run, which waits for the report and returns it as read from disk.
 */
#include "tools/voice/ScriptVoiceRecoveryProbe.h"
#include "tools/voice/ScriptModelStore.h"
#include "tools/voice/MemoryVoiceBackends.h"
#include "tools/voice/ScriptModelTestFiles.h"
#include "tools/voice/ScriptVoiceService.h"

#include "platform/memory/MemoryUserDefaults.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::voicetest;

namespace {

class Probe : public ::testing::Test {
protected:
    ModelFolder folder;
    QMap<QString, QByteArray> files = tierFiles();
    std::shared_ptr<const ScriptModelSecurity> security =
        std::make_shared<const ScriptModelSecurity>(manifestFor(files), host);
    MemoryVoiceBackends memory;
    // These two refer into memory, which therefore has to be declared before them.
    MemoryStreamingSpeechRecognizer& recognizer = memory.recognizer;
    MemoryPermissionProvider& permissions = memory.permissions;
    MemoryUserDefaults defaults;
    ScriptModelStore store{defaults, security, ScriptModelDownload::Settings{}};

    QJsonObject run()
    {
        // The factory keeps its own copy of the backends, so every service the probe makes shares
        // the same recogniser and permissions.
        const ScriptVoiceService::Backends backends = memory.backends(security);
        ScriptVoiceRecoveryProbe probe([backends] { return std::make_unique<ScriptVoiceService>(backends); }, store,
                                       ScriptVoiceRecoveryProbe::Timing{20, 100, 400, 150});
        const QString output = folder.root() + "/report.json";
        std::optional<QJsonObject> report;
        probe.run(output, [&](const QJsonObject& r) { report = r; });
        // The wait runs the event loop, which the probe's work depends on. The probe and the
        // report are locals, so run must not return before the callback has come.
        EXPECT_TRUE(QTest::qWaitFor([&] { return report.has_value(); }, 20'000));
        QFile file(output);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QJsonObject written = QJsonDocument::fromJson(file.readAll()).object();
        // The object handed to the callback and the file on disk must agree, so the tests can
        // check either one.
        EXPECT_EQ(written, report.value_or(QJsonObject()));
        return written;
    }
};

TEST_F(Probe, AWorkingMicrophoneAndModelPassEveryCycle)
{
    // Each test installs the model itself, so that the last one can leave it out.
    folder.install(ScriptModelTier::better, files);
    const QJsonObject report = run();
    EXPECT_EQ(report.value("status").toString(), QStringLiteral("passed"));
    EXPECT_EQ(report.value("model").toString(), QStringLiteral("better"));
    EXPECT_EQ(report.value("completed").toBool(), true);
    EXPECT_EQ(report.value("audioSaved"), QJsonValue(false));
    EXPECT_EQ(report.value("transcriptsSaved"), QJsonValue(false));
    const QJsonArray cycles = report.value("cycles").toArray();
    // Stops the test here if the count is wrong: the loop below would pass without checking
    // anything on an empty array.
    ASSERT_EQ(cycles.size(), 3);
    for (const QJsonValue& value : cycles) {
        const QJsonObject cycle = value.toObject();
        EXPECT_EQ(cycle.value("state").toString(), QStringLiteral("listening"));
        EXPECT_TRUE(cycle.value("readySeconds").isDouble());
        // About one level per 0.1 s of the 0.4 s listened.
        EXPECT_GE(cycle.value("audioUpdates").toInt(), 1);
        EXPECT_LE(cycle.value("audioUpdates").toInt(), 8);
        // The recogniser was given no lines to return, so a cycle passes on sound alone, without
        // any transcript.
        EXPECT_EQ(cycle.value("transcriptUpdates").toInt(), 0);
        EXPECT_EQ(cycle.value("quietAfterStop"), QJsonValue(true));
        EXPECT_EQ(cycle.value("passed"), QJsonValue(true));
    }
    // The later cycles reuse the model the first loaded.
    EXPECT_EQ(recognizer.loads(), 1);
}

TEST_F(Probe, WithoutAccessEveryCycleFailsWithThePermissionSentence)
{
    // The model is in place, so the refused access is the only thing that can fail.
    folder.install(ScriptModelTier::better, files);
    permissions.setMicrophone(PermissionProvider::Status::denied);
    const QJsonObject report = run();
    EXPECT_EQ(report.value("status").toString(), QStringLiteral("failed"));
    for (const QJsonValue& value : report.value("cycles").toArray()) {
        const QJsonObject cycle = value.toObject();
        EXPECT_EQ(cycle.value("state").toString(),
                  QStringLiteral("failed(\"Connect a microphone and choose it as the input in the sound settings, "
                                 "then try again.\")"));
        // The time to become ready stays null because listening was never reached.
        EXPECT_TRUE(cycle.value("readySeconds").isNull());
        // The single update fits the level of zero that the service sends just before a failed
        // state.
        EXPECT_EQ(cycle.value("audioUpdates").toInt(), 1);
        EXPECT_EQ(cycle.value("quietAfterStop"), QJsonValue(true));
        EXPECT_EQ(cycle.value("passed"), QJsonValue(false));
    }
}

TEST_F(Probe, WithoutTheModelEveryCycleSaysToDownloadIt)
{
    // Nothing was installed, and the missing model is reported although access and microphone are
    // in order.
    const QJsonObject report = run();
    EXPECT_EQ(report.value("status").toString(), QStringLiteral("failed"));
    EXPECT_EQ(report.value("cycles").toArray().at(0).toObject().value("state").toString(),
              QStringLiteral("failed(\"Choose and download a voice model in the script editor first.\")"));
}

} // namespace
