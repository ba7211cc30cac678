// The main of a test binary of a core, which links no widget: one
// QGuiApplication.
#include "support/TestRun.h"

#include <QGuiApplication>

int main(int argc, char* argv[])
{
    return pierlane::testsupport::runTests<QGuiApplication>(argc, argv);
}
