#pragma once

// A take's capture for tests that run takes through the recording session's
// real phases: it writes a few bytes into the take's staged file as it
// starts, so that the take can be saved, and records nothing else.

#include "recorder/capture/RecordingTakeCapture.h"

#include <QFile>
#include <QUrl>

namespace pierlane::testsupport {

class StagedFileCapture : public RecordingTakeCapture {
public:
    explicit StagedFileCapture(QUrl url)
        : m_url(std::move(url))
    {
    }
    void start() override
    {
        QFile file(m_url.toLocalFile());
        if (file.open(QIODevice::WriteOnly))
            file.write("frames");
    }
    void finish(bool) override {}

private:
    QUrl m_url;
};

} // namespace pierlane::testsupport
