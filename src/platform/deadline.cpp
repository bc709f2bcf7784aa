// Cooperative iteration deadline over the monotonic clock.
#include "platform/deadline.hpp"

#include "platform/clock.hpp"

namespace platform {

namespace {
bool armed = false;
// While the deadline is armed, this makes deadline_passed true whatever the time; arm_deadline and
// disarm_deadline clear it.
bool forced = false;
mono_time expires_at{};
int points_until_expiry = 0;  // test seam; 0 when off
}  // namespace

void arm_deadline(std::chrono::milliseconds after) {
    armed = true;
    forced = false;
    expires_at = mono_now() + after;
}

void disarm_deadline() {
    armed = false;
    forced = false;
}

bool deadline_armed() { return armed; }

bool deadline_passed() { return armed && (forced || mono_now() >= expires_at); }

void cancellation_point() {
    // The countdown runs only while armed and is left at 0 (off) once used. With n = 2, the first
    // point counts down to 1 and the second to 0, which forces the throw.
    if (armed && points_until_expiry > 0 && --points_until_expiry == 0) forced = true;
    if (deadline_passed()) throw deadline_expired();
}

namespace testing {
void expire_deadline() { forced = true; }
void expire_at_cancellation_point(int n) { points_until_expiry = n; }
}  // namespace testing

}  // namespace platform
