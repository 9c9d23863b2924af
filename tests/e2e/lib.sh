# shellcheck shell=bash
# Helpers for end-to-end tests: run a program on a real terminal (a detached tmux pane with a
# private tmux server), type at it, read its screen, and check the terminal it leaves behind.
#
# Source this file, then:
#   e2e_start 80 25 "$bin"          # start the program in a fresh 80x25 pane
#   e2e_wait_for "Spel"             # poll the screen until the text shows (fails on timeout)
#   e2e_send Left                   # tmux send-keys names: Left, Enter, Escape, M-x, C-c, ...
#   e2e_capture                     # print the screen
#   e2e_signal TERM                 # send a signal to the program itself
#   e2e_wait_exit                   # wait until the program ended; prints its exit status
#   e2e_check_restored              # normal screen, cursor shown, mouse off, same stty modes
#   e2e_stop                        # end the session (also done at exit)
#
# The program runs under a small shell in the pane that records `stty -g` before and after it,
# its pid and its exit status (128 + N when killed by signal N, as the shell reports it), and
# prints EXIT=<status> once it has ended. Checks count into E2E_PASSED / E2E_FAILED;
# e2e_finish prints the totals and exits non-zero if any check failed.

E2E_SOCKET="getorde-e2e-$$-${RANDOM}"
E2E_DIR="$(mktemp -d "${TMPDIR:-/tmp}/getorde-e2e.XXXXXX")"
E2E_PASSED=0
E2E_FAILED=0
E2E_TARGET="e2e:0.0"
# How long to wait for anything, in seconds.
E2E_TIMEOUT="${E2E_TIMEOUT:-10}"

e2e_tmux() {
  env -u TMUX tmux -u -L "$E2E_SOCKET" -f "$E2E_DIR/tmux.conf" "$@"
}

e2e_cleanup() {
  e2e_tmux kill-server >/dev/null 2>&1
  rm -rf "$E2E_DIR"
}
trap e2e_cleanup EXIT

# The pane's status line would take a row from the program; a dead pane stays readable.
cat >"$E2E_DIR/tmux.conf" <<'EOF'
set -g status off
set -g remain-on-exit on
set -g default-terminal screen
set -g history-limit 100
EOF

cat >"$E2E_DIR/run.sh" <<'EOF'
dir="$1"
shift
stty -g >"$dir/stty.before"
# exec keeps the pid written here as the program's own.
bash -c 'echo $$ >"$0.tmp" && mv "$0.tmp" "$0" && exec "$@"' "$dir/pid" "$@"
status=$?
stty -g >"$dir/stty.after"
echo "$status" >"$dir/exit.tmp" && mv "$dir/exit.tmp" "$dir/exit"
echo "EXIT=$status"
# Stay: the modes the program left can be read only while the pane is alive.
exec sleep 300
EOF

e2e_log() {
  echo "$*" >&2
}

e2e_pass() {
  E2E_PASSED=$((E2E_PASSED + 1))
  e2e_log "ok: $*"
}

# Records a failed check and shows the screen, which usually tells why.
e2e_fail() {
  E2E_FAILED=$((E2E_FAILED + 1))
  e2e_log "FAILED: $*"
  e2e_log "--- screen ---"
  e2e_capture >&2 2>/dev/null
  e2e_log "--------------"
}

# e2e_check DESCRIPTION COMMAND...: passes when the command succeeds.
e2e_check() {
  local what="$1"
  shift
  if "$@"; then e2e_pass "$what"; else e2e_fail "$what"; fi
}

# e2e_expect_eq DESCRIPTION ACTUAL EXPECTED
e2e_expect_eq() {
  if [[ "$2" == "$3" ]]; then
    e2e_pass "$1"
  else
    e2e_fail "$1: got '$2', expected '$3'"
  fi
}

# e2e_start WIDTH HEIGHT COMMAND [ARGS...]: runs the command in a new pane of that size, in a
# UTF-8 locale. Any earlier session is ended first.
e2e_start() {
  local width="$1" height="$2"
  shift 2
  e2e_stop
  rm -f "$E2E_DIR/pid" "$E2E_DIR/exit" "$E2E_DIR/stty.before" "$E2E_DIR/stty.after"
  e2e_tmux new-session -d -s e2e -x "$width" -y "$height" \
    -e LANG=C.UTF-8 -e LC_ALL=C.UTF-8 \
    bash --norc --noprofile "$E2E_DIR/run.sh" "$E2E_DIR" "$@"
  e2e_wait_file pid
}

e2e_stop() {
  e2e_tmux kill-server >/dev/null 2>&1
  return 0
}

# e2e_wait_file NAME: waits until the run script has written $E2E_DIR/NAME.
e2e_wait_file() {
  local deadline=$((SECONDS + E2E_TIMEOUT))
  while [[ ! -s "$E2E_DIR/$1" ]]; do
    ((SECONDS < deadline)) || return 1
    sleep 0.02
  done
}

# The screen as text, one line per row (trailing blanks dropped).
e2e_capture() {
  e2e_tmux capture-pane -p -t "$E2E_TARGET"
}

# A tmux format of the pane, e.g. e2e_format '#{alternate_on}'.
e2e_format() {
  e2e_tmux display-message -p -t "$E2E_TARGET" "$1"
}

# e2e_format_is FORMAT VALUE: whether the pane's format currently has that value.
e2e_format_is() {
  [[ "$(e2e_format "$1")" == "$2" ]]
}

e2e_send() {
  e2e_tmux send-keys -t "$E2E_TARGET" "$@"
}

# e2e_wait_until COMMAND...: polls until the command succeeds; fails after E2E_TIMEOUT.
e2e_wait_until() {
  local deadline=$((SECONDS + E2E_TIMEOUT))
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.05
  done
}

e2e_screen_has() {
  e2e_capture | grep -qF -- "$1"
}

e2e_screen_lacks() {
  ! e2e_screen_has "$1"
}

e2e_screen_differs_from() {
  [[ "$(e2e_capture)" != "$1" ]]
}

# e2e_wait_for TEXT: waits until TEXT appears on the screen; fails (returns 1) on timeout.
e2e_wait_for() {
  e2e_wait_until e2e_screen_has "$1"
}

# e2e_wait_change SCREEN: waits until the screen is no longer SCREEN (a previous capture).
e2e_wait_change() {
  e2e_wait_until e2e_screen_differs_from "$1"
}

# The pid of the program itself (not of the shell around it).
e2e_pid() {
  e2e_wait_file pid && cat "$E2E_DIR/pid"
}

# e2e_signal NAME: sends the signal to the program.
e2e_signal() {
  local pid
  pid="$(e2e_pid)" || return 1
  kill -s "$1" "$pid"
}

# Waits until the program has ended and prints its exit status; returns 1 on timeout.
e2e_wait_exit() {
  e2e_wait_file exit || return 1
  # The shell prints EXIT= right after writing the file: wait for it, so that the screen and
  # the pane's modes are final.
  e2e_wait_until e2e_screen_has_exit_line
  cat "$E2E_DIR/exit"
}

e2e_screen_has_exit_line() {
  e2e_capture | grep -qE '^EXIT=[0-9]+$'
}

# Checks the terminal the program left: normal screen, cursor shown, auto-wrap on, mouse
# reporting off, and the same terminal modes (stty -g) as before it started.
e2e_check_restored() {
  local what="${1:-terminal}"
  e2e_expect_eq "$what: normal screen" "$(e2e_format '#{alternate_on}')" 0
  e2e_expect_eq "$what: cursor shown" "$(e2e_format '#{cursor_flag}')" 1
  e2e_expect_eq "$what: auto-wrap on" "$(e2e_format '#{wrap_flag}')" 1
  e2e_expect_eq "$what: mouse reporting off" "$(e2e_format '#{mouse_any_flag}')" 0
  e2e_expect_eq "$what: SGR mouse off" "$(e2e_format '#{mouse_sgr_flag}')" 0
  e2e_expect_eq "$what: same stty modes" "$(cat "$E2E_DIR/stty.after" 2>/dev/null)" \
    "$(cat "$E2E_DIR/stty.before" 2>/dev/null)"
}

# Prints the totals in the usual "N passed, N failed" form and exits accordingly.
e2e_finish() {
  echo "e2e: $E2E_PASSED passed, $E2E_FAILED failed"
  ((E2E_FAILED == 0 && E2E_PASSED > 0))
  exit $?
}
