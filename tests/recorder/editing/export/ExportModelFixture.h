#pragma once

// The shared editing-model bench with what the export and the captions
// add: a recording encoder that writes small files for real, a file reveal
// that records its requests, and a take loaded from the bench's folder.

#include "platform/memory/MemoryFileReveal.h"
#include "platform/memory/MemoryMediaFileEncoder.h"
#include "recorder/editing/VideoEditModelFixture.h"

#include <gtest/gtest.h>

namespace pierlane::exporttest {

class ExportModelTest : public ::testing::Test, protected test::VideoEditModelFixture {
protected:
    void SetUp() override
    {
        services().encoder = &m_encoder;
        services().reveal = &m_reveal;
    }
    // The model's work uses the members below: it ends before they do.
    void TearDown() override
    {
        releaseModel();
        pool().waitForDone();
    }

    // Loads a take named `name` of `seconds` from the bench's folder.
    void loadTake(const QString& name = QStringLiteral("demo.mov"), double seconds = 4)
    {
        ASSERT_TRUE(VideoEditModelFixture::loadTake(addTake(name, Take().lasting(seconds))));
    }
    QString path(const QString& name) const { return pathOf(name); }

    // The names in the bench's folder, hidden ones included; the recovery
    // copy's folder left out.
    QStringList entries() const
    {
        QStringList names = QDir(folder()).entryList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        names.removeAll(QStringLiteral("Recovery"));
        return names;
    }
    std::vector<VideoEditPanels::FileRequest> requestsOf(test::ScriptedVideoEditPanels::Kind kind)
    {
        std::vector<VideoEditPanels::FileRequest> found;
        for (const auto& request : panels().requests())
            if (request.kind == kind)
                found.push_back(request.file);
        return found;
    }
    std::vector<VideoEditPanels::FileRequest> saveRequests() { return requestsOf(test::ScriptedVideoEditPanels::Kind::save); }
    std::vector<VideoEditPanels::FileRequest> openRequests() { return requestsOf(test::ScriptedVideoEditPanels::Kind::open); }

    MemoryMediaFileEncoder m_encoder;
    MemoryFileReveal m_reveal;
};

} // namespace pierlane::exporttest
