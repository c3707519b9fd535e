// Calls through the bridge and reports what came back with the event "e2e-report".
const pending = new Map();
const handlers = new Map();
let nextId = 1;
const view = new URLSearchParams(location.search).get('view') === 'hud' ? 'hud' : 'main';

window.__TESSARYN_IPC__ = {
  resolve(id, ok, value) {
    const call = pending.get(id);
    if (!call) return;
    pending.delete(id);
    call({ ok, value });
  },
  event(name, payload) {
    for (const handler of handlers.get(name) ?? []) handler(payload);
  },
};

function invoke(cmd, args = {}) {
  const id = nextId++;
  return new Promise((resolve) => {
    pending.set(id, resolve);
    window.webkit.messageHandlers.tessaryn.postMessage(JSON.stringify({ id, cmd, args }));
  });
}

const report = (payload) => invoke('plugin:event|emit', { event: 'e2e-report', payload: { view, ...payload } });

async function listen(event, handler) {
  handlers.set(event, [...(handlers.get(event) ?? []), handler]);
  return invoke('plugin:event|listen', { event, target: { kind: 'Any' }, handler: 1 });
}

await listen('e2e-ping', (payload) => report({ received: 'e2e-ping', payload }));
await listen('mode-changed', (payload) => report({ received: 'mode-changed', payload }));
// Lets a test drive any page command: {"cmd", "args", "view"} (no view: both pages call it).
// The outcome comes back as {"invoked": cmd, "ok", "value"}, with "elapsed_ms" when the
// test asks for {"timed": true}; a command that never answers (a restart) reports nothing.
await listen('e2e-invoke', async ({ cmd, args, view: target, timed }) => {
  if (target && target !== view) return;
  const started = performance.now();
  const outcome = await invoke(cmd, args ?? {});
  report({ invoked: cmd, ...outcome, ...(timed ? { elapsed_ms: performance.now() - started } : {}) });
});

const checks = {};
for (const [name, cmd, args] of [
  ['version', 'plugin:app|version'],
  ['recording', 'get_recording_state'],
  ['set_size', 'plugin:window|set_size', { width: 10, height: 10 }],
  ['unregister_all', 'plugin:global-shortcut|unregister_all'],
  ['misspelt', 'get_recordng_state'],
]) checks[name] = await invoke(cmd, args);

// Malformed messages get an error or nothing; the page and the program go on.
window.webkit.messageHandlers.tessaryn.postMessage('not json');
window.webkit.messageHandlers.tessaryn.postMessage(JSON.stringify({ id: 'x', cmd: 1 }));
window.webkit.messageHandlers.tessaryn.postMessage({ id: 99999, cmd: 'plugin:app|version' });
checks.after_garbage = await invoke('plugin:app|version');

// Arguments nested 50,000 deep: an answer, and the program goes on.
checks.deep_args = await new Promise((resolve) => {
  const id = nextId++;
  pending.set(id, resolve);
  const deep = '['.repeat(50000) + ']'.repeat(50000);
  window.webkit.messageHandlers.tessaryn.postMessage(
    `{"id":${id},"cmd":"set_current_mode","args":{"modeId":${deep}}}`);
});
checks.after_deep = await invoke('plugin:app|version');

// A frame from anywhere else is never loaded, so it cannot reach the bridge.
const frame = document.createElement('iframe');
frame.src = 'data:text/html,<script>window.webkit.messageHandlers.tessaryn.postMessage(JSON.stringify({id:5000,cmd:"get_recording_state"}))</script>';
document.body.append(frame);
await report({ checks });
