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
# Further helpers, described where they are defined: reading the screen (e2e_row, e2e_desktop,
# e2e_settled_capture, e2e_status_line, e2e_find, e2e_selected_text, e2e_tiles,
# e2e_board_shown), playing (e2e_sync, e2e_move), the mouse and the window size (e2e_click,
# e2e_click_text, e2e_resize), the program's process (e2e_alive, e2e_stopped, e2e_gone), and an
# interactive shell with job control around the program (e2e_start_shell, e2e_shell,
# e2e_shell_launch, e2e_shell_status).
#
# The program runs under a small shell in the pane that records `stty -g` before and after it,
# its pid and its exit status (128 + N when killed by signal N, as the shell reports it), and
# prints EXIT=<status> once it has ended. Checks count into E2E_PASSED / E2E_FAILED;
# e2e_finish prints the totals and exits non-zero if any check failed.

E2E_DIR="$(mktemp -d "${TMPDIR:-/tmp}/getorde-e2e.XXXXXX")"
# Each session gets a server of its own, with its socket in E2E_DIR: a server that is still
# shutting down after kill-server never meets the next session's commands, and no socket file
# outlives the test.
E2E_SERVER=0
E2E_SOCKET="$E2E_DIR/tmux-$E2E_SERVER.sock"
E2E_PASSED=0
E2E_FAILED=0
# A sanitized build writes its reports to files here rather than onto a screen that the
# program's exit wipes; e2e_finish fails on any.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}log_path=$E2E_DIR/sanitizer"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}log_path=$E2E_DIR/sanitizer"
E2E_TARGET="e2e:0.0"
# How long to wait for anything, in seconds.
E2E_TIMEOUT="${E2E_TIMEOUT:-10}"
# The game keeps its best times in the data folder: never in the home of whoever runs the tests.
export XDG_DATA_HOME="$E2E_DIR/data"
# The game in progress is kept in the state folder, private to the test as well.
export XDG_STATE_HOME="$E2E_DIR/state"

e2e_tmux() {
  env -u TMUX tmux -u -S "$E2E_SOCKET" -f "$E2E_DIR/tmux.conf" "$@"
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
  local screen
  if screen="$(e2e_capture 2>/dev/null)"; then
    e2e_log "--- screen ---"
    e2e_log "$screen"
    e2e_log "--------------"
  fi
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
  rm -f "$E2E_SOCKET"
  E2E_SERVER=$((E2E_SERVER + 1))
  E2E_SOCKET="$E2E_DIR/tmux-$E2E_SERVER.sock"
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

# --- Reading the screen ------------------------------------------------------------------------

# The screen once it has settled: a capture that a second one, a moment later, repeats.
e2e_settled_capture() {
  local last now deadline=$((SECONDS + E2E_TIMEOUT))
  last="$(e2e_capture)"
  while sleep 0.05; now="$(e2e_capture)"; [[ "$now" != "$last" ]]; do
    ((SECONDS < deadline)) || return 1
    last="$now"
  done
  printf '%s\n' "$now"
}

# The desktop (see e2e_desktop) once the screen has settled.
e2e_settled_desktop() {
  e2e_settled_capture | sed '1d;$d'
}

e2e_screen_is() {
  [[ "$(e2e_capture)" == "$1" ]]
}

# e2e_row N: row N of the screen (0 is the top line).
e2e_row() {
  e2e_capture | sed -n "$(($1 + 1))p"
}

# The desktop: the screen less its top line (menu bar) and bottom line (status line).
e2e_desktop() {
  e2e_capture | sed '1d;$d'
}

# e2e_desktop_is TEXT: whether the desktop is TEXT (an earlier e2e_desktop).
e2e_desktop_is() {
  [[ "$(e2e_desktop)" == "$1" ]]
}

e2e_status_line() {
  e2e_capture | tail -n 1
}

# e2e_status_ends_with TEXT: whether the status line ends in TEXT (e.g. the info text).
e2e_status_ends_with() {
  [[ "$(e2e_status_line)" == *"$1" ]]
}

# e2e_find TEXT: prints "X Y", the column and row (0-based cells) where TEXT first shows, top
# to bottom and left to right; returns 1 when it does not show.
e2e_find() {
  local LC_ALL=C.UTF-8
  local line prefix y=0
  while IFS= read -r line; do
    if [[ "$line" == *"$1"* ]]; then
      prefix="${line%%"$1"*}"
      echo "${#prefix} $y"
      return 0
    fi
    y=$((y + 1))
  done < <(e2e_capture)
  return 1
}

# e2e_selected_text ROW: the cells of screen row ROW whose background differs from that of the
# row's first cell, e.g. the highlighted item of an active menu bar.
e2e_selected_text() {
  local LC_ALL=C.UTF-8
  local rest params first="" bg="" out="" ch
  local background=';(4[0-79]|10[0-7]|48;5;[0-9]+|48;2;[0-9]+;[0-9]+;[0-9]+);'
  rest="$(e2e_tmux capture-pane -p -e -t "$E2E_TARGET" -S "$1" -E "$1")"
  while [[ -n "$rest" ]]; do
    if [[ "$rest" =~ ^$'\e'\[([0-9\;]*)m ]]; then
      params="${BASH_REMATCH[1]}"
      rest="${rest:${#BASH_REMATCH[0]}}"
      # Only the background counts: 40-47, 49, 100-107, 48;5;N and 48;2;R;G;B, and resets.
      if [[ -z "$params" || "$params" == 0 ]]; then
        bg=""
      elif [[ ";$params;" =~ $background ]]; then
        bg="${BASH_REMATCH[1]}"
      fi
      continue
    fi
    ch="${rest:0:1}"
    rest="${rest:1}"
    [[ -z "$first" ]] && first="bg=$bg"
    [[ "bg=$bg" != "$first" ]] && out+="$ch"
  done
  printf '%s\n' "$out"
}

# e2e_selected_is ROW TEXT: whether e2e_selected_text ROW is TEXT.
e2e_selected_is() {
  [[ "$(e2e_selected_text "$1")" == "$2" ]]
}

# Where each tile of the board is, one "row column number" line per tile: the numbers 1..24
# standing alone on the desktop (so neither "F10" nor the clock count). Row 1 is the screen's
# second row; columns count bytes, so the positions are for comparing only.
e2e_tiles() {
  e2e_desktop | awk '{
    line = " " $0 " "
    while (match(line, /[^0-9:][1-9][0-9]?[^0-9:]/)) {
      number = substr(line, RSTART + 1, RLENGTH - 2)
      if (number + 0 <= 24) print NR, RSTART, number
      line = substr(line, 1, RSTART) substr("##", 1, RLENGTH - 2) substr(line, RSTART + RLENGTH - 1)
    }
  }'
}

# e2e_board_shown [N]: whether an N x N board (default 4) is on the screen: each of the numbers
# 1..N*N-1 shows once, on N rows of which one has N-1 numbers (the empty cell is there) and the
# others N each.
e2e_board_shown() {
  local n="${1:-4}" positions numbers rows want_numbers want_rows i
  positions="$(e2e_tiles)"
  numbers="$(awk '{ print $3 }' <<<"$positions" | sort -n | tr '\n' ' ')"
  rows="$(awk '{ count[$1]++ } END { for (r in count) print count[r] }' <<<"$positions" |
    sort -n | tr '\n' ' ')"
  want_numbers="$(seq 1 $((n * n - 1)) | tr '\n' ' ')"
  want_rows="$((n - 1)) "
  for ((i = 1; i < n; i++)); do want_rows+="$n "; done
  [[ "$numbers" == "$want_numbers" && "$rows" == "$want_rows" ]]
}

# No tile shows on the desktop.
e2e_no_tiles() {
  [[ -z "$(e2e_tiles)" ]]
}

# e2e_sync: returns once the program has handled every key sent before: it opens the "Uitleg"
# dialog with F1 (which comes after them) and closes it again with Esc.
e2e_sync() {
  e2e_send F1
  e2e_wait_for "Klik een getal naast" || return 1
  e2e_send Escape
  e2e_wait_until e2e_screen_lacks "Klik een getal naast"
}

# e2e_move: moves a tile with the first arrow key that can (one always can), and prints that
# key's name; returns 1 when none moved a tile.
e2e_move() {
  local key before
  for key in Left Right Up Down; do
    before="$(e2e_tiles)"
    e2e_send "$key"
    e2e_sync || return 1
    if [[ "$(e2e_tiles)" != "$before" ]]; then
      echo "$key"
      return 0
    fi
  done
  return 1
}

# --- Mouse and window size ---------------------------------------------------------------------

# e2e_click X Y: a left click (press, then release) on the cell at column X, row Y (0-based),
# sent as the SGR mouse reports of a terminal (which count from 1).
e2e_click() {
  local x=$(($1 + 1)) y=$(($2 + 1))
  e2e_send -l $'\e'"[<0;$x;${y}M"
  e2e_send -l $'\e'"[<0;$x;${y}m"
}

# e2e_click_text TEXT [OFFSET]: clicks the cell OFFSET characters into the first place TEXT
# shows (default: its middle); returns 1 when TEXT does not show.
e2e_click_text() {
  local LC_ALL=C.UTF-8
  local pos offset="${2:-$((${#1} / 2))}"
  pos="$(e2e_find "$1")" || return 1
  e2e_click $((${pos% *} + offset)) "${pos#* }"
}

# e2e_resize WIDTH HEIGHT: gives the window that size (tmux then sizes it manually) and waits
# until the pane has it.
e2e_resize() {
  e2e_tmux resize-window -t e2e -x "$1" -y "$2" &&
    e2e_wait_until e2e_format_is '#{pane_width}x#{pane_height}' "$1x$2"
}

# --- The program's process ---------------------------------------------------------------------

# The one-letter state of the program (R, S, T when stopped, Z), or nothing once it is gone.
e2e_proc_state() {
  local pid stat
  pid="$(cat "$E2E_DIR/pid" 2>/dev/null)" || return 0
  stat="$(cat "/proc/$pid/stat" 2>/dev/null)" || return 0
  stat="${stat##*) }"
  echo "${stat%% *}"
}

# Whether the program still runs (neither ended nor a zombie).
e2e_alive() {
  local state
  state="$(e2e_proc_state)"
  [[ -n "$state" && "$state" != Z && ! -e "$E2E_DIR/exit" ]]
}

e2e_gone() {
  local state
  state="$(e2e_proc_state)"
  [[ -z "$state" || "$state" == Z ]]
}

e2e_stopped() {
  [[ "$(e2e_proc_state)" == T ]]
}

# e2e_alive_for MS: whether the program keeps running for MS milliseconds (checked throughout).
e2e_alive_for() {
  local end=$(($(date +%s%3N) + $1))
  while (($(date +%s%3N) < end)); do
    e2e_alive || return 1
    sleep 0.02
  done
  e2e_alive
}

# --- An interactive shell with job control -----------------------------------------------------
# For what needs a real shell around the program (Ctrl+C, Ctrl+Z and fg), a pane runs dash as an
# interactive shell, which puts each job in a process group of its own and gives it the
# terminal. dash neither edits lines nor saves and restores terminal modes around jobs, so
# `stty -g` typed at its prompt shows what the program left behind.
#
#   e2e_start_shell 80 25
#   e2e_shell "stty -g >$E2E_DIR/stty.before"   # types a command, waits until it has run
#   e2e_shell_launch "$bin"                      # starts the program as the foreground job
#   e2e_send C-z; e2e_wait_until e2e_stopped
#   e2e_send -l fg; e2e_send Enter               # (e2e_shell waits for the prompt: not here)
#   e2e_shell_status                             # once the job has ended: its exit status

cat >"$E2E_DIR/launch.sh" <<'EOF'
dir="$1"
shift
# No core files from the crash signals that tests send.
ulimit -c 0
echo $$ >"$dir/pid.tmp" && mv "$dir/pid.tmp" "$dir/pid" && exec "$@"
EOF

E2E_SHELL_COUNT=0

e2e_start_shell() {
  local width="$1" height="$2"
  e2e_stop
  rm -f "$E2E_DIR/pid" "$E2E_DIR/exit" "$E2E_DIR/stty.before" "$E2E_DIR/stty.after"
  e2e_tmux new-session -d -s e2e -x "$width" -y "$height" \
    -e LANG=C.UTF-8 -e LC_ALL=C.UTF-8 -e 'PS1=e2e$ ' -e ENV=/dev/null dash -i
  e2e_wait_for 'e2e$'
}

e2e_screen_has_line() {
  e2e_capture | grep -qxF -- "$1"
}

# e2e_shell COMMAND: types the command line at the shell's prompt, then waits until it has run.
e2e_shell() {
  E2E_SHELL_COUNT=$((E2E_SHELL_COUNT + 1))
  local marker="e2e-done-$E2E_SHELL_COUNT"
  e2e_send -l "$1; echo '$marker'"
  e2e_send Enter
  e2e_wait_until e2e_screen_has_line "$marker"
}

# e2e_shell_launch COMMAND [ARGS...]: starts the command as the shell's foreground job and waits
# until it runs; its pid is then in $E2E_DIR/pid (e2e_pid, e2e_signal, e2e_proc_state).
e2e_shell_launch() {
  local word line="sh $E2E_DIR/launch.sh $E2E_DIR"
  rm -f "$E2E_DIR/pid"
  for word in "$@"; do line+=" $(printf '%q' "$word")"; done
  e2e_send -l "$line"
  e2e_send Enter
  e2e_wait_file pid
}

e2e_screen_has_marked_status() {
  e2e_capture | grep -qE "^$1=[0-9]+\$"
}

# e2e_shell_status: waits until the job has ended, then prints its exit status as the shell
# reports it (128 + N after signal N).
e2e_shell_status() {
  E2E_SHELL_COUNT=$((E2E_SHELL_COUNT + 1))
  local marker="e2e-status-$E2E_SHELL_COUNT"
  e2e_wait_until e2e_gone || return 1
  e2e_send -l "echo \"$marker=\$?\""
  e2e_send Enter
  e2e_wait_until e2e_screen_has_marked_status "$marker" || return 1
  e2e_capture | sed -n "s/^$marker=\([0-9]*\)\$/\1/p" | tail -n 1
}

# Prints the totals in the usual "N passed, N failed" form and exits accordingly.
e2e_finish() {
  local report
  for report in "$E2E_DIR"/sanitizer.*; do
    [[ -e "$report" ]] || continue
    E2E_FAILED=$((E2E_FAILED + 1))
    e2e_log "FAILED: a sanitizer report, $(basename "$report"):"
    cat "$report" >&2
  done
  echo "e2e: $E2E_PASSED passed, $E2E_FAILED failed"
  ((E2E_FAILED == 0 && E2E_PASSED > 0))
  exit $?
}
