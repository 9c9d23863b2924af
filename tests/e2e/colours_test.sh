#!/usr/bin/env bash
# The colours the game writes follow the terminal's terminfo entry and NO_COLOR: the bright
# colours on 256 colours, the 8 plain ones on an 8-colour terminal, and no colour at all (only
# reverse video and bold) with NO_COLOR set. Usage: colours_test.sh BINARY
set -u
bin="${1:?usage: colours_test.sh BINARY}"
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

# The SGR parameters of the screen as tmux holds it, one a line.
sgr_params() {
  e2e_tmux capture-pane -p -e -t "$E2E_TARGET" | grep -o $'\e\\[[0-9;]*m' | tr -d $'\e[m' |
    tr ';' '\n' | sort -un
}
has_param() {  # PATTERN (an extended regular expression for one parameter)
  grep -qxE "$1" <<<"$params"
}
lacks_param() {
  ! has_param "$1"
}

for run in "xterm-256color:" "xterm:" "xterm-256color:1" "xterm:1"; do
  term="${run%%:*}" nocolour="${run#*:}"
  what="TERM=$term${nocolour:+ NO_COLOR=$nocolour}"
  if [[ -n "$nocolour" ]]; then
    e2e_start 80 25 env TERM="$term" NO_COLOR="$nocolour" "$bin"
  else
    e2e_start 80 25 env -u NO_COLOR TERM="$term" "$bin"
  fi
  e2e_check "$what: board shown" e2e_wait_until e2e_board_shown
  e2e_send F10
  e2e_check "$what: menu bar active" e2e_wait_until e2e_find "Spel"
  sleep 0.3
  params="$(sgr_params)"
  if [[ -n "$nocolour" ]]; then
    e2e_check "$what: no colour at all" lacks_param "3[0-8]|4[0-8]|9[0-7]|10[0-7]"
    e2e_check "$what: reverse video" has_param 7
    e2e_check "$what: bold" has_param 1
  elif [[ "$term" == xterm ]]; then
    e2e_check "$what: the 8 colours" has_param '3[0-7]'
    e2e_check "$what: no bright colours" lacks_param '9[0-7]|10[0-7]'
    e2e_check "$what: bright as bold" has_param 1
  else
    e2e_check "$what: bright colours as before" has_param '9[0-7]'
  fi
  e2e_send M-x
  e2e_expect_eq "$what: exit status" "$(e2e_wait_exit)" 0
done

e2e_finish
