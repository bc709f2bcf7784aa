// Cooperative iteration deadline over the monotonic clock.
#include "platform/deadline.hpp"

#include "platform/clock.hpp"

namespace platform {

namespace {
bool armed = false;
bool forced = false;
mono_time expires_at{};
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
    if (deadline_passed()) throw deadline_expired();
}

namespace testing {
void expire_deadline() { forced = true; }
}  // namespace testing

}  // namespace platform
