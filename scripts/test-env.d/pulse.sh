#!/usr/bin/env bash
# Test environment component: a PulseAudio server (as root, no user session) whose
# default source is the monitor of a null sink, so that `play_into_microphone FILE.wav`
# (paplay into the sink) is heard by recording clients in real time. Exports
# PULSE_SERVER, PULSE_SINK_NAME, the source's format (PULSE_SOURCE_RATE,
# PULSE_SOURCE_CHANNELS) and the server's PID (TEST_ENV_PULSE_PID, for a test that stops it).
# Options: TEST_ENV_PULSE_RATE (default 48000), TEST_ENV_PULSE_CHANNELS (default 2),
# TEST_ENV_PULSE_CHANNEL_MAP (default: the server's map for that count; for example
# aux0,aux1,... as PipeWire's pro-audio profile names the channels of an interface).
set -euo pipefail
source "$(dirname "$0")/common.sh"

# Whether a new recording on the monitor gets samples within a second.
monitor_answers() {
  local bytes
  bytes=$(timeout 1 parec --raw --format=float32le --latency-msec=20 --device=dictation.monitor \
    --client-name=probe 2>/dev/null | head -c 64 | wc -c)
  ((bytes == 64))
}

start() {
  local runtime="$dir/pulse"
  local rate="${TEST_ENV_PULSE_RATE:-48000}" channels="${TEST_ENV_PULSE_CHANNELS:-2}" map=""
  [[ -n "${TEST_ENV_PULSE_CHANNEL_MAP:-}" ]] && map="channel_map=$TEST_ENV_PULSE_CHANNEL_MAP"
  mkdir -p "$runtime/state"
  cat >"$runtime/default.pa" <<PA
load-module module-native-protocol-unix auth-anonymous=1 socket=$runtime/native
load-module module-null-sink sink_name=dictation rate=$rate channels=$channels $map sink_properties=device.description=Dictation
set-default-sink dictation
set-default-source dictation.monitor
PA
  HOME="$runtime/state" XDG_RUNTIME_DIR="$runtime" XDG_CONFIG_HOME="$runtime/state" \
    pulseaudio -n -F "$runtime/default.pa" --daemonize=no --exit-idle-time=-1 --disallow-exit \
    --use-pid-file=no --system=no --log-target=stderr >"$dir/pulseaudio.log" 2>&1 &
  local server=$!
  record_pid "$server"
  export PULSE_SERVER="unix:$runtime/native"
  wait_until 10 "pulseaudio did not answer (see $dir/pulseaudio.log)" bash -c 'pactl info >/dev/null 2>&1'
  # Constant low-latency silence into the sink: an idle null sink renders in blocks of up
  # to two seconds, so its monitor would hand a new recording its first samples late.
  pacat --playback --raw --format=s16le --rate="$rate" --channels="$channels" --latency-msec=20 \
    --device=dictation --client-name=silence </dev/zero >"$dir/silence.log" 2>&1 &
  record_pid $!
  # A freshly loaded null sink renders its first block at its maximum latency, two
  # seconds ahead, and its monitor hands out nothing until that time has passed: a
  # recording started in those seconds gets its first samples up to two seconds late.
  # Samples reaching any recording show that time has passed.
  wait_until 10 "the microphone gave no samples (see $dir/pulseaudio.log)" monitor_answers
  echo "export PULSE_SERVER=$PULSE_SERVER"
  echo "export PULSE_SINK_NAME=dictation"
  echo "export PULSE_SOURCE_RATE=$rate"
  echo "export PULSE_SOURCE_CHANNELS=$channels"
  echo "export TEST_ENV_PULSE_PID=$server"
}

component_main "$@"
