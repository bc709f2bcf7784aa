// Start of the game and the set-up of a "setboard" position. A position the
// engine cannot hold (not exactly one king a side, more than 16 pieces a
// side) is refused before it reaches the board, one whose side not to move is
// in check (its king could be taken) once it is built; castling rights whose
// king or rook is not on its home square are cleared.
#include "driver/driver.hpp"

#include "book/hashbook.hpp"
#include "hash/hash.hpp"
#include "move/generate.hpp"
#include "move/search.hpp"

namespace driver {

namespace {

constexpr square first_placement_square = 56;  // a8, where a FEN begins
constexpr int max_pieces_a_side = 16;
constexpr std::string_view white_letters = "PNBRQK";
constexpr std::string_view black_letters = "pnbrqk";

struct placement_counts {
    int white_kings = 0, black_kings = 0;
    int white_pieces = 0, black_pieces = 0;
};

// Counts the pieces that the FEN reader would place: it walks the placement
// field (the text up to the first blank) square by square from a8 the same
// way, and drops every piece that comes after the 64th square.
placement_counts count_pieces(std::string_view fen) {
    placement_counts counts;
    square index = first_placement_square;
    for (const char c : fen) {
        if (c == ' ' || index < 0) break;
        if (white_letters.find(c) != std::string_view::npos) {
            ++counts.white_pieces;
            if (c == 'K') ++counts.white_kings;
            index = bitboards::inc_ind(index, 1);
        } else if (black_letters.find(c) != std::string_view::npos) {
            ++counts.black_pieces;
            if (c == 'k') ++counts.black_kings;
            index = bitboards::inc_ind(index, 1);
        } else if (c >= '1' && c <= '8') {
            index = bitboards::inc_ind(index, c - '0');
        }
    }
    return counts;
}

bool holdable(std::string_view fen) {
    const placement_counts c = count_pieces(fen);
    return c.white_kings == 1 && c.black_kings == 1 && c.white_pieces <= max_pieces_a_side &&
           c.black_pieces <= max_pieces_a_side;
}

// Keeps only the rights whose king and rook stand on their home squares.
castle_flags_t possible_rights(castle_flags_t flags) {
    using namespace bitboards;
    struct right {
        castle_flags_t bit;
        square king_square, rook_square;
        piece_code king, rook;
    };
    constexpr right rights[] = {
        {castling::white_king_side, 4, 7, white_king, white_rook},
        {castling::white_queen_side, 4, 0, white_king, white_rook},
        {castling::black_king_side, 60, 63, black_king, black_rook},
        {castling::black_queen_side, 60, 56, black_king, black_rook},
    };
    for (const right& r : rights) {
        if (chess_board[r.king_square] != r.king || chess_board[r.rook_square] != r.rook) {
            flags &= static_cast<castle_flags_t>(~r.bit);
        }
    }
    return flags;
}

// Rebuilds the whole position from fen and takes its game state.
void build_position(driver_state& d, std::string_view fen) {
    castle_flags_t flags = 0;
    const bitboards::board_setup setup = bitboards::init_boards(fen, flags);
    bitboards::init_masks();
    bitboards::init_attacks();
    d.side = setup.side;
    d.castle_flags = possible_rights(setup.castle_flags);
    d.ep_square = setup.ep_square;
    d.white_material = setup.white_material;
    d.black_material = setup.black_material;
    hash::make_z_i(d.side);
}

}  // namespace

void start_game(driver_state& d, const std::filesystem::path& book_folder) {
    castle_flags_t flags = 0;
    const bitboards::board_setup setup = bitboards::init_boards(bitboards::start_fen, flags);
    bitboards::init_masks();
    bitboards::init_attacks();
    hashbook::load_all(book_folder);
    d.side = setup.side;
    d.castle_flags = setup.castle_flags;
    d.ep_square = setup.ep_square;
    d.white_material = setup.white_material;
    d.black_material = setup.black_material;
    hash::make_z_i(d.side);
    bitboards::first_ply = 0;
    bitboards::movenum = 0;
    move::move_from = no_square;
    move::move_to = no_square;
    d.engine_side = bitboards::black;
}

bool set_up(driver_state& d, std::string_view fen) {
    if (!holdable(fen)) return false;
    save_position(d);
    const driver_state game_before = d;
    build_position(d, fen);
    if (move::is_in_check(-d.side)) {
        d = game_before;
        put_position_back(d);
        return false;
    }
    d.engine_side = -d.side;
    return true;
}

}  // namespace driver
