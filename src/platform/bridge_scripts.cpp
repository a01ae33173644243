// The page side of the bridge. Two scripts run at document start in the top frame of every page:
//  - the carrier, in an isolated script world: the only code that can reach the native message handler.
//    It takes calls from the page through DOM events on the window, adds the address it sees itself and
//    hands them over; answers and events go back the same way. Sub-frames get neither script, and page
//    scripts cannot run code in the isolated world, so a frame can never call as its top page.
//  - `shellBridge`, in the page's own world.
// DOM events cross script worlds; only strings travel in them.
#include "platform/bridge.h"

namespace kovra::platform {

const std::string& bridge_isolated_script() {
  static const std::string s = R"JS((() => {
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.kovraBridge;
  if (!handler) return;
  const post = handler.postMessage.bind(handler);
  const parse = JSON.parse, stringify = JSON.stringify, exec = RegExp.prototype.exec;
  const MAX = )JS" + std::to_string(kMaxCallUnits) + R"JS(, TOO_LARGE = )JS" +
                                nlohmann::json(kCallTooLarge).dump() + R"JS(;
  const leadingId = /^\{"id":(\d{1,15}),/;
  const answer = (detail) => window.dispatchEvent(new CustomEvent('kovra-bridge-reply', { detail }));
  window.addEventListener('kovra-bridge-call', (e) => {
    const detail = e.detail;
    if (typeof detail !== 'string') return;
    // An oversized call is never parsed here nor sent on: only its id, which leads the text, is read.
    if (detail.length > MAX) {
      const m = exec.call(leadingId, detail.slice(0, 32));
      if (m) answer(stringify({ id: Number(m[1]), ok: false, error: TOO_LARGE }));
      return;
    }
    let m;
    try { m = parse(detail); } catch { return; }
    if (!m || typeof m.id !== 'number') return;
    const id = m.id;
    let message;
    try {
      message = stringify({ id, cmd: String(m.cmd), href: String(location.href) }) + '\n' +
                stringify(m.args === undefined ? null : m.args);
    } catch {
      answer(stringify({ id, ok: false, error: 'invalid call' }));
      return;
    }
    if (message.length > MAX) {
      answer(stringify({ id, ok: false, error: TOO_LARGE }));
      return;
    }
    post(message).then(
      (reply) => answer(typeof reply === 'string' ? reply : stringify({ id, ok: false, error: 'no answer' })),
      (err) => answer(stringify({ id, ok: false, error: String(err && err.message || err) })));
  }, true);
})();)JS";
  return s;
}

const std::string& bridge_page_script() {
  static const std::string s = R"JS((() => {
  if (window.shellBridge) return;
  const pending = new Map();
  const handlers = new Map();
  let seq = 0;
  window.addEventListener('kovra-bridge-reply', (e) => {
    if (typeof e.detail !== 'string') return;
    let m;
    try { m = JSON.parse(e.detail); } catch { return; }
    const p = pending.get(m.id);
    if (!p) return;
    pending.delete(m.id);
    if (m.ok) p.resolve(m.value === undefined ? null : m.value); else p.reject(m.error);
  }, true);
  window.addEventListener('kovra-bridge-event', (e) => {
    if (typeof e.detail !== 'string') return;
    let m;
    try { m = JSON.parse(e.detail); } catch { return; }
    const h = handlers.get(m.handler);
    if (!h) return;
    try { h({ event: m.event, id: m.handler, payload: m.payload === undefined ? null : m.payload }); }
    catch (err) { setTimeout(() => { throw err; }); }
  }, true);
  function invoke(cmd, args) {
    return new Promise((resolve, reject) => {
      const id = ++seq;
      let detail;
      try { detail = JSON.stringify({ id, cmd: String(cmd), args: args === undefined ? {} : args }); }
      catch (err) { reject(String(err && err.message || err)); return; }
      pending.set(id, { resolve, reject });
      window.dispatchEvent(new CustomEvent('kovra-bridge-call', { detail }));
    });
  }
  async function listen(event, handler) {
    const id = ++seq;
    handlers.set(id, handler);
    try {
      await invoke('plugin:event|listen', { event: String(event), handler: id });
    } catch (err) {
      handlers.delete(id);
      throw err;
    }
    return async () => {
      handlers.delete(id);
      await invoke('plugin:event|unlisten', { event: String(event), eventId: id });
    };
  }
  const bridge = Object.freeze({ invoke, listen, event: Object.freeze({ listen }) });
  Object.defineProperty(window, 'shellBridge', { value: bridge, enumerable: false, configurable: false, writable: false });
})();)JS";
  return s;
}

}  // namespace kovra::platform
