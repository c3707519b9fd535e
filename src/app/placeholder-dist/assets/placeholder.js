// A minimal page-side bridge (the real one lives in web/src/shell/) and a few calls
// through it, so the program can be tried before the pages are built.
const pending = new Map();
const handlers = new Map();
let nextId = 1;

window.__TESSARYN_IPC__ = {
  resolve(id, ok, value) {
    const call = pending.get(id);
    if (!call) return;
    pending.delete(id);
    ok ? call.resolve(value) : call.reject(value);
  },
  event(name, payload) {
    for (const handler of handlers.get(name) ?? []) handler(payload);
  },
};

function invoke(cmd, args = {}) {
  const bridge = window.webkit?.messageHandlers?.tessaryn;
  if (!bridge) return Promise.reject('bridge unavailable');
  const id = nextId++;
  return new Promise((resolve, reject) => {
    pending.set(id, { resolve, reject });
    bridge.postMessage(JSON.stringify({ id, cmd, args }));
  });
}

async function listen(event, handler) {
  handlers.set(event, [...(handlers.get(event) ?? []), handler]);
  return invoke('plugin:event|listen', { event, target: { kind: 'Any' }, handler: handlers.get(event).length });
}

const checks = document.getElementById('checks');
function show(name, text, kind) {
  const term = document.createElement('dt');
  term.textContent = name;
  const value = document.createElement('dd');
  value.textContent = text;
  value.className = kind;
  checks.append(term, value);
}

async function check(name, cmd, args) {
  try {
    show(name, JSON.stringify(await invoke(cmd, args)), 'ok');
  } catch (error) {
    show(name, String(error), 'refused');
  }
}

if (new URLSearchParams(location.search).get('view') === 'hud') document.body.classList.add('hud');
await listen('mode-changed', (mode) => show('mode-changed', JSON.stringify(mode), 'ok'));
await check('version', 'plugin:app|version');
await check('recording', 'get_recording_state');
await check('mode', 'get_current_mode');
await check('set_size', 'plugin:window|set_size', { width: 10, height: 10 });
await check('misspelt', 'get_recordng_state');
console.log('[Tessaryn] placeholder page ready');
