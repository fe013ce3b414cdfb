// A small DevTools client for the benchmark: one WebSocket per page target and one to the browser, and
// nothing sent but what the benchmark asks for. A Playwright connection enables page domains and
// emulation on every page, and after it is closed the engine's compositor thread in the program keeps
// ticking at 60 Hz (about 1 % of a core that a user never has); plain Runtime.evaluate calls leave
// nothing behind.
//
// Needs a global WebSocket (Node 22, or Node 20 with --experimental-websocket).

// Opened on the first call, so a page the benchmark never asks anything is never attached to.
class Socket {
  constructor(url) {
    this.url = url;
    this.ws = null;
    this.next = 0;
    this.pending = new Map();
    // Called with each event the target sends (a message without an id), when set.
    this.onEvent = null;
  }
  open() {
    if (this.ws) return this.opened;
    this.ws = new WebSocket(this.url);
    this.opened = new Promise((resolve, reject) => {
      this.ws.addEventListener("open", resolve, { once: true });
      this.ws.addEventListener(
        "error",
        () => reject(new Error(`cannot connect to ${this.url}`)),
        { once: true },
      );
    });
    this.ws.addEventListener("message", (event) => {
      const message = JSON.parse(event.data);
      if (message.id === undefined) {
        this.onEvent?.(message);
        return;
      }
      const waiter = this.pending.get(message.id);
      if (!waiter) return;
      this.pending.delete(message.id);
      if (message.error)
        waiter.reject(new Error(`${waiter.method}: ${message.error.message}`));
      else waiter.resolve(message.result);
    });
    this.ws.addEventListener("close", () => {
      for (const waiter of this.pending.values())
        waiter.reject(new Error(`${waiter.method}: connection closed`));
      this.pending.clear();
    });
    return this.opened;
  }
  async send(method, params = {}) {
    await this.open();
    const id = ++this.next;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject, method });
      this.ws.send(JSON.stringify({ id, method, params }));
    });
  }
  close() {
    this.ws?.close();
    this.ws = null;
  }
}

// A page target: evaluate(fn, arg) runs `fn(arg)` in the page (arg as JSON) and returns its value.
class Page {
  constructor(target) {
    this.target = target;
    this.socket = new Socket(target.webSocketDebuggerUrl);
  }
  url() {
    return this.target.url;
  }
  async evaluate(fn, arg) {
    const expression = `(${fn})(${arg === undefined ? "" : JSON.stringify(arg)})`;
    // A page that is loaded again meanwhile (its first run, or a lost page brought back) ends the call
    // with its document: ask the next document, for a few seconds.
    let reply;
    for (let tries = 0; ; tries += 1) {
      try {
        reply = await this.socket.send("Runtime.evaluate", {
          expression,
          awaitPromise: true,
          returnByValue: true,
        });
        break;
      } catch (error) {
        if (
          tries >= 100 ||
          !/context was destroyed|Cannot find context/.test(error.message)
        )
          throw error;
        await new Promise((r) => setTimeout(r, 100));
      }
    }
    const { result, exceptionDetails } = reply;
    if (exceptionDetails)
      throw new Error(
        exceptionDetails.exception?.description ?? exceptionDetails.text,
      );
    return result.value;
  }
  // The page domain is enabled from here on (the script is not run on new documents without it).
  async addInitScript(source) {
    await this.socket.send("Page.enable");
    return this.socket.send("Page.addScriptToEvaluateOnNewDocument", {
      source,
    });
  }
  // Loads the page again and resolves once the new document has loaded.
  async reload() {
    const marker = `bench-${Date.now()}-${Math.random()}`;
    await this.evaluate((m) => {
      window.__benchBeforeReload = m;
    }, marker);
    await this.socket.send("Page.reload");
    const deadline = Date.now() + 20000;
    while (Date.now() < deadline) {
      try {
        const loaded = await this.evaluate(
          (m) =>
            window.__benchBeforeReload !== m &&
            document.readyState === "complete",
          marker,
        );
        if (loaded) return;
      } catch {
        /* between documents */
      }
      await new Promise((r) => setTimeout(r, 50));
    }
    throw new Error(`${this.target.url} did not load again`);
  }
  waitForLoad() {
    return this.evaluate(
      () =>
        new Promise((resolve) => {
          if (document.readyState === "complete") resolve(true);
          else
            window.addEventListener("load", () => resolve(true), {
              once: true,
            });
        }),
    );
  }
  close() {
    this.socket.close();
  }
}

// Connects to the DevTools port: { browser (a socket with send), targets(), page(target), close() }.
export async function connectCdp(port) {
  const base = `http://127.0.0.1:${port}`;
  const version = await (await fetch(`${base}/json/version`)).json();
  const browser = new Socket(version.webSocketDebuggerUrl);
  const open = [];
  return {
    browser,
    // The page targets as the port lists them ({ url, webSocketDebuggerUrl, ... }); attaches to none.
    async targets() {
      return (await (await fetch(`${base}/json/list`)).json()).filter(
        (t) => t.type === "page",
      );
    },
    page(target) {
      const page = new Page(target);
      open.push(page);
      return page;
    },
    close() {
      for (const page of open.splice(0)) page.close();
      browser.close();
    },
  };
}
