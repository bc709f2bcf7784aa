// Legality of a game move, checked against the engine's own generation: the
// move must be one the generator lists for the side to move and must leave
// its king safe. The driver uses it so that it never announces an illegal
// book or search move.
#include "driver/driver.hpp"

#include "move/generate.hpp"
#include "move/make.hpp"
#include "move/search.hpp"

namespace driver {

namespace {

// The game position as a search node; its lists are filled only by
// generate_game_moves. Large, so kept off the stack.
move::search_node& game_node(const driver_state& d) {
    static move::search_node node;
    node.ep_square = d.ep_square;
    node.castle_flags = d.castle_flags;
    node.quiescence = false;
    return node;
}

// Generates the moves of the game position into node (slot 0 of the good
// list stays reserved, as in the search).
void generate_game_moves(move::search_node& node, color side) {
    node.good_list.count = 1;
    node.bad_list.count = 0;
    node.quiet_list.count = 0;
    move::gen_node_moves(node, side);
}

bool keeps_king_safe(const driver_state& d, const move::search_node& node, move_pair m) {
    const move_result r = move::do_move(node, m.from, m.to, d.side, false);
    move::undo_move(node, m.from, m.to, d.side, r.captured, r.promoted);
    return r.legal;
}

// The checks make moves; they must not show in the search statistics.
struct makes_counter_guard {
    std::uint64_t saved = move::nb_moves_made;
    ~makes_counter_guard() { move::nb_moves_made = saved; }
};

}  // namespace

bool is_legal_game_move(const driver_state& d, move_pair m) {
    makes_counter_guard guard;
    const move::search_node& node = game_node(d);
    // hash_move_fits refuses squares off the board.
    return move::search_steps::hash_move_fits(node, m.from, m.to, d.side) &&
           keeps_king_safe(d, node, m);
}

move_pair first_legal_game_move(const driver_state& d) {
    makes_counter_guard guard;
    move::search_node& node = game_node(d);
    generate_game_moves(node, d.side);
    for (const move_list* list : {&node.good_list, &node.bad_list, &node.quiet_list}) {
        const std::int32_t first = list == &node.good_list ? 1 : 0;
        for (std::int32_t i = first; i < list->count; ++i) {
            const move_pair m{list->entries[i].from, list->entries[i].to};
            if (keeps_king_safe(d, node, m)) return m;
        }
    }
    return {};
}

}  // namespace driver
