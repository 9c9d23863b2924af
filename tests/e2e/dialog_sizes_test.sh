#!/usr/bin/env bash
# Every dialog on terminals from 80x25 down to 20x8: it lies inside the screen with its whole
# frame (both top corners and both bottom ones, in line) and its button, and closes again.
# Usage: dialog_sizes_test.sh BINARY
# shellcheck disable=SC2317  # the predicates below run through e2e_wait_until
set -u
bin="${1:?usage: dialog_sizes_test.sh BINARY}"
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

# The open dialog's frame as "left top right bottom" (0-based cells), found from its top-left
# corner (the only double-line corner on the screen while a dialog is open, the game window's
# frame being single-lined then); fails when a corner is missing or out of line.
dialog_frame() {
  local LC_ALL=C.UTF-8
  local lines=() y top=-1 left right bottom=-1 line
  mapfile -t lines < <(e2e_capture)
  for ((y = 0; y < ${#lines[@]}; y++)); do
    line="${lines[y]}"
    if ((top < 0)) && [[ "$line" == *"╔"* ]]; then
      top=$y
      left="${line%%╔*}"
      left=${#left}
      right="${line%%╗*}"
      [[ "$right" == "$line" ]] && return 1
      right=${#right}
    elif ((top >= 0)) && [[ "${line:left:1}" == "╚" && "${line:right:1}" == "╝" ]]; then
      bottom=$y
      break
    fi
  done
  ((top >= 0 && bottom > top)) || return 1
  echo "$left $top $right $bottom"
}

# shows_inside TEXT: TEXT shows on a row strictly inside the dialog's frame.
shows_inside() {
  local LC_ALL=C.UTF-8 frame y line
  frame="$(dialog_frame)" || return 1
  read -r l t r b <<<"$frame"
  for ((y = t + 1; y < b; y++)); do
    line="$(e2e_row "$y")"
    line="${line:l+1:r-l-1}"
    [[ "$line" == *"$1"* ]] && return 0
  done
  return 1
}

# Closed: no close icon of a dialog on the screen (the game window, active again, has none).
no_dialog() {
  ! e2e_capture | grep -q "═\[■\]"
}

for size in 80x25 80x24 60x20 40x12 80x11 20x8; do
  width="${size%x*}" height="${size#*x}"
  e2e_start "$width" "$height" "$bin"
  e2e_check "$size: started" e2e_wait_for "F1"
  sleep 0.3
  # name, keys that open it, a button that must show inside it
  for entry in "Uitleg:F1:OK" "Uitleg Extra:M-e,u:OK" "Informatie:M-h,i:OK" \
    "Instelling:M-s,i:OK" "Beste tijden:M-e,b:OK" "Pauze:M-p:OK"; do
    IFS=: read -r name keys button <<<"$entry"
    IFS=, read -r -a sequence <<<"$keys"
    for key in "${sequence[@]}"; do e2e_send "$key"; done
    e2e_check "$size $name: whole frame inside the screen" e2e_wait_until dialog_frame
    e2e_check "$size $name: its $button button inside the frame" e2e_wait_until shows_inside "$button"
    e2e_send Escape
    e2e_check "$size $name: closed" e2e_wait_until no_dialog
  done
  e2e_send M-x
  e2e_expect_eq "$size: exit status" "$(e2e_wait_exit)" 0
done

e2e_finish
