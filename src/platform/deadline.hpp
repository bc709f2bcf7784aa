// The deadline armed around each search iteration. Cancellation is
// cooperative: the engine calls cancellation_point() at the places where an
// iteration may be left, and it throws deadline_expired once the armed
// deadline has passed. No thread is involved.
#pragma once

#include <chrono>

#include "common/errors.hpp"

namespace platform {

class deadline_expired final : public errors::engine_error {
public:
    deadline_expired() : engine_error("") {}
    const char* full_name() const noexcept override { return "PLATFORM.DEADLINE_EXPIRED"; }
};

void arm_deadline(std::chrono::milliseconds after);
void disarm_deadline();
bool deadline_armed();
// True when an armed deadline has passed.
bool deadline_passed();
// Throws deadline_expired when an armed deadline has passed.
void cancellation_point();

namespace testing {
// Makes the armed deadline count as passed at once.
void expire_deadline();
// Makes the deadline pass at the n-th cancellation point from now (n >= 1),
// whichever iteration it falls in; 0 turns this off.
void expire_at_cancellation_point(int n);
}  // namespace testing

}  // namespace platform
