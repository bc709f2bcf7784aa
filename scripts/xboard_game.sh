#!/usr/bin/env bash
# Plays the engine against Debian's fairymax under the real xboard interface,
# headless under Xvfb, and checks that every game ended by the rules (mate,
# draw or time) with no illegal move, no crash and no hang.
#
#   scripts/xboard_game.sh ENGINE_BINARY BOOK_FOLDER OUTPUT_FOLDER [GAMES]
#
# The games are kept in OUTPUT_FOLDER/games.pgn, xboard's debug trace in
# OUTPUT_FOLDER/xboard.debug and the engine's log in
# OUTPUT_FOLDER/engine/gorvinth_log.txt.
# Needs: apt-get install xboard fairymax xvfb xauth
set -euo pipefail

if (($# < 3)); then
  echo "usage: $0 ENGINE_BINARY BOOK_FOLDER OUTPUT_FOLDER [GAMES]" >&2
  exit 2
fi
engine=$(realpath "$1")
book=$(realpath "$2")
out=$(realpath -m "$3")
games=${4:-2}
xboard=/usr/games/xboard
fairymax=/usr/games/fairymax
time_limit=900  # seconds for the whole match, so that a hang fails the run

rm -rf "$out"
mkdir -p "$out/engine"
cp "$book/book.bin" "$book/booki.bin" "$out/engine/"

# One minute for the whole game (with "-inc 0" xboard sends "level 0 1 0");
# the games alternate colours. Draws are adjudicated by xboard's own rules so
# that no game runs for ever.
set +e
timeout "$time_limit" xvfb-run -a "$xboard" \
  -fcp "$engine" -fd "$out/engine" -fn gorvinth \
  -scp "$fairymax" -sd "$out" \
  -mg "$games" -tc 1 -mps 40 -inc 0 \
  -sgf "$out/games.pgn" -debug -nameOfDebugFile "$out/xboard.debug" \
  -noGUI -popupExitMessage false -popupMoveErrors false -autoCallFlag true \
  -testLegality true -checkMates true -testClaims true -materialDraws true \
  -trivialDraws true -repeatsToDraw 3 -ruleMoves 50 -adjudicateDrawMoves 200 \
  > "$out/xboard.out" 2>&1
status=$?
set -e

fail() {
  echo "xboard game: $*" >&2
  exit 1
}
((status == 0)) || fail "xboard ended with status $status (124: the match hung)"
[[ -s $out/games.pgn ]] || fail "no game was saved"

played=$(grep -c '^\[Result ' "$out/games.pgn" || true)
((played == games)) || fail "$played of $games games were saved"
if grep -q '^\[Result "\*"\]' "$out/games.pgn"; then fail "a game has no result"; fi
if grep -qi 'illegal' "$out/games.pgn"; then fail "an illegal move was played"; fi
if grep -qiE 'Illegal move.*(gorvinth|first)|first.*(crash|terminat)' "$out/xboard.debug"; then
  fail "xboard reports an illegal move or a crash of the engine"
fi
if grep -q '^erreur$' "$out/engine/gorvinth_log.txt"; then fail "the engine logged an illegal move"; fi

echo "xboard game: $played games ended by the rules"
grep -E '^\[(White|Black|Result|Termination)' "$out/games.pgn" || true
grep -E '^\{|\} (1-0|0-1|1/2-1/2)$' "$out/games.pgn" | tail -n "$games" || true
