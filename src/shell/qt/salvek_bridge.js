// The page end of the host bridge, injected by the host into every page of the application before the
// page's own scripts run. Qt's qwebchannel.js comes first in the same script; the host replaces the
// placeholders with this window's label (a JSON string), the pages' origin (a JSON string) and whether
// the profile folder can be written (true or false).
(function () {
  'use strict';
  if (window.__SALVEK_BRIDGE__) return;

  var label = __SALVEK_LABEL__;
  var origin = __SALVEK_ORIGIN__;
  var storageWritable = __SALVEK_STORAGE_WRITABLE__;

  // A document that is not ours (a blank or data document the window was sent to) gets no bridge; the
  // host refuses its calls in any case.
  if (location.origin !== origin) return;

  // The window's document stays ours: a navigation the page starts towards another origin (about:blank
  // and data: included, which never reach the host's navigation check) is cancelled before it commits.
  if (window.navigation && typeof window.navigation.addEventListener === 'function') {
    window.navigation.addEventListener('navigate', function (event) {
      var to = null;
      try {
        to = new URL(event.destination.url).origin;
      } catch (e) {
        to = null;
      }
      if (to !== origin && event.cancelable) event.preventDefault();
    });
  }

  // With a profile folder that cannot be written, the engine's store lives in memory only: what was
  // stored reads as absent and what is written is lost. The persistent stores are refused instead, as a
  // browser refuses storage it may not keep, so the pages know that nothing they store is kept.
  if (!storageWritable) {
    var refuse = function () {
      throw new DOMException('The profile folder cannot be written', 'SecurityError');
    };
    ['localStorage', 'indexedDB'].forEach(function (name) {
      Object.defineProperty(window, name, { get: refuse, enumerable: true, configurable: false });
    });
  }
  var pending = new Map();
  var handlers = new Set();
  var waiting = [];
  var host = null;
  var nextId = 1;
  // The host's replies reach whatever document the window holds when they are sent, and a call it
  // answers later (from a worker) may be answered after the page was loaded anew. Each document marks
  // its calls with a token of its own, so a reply to the document before is never taken for one of
  // this document's calls, which count from 1 again.
  var token = (function () {
    var words = new Uint32Array(2);
    crypto.getRandomValues(words);
    return words[0].toString(36) + words[1].toString(36);
  })();

  function onReply(id, ok, payload) {
    var entry = pending.get(id);
    if (!entry) return;
    pending.delete(id);
    if (ok) entry.resolve(payload);
    else entry.reject(new Error(payload));
  }

  function onEvent(name, payloadJson) {
    handlers.forEach(function (handler) {
      try {
        handler(name, payloadJson);
      } catch (err) {
        console.error(err);
      }
    });
  }

  function connect(attempt) {
    if (typeof qt === 'undefined' || !qt.webChannelTransport || typeof QWebChannel === 'undefined') {
      // The transport appears with the page's first script context; try again shortly.
      if (attempt < 200) setTimeout(function () { connect(attempt + 1); }, 5);
      return;
    }
    new QWebChannel(qt.webChannelTransport, function (channel) {
      host = channel.objects.salvekHost;
      host.reply.connect(onReply);
      host.event.connect(onEvent);
      var queued = waiting;
      waiting = [];
      queued.forEach(function (send) { send(); });
    });
  }

  var bridge = Object.freeze({
    label: label,
    invoke: function (name, argsJson) {
      return new Promise(function (resolve, reject) {
        var id = token + '.' + nextId++;
        pending.set(id, { resolve: resolve, reject: reject });
        var text = typeof argsJson === 'string' ? argsJson : JSON.stringify(argsJson === undefined ? {} : argsJson);
        var send = function () { host.call(id, String(name), text); };
        if (host) send();
        else waiting.push(send);
      });
    },
    onEvent: function (handler) {
      handlers.add(handler);
      return function () { handlers.delete(handler); };
    },
  });
  Object.defineProperty(window, '__SALVEK_BRIDGE__', { value: bridge, enumerable: false, configurable: false, writable: false });

  // fetch() of the page scheme fails in this engine while XHR works: answer such requests over XHR and
  // leave every other request to the engine's own fetch.
  var engineFetch = window.fetch ? window.fetch.bind(window) : null;
  var pageProtocol = location.protocol;
  function parseHeaders(text) {
    var headers = new Headers();
    text.trim().split(/[\r\n]+/).forEach(function (line) {
      var at = line.indexOf(':');
      if (at > 0) {
        try { headers.append(line.slice(0, at).trim(), line.slice(at + 1).trim()); } catch (e) { /* skip */ }
      }
    });
    return headers;
  }
  window.fetch = function (input, init) {
    var request;
    try {
      request = new Request(input, init);
    } catch (err) {
      return engineFetch ? engineFetch(input, init) : Promise.reject(err);
    }
    var url;
    try { url = new URL(request.url, document.baseURI); } catch (e) { url = null; }
    if (!url || url.protocol !== pageProtocol || pageProtocol === 'http:' || pageProtocol === 'https:') {
      return engineFetch ? engineFetch(input, init) : Promise.reject(new TypeError('Failed to fetch'));
    }
    var signal = request.signal;
    return new Promise(function (resolve, reject) {
      if (signal && signal.aborted) {
        reject(new DOMException('The user aborted a request.', 'AbortError'));
        return;
      }
      var xhr = new XMLHttpRequest();
      xhr.open(request.method, url.href, true);
      xhr.responseType = 'arraybuffer';
      request.headers.forEach(function (value, name) { xhr.setRequestHeader(name, value); });
      xhr.onload = function () {
        var status = xhr.status || 200;
        var body = status === 204 || status === 304 ? null : xhr.response;
        var response = new Response(body, {
          status: status,
          statusText: xhr.statusText || 'OK',
          headers: parseHeaders(xhr.getAllResponseHeaders()),
        });
        try { Object.defineProperty(response, 'url', { value: url.href }); } catch (e) { /* keep default */ }
        resolve(response);
      };
      xhr.onerror = function () { reject(new TypeError('Failed to fetch')); };
      xhr.onabort = function () { reject(new DOMException('The user aborted a request.', 'AbortError')); };
      if (signal) signal.addEventListener('abort', function () { xhr.abort(); });
      if (request.method === 'GET' || request.method === 'HEAD') xhr.send();
      else request.arrayBuffer().then(function (buf) { xhr.send(buf); }, reject);
    });
  };

  connect(0);
})();
