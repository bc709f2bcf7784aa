// The driver's one copy of the position: taken before each deepening
// iteration, so that an iteration cut off by its deadline can be undone, and
// before a set-up, so that a refused position leaves the game as it was.
#include "driver/driver.hpp"

namespace driver {

void save_position(driver_state& d) {
    bitboards::save_state(d.saved_state);
    d.saved_board = bitboards::chess_board;
}

void put_position_back(const driver_state& d) {
    bitboards::restore_state(d.saved_state);
    bitboards::chess_board = d.saved_board;
}

}  // namespace driver
