// The book maker: parse, play and check each game, count how many games play
// each move of each position, then add the moves that pass the share.
#include "book/maker.hpp"

#include <algorithm>
#include <functional>
#include <istream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "board/bitboards.hpp"
#include "book/hashbook.hpp"
#include "hash/hash.hpp"
#include "move/game.hpp"
#include "move/generate.hpp"
#include "move/node.hpp"

namespace hashbook {

namespace {

constexpr int files = 8;
constexpr char white_wins_result = '1';
constexpr char draw_result = '5';

struct book_move {
    std::uint64_t key;  // the position before the move
    std::uint8_t from;
    std::uint8_t to;
};

struct game {
    char result;
    std::vector<book_move> moves;
};

// The result character of a result token ('0' and '*' stand for
// themselves); none for any other token.
std::optional<char> result_char(std::string_view token) {
    if (token == "1-0") return white_wins_result;
    if (token == "1/2-1/2") return draw_result;
    if (token == "0-1" || token == "*") return token.front();
    return std::nullopt;
}

std::optional<square> parse_square(std::string_view text) {
    if (text[0] < 'a' || text[0] > 'h' || text[1] < '1' || text[1] > '8') return std::nullopt;
    return (text[1] - '1') * files + (text[0] - 'a');
}

// "e2e4", or "e7e8q" / "e7e8Q": the engine promotes to a queen only.
std::optional<move_pair> parse_move(std::string_view token) {
    const bool queen_promotion = token.size() == 5 && (token[4] == 'q' || token[4] == 'Q');
    if (token.size() != 4 && !queen_promotion) return std::nullopt;
    const auto from = parse_square(token.substr(0, 2));
    const auto to = parse_square(token.substr(2, 2));
    if (!from || !to) return std::nullopt;
    return move_pair{*from, *to};
}

bool in_list(const move_list& list, std::int32_t first, move_pair m) {
    for (std::int32_t i = first; i < list.count; ++i)
        if (list.entries[i].from == m.from && list.entries[i].to == m.to) return true;
    return false;
}

// Whether m is among side's generated moves (pseudo-legal, castling
// included); the game make then tells whether it leaves the king attacked.
bool generated(move_pair m, color side, castle_flags_t castle_flags, std::int32_t ep_square) {
    move::search_node node;
    node.ep_square = ep_square;
    node.castle_flags = castle_flags;
    node.good_list.count = 1;  // slot 0 is the table move's
    node.good_list.entries[0] = {no_square, no_square, 0};
    move::gen_node_moves(node, side);
    return in_list(node.good_list, 1, m) || in_list(node.bad_list, 0, m) ||
           in_list(node.quiet_list, 0, m);
}

// Plays one line from the start position; the error text when it fails.
std::optional<std::string> play_line(std::string_view text, game& out) {
    std::istringstream tokens{std::string(text)};
    std::string token;
    tokens >> token;
    const auto result = result_char(token);
    if (!result) return "no result \"" + token + "\"";
    out.result = *result;

    castle_flags_t castle_flags = 0;
    const bitboards::board_setup setup = bitboards::init_boards(bitboards::start_fen, castle_flags);
    color side = setup.side;
    std::int32_t ep_square = setup.ep_square;

    for (int ply = 1; tokens >> token; ++ply) {
        const auto m = parse_move(token);
        if (!m) return "cannot read move " + std::to_string(ply) + " \"" + token + "\"";
        hash::make_z_i(side);
        const std::uint64_t key = bitboards::z_i;
        if (!generated(*m, side, castle_flags, ep_square))
            return "illegal move " + std::to_string(ply) + " \"" + token + "\"";
        const move_result r = move::really_do_move(m->from, m->to, side, castle_flags, ep_square);
        if (!r.legal) return "illegal move " + std::to_string(ply) + " \"" + token + "\"";
        out.moves.push_back({key, static_cast<std::uint8_t>(m->from), static_cast<std::uint8_t>(m->to)});
        castle_flags = r.castle_flags;
        ep_square = r.ep_square;
        side = -side;
    }
    return std::nullopt;
}

// The next line of games; false at the end of input, or at a failed read
// with its reason in failure. The stream reports a failed read by an
// exception that carries the system's error.
bool next_line(std::istream& games, std::string& line, std::string& failure) {
    try {
        return static_cast<bool>(std::getline(games, line));
    } catch (const std::ios_base::failure& e) {
        failure = e.code() == std::io_errc::stream ? "read failed" : e.code().message();
        return false;
    }
}

bool blank(std::string_view line) {
    return line.find_first_not_of(" \t\r") == std::string_view::npos;
}

// A (position, move) pair as a map key.
struct move_key {
    std::uint64_t key;
    std::uint16_t squares;
    bool operator==(const move_key&) const = default;
};
constexpr std::uint64_t fibonacci_multiplier = 0x9E3779B97F4A7C15ull;  // spreads the squares
struct move_key_hash {
    std::size_t operator()(const move_key& k) const {
        return std::hash<std::uint64_t>{}(k.key ^ (k.squares * fibonacci_multiplier));
    }
};
move_key move_id(const book_move& m) {
    return {m.key, static_cast<std::uint16_t>(m.from << 8 | m.to)};
}

// Games that play on from each position, and games that play each move
// there (each game counted once per position and per move).
struct play_counts {
    std::unordered_map<std::uint64_t, std::uint32_t> position;
    std::unordered_map<move_key, std::uint32_t, move_key_hash> move;
};

void count_game(const game& g, std::size_t plies, play_counts& counts) {
    std::unordered_set<std::uint64_t> seen_positions;
    std::unordered_set<move_key, move_key_hash> seen_moves;
    for (std::size_t i = 0; i < g.moves.size() && i < plies; ++i) {
        const book_move& m = g.moves[i];
        if (seen_positions.insert(m.key).second) ++counts.position[m.key];
        if (seen_moves.insert(move_id(m)).second) ++counts.move[move_id(m)];
    }
}

}  // namespace

maker_summary make_book(std::istream& games, const maker_options& options, std::ostream& report) {
    castle_flags_t castle_flags = 0;
    bitboards::init_boards(bitboards::start_fen, castle_flags);
    bitboards::init_masks();
    bitboards::init_attacks();

    maker_summary summary;
    std::vector<game> played;
    std::string line;
    const std::ios::iostate caller_exceptions = games.exceptions();
    games.exceptions(std::ios::badbit);
    for (std::int64_t number = 1; next_line(games, line, summary.read_failure); ++number) {
        if (blank(line)) continue;
        game g;
        if (const auto error = play_line(line, g)) {
            report << "line " << number << ": " << *error << ", line skipped\n";
            ++summary.skipped;
            continue;
        }
        played.push_back(std::move(g));
    }
    summary.read_to_end = games.eof() && !games.bad();
    games.exceptions(caller_exceptions);
    summary.games = static_cast<std::int32_t>(played.size());

    const std::size_t plies = static_cast<std::size_t>(std::max(options.plies, 0));
    play_counts counts;
    for (const game& g : played) count_game(g, plies, counts);

    const auto kept = [&](const book_move& m) {
        return static_cast<double>(counts.move[move_id(m)]) >=
               options.min_share * static_cast<double>(counts.position[m.key]);
    };
    std::unordered_set<move_key, move_key_hash> left_out;
    for (const game& g : played) {
        for (std::size_t i = 0; i < g.moves.size() && i < plies; ++i) {
            const book_move& m = g.moves[i];
            if (!kept(m)) {
                left_out.insert(move_id(m));
                continue;
            }
            if (!put_book(m.key, m.from, m.to, g.result)) {
                if (summary.not_added == 0)
                    report << "book full (" << record_count << " positions): further positions are not added\n";
                ++summary.not_added;
            }
        }
    }
    summary.moves_left_out = static_cast<std::int32_t>(left_out.size());
    summary.positions = get_last() - 1;
    return summary;
}

}  // namespace hashbook
