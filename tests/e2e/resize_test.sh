#!/usr/bin/env bash
# Resizing the terminal while a menu, the pause box, the settings dialog or a help dialog is
# open: down to 1x1, up to 300x100 and back to 80x25. The game keeps running, draws itself at
# each size, and once the dialog is closed the screen is as it was before; Ctrl+L repaints a
# screen that something else wrote over; Alt+X still ends it cleanly.
# Usage: resize_test.sh BINARY
# shellcheck disable=SC2317  # the predicates below run through e2e_wait_until
set -u
bin="${1:?usage: resize_test.sh BINARY}"
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

# e2e_find_is TEXT "X Y": whether TEXT first shows at that cell.
e2e_find_is() {
  [[ "$(e2e_find "$1")" == "$2" ]]
}

first_line_is() {
  [[ "$(e2e_row 0)" == "$1" ]]
}

# drawn_at WIDTH HEIGHT: whether the screen shows the game laid out for that size: the title
# centred on the top line, the info text ending in the second-to-last column of the bottom line.
drawn_at() {
  local w="$1" h="$2"
  e2e_find_is "Getallenordenaar" "$(((w - 16) / 2)) 0" &&
    e2e_find_is "00:00   0" "$((w - 10)) $((h - 1))" &&
    e2e_find_is " F1 Uitleg" "0 $((h - 1))"
}

menu_open() { e2e_screen_has "│ Nieuw spel"; }
pause_open() { e2e_screen_has "PAUZE"; }
settings_open() { e2e_screen_has "Aantal vakken"; }
uitleg_open() { e2e_screen_has "Klik een getal naast"; }
informatie_open() { e2e_screen_has "GETORDE v"; }

# After Esc has closed a menu box the bar may stay active; one more Esc leaves it.
leave_bar() {
  if ! e2e_selected_is 0 ""; then e2e_send Escape; fi
  e2e_wait_until e2e_selected_is 0 ""
}

e2e_start 80 25 "$bin"
e2e_check "board shown" e2e_wait_until e2e_board_shown
desktop="$(e2e_settled_desktop)"

# What shows of the title at the narrow sizes: it starts at (width - 16) / 2, rounded toward 0.
declare -A title_cut=([1x1]="n" [2x2]="no" [10x3]="allenorden")

# Each case: what is open | the keys that open it | the key that closes it.
cases=(
  "menu M-s Escape"
  "pause M-p Enter"
  "settings M-s,i Escape"
  "uitleg F1 Escape"
  "informatie M-h,i Enter"
)
for case in "${cases[@]}"; do
  read -r what opener closer <<<"$case"
  IFS=, read -r -a keys <<<"$opener"
  for key in "${keys[@]}"; do e2e_send "$key"; done
  if ! e2e_wait_until "${what}_open"; then
    e2e_fail "$what: opens"
    continue
  fi
  open_screen="$(e2e_settled_capture)"
  for size in 1x1 2x2 10x3 40x12 300x100 80x25; do
    w="${size%x*}" h="${size#*x}"
    if ! e2e_resize "$w" "$h"; then
      e2e_fail "$what at $size: tmux resizes the window"
      continue
    fi
    case "$size" in
      1x1 | 2x2 | 10x3)
        # The title, centred on a line narrower than itself, starts left of the line: what
        # shows of it tells that the game has drawn itself at this width. The menu bar lies in
        # front of the status line, which shares its line at height 1.
        title="${title_cut[$size]}"
        e2e_check "$what at $size: the title cut to \"$title\"" \
          e2e_wait_until first_line_is "$title"
        e2e_check "$what at $size: still running" e2e_alive
        ;;
      *)
        e2e_check "$what at $size: menu bar and status line laid out" \
          e2e_wait_until drawn_at "$w" "$h"
        ;;
    esac
  done
  e2e_check "$what: still open after the resizes, the screen as before them" \
    e2e_wait_until e2e_screen_is "$open_screen"
  e2e_send "$closer"
  e2e_check "$what closed: the screen as before the resizes" \
    e2e_wait_until e2e_desktop_is "$desktop"
  [[ "$what" == menu ]] && e2e_check "$what closed: the bar left" leave_bar
  e2e_check "$what: running" e2e_alive
done

# --- Ctrl+L repaints what something else wrote over ------------------------------------------
colours="$(e2e_tmux capture-pane -p -e -t "$E2E_TARGET")"
tty="$(e2e_format '#{pane_tty}')"
# Text in reverse video at two places, the attribute left on, the cursor moved.
printf '\033[5;10H\033[7mGARBAGE\033[20;60HMORE GARBAGE\033[2;2H' >"$tty"
e2e_check "garbage shows" e2e_wait_for "MORE GARBAGE"
e2e_send C-l
e2e_check "Ctrl+L: the garbage is gone" e2e_wait_until e2e_screen_lacks "GARBAGE"
colours_now() {
  [[ "$(e2e_tmux capture-pane -p -e -t "$E2E_TARGET")" == "$colours" ]]
}
e2e_check "Ctrl+L: every cell back, colours too" e2e_wait_until colours_now

e2e_send M-x
e2e_expect_eq "Alt+X: exit status" "$(e2e_wait_exit)" 0
e2e_check_restored "Alt+X"
e2e_finish
