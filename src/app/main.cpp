// The process entry: everything it does is decided in PierLaneApp from the
// argument list; the status it answers ends the process.

#include "app/PierLaneApp.h"

int main(int argc, char* argv[])
{
    return pierlane::PierLaneApp::run(argc, argv);
}
