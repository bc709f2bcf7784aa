// Mate test against a naive reference on positions reached by random play
// from varied openings: a mailbox board, ray-walk attacks, every move made on
// a copy and the own king tested. The reference also walks the moves in the
// order of the trials, so the number of trials is checked along with the
// verdict.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "board/bitboards.hpp"
#include "hash/hash.hpp"
#include "move/make.hpp"
#include "move/perft.hpp"
#include "move/mate.hpp"

namespace {

using board64 = std::array<piece_code, 64>;

// Mailbox position for the reference: board holds piece codes with 8 added for Black, side flips
// by negation, and ep_square is no_square when no en passant capture is open.
struct naive_position {
    board64 board{};
    color side = bitboards::white;
    std::int32_t ep_square = no_square;
};

struct naive_move {
    square from;
    square to;
};

// Black pieces carry bit 8 on top of their kind, and owned_by tests that same bit, so any side
// other than White counts as Black there.
constexpr piece_code colour_bit(color side) { return side == bitboards::white ? 0 : 8; }
constexpr bool inside(int file, int rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8; }
constexpr int file_of(square s) { return s % 8; }
constexpr int rank_of(square s) { return s / 8; }
// An empty square (code 0) belongs to neither side, so it is never a capture target nor a blocker
// of the mover's own.
bool owned_by(piece_code code, color side) {
    return code != 0 && ((code & 8) != 0) == (side != bitboards::white);
}

// Steps are {file, rank} offsets; their order does not affect the trial order because
// ordered_moves sorts targets afterwards.
constexpr std::array<std::array<int, 2>, 8> knight_steps = {
    {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}}};
constexpr std::array<std::array<int, 2>, 8> king_steps = {
    {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}}};
constexpr std::array<std::array<int, 2>, 4> rook_rays = {{{1, 0}, {-1, 0}, {0, 1}, {0, -1}}};
constexpr std::array<std::array<int, 2>, 4> bishop_rays = {{{1, 1}, {1, -1}, {-1, 1}, {-1, -1}}};

// True when a piece of colour by attacks s.
bool attacked(const board64& b, square s, color by) {
    // Checks the squares an attacker would stand on, walking outward from s rather than generating
    // the attacker's moves.
    const int f = file_of(s), r = rank_of(s);
    const piece_code own = colour_bit(by);
    // A White pawn attacks s from one rank below, a Black pawn from one rank above, on either
    // adjacent file.
    const int pawn_rank = by == bitboards::white ? r - 1 : r + 1;
    for (const int df : {-1, 1}) {
        if (inside(f + df, pawn_rank) && b[pawn_rank * 8 + f + df] == (bitboards::pawn | own))
            return true;
    }
    for (const auto& [df, dr] : knight_steps) {
        if (inside(f + df, r + dr) && b[(r + dr) * 8 + f + df] == (bitboards::knight | own))
            return true;
    }
    for (const auto& [df, dr] : king_steps) {
        if (inside(f + df, r + dr) && b[(r + dr) * 8 + f + df] == (bitboards::king | own))
            return true;
    }
    // Each ray stops at its first occupied square; it hits only when that piece is the attacker's
    // slider of this ray type or its queen, so queens are found on both ray sets.
    const auto ray_hits = [&](const auto& rays, piece_code slider) {
        for (const auto& [df, dr] : rays) {
            for (int nf = f + df, nr = r + dr; inside(nf, nr); nf += df, nr += dr) {
                const piece_code code = b[nr * 8 + nf];
                if (code == 0) continue;
                if (code == (slider | own) || code == (bitboards::queen | own)) return true;
                break;
            }
        }
        return false;
    };
    return ray_hits(rook_rays, bitboards::rook) || ray_hits(bishop_rays, bitboards::bishop);
}

// White's king is its lowest, Black's its highest; a missing king is a1.
square king_square(const board64& b, color side) {
    const piece_code king = bitboards::king | colour_bit(side);
    // Stays 0 when no king of that colour is on the board, which makes a1 the square tested for
    // check.
    square found = 0;
    for (square s = 0; s < 64; ++s) {
        if (b[s] != king) continue;
        found = s;
        if (side == bitboards::white) break;
    }
    return found;
}

// With a missing king this asks whether a1 is attacked, matching the engine cases where a1 stands
// for the king.
bool in_check(const board64& b, color side) { return attacked(b, king_square(b, side), -side); }

// Pseudo-legal moves, castling excluded, in the order of the trials.
std::vector<naive_move> ordered_moves(const naive_position& p) {
    std::vector<naive_move> out;
    const color side = p.side;
    // Trial order: kinds pawn, knight, bishop, rook, queen, king; within a kind, from squares
    // ascending; per square, captures then quiet moves.
    for (const piece_code kind : {bitboards::pawn, bitboards::knight, bitboards::bishop,
                                  bitboards::rook, bitboards::queen, bitboards::king}) {
        for (square from = 0; from < 64; ++from) {
            if (p.board[from] != (kind | colour_bit(side))) continue;
            const int f = file_of(from), r = rank_of(from);
            std::vector<square> captures, quiet;
            // Sorts a target into captures or quiet moves and skips own pieces; returns true only
            // for an empty square, so a ray walk continues past empty squares and stops at the
            // first piece.
            const auto step_to = [&](int nf, int nr) {
                const square to = nr * 8 + nf;
                if (p.board[to] == 0) {
                    quiet.push_back(to);
                } else if (!owned_by(p.board[to], side)) {
                    captures.push_back(to);
                }
                return p.board[to] == 0;
            };
            if (kind == bitboards::pawn) {
                const int dir = side == bitboards::white ? 1 : -1;
                const int start_rank = side == bitboards::white ? 1 : 6;
                for (const int df : {-1, 1}) {
                    if (!inside(f + df, r + dir)) continue;
                    const square to = (r + dir) * 8 + f + df;
                    // The ep square is taken as a capture even though it is empty; the captured
                    // pawn is removed later by play.
                    if (to == p.ep_square ||
                        (p.board[to] != 0 && !owned_by(p.board[to], side)))
                        captures.push_back(to);
                }
                // The double step is added only from the start rank and only when both the single
                // and double squares are empty; a promotion is one move per target square.
                if (inside(f, r + dir) && p.board[(r + dir) * 8 + f] == 0) {
                    quiet.push_back((r + dir) * 8 + f);
                    if (r == start_rank && p.board[(r + 2 * dir) * 8 + f] == 0)
                        quiet.push_back((r + 2 * dir) * 8 + f);
                }
            } else if (kind == bitboards::knight || kind == bitboards::king) {
                for (const auto& [df, dr] : kind == bitboards::knight ? knight_steps : king_steps) {
                    if (inside(f + df, r + dr)) step_to(f + df, r + dr);
                }
            } else {
                const auto walk = [&](const auto& rays) {
                    for (const auto& [df, dr] : rays) {
                        for (int nf = f + df, nr = r + dr; inside(nf, nr); nf += df, nr += dr) {
                            if (!step_to(nf, nr)) break;
                        }
                    }
                };
                // A queen is neither bishop nor rook, so it walks both ray sets.
                if (kind != bitboards::bishop) walk(rook_rays);
                if (kind != bitboards::rook) walk(bishop_rays);
            }
            // Sorting fixes the order regardless of step order: a knight on b1 yields d2 (11), a3
            // (16), c3 (18).
            std::sort(captures.begin(), captures.end());
            std::sort(quiet.begin(), quiet.end());
            for (const square to : captures) out.push_back({from, to});
            for (const square to : quiet) out.push_back({from, to});
        }
    }
    return out;
}

// Applies a move to a copy, leaving p untouched; castling rights are not tracked.
naive_position play(const naive_position& p, naive_move m) {
    naive_position next = p;
    piece_code piece = p.board[m.from];
    const bool pawn = (piece & 7) == bitboards::pawn;
    next.board[m.from] = 0;
    // The en passant victim sits one rank behind the target: White taking on 42 (c6) clears 34
    // (c5).
    if (pawn && m.to == p.ep_square) next.board[m.to + (p.side == bitboards::white ? -8 : 8)] = 0;
    if (pawn && rank_of(m.to) == (p.side == bitboards::white ? 7 : 0))
        piece = bitboards::queen | colour_bit(p.side);
    next.board[m.to] = piece;
    next.side = -p.side;
    // A double step opens en passant on the skipped square: e2 (12) to e4 (28) gives (12 + 28) / 2
    // = 20, e3.
    next.ep_square = pawn && std::abs(m.to - m.from) == 16 ? (m.from + m.to) / 2 : no_square;
    return next;
}

// King moves need no special case, since king_square rescans the board after the move.
bool legal(const naive_position& p, naive_move m) { return !in_check(play(p, m).board, p.side); }

bool has_legal_move(const naive_position& p) {
    const std::vector<naive_move> moves = ordered_moves(p);
    // any_of stops at the first legal move.
    return std::any_of(moves.begin(), moves.end(), [&](naive_move m) { return legal(p, m); });
}

struct reference_answer {
    bool mated;
    // Number of pseudo-legal moves made before the verdict, the legal one included.
    std::uint64_t trials;
};

reference_answer reference(const naive_position& p) {
    // Not in check means no trial at all, even in stalemate.
    if (!in_check(p.board, p.side)) return {false, 0};
    std::uint64_t trials = 0;
    for (const naive_move m : ordered_moves(p)) {
        ++trials;
        // Stops at the first legal move, so its position in the order decides the count; a mate
        // counts every pseudo-legal move.
        if (legal(p, m)) return {false, trials};
    }
    return {true, trials};
}

// Reads only piece placement and side to move; castling, en passant and counters are ignored, so
// ep_square stays no_square.
naive_position from_fen(std::string_view fen) {
    naive_position p;
    int rank = 7, file = 0;
    std::size_t i = 0;
    for (; fen[i] != ' '; ++i) {
        const char c = fen[i];
        if (c == '/') {
            --rank;
            file = 0;
        } else if (c >= '1' && c <= '8') {
            file += c - '0';
        } else {
            // Index plus one gives the kind code; setting bit 0x20 lower-cases the ASCII letter,
            // and a letter that was already lower case is Black and gets bit 8.
            const std::string_view letters = "pnk?brq";
            const auto lower = static_cast<char>(c | 0x20);
            const auto kind = static_cast<piece_code>(letters.find(lower) + 1);
            p.board[rank * 8 + file++] = kind | (c == lower ? 8 : 0);
        }
    }
    p.side = fen[i + 1] == 'w' ? bitboards::white : bitboards::black;
    return p;
}

std::string to_fen(const naive_position& p) {
    // Indexed directly by piece code; the dots fill codes no piece uses.
    const std::string_view letters = ".PNK.BRQ.pnk.brq";
    std::string fen;
    for (int rank = 7; rank >= 0; --rank) {
        int gap = 0;
        for (int file = 0; file < 8; ++file) {
            const piece_code code = p.board[rank * 8 + file];
            if (code == 0) {
                ++gap;
                continue;
            }
            if (gap != 0) fen += static_cast<char>('0' + gap);
            gap = 0;
            fen += letters[code];
        }
        if (gap != 0) fen += static_cast<char>('0' + gap);
        if (rank != 0) fen += '/';
    }
    // No castling or en passant is written; the ep square reaches the engine through the node
    // instead.
    fen += p.side == bitboards::white ? " w - - 0 1" : " b - - 0 1";
    return fen;
}

using movegen_test::position_image;
using movegen_test::take_image;

// Openings and middle games with open lines, en passant chances and pawns
// near promotion, so that checks, mates and odd escapes come up.
constexpr std::string_view openings[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
    "rnbqkbnr/pp1ppppp/8/2p5/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2",
    "rnbqkbnr/ppp1pppp/8/3p4/2PP4/8/PP2PPPP/RNBQKBNR b KQkq - 0 2",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "4k3/pppppppp/8/8/8/8/PPPPPPPP/4K3 b - - 0 1",
    "r3k3/1P6/8/8/8/8/6p1/4K2R w - - 0 1",
    "6k1/5ppp/8/8/8/8/5PPP/R5K1 b - - 0 1",
};

// At most 10 openings × 12 games × 80 plies = 9600 positions; a game ends early when no legal move
// is left.
constexpr int games_per_opening = 12;
constexpr int max_plies = 80;

class MateReference : public ::testing::Test {
protected:
    // Draws the keys and builds masks and attack tables once; each ply then only resets the boards
    // and the key.
    static void SetUpTestSuite() {
        bitboards::start_up();
        movegen_test::set_position(bitboards::start_fen);
    }
};

TEST_F(MateReference, AgreesOnRandomGames) {
    // Fixed seed, so a failing position repeats on every run.
    std::mt19937 random(20240611);
    int positions = 0, checks = 0, mates = 0;
    for (const std::string_view opening : openings) {
        for (int game = 0; game < games_per_opening; ++game) {
            naive_position p = from_fen(opening);
            for (int ply = 0; ply < max_plies; ++ply) {
                castle_flags_t flags = 0;
                // The returned flags are unused; the FEN carries no castling rights.
                bitboards::init_boards(to_fen(p), flags);
                hash::make_z_i(p.side);
                move::search_node node;
                node.ep_square = p.ep_square;
                // Random castle flags and quiescence must not change the verdict or the count, as
                // the reference never tries castling.
                node.castle_flags = static_cast<castle_flags_t>(random());
                node.quiescence = (random() & 1) != 0;
                const position_image before = take_image();
                const reference_answer expected = reference(p);
                // The engine's move counter difference must equal the reference's trial count.
                const std::uint64_t made_before = move::nb_moves_made;

                const bool mated = move::checkmated(node, p.side);
                ++positions;
                ASSERT_EQ(mated, expected.mated) << to_fen(p) << " ep " << p.ep_square;
                ASSERT_EQ(move::nb_moves_made - made_before, expected.trials)
                    << to_fen(p) << " ep " << p.ep_square;
                // The position, bitboards and key must be left exactly as found.
                ASSERT_TRUE(take_image() == before) << to_fen(p);
                // For Black, side 0 must give the same verdict as Black.
                if (p.side == bitboards::black) {
                    ASSERT_EQ(move::checkmated(node, 0), expected.mated) << to_fen(p);
                }
                // trials is nonzero only when the side to move was in check and had at least one
                // move to try.
                if (expected.trials != 0) ++checks;
                if (expected.mated) ++mates;

                std::vector<naive_move> moves, checking, mating;
                for (const naive_move m : ordered_moves(p)) {
                    if (!legal(p, m)) continue;
                    moves.push_back(m);
                    const naive_position next = play(p, m);
                    // A checking move is a mate when the opponent, now in check, has no legal
                    // reply.
                    if (!in_check(next.board, next.side)) continue;
                    checking.push_back(m);
                    if (!has_legal_move(next)) mating.push_back(m);
                }
                // Mate or stalemate ends the game.
                if (moves.empty()) break;
                // Lean towards mates and checks so that both are common.
                const bool lean = (random() & 1) != 0;
                // Half the time prefer a mating move, else a checking one, else any legal move.
                const auto& pool = lean && !mating.empty()     ? mating
                                   : lean && !checking.empty() ? checking
                                                               : moves;
                p = play(p, pool[random() % pool.size()]);
            }
        }
    }
    RecordProperty("positions", positions);
    RecordProperty("in_check", checks);
    RecordProperty("mates", mates);
    // Floors ensure the random games actually reached enough checks and mates to test.
    EXPECT_GT(positions, 3000);
    EXPECT_GT(checks, 500);
    EXPECT_GT(mates, 20);
}

}  // namespace
