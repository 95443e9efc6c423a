// The native programs of the same build: the headless driver and the desktop's offscreen screenshot.
'use strict';
const { spawnSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

function runOrThrow(binary, args, env, what) {
    const r = spawnSync(binary, args, { encoding: 'utf8', timeout: 240000, maxBuffer: 64 << 20,
                                        env: { ...process.env, ...env } });
    if (r.error) throw new Error(`${what}: ${r.error.message}`);
    if (r.status !== 0) throw new Error(`${what} exited ${r.status ?? r.signal}:\n${r.stdout}\n${r.stderr}`);
    return r.stdout;
}

// Runs the driver on the script in a fresh data folder; its standard output.
function runDriver({ driver, assetsDir, cloudUrl }, script) {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'torvalo-web-driver-'));
    try {
        const scriptFile = path.join(dir, 'script.txt');
        fs.writeFileSync(scriptFile, script);
        const args = ['--script', scriptFile, '--data-dir', path.join(dir, 'data')];
        if (assetsDir) args.push('--assets', assetsDir);
        if (cloudUrl) args.push('--cloud-url', cloudUrl);
        return runOrThrow(driver, args, {}, 'driver');
    } finally {
        fs.rmSync(dir, { recursive: true, force: true });
    }
}

// The native driver's replay of a proof (its base64 text): its "replay ..." line.
function replayInDriver({ driver, assetsDir }, proofText) {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'torvalo-web-replay-'));
    try {
        const file = path.join(dir, 'proof.txt');
        fs.writeFileSync(file, proofText + '\n');
        const args = ['--replay', file];
        if (assetsDir) args.push('--assets', assetsDir);
        return runOrThrow(driver, args, {}, 'driver --replay').trim();
    } finally {
        fs.rmSync(dir, { recursive: true, force: true });
    }
}

// The desktop front end's offscreen picture at a simulated time, as PNG bytes.
function desktopScreenshot({ desktop, assetsDir, cloudUrl }, seconds) {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'torvalo-web-desktop-'));
    try {
        const file = path.join(dir, 'shot.png');
        const args = ['--offscreen', '--no-push', '--screenshot', file, '--at', String(seconds), '--data-dir',
                      path.join(dir, 'data')];
        if (assetsDir) args.push('--assets', assetsDir);
        runOrThrow(desktop, args, cloudUrl ? { TORVALO_CLOUD_URL: cloudUrl } : {}, 'torvalo --offscreen');
        return fs.readFileSync(file);
    } finally {
        fs.rmSync(dir, { recursive: true, force: true });
    }
}

// "bot stop: finished ending=results total=10.250 right=... " → the fields after "finished".
function stopSummaries(output) {
    return output.split('\n').filter((l) => l.startsWith('bot stop: ')).map((l) => l.trim());
}

module.exports = { runDriver, replayInDriver, desktopScreenshot, stopSummaries };
