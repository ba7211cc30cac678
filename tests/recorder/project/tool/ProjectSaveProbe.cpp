// Saves a recorder project over and over until it is killed, as an editor
// whose process dies in the middle of a save. The project has one scene of
// the given media file. After the first save it prints "saving"; with
// "hold", its third save stops right before the final rename instead,
// printing "holding", so that the kill finds a full staged copy.

#include "recorder/project/RecorderProject.h"
#include "recorder/project/RecorderProjectCoding.h"
#include "recorder/project/RecorderProjectFiles.h"

#include <QString>
#include <QUrl>
#include <QUuid>

#include <cstdio>
#include <cstring>
#include <unistd.h>

using namespace pierlane;

namespace {

void decodes(const QByteArray& bytes, const QUrl& url)
{
    RecorderProjectCoding::decode(bytes, url);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 4 || (argc == 4 && std::strcmp(argv[3], "hold") != 0)) {
        std::fprintf(stderr, "usage: %s <project> <media> [hold]\n", argv[0]);
        return 2;
    }
    const QUrl document = QUrl::fromLocalFile(QString::fromLocal8Bit(argv[1]));
    const QUrl media = QUrl::fromLocalFile(QString::fromLocal8Bit(argv[2]));
    const bool hold = argc == 4;
    RecorderProject project;
    project.clips = {RecorderClip{QUuid::createUuid(), media, 0, 10, 1}};
    project.trimStart = 0;
    project.trimEnd = 10;
    for (int save = 1;; ++save) {
        // Every save a little different, so that each is a new document.
        project.renderOptions.sourceVolume = (save % 100) / 100.0;
        const auto beforeCommit = [&] {
            if (hold && save == 3) {
                std::printf("holding\n");
                std::fflush(stdout);
                for (;;)
                    ::pause();
            }
        };
        try {
            RecorderProjectFiles::publish(RecorderProjectCoding::encode(project, document), document, {media}, decodes,
                                          {}, beforeCommit);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
        if (save == 1) {
            std::printf("saving\n");
            std::fflush(stdout);
        }
    }
}
