#!/usr/bin/env bash
# The command line and the terminal checks: --help and --version print their text and leave the
# screen alone; a bad argument is refused with status 2; without a usable terminal (input or
# output not a terminal, TERM unset, empty or dumb) the program says why on stderr in one line,
# ends with status 1 and leaves the terminal untouched; a text that cannot be written ends with
# status 1. Usage: GETORDE_VERSION=X.Y cli_test.sh BINARY (ctest sets the version).
# shellcheck disable=SC2016  # the scripts run in the pane expand "$0" and "$1" there
set -u
bin="${1:?usage: cli_test.sh BINARY}"
: "${GETORDE_VERSION:?the version the build was configured with}"
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

out="$E2E_DIR/out" err="$E2E_DIR/err"

# --- Outside a terminal: the texts on stdout, nothing on stderr ------------------------------
"$bin" --help >"$out" 2>"$err"
e2e_expect_eq "--help: exit status" "$?" 0
e2e_check "--help: usage on stdout" grep -q "^Gebruik: getorde" "$out"
e2e_check "--help: names both options" grep -q -- "--version" "$out"
e2e_check "--help: names the Extra keys" grep -q "Alt+T tip, Alt+Backspace zet terug" "$out"
e2e_check "--help: stderr empty" test ! -s "$err"
e2e_check "--help: no escape sequences" test -z "$(tr -d -c '\033' <"$out")"
e2e_expect_eq "--help: every line fits in 80 columns" \
  "$(awk 'length($0) > 80 { print NR ": " length($0) " columns" }' "$out")" ""
e2e_check "--help: names --new and where the game is kept" grep -q -- "--new .*bewaard" "$out"
e2e_check "--help: names Zet opnieuw" grep -q "Alt+R zet opnieuw" "$out"
cp "$out" "$E2E_DIR/help.txt"

"$bin" --new extra >"$out" 2>"$err"
e2e_expect_eq "--new with another argument: exit status" "$?" 2
e2e_check "--new with another argument: names it" grep -q "onbekend argument 'extra'" "$err"

"$bin" --version >"$out" 2>"$err"
e2e_expect_eq "--version: exit status" "$?" 0
e2e_expect_eq "--version: the name and version first" "$(head -n 1 "$out")" "getorde $GETORDE_VERSION"
e2e_check "--version: the licence" grep -q "^Licentie MIT" "$out"
e2e_check "--version: stderr empty" test ! -s "$err"

# A text that cannot be written is a failure: status 1 and the reason on stderr.
for option in --help --version; do
  "$bin" "$option" >/dev/full 2>"$err"
  e2e_expect_eq "$option to a full disk: exit status" "$?" 1
  e2e_check "$option to a full disk: the reason on stderr" grep -q "^getorde: schrijven mislukt" "$err"
done

# --solve and --scores lose nothing silently: output that cannot be written, input that cannot
# be read and a closed descriptor end with status 1 and the reason on stderr; a closed pipe
# ends them quietly. Each case: name | the message | the script (run by bash with the program
# as $0).
export XDG_CACHE_HOME="$E2E_DIR/cache"
mkdir -p "$XDG_DATA_HOME/getorde"
printf 'getorde-scores 1\n4 83 57 2026-12-22\nend\n' >"$XDG_DATA_HOME/getorde/scores"
board="1 2 3 4 5 6 0 7 8"
io_cases=(
  "--solve to a full disk|schrijven mislukt: No space left on device|echo $board | \"\$0\" --solve >/dev/full"
  "--solve, stdout closed|schrijven mislukt: Bad file descriptor|echo $board | \"\$0\" --solve >&-"
  "--solve from a directory|lezen mislukt: Is a directory|\"\$0\" --solve </"
  "--solve, stdin closed|lezen mislukt: Bad file descriptor|\"\$0\" --solve <&-"
  "--scores to a full disk|schrijven mislukt: No space left on device|\"\$0\" --scores >/dev/full"
  "--scores, stdout closed|schrijven mislukt: Bad file descriptor|\"\$0\" --scores >&-"
)
for case in "${io_cases[@]}"; do
  IFS='|' read -r name message script <<<"$case"
  bash -c "$script" "$bin" 2>"$err"
  e2e_expect_eq "$name: exit status" "$?" 1
  e2e_expect_eq "$name: the reason on stderr" "$(cat "$err")" "getorde: $message"
done
# The same commands with a usable input and output: status 0, nothing on stderr.
e2e_expect_eq "--solve: the answer" "$(echo "$board" | "$bin" --solve 2>"$err")" "2 LL"
e2e_check "--solve: stderr empty" test ! -s "$err"
e2e_expect_eq "--scores: the entry" "$("$bin" --scores 2>"$err" | tr -s ' ')" \
  "4x4 1 01:23 57 stappen 2026-12-22"
# A reader that leaves early (head): no message, and the answers that were read came in order.
yes "$board" | head -n 3000 | "$bin" --solve 2>"$err" | head -n 2 >"$out"
e2e_expect_eq "--solve into a closed pipe: what the reader got" "$(cat "$out")" "2 LL
2 LL"
e2e_check "--solve into a closed pipe: stderr empty" test ! -s "$err"
# Control bytes of a bad line or argument reach stderr escaped, never raw.
printf '1 2 \033]0;title\007 \033[2J\n' | "$bin" --solve >"$out" 2>"$err"
e2e_expect_eq "control-byte line: exit status" "$?" 1
e2e_expect_eq "control-byte line: the answer" "$(cat "$out")" "error"
e2e_expect_eq "control-byte line: escaped on stderr" "$(cat "$err")" \
  "getorde: regel 1: '\\x1b]0;title\\x07' is geen getal"
"$bin" $'--\033[2J' >"$out" 2>"$err"
e2e_expect_eq "control-byte argument: exit status" "$?" 2
e2e_expect_eq "control-byte argument: escaped on stderr" "$(head -n 1 "$err")" \
  "getorde: onbekend argument '--\\x1b[2J'"

# Bad arguments: nothing on stdout; on stderr one line that names the offending argument, and
# a hint. Each case: the arguments | the one to name.
bad_args=("--bogus|--bogus" "-h|-h" "help|help" "|" "--help extra|extra" "--version --help|--help")
for case in "${bad_args[@]}"; do
  IFS='|' read -r args offending <<<"$case"
  read -r -a words <<<"$args"
  ((${#words[@]})) || words=("")
  "$bin" "${words[@]}" >"$out" 2>"$err"
  e2e_expect_eq "'$args': exit status" "$?" 2
  e2e_check "'$args': stdout empty" test ! -s "$out"
  e2e_expect_eq "'$args': two lines on stderr" "$(wc -l <"$err")" 2
  e2e_expect_eq "'$args': the message names '$offending'" \
    "$(head -n 1 "$err" | grep -oF -- "'$offending'")" "'$offending'"
  e2e_check "'$args': a hint to --help" grep -q -- "--help" <(tail -n 1 "$err")
done

# --- In a terminal (a tmux pane) -------------------------------------------------------------
# pane_case NAME STATUS SCRIPT [WIDTH]: runs `bash -c SCRIPT BINARY DIR` in a fresh pane (so "$0"
# is the program and "$1" a directory for files) and checks its exit status and that the
# terminal is as before.
pane_case() {
  local name="$1" status="$2" script="$3" width="${4:-80}"
  rm -f "$out" "$err"
  e2e_start "$width" 25 bash -c "$script" "$bin" "$E2E_DIR"
  e2e_expect_eq "$name: exit status" "$(e2e_wait_exit)" "$status"
  e2e_check_restored "$name"
}

# What the program itself printed on the screen: the lines before the run script's EXIT= line.
printed() {
  e2e_capture | sed '/^EXIT=[0-9]*$/,$d'
}

# --help and --version print on the normal screen and nothing else (in a pane wide enough
# that no line wraps).
pane_case "--help in a pane" 0 'exec "$0" --help 2>"$1/err"' 120
e2e_expect_eq "--help in a pane: the text alone" "$(printed)" \
  "$(sed 's/[[:space:]]*$//' "$E2E_DIR/help.txt")"
e2e_check "--help in a pane: stderr empty" test ! -s "$err"
pane_case "--version in a pane" 0 'exec "$0" --version 2>"$1/err"'
e2e_expect_eq "--version in a pane: the text alone" "$(printed)" "$("$bin" --version)"

# Refusals: a message on stderr that says why, nothing at all on the terminal.
# Each case: name | exit status | what the message names | the script.
refusals=(
  "bad argument|2|--bogus|exec \"\$0\" --bogus 2>\"\$1/err\""
  "stdin not a terminal|1|invoer|exec \"\$0\" </dev/null 2>\"\$1/err\""
  "stdout not a terminal|1|uitvoer|exec \"\$0\" >\"\$1/out\" 2>\"\$1/err\""
  "TERM=dumb|1|dumb|TERM=dumb exec \"\$0\" 2>\"\$1/err\""
  "TERM unset|1|TERM|unset TERM; exec \"\$0\" 2>\"\$1/err\""
  "TERM empty|1|TERM|TERM= exec \"\$0\" 2>\"\$1/err\""
)
for refusal in "${refusals[@]}"; do
  IFS='|' read -r name status names script <<<"$refusal"
  pane_case "$name" "$status" "$script"
  e2e_expect_eq "$name: nothing on the screen" "$(printed | tr -d '[:space:]')" ""
  e2e_check "$name: the message on stderr names $names" grep -q "^getorde: .*$names" "$err"
  # A bad argument adds a hint line; the terminal refusals are one line.
  e2e_expect_eq "$name: lines on stderr" "$(wc -l <"$err")" "$((status == 2 ? 2 : 1))"
  e2e_check "$name: nothing on stdout" test ! -s "$out"
done

e2e_finish
