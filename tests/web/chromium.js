// The test's hold on a headless Chromium: the page folder served on a port
// of its own, the browser started with a fresh profile (or a given one) and
// driven through the DevTools protocol over a pipe, and the calls the web
// tests make: load a page, press and hold keys, touch, read the canvas.
"use strict";
const { spawn } = require("child_process");
const fs = require("fs");
const http = require("http");
const os = require("os");
const path = require("path");

const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm" };

// Serves folder on 127.0.0.1 at a free port; resolves to the server.
function serve(folder) {
    const server = http.createServer((req, res) => {
        const name = decodeURIComponent(new URL(req.url, "http://x").pathname).replace(/^\/+/, "") || "index.html";
        const file = path.join(folder, path.normalize(name));
        if (!file.startsWith(folder + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
            res.writeHead(404);
            res.end("not found");
            return;
        }
        res.writeHead(200, { "Content-Type": types[path.extname(file)] || "application/octet-stream" });
        fs.createReadStream(file).pipe(res);
    });
    return new Promise((done) => server.listen(0, "127.0.0.1", () => done(server)));
}

class Browser {
    // profile: the user-data folder (a fresh one when not given); more: the
    // browser's further switches (its language, ...).
    constructor(profile, more = []) {
        this.profile = profile || fs.mkdtempSync(path.join(os.tmpdir(), "vekchrome."));
        const args = ["--headless", "--disable-gpu", "--disable-background-networking", "--disable-component-update",
            "--disable-sync", "--no-first-run", "--user-data-dir=" + this.profile, "--remote-debugging-pipe",
            "--window-size=800,600", ...more, "about:blank"];
        if (process.getuid && process.getuid() === 0)
            args.unshift("--no-sandbox");
        this.proc = spawn("chromium", args, { stdio: ["ignore", "ignore", "pipe", "pipe", "pipe"] });
        this.proc.stderr.on("data", () => {});
        this.next = 1;
        this.waiting = new Map();
        this.listeners = [];
        // The pages' last console lines and uncaught errors, for failure messages.
        this.console = [];
        this.listeners.push((m) => {
            if (m.method == "Runtime.consoleAPICalled")
                this.console.push(m.params.args.map((a) => a.value).join(" "));
            else if (m.method == "Runtime.exceptionThrown")
                this.console.push("uncaught: " + m.params.exceptionDetails.text + " " +
                    ((m.params.exceptionDetails.exception || {}).description || ""));
            this.console.splice(0, this.console.length - 20);
        });
        let buffered = "";
        this.proc.stdio[4].on("data", (chunk) => {
            buffered += chunk.toString();
            let end;
            while ((end = buffered.indexOf("\0")) >= 0) {
                const msg = JSON.parse(buffered.slice(0, end));
                buffered = buffered.slice(end + 1);
                if (msg.id && this.waiting.has(msg.id)) {
                    const w = this.waiting.get(msg.id);
                    this.waiting.delete(msg.id);
                    msg.error ? w.fail(new Error(w.method + ": " + msg.error.message)) : w.done(msg.result);
                } else {
                    this.listeners.forEach((l) => l(msg));
                }
            }
        });
    }

    send(method, params = {}, sessionId) {
        const id = this.next++;
        const msg = { id, method, params };
        if (sessionId)
            msg.sessionId = sessionId;
        this.proc.stdio[3].write(JSON.stringify(msg) + "\0");
        return new Promise((done, fail) => this.waiting.set(id, { done, fail, method }));
    }

    // A page (tab) to drive: its calls go to its session.
    async page() {
        const { targetId } = await this.send("Target.createTarget", { url: "about:blank" });
        const { sessionId } = await this.send("Target.attachToTarget", { targetId, flatten: true });
        const p = new Page(this, sessionId);
        await p.send("Page.enable");
        await p.send("Runtime.enable");
        return p;
    }

    close() {
        return new Promise((done) => {
            this.proc.on("exit", done);
            this.send("Browser.close").catch(() => {});
            setTimeout(() => this.proc.kill("SIGKILL"), 5000);
        });
    }
}

const keys = {
    ArrowLeft: 37, ArrowUp: 38, ArrowRight: 39, ArrowDown: 40, Enter: 13, Escape: 27, ShiftLeft: 16, KeyJ: 74, Tab: 9,
    F2: 113,
};
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

class Page {
    constructor(browser, sessionId) {
        this.browser = browser;
        this.sessionId = sessionId;
    }

    send(method, params) {
        return this.browser.send(method, params, this.sessionId);
    }

    async eval(expression) {
        const r = await this.send("Runtime.evaluate", { expression, awaitPromise: true, returnByValue: true });
        if (r.exceptionDetails)
            throw new Error(expression + ": " + (r.exceptionDetails.exception || {}).description);
        return r.result.value;
    }

    // Waits until expression is true in the page (or fails after ms).
    async until(expression, ms = 20000, what = expression) {
        const end = Date.now() + ms;
        while (Date.now() < end) {
            if (await this.eval(expression).catch(() => false))
                return;
            await sleep(20);
        }
        throw new Error("timed out waiting for " + what);
    }

    async load(url) {
        await this.send("Page.navigate", { url });
    }

    async key(code, type) {
        const name = code.replace(/^Arrow|^Key|Left$/, "");
        await this.send("Input.dispatchKeyEvent", { type, code, key: code.startsWith("Arrow") ? code : name,
            windowsVirtualKeyCode: keys[code], nativeVirtualKeyCode: keys[code] });
    }

    // Holds the keys for ms milliseconds of the browser's clock.
    async hold(codes, ms) {
        for (const c of codes)
            await this.key(c, "rawKeyDown");
        await sleep(ms);
        for (const c of codes)
            await this.key(c, "keyUp");
    }

    // The canvas as a PNG file.
    async canvaspng(file) {
        const url = await this.eval("document.getElementById('canvas').toDataURL('image/png')");
        fs.writeFileSync(file, Buffer.from(url.split(",")[1], "base64"));
    }
}

module.exports = { Browser, serve, sleep };
