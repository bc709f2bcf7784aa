#!/usr/bin/env bash
# Builds the engine's default opening book, "book.bin" and "booki.bin", from
# the ECO opening file of Debian's pgn-extract package. pgn-extract itself
# writes the openings in long algebraic notation, one per line; each line is
# turned into "RESULT move move ..." and handed to make_book.
#
#   tools/make_default_book.sh MAKE_BOOK_BINARY OUTPUT_FOLDER
#
# Needs: apt-get install pgn-extract
set -euo pipefail

if (($# != 2)); then
  echo "usage: $0 MAKE_BOOK_BINARY OUTPUT_FOLDER" >&2
  exit 2
fi
make_book=$1
output=$2

eco_file=/usr/share/pgn-extract/eco.pgn
# Plies taken from each opening line (the longest line has 36), and the share
# of the lines through a position below which a move is left out, so that
# rare side lines do not take the 16 move slots of a position.
plies=40
min_share=0.01

pgn_extract=$(command -v pgn-extract || true)
if [[ -z $pgn_extract && -x /usr/games/pgn-extract ]]; then
  pgn_extract=/usr/games/pgn-extract
fi
if [[ -z $pgn_extract || ! -r $eco_file ]]; then
  echo "$0: pgn-extract and $eco_file are needed (apt-get install pgn-extract)" >&2
  exit 1
fi
if [[ ! -x $make_book ]]; then
  echo "$0: $make_book is not an executable" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One game per line, moves such as e2e4, e1g1 (castling), e7e8Q, then the
# result; the result is moved to the front.
"$pgn_extract" -s -Wlalg --notags --nomovenumbers --nochecks --nocomments --novars \
  -w 100000 -o "$work/openings.txt" "$eco_file" 2> "$work/pgn-extract.log" || {
  cat "$work/pgn-extract.log" >&2
  exit 1
}
awk 'NF { result = $NF; $NF = ""; sub(/ +$/, ""); print result, $0 }' \
  "$work/openings.txt" > "$work/games.txt"

mkdir -p "$output"
"$make_book" --plies "$plies" --min-share "$min_share" --output "$output" "$work/games.txt"
