#pragma once

// Times on the editor's strips and the one way the editor clamps a time to
// its timeline: a time that is not a number, or a timeline whose length is
// not a finite positive number, gives 0; otherwise the time is held within
// 0 ... duration.

namespace pierlane::VideoEditTimelineMath {

double clampedTime(double time, double duration);

// The time under horizontal position `at` of a strip `width` wide that
// shows `duration` seconds: at / width of the duration, clamped; 0 for a
// width that is not a finite positive number.
double time(double at, double width, double duration);

} // namespace pierlane::VideoEditTimelineMath
