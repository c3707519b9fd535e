#!/usr/bin/env bash
# tessaryn-dev invoke against a fresh settings folder and keyring: the default view, a
# saved key that lands in the keyring only, its preview, events and usage errors.
set -uo pipefail
dev=$1
source "$(dirname "$0")/expect.sh"

config="$XDG_CONFIG_HOME/tessaryn/config.json"

expect "default view without a settings file" \
  '{"ok":true,"value":{"openai_api_key_set":false,"openai_api_key_preview":"","anthropic_api_key_set":false,"anthropic_api_key_preview":"","default_mode":"clean-text","openai_api_key_keyring":"","anthropic_api_key_keyring":""}}' \
  "$("$dev" invoke get_settings)"
expect "reading creates no file" "absent" "$([[ -e "$config" ]] && echo present || echo absent)"

expect "save_settings answers null" '{"ok":true,"value":null}' \
  "$("$dev" invoke save_settings '{"openaiApiKey":"sk-test-abcdef123456"}')"
expect "the file holds an empty key" '  "openai_api_key": "",' "$(sed -n 2p "$config")"
expect "the keyring holds the key" "sk-test-abcdef123456" \
  "$(secret-tool lookup service app.tessaryn account openai_api_key)"
expect "get_settings shows the preview" \
  '{"ok":true,"value":{"openai_api_key_set":true,"openai_api_key_preview":"sk-test...3456","anthropic_api_key_set":false,"anthropic_api_key_preview":"","default_mode":"clean-text","openai_api_key_keyring":"","anthropic_api_key_keyring":""}}' \
  "$("$dev" invoke get_settings)"

expect "events print before the answer" $'{"event":"mode-changed","payload":"poetry-bars"}\n{"ok":true,"value":null}' \
  "$("$dev" invoke set_current_mode '{"modeId":"poetry-bars"}')"
expect "the saved mode is restored at start" '{"ok":true,"value":"poetry-bars"}' "$("$dev" invoke get_current_mode)"
expect "unknown command" '{"ok":false,"error":"Command get_Settings not found"}' "$("$dev" invoke get_Settings)"
"$dev" invoke set_current_mode >/dev/null
expect "a refused command still exits 0" 0 "$?"
deep=$(printf '%*s' 50000 '' | tr ' ' '[')$(printf '%*s' 50000 '' | tr ' ' ']')
expect "a value nested 50,000 deep is invalid args" \
  '{"ok":false,"error":"invalid args `modeId` for command `set_current_mode`: invalid type: sequence, expected a string"}' \
  "$("$dev" invoke set_current_mode "{\"modeId\":$deep}")"
expect "the mode stays" '{"ok":true,"value":"poetry-bars"}' "$("$dev" invoke get_current_mode)"
"$dev" invoke get_settings '{not json' 2>/dev/null
expect "bad JSON arguments are a usage error" 2 "$?"
"$dev" 2>/dev/null
expect "no subcommand is a usage error" 2 "$?"

echo "$passed passed, $failures failed"
((failures == 0))
