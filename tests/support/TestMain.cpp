// The main of a test binary with widgets: one QApplication.
#include "support/TestRun.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    return pierlane::testsupport::runTests<QApplication>(argc, argv);
}
