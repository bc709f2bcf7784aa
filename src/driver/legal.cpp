// Legality of a game move, checked against the engine's own generation: the
// move must be generated for the side to move and leave its king safe. The
// driver uses it so that it never announces an illegal book or search move.
#include "driver/driver.hpp"

#include "move/generate.hpp"
#include "move/make.hpp"

namespace driver {

namespace {

// Generates the moves of the game position into node (slot 0 of the good
// list stays reserved, as in the search).
void generate_game_moves(const driver_state& d, move::search_node& node) {
    node.ep_square = d.ep_square;
    node.castle_flags = d.castle_flags;
    node.quiescence = false;
    node.good_list.count = 1;
    node.bad_list.count = 0;
    node.quiet_list.count = 0;
    move::gen_node_moves(node, d.side);
}

bool listed(const move_list& list, std::int32_t first, move_pair m) {
    for (std::int32_t i = first; i < list.count; ++i) {
        if (list.entries[i].from == m.from && list.entries[i].to == m.to) return true;
    }
    return false;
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
    if (m.from < 0 || m.from >= bitboards::board_squares || m.to < 0 ||
        m.to >= bitboards::board_squares) {
        return false;
    }
    makes_counter_guard guard;
    static move::search_node node;  // large; kept off the stack
    generate_game_moves(d, node);
    const bool generated = listed(node.good_list, 1, m) || listed(node.bad_list, 0, m) ||
                           listed(node.quiet_list, 0, m);
    return generated && keeps_king_safe(d, node, m);
}

move_pair first_legal_game_move(const driver_state& d) {
    makes_counter_guard guard;
    static move::search_node node;
    generate_game_moves(d, node);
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
