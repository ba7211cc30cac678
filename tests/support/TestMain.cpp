// Every test binary starts here: private XDG folders first, then one
// QApplication on the offscreen platform so that services, timers and views
// work as they do in the program.
#include "support/TestEnvironment.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char* argv[])
{
    testing::InitGoogleTest(&argc, argv);
    pierlane::testsupport::usePrivateXdgFolders();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("PierLane"));
    return RUN_ALL_TESTS();
}
