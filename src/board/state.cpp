// The global position, the key tables and the game counters, with the
// module start-up and the snapshot of the bitboards taken around a search.
#include "board/bitboards.hpp"

namespace bitboards {

// Holds the engine's one global position: a piece per square, a bitboard per piece kind and
// colour, the occupancies and three further occupancy forms, the Zobrist key z_i with its tables,
// and the move counters and key history. save_state and restore_state copy the bitboards and z_i
// out and back around a search.
std::array<piece_code, board_squares> chess_board{};

bitboard white_pawns_i = 0, white_knights_i = 0, white_bishops_i = 0;
bitboard white_rooks_i = 0, white_queens_i = 0, white_kings_i = 0;
bitboard black_pawns_i = 0, black_knights_i = 0, black_bishops_i = 0;
bitboard black_rooks_i = 0, black_queens_i = 0, black_kings_i = 0;

bitboard white_pieces_i = 0, black_pieces_i = 0, all_pieces_i = 0;
std::uint64_t all_pieces_90_i = 0, all_pieces_45r_i = 0, all_pieces_45l_i = 0;

std::uint64_t z_i = 0;
std::array<std::array<std::uint64_t, piece_codes>, board_squares> z_p{};
std::uint64_t z_c = 0;

std::int32_t movenum = 0;
std::int32_t first_ply = 0;
std::array<std::uint64_t, key_history_size> plies{};

// Only the key history is cleared here; every other global starts at zero from its initializer.
void start_up() { plies.fill(0); }

void save_state(saved_state& out) {
    // Brace initialization fills saved_state's fields in their declaration order, so this list
    // must keep that order, while restore_state reads them by name. chess_board, z_p, z_c, the
    // counters and plies are outside the snapshot and stay as they are.
    out = saved_state{white_rooks_i,   black_rooks_i,   white_knights_i, black_knights_i,
                      white_bishops_i, black_bishops_i, white_queens_i,  black_queens_i,
                      white_kings_i,   black_kings_i,   white_pawns_i,   black_pawns_i,
                      white_pieces_i,  black_pieces_i,  z_i,             all_pieces_45r_i,
                      all_pieces_45l_i, all_pieces_90_i, all_pieces_i};
}

void restore_state(const saved_state& in) {
    white_rooks_i = in.white_rooks;
    black_rooks_i = in.black_rooks;
    white_knights_i = in.white_knights;
    black_knights_i = in.black_knights;
    white_bishops_i = in.white_bishops;
    black_bishops_i = in.black_bishops;
    white_queens_i = in.white_queens;
    black_queens_i = in.black_queens;
    white_kings_i = in.white_kings;
    black_kings_i = in.black_kings;
    white_pawns_i = in.white_pawns;
    black_pawns_i = in.black_pawns;
    white_pieces_i = in.white_pieces;
    black_pieces_i = in.black_pieces;
    z_i = in.key;
    all_pieces_45r_i = in.all_45r;
    all_pieces_45l_i = in.all_45l;
    all_pieces_90_i = in.all_90;
    all_pieces_i = in.all_pieces;
}

}  // namespace bitboards
