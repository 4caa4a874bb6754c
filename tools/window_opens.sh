#!/usr/bin/env bash
# Opens the program's window offscreen and closes it again:
#   tools/window_opens.sh PROGRAM LOG
# The window is up once the program takes SIGTERM on a thread of its own,
# which is when its signal descriptor is open (a blocked SIGTERM alone says
# nothing: posix_spawn blocks every signal for a moment, and a SIGTERM sent
# then kills the program as soon as they are unblocked); SIGTERM then closes
# it, saving its settings. The program's output and the loader's log of what
# it loads (LD_DEBUG=files) go to LOG. Exits with the program's status (0:
# the window opened and closed); use a private HOME and XDG_RUNTIME_DIR.
set -uo pipefail
program=$1 log=$2
QT_QPA_PLATFORM=offscreen LD_DEBUG=files "$program" > "$log" 2>&1 &
window=$!
# Up to a minute on a busy machine.
for _ in $(seq 1200); do
  if find "/proc/$window/fd" -lname 'anon_inode:*signalfd*' 2> /dev/null | grep -q .; then break; fi
  kill -0 "$window" 2> /dev/null || break
  sleep 0.05
done
kill -TERM "$window" 2> /dev/null
wait "$window"
