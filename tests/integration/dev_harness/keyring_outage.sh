#!/usr/bin/env bash
# The keyring away, a key saved, the keyring back: tessaryn-dev, as the program, keeps the
# key in secrets.json while there is no keyring, and at the next use reads it from the
# keyring, which now holds it, and secrets.json is gone. The bus starts no service, so
# "away" is away; the test starts and stops the real GNOME keyring itself.
set -uo pipefail
dev=$1
source "$(dirname "$0")/expect.sh"

secrets="$XDG_CONFIG_HOME/tessaryn/secrets.json"
logs="$TEST_ENV_DIR/dev.log"
key=sk-outage-abcdef123456
export TESSARYN_LOG=info TESSARYN_LOG_STYLE=never
keyring_pid=
cleanup() {
  [[ -n "$keyring_pid" ]] && kill "$keyring_pid" 2>/dev/null && wait "$keyring_pid" 2>/dev/null
}
trap cleanup EXIT

invoke() {
  "$dev" invoke "$@" 2>>"$logs"
}

keyring_has_owner() {
  dbus-send --session --dest=org.freedesktop.DBus --type=method_call --print-reply /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true'
}

expect "with the keyring away, save_settings answers null" '{"ok":true,"value":null}' \
  "$(invoke save_settings "{\"openaiApiKey\":\"$key\"}")"
expect "the key waits in secrets.json" "$key" \
  "$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["openai_api_key"])' "$secrets")"

printf 'test-keyring' | gnome-keyring-daemon --foreground --unlock --components=secrets >"$TEST_ENV_DIR/keyring.log" 2>&1 &
keyring_pid=$!
for _ in $(seq 200); do keyring_has_owner && break; sleep 0.05; done

expect "with the keyring back, the key is read" '"openai_api_key_preview":"sk-outa...3456"' \
  "$(invoke get_settings | grep -o '"openai_api_key_preview":"[^"]*"')"
expect "the keyring holds the key" "$key" "$(secret-tool lookup service app.tessaryn account openai_api_key)"
expect "secrets.json is gone" no "$([[ -e "$secrets" ]] && echo yes || echo no)"
expect "the move is logged once" 1 "$(grep -c "Moved openai_api_key from $secrets into the keyring" "$logs")"
expect "a later read finds the key in the keyring only" '"openai_api_key_set":true' \
  "$(invoke get_settings | grep -o '"openai_api_key_set":[a-z]*')"
expect "no log line holds the key" 0 "$(grep -c -- "$key" "$logs")"

echo "$passed passed, $failures failed"
((failures == 0))
