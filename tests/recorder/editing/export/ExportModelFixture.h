#pragma once

// An editing model over the in-memory media backends, with file panels a
// test scripts: each request is recorded and answered later on the main
// thread with the URL the test set (or none), or held until the test
// answers it.

#include "platform/memory/MemoryFileReveal.h"
#include "platform/memory/MemoryMediaAssetReader.h"
#include "platform/memory/MemoryMediaAudioTimeStretch.h"
#include "platform/memory/MemoryMediaFileEncoder.h"
#include "recorder/editing/VideoEditModel.h"
#include "recorder/editing/VideoEditPanels.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace pierlane::exporttest {

class ScriptedPanels : public VideoEditPanels {
public:
    std::vector<FileRequest> saveRequests;
    std::vector<FileRequest> openRequests;
    // What the next file panel answers.
    std::optional<QUrl> answer;
    // The panels keep their answer until answerHeld() or cancel().
    bool holds = false;
    int cancels = 0;

    void chooseSaveFile(const FileRequest& request, FileAnswer reply) override
    {
        saveRequests.push_back(request);
        respond(std::move(reply));
    }
    void chooseOpenFile(const FileRequest& request, FileAnswer reply) override
    {
        openRequests.push_back(request);
        respond(std::move(reply));
    }
    void ask(const Question&, QuestionAnswer reply) override
    {
        QMetaObject::invokeMethod(qApp, [reply] { reply(std::nullopt); }, Qt::QueuedConnection);
    }
    void cancel() override
    {
        ++cancels;
        if (m_held)
            later(std::exchange(m_held, {}), std::nullopt);
    }
    bool holding() const { return bool(m_held); }
    void answerHeld(std::optional<QUrl> chosen) { later(std::exchange(m_held, {}), std::move(chosen)); }

private:
    void respond(FileAnswer reply)
    {
        if (holds)
            m_held = std::move(reply);
        else
            later(std::move(reply), answer);
    }
    static void later(FileAnswer reply, std::optional<QUrl> chosen)
    {
        QMetaObject::invokeMethod(qApp, [reply, chosen] { reply(chosen); }, Qt::QueuedConnection);
    }
    FileAnswer m_held;
};

class ExportModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        m_pool.setMaxThreadCount(2);
    }
    void TearDown() override
    {
        m_model.reset();
        m_pool.waitForDone();
    }

    QString path(const QString& name) const { return QDir(m_folder.path()).filePath(name); }

    // Declares a take of `seconds` (320 × 180, 30 frames a second, a tone)
    // in the test's folder, makes the model and loads the take.
    void loadTake(const QString& name = QStringLiteral("demo.mov"), qint64 seconds = 4)
    {
        MemoryMediaAssetReader::File file;
        file.duration = MediaTime::fromRational(seconds, 1);
        file.video = MemoryMediaAssetReader::Video{};
        file.audio = MemoryMediaAssetReader::Audio{};
        const QString take = path(name);
        QFile placeholder(take);
        ASSERT_TRUE(placeholder.open(QIODevice::WriteOnly));
        placeholder.close();
        m_reader.addFile(take, file);
        makeModel();
        m_model->load(QUrl::fromLocalFile(take));
        ASSERT_TRUE(testsupport::waitUntil([&] { return !m_model->loading() && m_model->duration() > 0; }, 10000));
    }

    virtual VideoEditModel::Services services()
    {
        VideoEditModel::Services s;
        s.reader = &m_reader;
        s.timeStretch = &m_timeStretch;
        s.encoder = &m_encoder;
        s.panels = &m_panels;
        s.reveal = &m_reveal;
        s.pool = &m_pool;
        s.recoveryURL = QUrl::fromLocalFile(path(QStringLiteral("recovery/Recovery.pierlaneproj")));
        return s;
    }
    void makeModel()
    {
        if (!m_model)
            m_model = std::make_unique<VideoEditModel>(services());
    }

    // The names in the test's folder, hidden ones included.
    QStringList entries() const
    {
        return QDir(m_folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                               QDir::Name);
    }

    QTemporaryDir m_folder;
    MemoryMediaAssetReader m_reader;
    MemoryMediaAudioTimeStretch m_timeStretch;
    MemoryMediaFileEncoder m_encoder;
    ScriptedPanels m_panels;
    MemoryFileReveal m_reveal;
    QThreadPool m_pool;
    std::unique_ptr<VideoEditModel> m_model;
};

} // namespace pierlane::exporttest
