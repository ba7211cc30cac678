// Every test binary starts here: private XDG folders first, then one
// QApplication on the offscreen platform so that services, timers and views
// work as they do in the program.
#include "support/TestEnvironment.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char* argv[])
{
    testing::InitGoogleTest(&argc, argv);
    // Code under test that starts "this program" in a helper mode starts the
    // test program: it would run every test again in the background, until
    // it is killed, and leave its folders behind. It gets a refusal instead.
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] == '-') {
            std::fprintf(stderr, "%s: a test program runs no helper mode (%s)\n", argv[0], argv[i]);
            return 2;
        }
    }
    pierlane::testsupport::usePrivateXdgFolders();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("PierLane"));
    return RUN_ALL_TESTS();
}
