// Setting the whole position up from a FEN string: the placement, side and
// castling fields are read; the en-passant field and the counters are not.
#include <cstddef>

#include "board/bitboards.hpp"
#include "common/errors.hpp"

namespace bitboards {

namespace {

// Squares are numbered rank * 8 + file with a1 = 0 and h8 = 63, so the FEN placement, which starts
// on the eighth rank, begins at 56.
constexpr square first_fen_square = 56;  // a8
constexpr int files = 8;

// Piece code of a FEN placement letter, empty for any other character.
constexpr piece_code code_of_letter(char c) {
    switch (c) {
        case 'P': return white_pawn;
        case 'N': return white_knight;
        case 'B': return white_bishop;
        case 'R': return white_rook;
        case 'Q': return white_queen;
        case 'K': return white_king;
        case 'p': return black_pawn;
        case 'n': return black_knight;
        case 'b': return black_bishop;
        case 'r': return black_rook;
        case 'q': return black_queen;
        case 'k': return black_king;
        // Digits, the rank separator '/' and any other character come back as empty; the reader
        // tests for digits on its own and skips the rest.
        default: return empty;
    }
}

// The bit is ORed in and not replaced, so the boards must be cleared beforehand. The code must
// have a non-null all_boards entry, and every letter code and back-rank code has one.
void place(square s, piece_code code) {
    *all_boards[code] |= bitboard{1} << s;
    chess_board[s] = code;
}

}  // namespace

// Only one rank wrap is done, which is enough for n up to 8. Examples: g8 (62) + 1 gives h8 (63);
// h8 (63) + 1 makes file 8, which wraps to a7 (48); h1 (7) + 1 gives -8, the sign that placement
// ran past the board.
std::int32_t inc_ind(std::int32_t ind, std::int32_t n) {
    std::int32_t file = (ind % files) + n;
    std::int32_t rank = ind / files;
    if (file > files - 1) {
        file -= files;
        rank -= 1;
    }
    return rank * files + file;
}

// The colour and occupancy boards are left as they are; init_boards rebuilds them from the piece
// boards afterwards.
void zero_pieces() {
    for (piece_code code = 1; code < piece_codes; ++code) {
        if (all_boards[code] != nullptr) *all_boards[code] = 0;
    }
    chess_board.fill(empty);
}

// The reader never reads past the end of the text, and pieces that come
// after the 64th square are dropped. A text that ends before the side letter
// counts as a bad side field.
fen_fields init_pieces(std::string_view fen) {
    fen_fields result{white, 0, no_square};
    std::size_t pos = 0;
    square index = first_fen_square;

    // The '/' separators are skipped, because inc_ind's wrap already moves a full rank onto the
    // next rank's a-file.
    for (; pos < fen.size() && fen[pos] != ' '; ++pos) {
        const char c = fen[pos];
        if (const piece_code code = code_of_letter(c); code != empty) {
            // A negative index means all 64 squares are used, so later letters and digits are
            // ignored.
            if (index >= 0) {
                place(index, code);
                index = inc_ind(index, 1);
            }
        } else if (c >= '1' && c <= '8') {
            if (index >= 0) index = inc_ind(index, c - '0');
        }
    }
    if (index < 0) index = -files;  // past the last square: stays there

    // The side letter is the character right after the first blank; with no blank, pos equals the
    // text's size and the check below fails.
    const std::size_t side_pos = pos + 1;
    if (side_pos >= fen.size()) errors::raise_explicit("bitboards:203");
    switch (fen[side_pos]) {
        case 'w': result.side = white; break;
        case 'b': result.side = black; break;
        default: errors::raise_explicit("bitboards:203");
    }

    // This skips the side letter and one blank. Letters are ORed in until a blank or the end,
    // characters other than KQkq add nothing, and '-' leaves the flags at 0.
    std::size_t castle_pos = side_pos + 2;
    if (castle_pos < fen.size() && fen[castle_pos] != '-' && fen[castle_pos] != ' ') {
        while (true) {
            switch (fen[castle_pos]) {
                case 'K': result.castle_flags |= castling::white_king_side; break;
                case 'Q': result.castle_flags |= castling::white_queen_side; break;
                case 'k': result.castle_flags |= castling::black_king_side; break;
                case 'q': result.castle_flags |= castling::black_queen_side; break;
                default: break;
            }
            ++castle_pos;
            if (castle_pos >= fen.size() || fen[castle_pos] == ' ') break;
        }
    }
    result.ep_square = no_square;
    return result;
}

// This adds to whatever is already placed, so zero_pieces must come first for a clean board.
void init_pieces() {
    static constexpr std::array<piece_code, 8> back_rank = {rook, knight, bishop, queen,
                                                            king, bishop, knight, rook};
    constexpr square second_rank = 8, seventh_rank = 48, eighth_rank = 56;
    for (square f = 0; f < files; ++f) {
        place(f, back_rank[f]);
        place(second_rank + f, white_pawn);
        place(seventh_rank + f, black_pawn);
        // Kind codes double as white codes, and adding black_bit gives the matching black codes.
        place(eighth_rank + f, static_cast<piece_code>(back_rank[f] + black_bit));
    }
}

// The piece boards are cleared and refilled first, and the colour and occupancy boards are derived
// from them. init_rotated_boards must come after all_pieces_i is set, since it reads it.
board_setup init_boards(std::string_view fen, castle_flags_t& castle_flags) {
    zero_pieces();
    const fen_fields fields = init_pieces(fen);
    castle_flags = fields.castle_flags;

    white_pieces_i = white_pawns_i | white_knights_i | white_bishops_i | white_rooks_i |
                     white_queens_i | white_kings_i;
    black_pieces_i = black_pawns_i | black_knights_i | black_bishops_i | black_rooks_i |
                     black_queens_i | black_kings_i;
    all_pieces_i = white_pieces_i | black_pieces_i;
    init_rotated_boards();

    board_setup setup{fields.side, fields.castle_flags, fields.ep_square, 0, 0};
    for (const piece_code code : chess_board) {
        // Kings add no material, so both totals count only the other pieces, each by piece_value
        // of its code.
        if (code == empty || code == white_king || code == black_king) continue;
        if (piece_color(code) == white) {
            setup.white_material += piece_value[code];
        } else {
            setup.black_material += piece_value[code];
        }
    }
    return setup;
}

}  // namespace bitboards
