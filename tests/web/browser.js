// The demo's web page in headless Chromium, against the native program:
// keys, touches and a gamepad sent through the DevTools protocol (the pad
// through the page's Gamepad API) walk the player, and
// the canvas at the game's last tick equals the native --screenshot of the
// input the page recorded; a save made in the menu is in the browser's
// storage after Exit, Play again and a restarted browser, is the native
// save's bytes, and loads; music plays once a key is pressed; the options
// screen opens by F2 and by the Options button, and a setting chosen there
// by keys shows at once and outlasts a reload; a German browser gets the
// demo's German words and an English one the game's own; a page whose
// data file is missing or damaged says so.
// node browser.js WWW VEK STAGE: the page's folder, the native program and
// the game folder the page holds.
"use strict";
const { execFileSync } = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");
const chromium = require("./chromium.js");
const { serve, sleep } = chromium;
class Browser extends chromium.Browser {
    constructor(...args) {
        super(...args);
        lastbrowser = this;
    }
}

const [www, vek, stage] = process.argv.slice(2).map((p) => path.resolve(p));
const tmp = fs.mkdtempSync(path.join(os.tmpdir(), "vekweb."));
let failures = 0;
let lastbrowser = null; // the browser of the case running, for its console on failure

function fail(what) {
    throw new Error(what);
}

// A copy of the game the page holds, for the native runs.
function nativegame(name) {
    const dir = path.join(tmp, name);
    fs.cpSync(stage, dir, { recursive: true });
    return dir;
}

// The native program on the page's recorded input, for that many ticks:
// its screenshot and state. It plays in the language lang ("C": the game's
// own words, as an English browser's page) with the player's settings
// folder config (an empty one of its own when not given), never the
// settings of whoever runs the test.
function native(game, input, ticks, name, { lang = "C", config = path.join(tmp, name + "-config") } = {}) {
    const script = path.join(tmp, name + ".in");
    fs.writeFileSync(script, input);
    const shot = path.join(tmp, name + "-native.png"), state = path.join(tmp, name + ".json");
    const env = { ...process.env, XDG_CONFIG_HOME: config, XDG_DATA_HOME: path.join(tmp, name + "-data") };
    execFileSync(vek, ["--headless", "--input", script, "--ticks", String(ticks), "--screenshot", shot, "--state", state,
        "--lang", lang, game], { stdio: ["ignore", "ignore", "pipe"], env });
    return { shot, state: JSON.parse(fs.readFileSync(state)) };
}

// How many pixels of two pictures differ (ImageMagick), or a message.
function differ(a, b) {
    try {
        execFileSync("compare", ["-metric", "AE", a, b, "null:"], { stdio: ["ignore", "ignore", "pipe"] });
        return 0;
    } catch (e) {
        return (e.stderr || "").toString().trim() || "compare failed";
    }
}

async function started(page) {
    await page.until("typeof Module == 'object' && Module.calledRun", 20000, "the game to start");
}

// True in the page once the game has run n ticks.
const ticked = (n) => `(Module.vekinput().match(/^\\d+/gm) || []).reduce((a, b) => a + +b, 0) >= ${n}`;

async function recording(page) {
    return page.eval("Module.vekinput()");
}

async function ended(page, when = "") {
    await page.until("!document.getElementById('ended').hidden", 30000, "the game to end " + when).catch(async (e) =>
        fail(e.message + "; the page says: " + await page.eval("document.getElementById('messages').textContent") +
            "; the input played: " + await recording(page).catch((e) => e.message)));
}

// The point of the page over game pixel (x, y).
async function over(page, x, y) {
    const r = await page.eval("JSON.stringify(document.getElementById('canvas').getBoundingClientRect())");
    const box = JSON.parse(r), scale = box.width / 320;
    return { x: box.left + (x + 0.5) * scale, y: box.top + (y + 0.5) * scale };
}

// The ticks the game has run.
const ticks = (page) => page.eval(ticked(0).replace(/ >= 0$/, ""));

// Waits until the game has run two ticks more than now: one whole tick
// with what was just sent held (or let go); or until it has ended.
async function twoticks(page) {
    const now = await ticks(page);
    await page.until(`${ticked(now + 2)} || !document.getElementById('ended').hidden`, 10000, "two ticks");
}

async function press(page, code) {
    await page.key(code, "rawKeyDown");
    await twoticks(page);
    await page.key(code, "keyUp");
    await twoticks(page);
}

async function click(page, x, y) {
    const at = await over(page, x, y);
    const mouse = (type) => page.send("Input.dispatchMouseEvent", { type, x: at.x, y: at.y, button: "left", clickCount: 1 });
    await mouse("mouseMoved");
    await twoticks(page);
    await mouse("mousePressed");
    await twoticks(page);
    await mouse("mouseReleased");
    await twoticks(page);
}

// The canvas at the game's last tick against the native screenshot of the
// recorded input; returns the native state (how is native's: its language
// and settings folder).
async function sameasnative(page, name, ticks, game = nativegame(name), how = {}) {
    const input = await recording(page);
    const shot = path.join(tmp, name + "-page.png");
    await page.canvaspng(shot);
    const n = native(game, input, ticks, name, how);
    const d = differ(shot, n.shot);
    if (d !== 0)
        fail(`${name}: the canvas at tick ${ticks} differs from the native screenshot: ${d} pixels (input:\n${input})`);
    return { input, state: n.state, shot };
}

// The page on a touch screen, set up before it loads.
const touchscreen = (page) => page.send("Emulation.setTouchEmulationEnabled", { enabled: true, maxTouchPoints: 1 });

// Holds the on-screen button of a control for ms milliseconds.
async function touch(page, control, ms) {
    await page.until("!document.getElementById('touch').hidden", 5000, "the on-screen buttons");
    const r = JSON.parse(await page.eval(
        `JSON.stringify(document.querySelector('#touch [data-control="${control}"]').getBoundingClientRect())`));
    const at = { x: r.left + r.width / 2, y: r.top + r.height / 2 };
    await page.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [at] });
    await sleep(ms);
    await page.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
}

// True in the page while its canvas shows the options screen as the web
// has it: the box's border from (68, 2) to (316, 146), fourteen rows (the
// settings but screen and scale, the eight controls, the language), where
// the desktop's two rows more end at 166. Read on the last row of each game
// pixel, which scanlines leave alone.
const optionsshown = `(() => {
    const c = document.getElementById('canvas'), s = c.width / 320, g = c.getContext('2d');
    const border = (x, y) => {
        const p = g.getImageData(x * s, y * s + s - 1, 1, 1).data;
        return p[0] > 240 && p[1] > 190 && p[1] < 215 && p[2] > 190 && p[2] < 215;
    };
    return [[68, 2], [316, 2], [200, 2], [68, 74], [316, 74], [68, 146], [200, 146], [316, 146]].every(
        ([x, y]) => border(x, y)) && !border(200, 156) && !border(68, 156);
})()`;

// True in the page while its canvas has solid scanlines: the first canvas
// row of every game row black, the others not all black.
const scanlined = `(() => {
    const c = document.getElementById('canvas'), s = c.width / 320;
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    const black = (y) => d.subarray(y * c.width * 4, (y + 1) * c.width * 4).every((v, i) => i % 4 == 3 || v == 0);
    let lines = 0, lit = 0;
    for (let y = 0; y < c.height; y++)
        y % s == 0 ? (lines += black(y)) : (lit += !black(y));
    return s > 1 && lines == c.height / s && lit > 0;
})()`;

// The player's settings folder in the page (in the browser's storage).
const pagesettings = "/home/web_user/.config/vek";

const url = (server, query = "") => `http://127.0.0.1:${server.address().port}/index.html${query}`;

// The ways of walking right (then down, for the keys): how the page is
// set up before it loads, what is done, and what the recorded input holds.
const walks = {
    keys: {
        setup: async () => {},
        drive: async (page) => {
            await page.hold(["ArrowRight"], 700);
            await page.hold(["ArrowDown"], 500);
        },
        held: / RIGHT(.|\n)* DOWN/,
    },
    touch: {
        setup: touchscreen,
        drive: (page) => touch(page, 3, 700),
        held: / RIGHT/,
    },
    // A pad of the browser's standard layout, its d-pad right (button 15) held.
    gamepad: {
        setup: (page) => page.send("Page.addScriptToEvaluateOnNewDocument", { source: `
            let right = false;
            window.vekpad = (on) => { right = on; };
            const button = (b) => ({ pressed: b, touched: b, value: b ? 1 : 0 });
            Object.defineProperty(navigator, "getGamepads", { value: () => [{ id: "test pad", index: 0,
                connected: true, mapping: "standard", timestamp: performance.now(), axes: [0, 0, 0, 0],
                buttons: Array.from({ length: 17 }, (_, i) => button(i == 15 && right)) }] });` }),
        drive: async (page) => {
            await page.eval("vekpad(true)");
            await sleep(700);
            await page.eval("vekpad(false)");
        },
        held: / JOY_RIGHT/,
    },
};

const cases = {
    // Keys, a touch on the d-pad's right arrow and a gamepad's d-pad walk
    // the player; the canvas at the last tick is the native frame.
    async walk(server) {
        for (const [kind, w] of Object.entries(walks)) {
            const b = new Browser();
            try {
                const page = await b.page();
                await w.setup(page);
                await page.load(url(server, "?ticks=200"));
                await started(page);
                await page.until(ticked(40));
                await w.drive(page);
                await ended(page);
                const { input, state } = await sameasnative(page, "walk-" + kind, 200);
                if (!w.held.test(input))
                    fail(`${kind}: the recorded input holds no ${w.held}:\n${input}`);
                const still = native(nativegame("still-" + kind), "", 200, "still-" + kind).state;
                if (state.entities[0].xpos <= still.entities[0].xpos)
                    fail(`${kind}: the player did not walk right (column ${state.entities[0].xpos})`);
            } finally {
                await b.close();
            }
        }
    },

    // Sound waits for the first key, with a line on the page; then music plays.
    async music(server) {
        const b = new Browser();
        try {
            const page = await b.page();
            await page.load(url(server));
            await started(page);
            await page.until("Module.vekaudio", 10000, "the sound output");
            const state = await page.eval("Module.vekaudio.state");
            if (state != "running" && await page.eval("document.getElementById('line').hidden"))
                fail("music: sound waits for a key (" + state + ") but the page does not say so");
            await press(page, "KeyJ");
            await page.until("Module.vekaudio.state == 'running'", 5000, "the sound to start after a key");
            await page.until("Module.vekpeak > 0.01", 10000, "music in the audio output");
            if (!await page.eval("document.getElementById('line').hidden"))
                fail("music: the line asking for a key stays after the sound started");
        } finally {
            await b.close();
        }
    },

    // Save in slot 1 from the menu, Exit, Play again: the save is there;
    // a restarted browser on the same profile has it too, byte for byte the
    // native save of the same input, and loading it gives the native frame.
    async save(server) {
        const profile = fs.mkdtempSync(path.join(tmp, "profile."));
        const game = nativegame("save");
        let b = new Browser(profile);
        try {
            let page = await b.page();
            await page.load(url(server));
            await started(page);
            await page.hold(["ArrowDown"], 300);
            await sleep(300);
            await press(page, "Escape");
            await click(page, 35, 40);
            await click(page, 150, 25);
            await click(page, 175, 25);
            await page.until("Module.FS.readdir('/game/saves').includes('slot1.sav')", 5000, "the save");
            await press(page, "Escape");
            await click(page, 35, 50);
            await click(page, 140, 127);
            await ended(page, "after Exit");
            const input = await recording(page);
            const total = (input.match(/^\d+/gm) || []).reduce((a, n) => a + +n, 0);
            native(game, input, total + 40, "save1");
            const want = fs.readFileSync(path.join(game, "saves", "slot1.sav"));
            const saved = async (p, when) => {
                const got = Buffer.from(await p.eval("Array.from(Module.FS.readFile('/game/saves/slot1.sav')).join(',')")
                    .then((s) => s.split(",").map(Number)));
                if (!got.equals(want))
                    fail(`save: ${when}: slot 1 holds ${got.length} bytes that are not the native save's ${want.length}`);
            };
            await page.eval("document.querySelector('#ended button').click()");
            await page.until("document.getElementById('ended').hidden && Module.calledRun", 20000, "the game to start again");
            await saved(page, "after Exit and Play again");
            await b.close();

            b = new Browser(profile);
            page = await b.page();
            await page.load(url(server, "?ticks=200"));
            await started(page);
            await saved(page, "in a restarted browser");
            await page.until(ticked(20));
            await press(page, "Escape");
            await click(page, 35, 40);
            await click(page, 150, 25);
            await click(page, 130, 25);
            await ended(page);
            await sameasnative(page, "load", 200, game);
        } finally {
            await b.close();
        }
    },

    // F2 opens the options screen; solid scanlines chosen there by keys show
    // at once and are kept in the browser's storage: after a reload the page
    // starts with them, frame for frame as the native program with the
    // player's gfx.ini the page wrote.
    async options(server) {
        const b = new Browser();
        try {
            const page = await b.page();
            await page.load(url(server));
            await started(page);
            await page.until(ticked(40));
            if (await page.eval(scanlined) || await page.eval(optionsshown))
                fail("options: the canvas has scanlines or the options screen before F2");
            await press(page, "F2");
            await page.until(optionsshown, 2000, "the options screen after F2");
            // Keys alone work it, the pointer untouched: Talk chooses the
            // first row, where the screen put the pointer (the web's first
            // row is the scanlines).
            await press(page, "Enter");
            await page.until(scanlined, 1000, "the scanlines at once after choosing them");
            const file = `${pagesettings}/demo/gfx.ini`;
            const read = () => page.eval(`Module.FS.readFile('${file}', { encoding: 'utf8' })`);
            const written = await read();
            if (!/^\[graphics\][^[]*^scanlines *= *1 *$/m.test(written))
                fail(`options: ${file} holds no [graphics] scanlines=1:\n${written}`);

            await page.load(url(server, "?ticks=200"));
            await started(page);
            const kept = await read().catch((e) => fail(`options: after a reload ${file} is gone (${e.message})`));
            if (kept != written)
                fail(`options: after a reload ${file} holds\n${kept}\nnot what was written:\n${written}`);
            await ended(page, "after a reload");
            const config = path.join(tmp, "options-config");
            fs.mkdirSync(path.join(config, "vek", "demo"), { recursive: true });
            fs.writeFileSync(path.join(config, "vek", "demo", "gfx.ini"), kept);
            const { state } = await sameasnative(page, "options", 200, nativegame("options"), { config });
            if (state.settings.scanlines != 1)
                fail(`options: the native program with the page's gfx.ini has scanlines ${state.settings.scanlines}`);
        } finally {
            await b.close();
        }
    },

    // On a touch screen the Options button opens the options screen: it
    // holds the Options control's first key, and the native program on the
    // recorded input is on the options screen too.
    async optionstouch(server) {
        const b = new Browser();
        try {
            const page = await b.page();
            await touchscreen(page);
            await page.load(url(server, "?ticks=200"));
            await started(page);
            await page.until(ticked(40));
            await touch(page, 7, 300);
            await page.until(optionsshown, 2000, "the options screen after the Options button");
            await ended(page);
            const input = await recording(page);
            if (!/ F2\b/.test(input))
                fail(`optionstouch: the recorded input holds no F2:\n${input}`);
            const screen = native(nativegame("optionstouch"), input, 200, "optionstouch").state.menu.curscreen;
            if (screen != 12)
                fail(`optionstouch: the native program on the recorded input is on screen ${screen}, not the options`);
        } finally {
            await b.close();
        }
    },

    // The browser's language is the game's (emscripten's LANG is the
    // browser's first language, as Accept-Language and navigator.languages
    // give it): a German browser shows the demo's German words in the menu,
    // an English one the game's own, each the native frame in that language
    // (and the two not the same frame).
    async language(server) {
        const browsers = { "de-DE,de": "de", de: "de", "en-US,en": "C" };
        for (const [accept, lang] of Object.entries(browsers)) {
            const b = new Browser(undefined, ["--accept-lang=" + accept]);
            try {
                const page = await b.page();
                await page.load(url(server, "?ticks=200"));
                await started(page);
                await page.until(ticked(40));
                await press(page, "Escape");
                await ended(page);
                const name = "language-" + accept.replace(/\W/g, "");
                const { input, shot } = await sameasnative(page, name, 200, nativegame(name), { lang })
                    .catch((e) => fail(`${accept}: ${e.message} (in the language ${lang})`));
                const other = native(nativegame(name + "-other"), input, 200, name + "-other",
                    { lang: lang == "C" ? "de" : "C" });
                if (differ(shot, other.shot) === 0)
                    fail(`${accept}: the menu is the same in German and in English: the check shows nothing`);
            } finally {
                await b.close();
            }
        }
    },

    // A page whose data file is missing, cut short or changed says so.
    async baddata() {
        const kinds = {
            missing: (f) => fs.rmSync(f),
            short: (f) => fs.truncateSync(f, fs.statSync(f).size - 1000),
            changed: (f) => {
                const d = fs.readFileSync(f);
                d[d.length >> 1] ^= 0xff;
                fs.writeFileSync(f, d);
            },
        };
        const words = { missing: /vek\.data is missing/, short: /vek\.data is damaged/, changed: /vek\.data is damaged/ };
        const b = new Browser();
        try {
            const page = await b.page();
            for (const [kind, spoil] of Object.entries(kinds)) {
                const dir = path.join(tmp, "www-" + kind);
                fs.cpSync(www, dir, { recursive: true });
                spoil(path.join(dir, "vek.data"));
                const server = await serve(dir);
                await page.load(url(server));
                await page.until("document.getElementById('messages').textContent.length > 0", 10000,
                    kind + ": a message on the page").catch(() => fail(kind + ": the page says nothing"));
                const text = await page.eval("document.getElementById('messages').textContent");
                server.close();
                if (!words[kind].test(text) || await page.eval("document.getElementById('messages').hidden"))
                    fail(`baddata: ${kind}: the page says "${text.trim()}"`);
            }
        } finally {
            await b.close();
        }
    },
};

(async () => {
    const server = await serve(www);
    const only = process.env.VEK_WEB_CASES ? process.env.VEK_WEB_CASES.split(",") : Object.keys(cases);
    for (const name of only) {
        const start = Date.now();
        try {
            await cases[name](server);
            console.log(`ok: ${name} (${((Date.now() - start) / 1000).toFixed(1)} s)`);
        } catch (e) {
            failures++;
            console.log(`FAIL: ${name}: ${e.message}`);
            if (lastbrowser && lastbrowser.console.length)
                console.log("  the page's console:\n  " + lastbrowser.console.join("\n  "));
        }
    }
    server.close();
    fs.rmSync(tmp, { recursive: true, force: true });
    process.exit(failures ? 1 : 0);
})();
