# The machinery of tools/test.sh: phases and background jobs, each timed, with
# a summary at the end (of a failed run too) of the wall time and processor
# time (user + system, of every process waited for) each took.
#
#   phase NAME                  starts a phase of the foreground, ending the last
#   background NAME NICE CMD... runs CMD as a background job at a low priority,
#                               its output in build-logs/NAME.log
#   await NAME                  waits for that job, shows its log and fails the
#                               run if it failed
#   job_finish                  (the EXIT trap) ends what is still running, runs
#                               the commands in finish_hooks and prints the summary
#
# A job that wants its processor time in the summary writes it, as bash's
# `times` prints it, to build-logs/NAME.times before it ends, and its own
# count of seconds to build-logs/NAME.seconds (else the summary counts them
# until the wait for it ended).

phase_name="" phase_start=0 phase_cpu=0 cpu=0
# The summary's lines, in a file: phases may run in subshells.
summary_file="build-logs/.summary.$$"
: >"$summary_file"

# The processor time, in seconds, of this shell and of the processes it has
# waited for (in the shell itself: a subshell would count its own children).
cpu_now() {
  times >"build-logs/.times.$$"
  cpu=$(cpu_of "build-logs/.times.$$")
}
# Seconds of user and system time in a file written by `times`, both lines.
cpu_of() {
  awk '{ for (i = 1; i <= 2; i++) { split($i, t, /[ms]/); s += t[1] * 60 + t[2] } } END { printf "%d", s + 0.5 }' "$1"
}

summary_line() {  # wall seconds, cpu seconds or "", what
  printf '%5d s %7s  %s\n' "$1" "${2:+$2 s}" "$3" >>"$summary_file"
}

phase() {
  end_phase
  cpu_now
  phase_name="$1" phase_start=$SECONDS phase_cpu=$cpu
  echo "==== $1"
}
end_phase() {
  if [ -n "$phase_name" ]; then
    cpu_now
    # A wait's processor time is its job's, counted on the job's line.
    local used=$((cpu - phase_cpu))
    [[ "$phase_name" != "waiting for "* ]] || used=""
    summary_line $((SECONDS - phase_start)) "$used" "$phase_name"
  fi
  phase_name=""
}

# Each job in a process group of its own, so that a failed run can end it whole.
declare -A job_pid=() job_start=()
finish_hooks=()
background() {
  local name="$1" niceness="$2"
  shift 2
  job_start[$name]=$SECONDS
  rm -f "build-logs/$name.times" "build-logs/$name.seconds"
  setsid nice -n "$niceness" "$@" >"build-logs/$name.log" 2>&1 </dev/null &
  job_pid[$name]=$!
  echo "==== $name: in the background (build-logs/$name.log)"
}

# Waits for a background job and shows its log, without a build's progress lines.
await() {
  local name="$1" pid="${job_pid[$1]}" status=0 used="" took
  phase "waiting for $name"
  wait "$pid" || status=$?
  unset "job_pid[$name]"
  end_phase
  echo "==== $name (build-logs/$name.log):"
  grep -vE '^\[ *[0-9]+%\] (Building|Linking|Built target|Embedding)' "build-logs/$name.log" || true
  [ ! -f "build-logs/$name.times" ] || used=$(cpu_of "build-logs/$name.times")
  took=$((SECONDS - job_start[$name]))
  [ ! -f "build-logs/$name.seconds" ] || took=$(cat "build-logs/$name.seconds")
  summary_line "$took" "$used" "$name, in the background"
  if [ "$status" -ne 0 ]; then
    echo "==== $name FAILED (exit code $status)" >&2
    exit 1
  fi
}

job_finish() {
  local status=$?
  end_phase
  for pid in "${job_pid[@]}"; do
    kill -- "-$pid" 2>/dev/null || true
  done
  local hook
  for hook in "${finish_hooks[@]}"; do
    eval "$hook" || true
  done
  cpu_now
  printf '\n==== phases (wall time, processor time)\n'
  cat "$summary_file"
  printf '%5d s %7s  in all%s\n' "$SECONDS" "$cpu s" "$([ "$status" -eq 0 ] || echo ", FAILED")"
  rm -f "build-logs/.times.$$" "$summary_file"
}
