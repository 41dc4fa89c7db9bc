#!/usr/bin/env bash
# Cancel of the add-folder job in the real program, as a user does it, on a window system of
# its own (Xvfb with openbox). The folder holds one ZIP of 50,000 tiny members (made by 7za).
# Each run starts the program on a fresh empty catalogue, opens "Ordner importieren" (Ctrl+A)
# and takes the folder the dialog offers with Return; cancel_walk_probe (bench/
# cancel_walk_probe.c, compiled here) watches the program from outside and clicks
# "Abbrechen" with the pointer in one phase of the archive:
#   unpacking    while the unpacker (a child process) runs, 100 ms to 1.45 s after it began
#   normalising  0-90 ms after the unpacker ended, while the thread that ran it goes on
#   listing      0-135 ms after that thread ended and the listing's thread began (about
#                170-440 ms after the unpacker ended, as measured at load 3-8)
#   members      50-590 ms after the listing's thread ended, while the members are added
# The stop is the time from the click to the button's first picture reading "OK" (the probe
# reads the button's pixels every 2 ms). After each run the script checks that no unpacker is
# left, closes the job with Return and the program with Alt+F4, and counts the catalogue's
# rows through the program's database layer (walk_catalogue). The job's own count shows only
# in its window: each run's picture of it, with the rows beside it, goes into counts.png
# in the work folder, to be read by eye; so does the job window as the click met it
# (run*/click.png) and as the stop left it (run*/end.png, the whole screen).
#
# Prints one line per run, then per phase "phase <name> stops <s ...> median <s> highest <s>",
# and "figure cancel_walk_stop_<phase>_highest <s>". Ends with 1 when a run was not sound (no
# click on "Abbrechen" in its phase, no "OK" within 30 s, an unpacker left, a program that did
# not end) or stopped later than 0.5 s.
#
# Needs a build (tovarin, walk_catalogue) and Xvfb, openbox, xdotool, ImageMagick, the X11 and
# XTest headers (tools/deps.sh installs them). Settings by environment:
#   CANCEL_WALK_BUILD    the build folder (default: build/ beside bench/)
#   CANCEL_WALK_DISPLAY  the display number (default 71)
#   CANCEL_WALK_RUNS     runs per phase (default 10)
#   CANCEL_WALK_PHASES   the phases, in order (default: all four)
#   CANCEL_WALK_MEMBERS  the archive's members (default 50000)
#   CANCEL_WALK_BUTTON   the job window's button, "x y width height" in the window
#                        (default "200 327 80 22", the window as it first opens)
#   CANCEL_WALK_DELAY_MS one delay for every run in place of the spread above
#   CANCEL_WALK_KEEP=1   keeps the work folder (runs, pictures); else only counts.png and
#                        the pictures stay, and the folder is named at the end
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${CANCEL_WALK_BUILD:-$ROOT/build}
DISPLAY_NUM=${CANCEL_WALK_DISPLAY:-71}
RUNS=${CANCEL_WALK_RUNS:-10}
PHASES=${CANCEL_WALK_PHASES:-"unpacking normalising listing members"}
MEMBERS=${CANCEL_WALK_MEMBERS:-50000}
read -r BX BY BW BH <<<"${CANCEL_WALK_BUTTON:-200 327 80 22}"
PROGRAM_DIR=$BUILD/catalogue
INI=$PROGRAM_DIR/Tovarin.ini
export DISPLAY=:$DISPLAY_NUM

for tool in Xvfb openbox xdotool import convert montage cc; do
  command -v "$tool" >/dev/null || { echo "missing: $tool (tools/deps.sh installs it)" >&2; exit 2; }
done
[ -x "$PROGRAM_DIR/tovarin" ] && [ -x "$BUILD/bench/walk_catalogue" ] ||
  { echo "build tovarin and walk_catalogue in $BUILD first" >&2; exit 2; }
if [ -e "/tmp/.X11-unix/X$DISPLAY_NUM" ]; then
  echo "display :$DISPLAY_NUM is in use" >&2
  exit 2
fi

WORK=$(mktemp -d /tmp/cancel_walk.XXXXXX)
XVFB_PID="" WM_PID="" PROGRAM_PID=""
SAVED_INI=""
if [ -e "$INI" ]; then
  SAVED_INI=$WORK/Tovarin.ini.saved
  cp "$INI" "$SAVED_INI"
fi
cleanup() {
  [ -n "$PROGRAM_PID" ] && kill "$PROGRAM_PID" 2>/dev/null || true
  [ -n "$WM_PID" ] && kill "$WM_PID" 2>/dev/null || true
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  if [ -n "$SAVED_INI" ]; then cp "$SAVED_INI" "$INI"; else rm -f "$INI"; fi
  if [ "${CANCEL_WALK_KEEP:-0}" != 1 ]; then
    rm -rf "$WORK"/in "$WORK"/run*/Cat.MDB* "$WORK"/Empty.MDB
  fi
}
trap cleanup EXIT

cc -O2 -Wall -o "$WORK/probe" "$ROOT/bench/cancel_walk_probe.c" -lX11 -lXtst

# The folder and its archive, as cancel_bench makes them.
mkdir -p "$WORK/src" "$WORK/in"
(cd "$WORK/src" && for ((n = 0; n < MEMBERS; ++n)); do printf -v name 'P%06d.XEX' "$n"; printf prog >"$name"; done)
(cd "$WORK/src" && 7za a -tzip "$WORK/in/BIG.ZIP" . >/dev/null </dev/null)
rm -rf "$WORK/src"
"$BUILD/bench/walk_catalogue" new "$WORK/Empty.MDB" 2>/dev/null

Xvfb ":$DISPLAY_NUM" -screen 0 1280x1024x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
for _ in $(seq 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.05; done
openbox >"$WORK/openbox.log" 2>&1 &
WM_PID=$!
sleep 0.5

# Waits up to $2 seconds for a visible window whose name matches $1; prints its id.
wait_window() {
  local id
  for _ in $(seq $(($2 * 20))); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.05
  done
  return 1
}

delay_for() {  # phase, run index
  if [ -n "${CANCEL_WALK_DELAY_MS:-}" ]; then echo "$CANCEL_WALK_DELAY_MS"; return; fi
  case $1 in
    unpacking) echo $((100 + $2 * 150)) ;;
    normalising) echo $(($2 * 10)) ;;
    listing) echo $(($2 * 15)) ;;
    members) echo $((50 + $2 * 60)) ;;
  esac
}

value() { sed -n "s/.*\b$1=\([^ ]*\).*/\1/p" <<<"$2"; }

FAULTS=0
RESULTS=$WORK/results.txt
: >"$RESULTS"
run=0
for phase in $PHASES; do
  echo "batch $phase: $(uptime)"
  for ((k = 0; k < RUNS; ++k)); do
    run=$((run + 1))
    dir=$WORK/run$run
    mkdir -p "$dir"
    cp "$WORK/Empty.MDB" "$dir/Cat.MDB"
    # No size question before the archive: the user has switched it off in the options.
    printf '[MAIN]\r\nDatabase=%s\r\nDialog=%s/\r\nSkipZipSize=0\r\n' "$dir/Cat.MDB" "$WORK/in" >"$INI"
    (cd "$PROGRAM_DIR" && exec ./tovarin >"$dir/program.log" 2>&1) &
    PROGRAM_PID=$!
    fault=""
    main=$(wait_window "Tovarin .* - $dir/Cat.MDB" 30) || fault="no main window"
    # Ctrl+A opens the folder dialog once the catalogue is open; a key that came before is
    # given again.
    tries=0
    while [ -z "$fault" ]; do
      tries=$((tries + 1))
      xdotool windowactivate --sync "$main" >/dev/null 2>&1 || true
      xdotool key ctrl+a
      wait_window "einen Ordner aus$" 2 >/dev/null && break
      [ "$tries" -ge 10 ] && fault="no folder dialog"
    done
    line="result=not_started"
    if [ -z "$fault" ]; then
      sleep 0.3  # the dialog lists its folder
      CANCEL_WALK_PROBE_SHOT=$dir/click.ppm "$WORK/probe" "$PROGRAM_PID" "$phase" "$(delay_for "$phase" "$k")" "$BX" "$BY" "$BW" "$BH" \
        "$dir/Cat.MDB-wal" >"$dir/probe.txt" 2>&1 &
      probe=$!
      sleep 0.2  # the probe has taken the threads the program has before the job
      xdotool key Return
      wait "$probe" || true
      line=$(tail -1 "$dir/probe.txt")
      if [ -f "$dir/click.ppm" ]; then convert "$dir/click.ppm" "$dir/click.png" && rm -f "$dir/click.ppm"; fi
      import -window root "$dir/end.png"
      job=$(xdotool search --onlyvisible --name '^Tovarin$' 2>/dev/null | head -1 || true)
      if [ -n "$job" ]; then
        eval "$(xdotool getwindowgeometry --shell "$job")"
        convert "$dir/end.png" -crop "480x60+$X+$Y" +repage "$dir/count.png"
      fi
    fi
    load=$(cut -d' ' -f1 /proc/loadavg)
    # Unpackers the program started, also one it left behind when it ended.
    left=$(ps -eo pid=,ppid=,comm=,args= | awk -v p="$PROGRAM_PID" -v t="$PROGRAM_DIR/Temp" \
      '($3 == "7za" || $3 == "unzip" || $3 ~ /^unrar/) && ($2 == p || index($0, t)) { print $1 }' | tr '\n' ' ')
    # The user closes the job with Return ("OK") once it has ended (a run that did not click
    # waits for that), and the program with Alt+F4.
    for _ in $(seq 60); do
      xdotool search --onlyvisible --name '^Tovarin$' >/dev/null 2>&1 || break
      xdotool key Return 2>/dev/null || true
      sleep 1
    done
    [ -n "${main:-}" ] && xdotool windowactivate --sync "$main" >/dev/null 2>&1 && xdotool key alt+F4 || true
    ended=0
    for _ in $(seq 600); do kill -0 "$PROGRAM_PID" 2>/dev/null || { ended=1; break; }; sleep 0.05; done
    if [ "$ended" = 0 ]; then
      fault="${fault:+$fault, }program did not end"
      kill "$PROGRAM_PID" 2>/dev/null || true
    fi
    wait "$PROGRAM_PID" 2>/dev/null || true
    PROGRAM_PID=""
    rows=$("$BUILD/bench/walk_catalogue" rows "$dir/Cat.MDB" 2>/dev/null | sed -n 's/^rows //p')
    if [ -f "$dir/count.png" ]; then
      convert "$dir/count.png" -gravity east -pointsize 14 -annotate +8+0 "run $run $phase: rows $rows" "$dir/count.png"
    fi
    result=$(value result "$line")
    stop=$(value stop_s "$line")
    [ "$result" = ok ] || fault="${fault:+$fault, }$result"
    [ "$result" != ok ] || [ "$(value pointer_on_button "$line")" = 1 ] || fault="${fault:+$fault, }pointer not on the button"
    [ -z "$left" ] || fault="${fault:+$fault, }unpacker left: $left"
    [ -n "$rows" ] || fault="${fault:+$fault, }catalogue not read"
    if [ "$result" = ok ] && awk -v s="$stop" 'BEGIN { exit !(s > 0.5) }'; then
      fault="${fault:+$fault, }later than 0.5 s"
    fi
    [ -z "$fault" ] || FAULTS=$((FAULTS + 1))
    echo "run $run load $load tries $tries rows ${rows:-?} $line${fault:+ FAULTY: $fault}" | tee -a "$RESULTS"
  done
  echo "batch $phase done: $(uptime)"
done

for phase in $PHASES; do
  stops=$(grep " phase=$phase " "$RESULTS" | grep ' result=ok ' | sed -n 's/.* stop_s=\([^ ]*\).*/\1/p' | sort -n)
  [ -n "$stops" ] || continue
  n=$(wc -l <<<"$stops")
  median=$(awk '{ v[NR] = $1 } END { printf "%.3f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }' <<<"$stops")
  highest=$(tail -1 <<<"$stops")
  echo "phase $phase stops $(tr '\n' ' ' <<<"$stops")median $median highest $highest"
  echo "figure cancel_walk_stop_${phase}_highest $highest"
done
if ls "$WORK"/run*/count.png >/dev/null 2>&1; then
  montage $(ls -v "$WORK"/run*/count.png) -tile 2x -geometry +2+2 "$WORK/counts.png"
fi
echo "work folder: $WORK (counts.png: each job's window beside the rows of its catalogue)"
[ "$FAULTS" = 0 ]
