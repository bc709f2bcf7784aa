// Storage of the protocol module's state, with its values at load.
#include "protocol/state.hpp"

namespace xboard {

bool xboard_force = false;
std::int32_t xboard_from = 0;
std::int32_t xboard_to = 0;
std::array<char, fen_capacity> xboard_fen{};
std::int32_t xboard_fen_last = 0;
std::int32_t xt1 = 0;
std::int32_t xt2 = 0;
std::int32_t xt3 = 0;
std::int32_t xtime = 0;
platform::wall_time start_time{};
platform::wall_time end_time{};

}  // namespace xboard
