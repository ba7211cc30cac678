#include "foundation/MonotonicClock.h"

#include <chrono>

namespace pierlane {

double monotonicSeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace pierlane
