#!/usr/bin/env bash
# tessaryn-dev invoke on a session bus with no Secret Service, running or activatable:
# the settings still save, the key lives in a private secrets.json only, each process
# reads it back, a file that cannot be trusted counts as empty and is replaced, and no
# log line holds the key.
set -uo pipefail
dev=$1
source "$(dirname "$0")/expect.sh"

folder="$XDG_CONFIG_HOME/tessaryn"
config="$folder/config.json"
secrets="$folder/secrets.json"
logs="$TEST_ENV_DIR/dev.log"
all_logs="$TEST_ENV_DIR/all.log"
key=sk-test-abcdef123456
export TESSARYN_LOG=trace TESSARYN_LOG_STYLE=never

# One process per call: each reads the settings anew. Standard error goes to the log.
invoke() {
  "$dev" invoke "$@" 2>>"$logs"
}

fresh_log() {
  cat "$logs" >>"$all_logs"
  : >"$logs"
}

view() {
  local set=$1 preview=$2
  echo "{\"ok\":true,\"value\":{\"openai_api_key_set\":$set,\"openai_api_key_preview\":\"$preview\",\"anthropic_api_key_set\":false,\"anthropic_api_key_preview\":\"\",\"default_mode\":\"clean-text\",\"openai_api_key_keyring\":\"\",\"anthropic_api_key_keyring\":\"\"}}"
}

expect "onboarding completes" '{"ok":true,"value":null}' "$(invoke complete_onboarding)"
expect "save_settings with a key answers null" '{"ok":true,"value":null}' \
  "$(invoke save_settings "{\"openaiApiKey\":\"$key\"}")"
expect "secrets.json holds the key" "$key" \
  "$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["openai_api_key"])' "$secrets")"
expect "secrets.json is 0600" 600 "$(stat -c %a "$secrets")"
expect "the settings folder is 0700" 700 "$(stat -c %a "$folder")"
expect "config.json holds no key" '  "openai_api_key": "",' "$(sed -n 2p "$config")"
expect "config.json keeps the onboarding flag" '  "has_completed_onboarding": true,' "$(sed -n 5p "$config")"
expect "another process shows the preview" "$(view true "sk-test...3456")" "$(invoke get_settings)"

before=$(sha256sum "$secrets")
expect "set_current_mode answers null" '{"event":"mode-changed","payload":"poetry-bars"}
{"ok":true,"value":null}' "$(invoke set_current_mode '{"modeId":"poetry-bars"}')"
expect "a writer that changes no secret leaves the file" "$before" "$(sha256sum "$secrets")"
invoke set_current_mode '{"modeId":"clean-text"}' >/dev/null

expect "no Secret Service was started" "boolean false" \
  "$(dbus-send --session --dest=org.freedesktop.DBus --type=method_call --print-reply /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets | grep -o 'boolean [a-z]*')"
warnings=$(grep -c "No Secret Service on the session bus: secrets are kept in $secrets, readable by this user only" "$logs")
expect "each of the two processes that used the store warns once, naming the file" 2 "$warnings"

# A file of ours that others may read: tightened to 0600 with one warning, its key kept.
chmod 0644 "$secrets"
fresh_log
expect "a too-wide file still gives its key" "$(view true "sk-test...3456")" "$(invoke get_settings)"
expect "a too-wide file is made private" 600 "$(stat -c %a "$secrets")"
expect "a too-wide file is warned about once" 1 "$(grep -c "The secrets file $secrets was readable by others" "$logs")"

# Files that cannot be trusted: read as empty (with one warning), replaced by the next save.
for bad in symlink corrupt; do
  case $bad in
    symlink) cp -p "$secrets" "$TEST_ENV_DIR/elsewhere.json" && ln -sf "$TEST_ENV_DIR/elsewhere.json" "$secrets" ;;
    corrupt) printf '{"openai_api_key": "%s' "$key" >"$secrets" ;;
  esac
  fresh_log
  expect "a $bad file holds no secrets" "$(view false "")" "$(invoke get_settings)"
  expect "a $bad file is warned about once" 1 "$(grep -c "Ignoring the secrets file $secrets" "$logs")"
  expect "save_settings replaces the $bad file" '{"ok":true,"value":null}' \
    "$(invoke save_settings "{\"openaiApiKey\":\"$key\"}")"
  expect "the $bad file is now a private regular file" "600 regular file" "$(stat -c '%a %F' "$secrets")"
  expect "the key reads back after the $bad file" "$(view true "sk-test...3456")" "$(invoke get_settings)"
done

# The log of every run above, and every file in the folder but secrets.json.
fresh_log
expect "the logs hold lines" yes "$([[ -s "$all_logs" ]] && echo yes || echo no)"
expect "no log line holds the key" 0 "$(grep -c -- "$key" "$all_logs")"
expect "no other file holds the key" "" "$(grep -rl -- "$key" "$folder" | grep -v "^$secrets\$")"

echo "$passed passed, $failures failed"
((failures == 0))
