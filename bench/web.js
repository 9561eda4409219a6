// The web page's measures (make bench-web), printed, never asserted: the
// download of the demo's page gzipped (goal: at most 1.5 MB); the first
// frame on the canvas after the page starts to load in headless Chromium
// (goal: within 1 s); and a tick on wasm against the native tick (goal: at
// most 2x), as the recorded main walk under node and natively, and as the
// script time per tick on the live page (with its sound and painting)
// against the native --timedemo; and the live page's ticks a second.
// node web.js WWW WEBBUILD NATIVEBUILD
"use strict";
const { execFileSync } = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");
const zlib = require("zlib");
const { Browser, serve, sleep } = require("../tests/web/chromium.js");

const [www, webbuild, nativebuild] = process.argv.slice(2).map((p) => path.resolve(p));
const walk = "Walks/Framehash.EveryTickAsRecorded/main";

function gzipped() {
    let total = 0;
    for (const f of ["index.html", "vek.js", "vek.wasm", "vek.data"]) {
        const n = zlib.gzipSync(fs.readFileSync(path.join(www, f)), { level: 9 }).length;
        console.log(`  ${f}: ${fs.statSync(path.join(www, f)).size} bytes, ${n} gzipped`);
        total += n;
    }
    return total;
}

// Seconds the walk itself took (GoogleTest's time of the test, without
// the start-up around it), the best of three runs of a test program.
function best(program, args, opts) {
    let t = Infinity;
    for (let i = 0; i < 3; i++) {
        const out = execFileSync(program, [...args, "--gtest_filter=" + walk], opts).toString();
        t = Math.min(t, +/\[ +OK \] .* \((\d+) ms\)/.exec(out)[1] / 1000);
    }
    return t;
}

(async () => {
    const size = gzipped();
    console.log(`download gzipped: ${(size / 1e6).toFixed(2)} MB (goal at most 1.5 MB)`);

    const tmp = fs.mkdtempSync(path.join(os.tmpdir(), "vekbench."));
    const opts = { cwd: tmp, stdio: ["ignore", "pipe", "ignore"], env: { ...process.env, NODE_PATH: "/usr/share/nodejs" } };
    const wasm = best("node", ["--no-experimental-fetch", path.join(webbuild, "vekwebtests.js")], opts);
    const native = best(path.join(nativebuild, "tests", "vektests"), [], opts);
    console.log(`the main walk (3,241 ticks and their frames): wasm under node ${wasm.toFixed(2)} s, native ${native.toFixed(2)} s: ` +
        `${(wasm / native).toFixed(2)}x (goal at most 2x)`);

    const server = await serve(www);
    const b = new Browser();
    try {
        const page = await b.page();
        // The first picture put on the canvas, in the page's own clock (0 when it starts to load).
        await page.send("Page.addScriptToEvaluateOnNewDocument", { source:
            "const put = CanvasRenderingContext2D.prototype.putImageData;" +
            "CanvasRenderingContext2D.prototype.putImageData = function (...a) {" +
            "  if (!window.vekfirst) window.vekfirst = performance.now(); return put.apply(this, a); };" });
        await page.send("Performance.enable");
        const ticks = 400;
        await page.load(`http://127.0.0.1:${server.address().port}/index.html?ticks=${ticks}`);
        await page.until("window.vekfirst", 10000, "the first frame");
        const count = "(Module.vekinput().match(/^\\d+/gm) || []).reduce((a, b) => a + +b, 0)";
        await page.until("typeof Module == 'object' && Module.calledRun && " + count + " >= 40", 10000, "40 ticks");
        const from = [await page.eval(count), Date.now()];
        await sleep(5000);
        const rate = (await page.eval(count) - from[0]) / ((Date.now() - from[1]) / 1000);
        console.log(`first frame: ${(await page.eval("window.vekfirst") / 1000).toFixed(3)} s after the page started to load (goal within 1 s)`);
        console.log(`ticks on the live page: ${rate.toFixed(1)} a second (the game's 40)`);
        await page.until("!document.getElementById('ended').hidden", 60000, "the game to end");
        const metrics = (await page.send("Performance.getMetrics")).metrics;
        const script = metrics.find((m) => m.name == "ScriptDuration").value;
        const game = path.join(tmp, "game");
        fs.cpSync(path.join(webbuild, "stage"), game, { recursive: true });
        const line = execFileSync(path.join(nativebuild, "vek"), ["--timedemo", "--ticks", "4000", game]).toString();
        const persec = +/([0-9.]+) ticks per second/.exec(line)[1];
        console.log(`a tick on the live page: ${(script / ticks * 1000).toFixed(2)} ms of script (the frame painted too), ` +
            `native --timedemo ${(1000 / persec).toFixed(2)} ms: ${(script / ticks * persec).toFixed(2)}x`);
    } finally {
        await b.close();
        server.close();
        fs.rmSync(tmp, { recursive: true, force: true });
    }
})().catch((e) => {
    console.error("bench-web: " + e.message);
    process.exit(1);
});
