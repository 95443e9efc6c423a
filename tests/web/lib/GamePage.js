// One page of the web game and its test hooks (window.torvalo: ready, script, state, frames), with
// touches given in design points (568 x 320, y up) turned into the page's own pixels.
'use strict';

const DESIGN = { width: 568, height: 320 };

class GamePage {
    constructor(page, { log }) {
        this.page = page;
        this.log = log;
        this.console = [];
        page.on('console', (m) => this.console.push(`${m.type()}: ${m.text()}`));
        page.on('pageerror', (e) => this.console.push(`pageerror: ${e.message}`));
    }

    static async open(context, url, { readyTimeoutMs = 60000, log = () => {} } = {}) {
        const game = new GamePage(await context.newPage(), { log });
        await game.goto(url, readyTimeoutMs);
        return game;
    }

    async goto(url, readyTimeoutMs = 60000) {
        await this.page.goto(url, { waitUntil: 'load', timeout: readyTimeoutMs });
        await this.waitReady(readyTimeoutMs);
    }

    async reload(readyTimeoutMs = 60000) {
        await this.page.reload({ waitUntil: 'load', timeout: readyTimeoutMs });
        await this.waitReady(readyTimeoutMs);
    }

    async waitReady(timeoutMs) {
        try {
            await this.page.waitForFunction(() => window.torvalo && typeof window.torvalo.script === 'function',
                                             null, { timeout: timeoutMs });
            await this.page.evaluate(() => window.torvalo.ready);
        } catch (e) {
            const shown = await this.page.evaluate(() => document.body?.innerText ?? '').catch(() => '');
            throw new Error(`the game did not become ready: ${e.message}\npage: ${shown}\n${this.consoleTail()}`);
        }
    }

    consoleTail(lines = 40) { return this.console.slice(-lines).join('\n'); }

    // Runs driver script text in the page; its output. A failed command throws with what it printed.
    async script(text) {
        const answer = await this.page.evaluate((t) => window.torvalo.script(t), text);
        this.log(`script ${JSON.stringify(text.trim().slice(0, 60))} -> ${answer.ok ? 'ok' : 'failed'}`);
        if (!answer.ok) throw new Error(`script failed: ${answer.error}\n--- script\n${text}\n--- output\n${answer.output}`);
        return answer.output;
    }

    async state() { return JSON.parse(await this.page.evaluate(() => window.torvalo.state())); }
    async frames() { return this.page.evaluate(() => window.torvalo.frames()); }

    // Waits (real time) until `predicate(state)` holds; the last state.
    async waitForState(predicate, what, timeoutMs = 30000) {
        const end = Date.now() + timeoutMs;
        let state;
        for (;;) {
            state = await this.state();
            if (predicate(state)) return state;
            if (Date.now() > end) throw new Error(`timed out after ${timeoutMs} ms waiting for ${what}; scene ${sceneName(state)}`);
            await new Promise((r) => setTimeout(r, 100));
        }
    }

    // Where the design point (x, y up) lies on the page: the canvas letterboxes the design area.
    async toPage(x, y) {
        const box = await this.page.evaluate(() => {
            const r = document.getElementById('canvas').getBoundingClientRect();
            return { left: r.left, top: r.top, width: r.width, height: r.height };
        });
        const scale = Math.min(box.width / DESIGN.width, box.height / DESIGN.height);
        const left = box.left + (box.width - DESIGN.width * scale) / 2;
        const top = box.top + (box.height - DESIGN.height * scale) / 2;
        return { x: left + x * scale, y: top + (DESIGN.height - y) * scale };
    }

    async cdp() {
        if (!this.session) this.session = await this.page.context().newCDPSession(this.page);
        return this.session;
    }

    // One touch event through the browser's input pipeline; `fingers` lists {id, x, y} in design
    // points (every finger still down, as touch events carry them).
    async touch(type, fingers) {
        const touchPoints = [];
        for (const f of fingers) {
            const p = await this.toPage(f.x, f.y);
            touchPoints.push({ x: p.x, y: p.y, id: f.id, radiusX: 4, radiusY: 4, force: 1 });
        }
        await (await this.cdp()).send('Input.dispatchTouchEvent', { type, touchPoints });
    }

    async setHidden(hidden) { await setPageHidden(this.page, hidden); }

    // Lets the page draw `count` animation frames (the game steps by the time they take).
    async animationFrames(count) {
        await this.page.evaluate((n) => new Promise((resolve) => {
            const next = window.__untimedAnimationFrame || window.requestAnimationFrame;
            const step = () => (n-- <= 0 ? resolve() : next(step));
            next(step);
        }), count);
    }
}

// The page is told it is hidden (or shown): document.hidden and visibilityState say so and a
// visibilitychange event fires, as when a phone's user switches apps. Headless Chromium never hides
// a tab by itself.
async function setPageHidden(page, hidden) {
    await page.evaluate((h) => {
        Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
        Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
        document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
}

// The running scene's class and that of its main layer, as expect-scene reads them.
function sceneName(state) {
    const scene = state && state.scene;
    if (!scene) return '(none)';
    const layer = (scene.children || []).find((c) => /Layer|Menu|Logo|Load|Results|InGame/.test(c.class));
    return layer ? `${scene.class}/${layer.class}` : scene.class;
}

// Every node that shows (it and all its parents visible), depth first.
function* walk(node) {
    if (!node || node.visible === false) return;
    yield node;
    for (const child of node.children || []) yield* walk(child);
}

// The first node that shows, depth first from the running scene, for which `predicate` holds.
function findNode(state, predicate) {
    for (const node of walk(state.scene)) if (predicate(node)) return node;
    return null;
}

// The dump gives a node's world box as [x, y, width, height] and its position as [x, y].
function boxOf(node) {
    const [x, y, width, height] = node.box;
    return { x, y, width, height };
}

function positionOf(node) {
    const [x, y] = node.position;
    return { x, y };
}

function nodeCentre(node) {
    const b = boxOf(node);
    return { x: b.x + b.width / 2, y: b.y + b.height / 2 };
}

// Whether the node's centre lies in the design area (screens slide in from outside it).
function onScreen(node) {
    const c = nodeCentre(node);
    return c.x >= 0 && c.x <= DESIGN.width && c.y >= 0 && c.y <= DESIGN.height;
}

// Sprites name their file as the search path found it (e.g. "/assets/NewUI/x@2x.png").
function hasTexture(node, file) {
    return typeof node.texture === 'string' && (node.texture === file || node.texture.endsWith(`/${file}`));
}

function hasClass(state, className) { return !!findNode(state, (n) => n.class === className); }

module.exports = { GamePage, DESIGN, setPageHidden, sceneName, findNode, nodeCentre, boxOf, positionOf, onScreen,
                   hasTexture, hasClass, walk };
