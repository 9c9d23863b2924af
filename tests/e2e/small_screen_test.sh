#!/usr/bin/env bash
# The board on small terminals, for each board size: at 80x24, 60x20, 40x12, 80x11 and 20x8 the
# board shows every number (tiles of one row where the usual ones do not fit) and a move
# counts, or the window says "Venster te klein" and the arrow keys and Tip move nothing; back
# at 80x25 the game is as it was.
# Usage: small_screen_test.sh BINARY
# shellcheck disable=SC2317  # the predicates below run through e2e_wait_until
set -u
bin="${1:?usage: small_screen_test.sh BINARY}"
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

# The move count: the last word of the status line.
count() {
  e2e_status_line | awk '{ print $NF }'
}

uitleg_open() { e2e_screen_has "═ Uitleg ═"; }
uitleg_closed() { e2e_screen_lacks "═ Uitleg ═"; }

# Returns once every key sent before has been handled: F1 opens Uitleg after them (its frame
# shows at every size here), Esc closes it.
sync() {
  e2e_send F1
  e2e_wait_until uitleg_open || return 1
  e2e_send Escape
  e2e_wait_until uitleg_closed
}

# set_size N: an N x N board, chosen in Instelling.
set_size() {
  e2e_send M-s
  e2e_send i
  e2e_wait_for "Aantal vakken" || return 1
  e2e_send "$1"
  e2e_send Enter
  e2e_wait_until e2e_screen_lacks "Aantal vakken"
}

# move_one COUNT: moves a tile with the first arrow key that can, the count going from COUNT to
# COUNT + 1; fails when no key does that.
move_one() {
  local key
  for key in Left Right Up Down; do
    e2e_send "$key"
    sync || return 1
    case "$(count)" in
      "$1") ;;
      "$(($1 + 1))") return 0 ;;
      *) return 1 ;;
    esac
  done
  return 1
}

too_small_shown() { e2e_screen_has "Venster te klein"; }

# drawn_at WIDTH HEIGHT: whether the screen shows the game drawn for that size (a pane that
# tmux has just made smaller shows the old screen cut until the game has drawn itself again):
# the title centred on the top line, the status line on the bottom line.
drawn_at() {
  [[ "$(e2e_find "Getallenordenaar")" == "$((($1 - 16) / 2)) 0" &&
    "$(e2e_find " F1 Uitleg")" == "0 $(($2 - 1))" ]]
}

# resize WIDTH HEIGHT: resizes the pane and waits until the game has drawn itself for it.
resize() {
  e2e_resize "$1" "$2" && e2e_wait_until drawn_at "$1" "$2"
}

for n in 3 4 5; do
  # Each size from the usual start: no game or settings kept from the run before.
  rm -rf "$XDG_STATE_HOME"
  e2e_start 80 25 "$bin"
  e2e_check "$n: the game starts" e2e_wait_until e2e_board_shown
  e2e_check "$n: a ${n}x$n board" set_size "$n"
  e2e_check "$n: the ${n}x$n board shown" e2e_wait_until e2e_board_shown "$n"
  moves=0
  for size in 80x24 60x20 40x12 80x11 20x8; do
    w="${size%x*}" h="${size#*x}"
    e2e_check "$n at $size: resized" resize "$w" "$h"
    if [[ "$size" == 20x8 && "$n" != 3 ]]; then
      e2e_check "$n at $size: too small, said so" e2e_wait_until too_small_shown
      e2e_check "$n at $size: no number shows" e2e_no_tiles
      e2e_send Left Right Up Down M-t
      e2e_check "$n at $size: keys handled" sync
      e2e_expect_eq "$n at $size: nothing counted" "$(count)" "$moves"
    else
      e2e_check "$n at $size: every number shows" e2e_wait_until e2e_board_shown "$n"
      e2e_check "$n at $size: not said to be too small" e2e_screen_lacks "Venster"
      if move_one "$moves"; then
        moves=$((moves + 1))
        e2e_pass "$n at $size: an arrow key moved a tile"
      else
        e2e_fail "$n at $size: no arrow key moved a tile"
      fi
      e2e_expect_eq "$n at $size: the move counted" "$(count)" "$moves"
      e2e_check "$n at $size: every number shows after the move" e2e_board_shown "$n"
    fi
  done
  e2e_check "$n: back at 80x25" resize 80 25
  e2e_check "$n at 80x25: the board back" e2e_wait_until e2e_board_shown "$n"
  e2e_expect_eq "$n at 80x25: the moves kept" "$(count)" "$moves"
  if [[ "$n" != 3 ]]; then
    # Down to a size without room and straight back: the same screen.
    desktop="$(e2e_settled_desktop)"
    e2e_check "$n: down to 20x8" resize 20 8
    e2e_check "$n at 20x8: too small, said so" e2e_wait_until too_small_shown
    e2e_send Left Up
    e2e_check "$n at 20x8: keys handled" sync
    e2e_check "$n: up to 80x25" resize 80 25
    e2e_check "$n: down and back up, the screen as before" e2e_wait_until e2e_desktop_is "$desktop"
  fi
  e2e_send M-x
  e2e_expect_eq "$n: Alt+X: exit status" "$(e2e_wait_exit)" 0
  e2e_check_restored "$n: Alt+X"
done
e2e_finish
