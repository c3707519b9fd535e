#!/usr/bin/env bash
# tessaryn-dev dictate uses the credential store that invoke writes: a key saved with
# invoke save_settings reaches the speech service's fake in the dictation's request.
set -uo pipefail
dev=$1
work=$(mktemp -d)
fake_pid=
cleanup() {
  [[ -n "$fake_pid" ]] && kill "$fake_pid" 2>/dev/null && wait "$fake_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# One second of quiet 16 kHz mono audio.
python3 - "$work/clip.wav" <<'PY'
import sys, wave
with wave.open(sys.argv[1], "wb") as clip:
    clip.setnchannels(1); clip.setsampwidth(2); clip.setframerate(16000)
    clip.writeframes(b"\x01\x00" * 16000)
PY

# The speech service: records the Authorization header of each request, answers a text.
python3 - "$work" <<'PY' &
import http.server, sys, os
folder = sys.argv[1]
class Speech(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        self.rfile.read(int(self.headers.get("Content-Length", "0")))
        with open(os.path.join(folder, "authorization"), "a") as seen:
            seen.write(self.headers.get("Authorization", "") + "\n")
        body = b'{"text":"hello from the fake"}'
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def log_message(self, *args):
        pass
server = http.server.HTTPServer(("127.0.0.1", 0), Speech)
with open(os.path.join(folder, "port.tmp"), "w") as port:
    port.write(str(server.server_address[1]))
os.rename(os.path.join(folder, "port.tmp"), os.path.join(folder, "port"))
server.serve_forever()
PY
fake_pid=$!
for _ in $(seq 100); do [[ -e "$work/port" ]] && break; sleep 0.05; done
export TESSARYN_OPENAI_BASE_URL="http://127.0.0.1:$(cat "$work/port")"
unset OPENAI_API_KEY

source "$(dirname "$0")/expect.sh"

expect "save_settings answers null" '{"ok":true,"value":null}' \
  "$("$dev" invoke save_settings '{"openaiApiKey":"sk-saved-by-invoke-42"}')"
output=$("$dev" dictate "$work/clip.wav" --mode raw 2>/dev/null)
expect "the dictation's request carries the saved key" "Bearer sk-saved-by-invoke-42" \
  "$(cat "$work/authorization" 2>/dev/null)"
expect "the transcript is pasted" '{"paste":"hello from the fake"}' \
  "$(grep -F '"paste"' <<<"$output")"

echo "$passed passed, $failures failed"
((failures == 0))
