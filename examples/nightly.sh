#!/bin/sh
# The board's nightly mail run, as cron or the BBS starts it after every
# mail exchange: the mail tosser appends its run to the log, then (the
# tosser done) vantole writes the status bulletins and pellidor condenses
# the log's old days. Each exit code decides what happens next.
#
#   BOARD     the board's directory, holding VANTOLE.CFG and the log
#   TOSSER    the mail tosser's command (a place-holder by default)
#   PROGRAMS  the directory vantole and pellidor are installed in, put in
#             front of PATH: cron's PATH (/usr/bin:/bin) may not hold it.
#             `make install` and the package write their bin directory in
#             below; a copy of the script may set it in the environment.
set -u
BOARD=${BOARD:-/srv/bbs}
TOSSER=${TOSSER:-true}
PROGRAMS=${PROGRAMS:-}
if [ -n "$PROGRAMS" ]; then
  PATH="$PROGRAMS:$PATH"
  export PATH
fi
# vantole installed in a bin directory finds its board through VANTOLE:
# VANTOLE.CFG is read there and VANTOLE.ERR written there.
export VANTOLE="$BOARD"
cd "$BOARD" || exit 1

# The tosser comes first, and has ended before vantole starts: without its
# run there is nothing new to report, and it never runs during the two
# programs. Their rollover and trim replace the log; a tosser that still
# kept the old file open past their end would lose what it wrote after it.
if ! $TOSSER; then
  echo "nightly: the mail tosser failed; no bulletins tonight" >&2
  exit 1
fi

vantole -q VANTOLE.CFG
code=$?
case $code in
  0) ;;
  1)
    # The usage screen or an orderly stop: a configuration or log problem,
    # recorded in VANTOLE.ERR. The log is left as it is for the operator.
    echo "nightly: vantole stopped, see VANTOLE.ERR" >&2
    exit 1 ;;
  255)
    echo "nightly: vantole was interrupted" >&2
    exit 255 ;;
  *)
    echo "nightly: vantole failed with $code, see VANTOLE.ERR" >&2
    exit "$code" ;;
esac

# Only after a good status run: the month's first run has closed the old
# month, so the log to trim never crosses a month boundary.
pellidor -q HALDO.LOG
code=$?
case $code in
  0) ;;   # trimmed, or nothing to trim: the log is right either way
  1)
    echo "nightly: pellidor stopped, see PELLIDOR.ERR; the log is untouched" >&2
    exit 1 ;;
  *)
    echo "nightly: pellidor failed with $code, see PELLIDOR.ERR" >&2
    exit "$code" ;;
esac
