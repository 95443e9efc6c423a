// The build's torvalo-server as a child process on 127.0.0.1:0: it prints "listening on HOST:PORT"
// once it accepts connections; stop() sends SIGTERM, then SIGKILL after a bounded wait.
'use strict';
const { spawn, spawnSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

// Whether this server serves a web build under /play/ with --web DIR.
function serverHasWebOption(binary) {
    const r = spawnSync(binary, ['--help'], { encoding: 'utf8', timeout: 10000 });
    return `${r.stdout}${r.stderr}`.includes('--web');
}

async function startService({ binary, staticDir, webDir, logFile, startWaitMs = 30000 }) {
    const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'torvalo-web-service-'));
    const args = ['--listen', '127.0.0.1:0', '--data', dataDir];
    if (staticDir) args.push('--static', staticDir);
    if (webDir) args.push('--web', webDir);
    const log = logFile ? fs.openSync(logFile, 'a') : 'ignore';
    const child = spawn(binary, args, { stdio: ['ignore', 'pipe', log] });
    const url = await new Promise((resolve, reject) => {
        let seen = '';
        const timer = setTimeout(() => reject(new Error(`torvalo-server said nothing in ${startWaitMs} ms: ${seen}`)),
                                 startWaitMs);
        child.stdout.on('data', (chunk) => {
            seen += chunk;
            const m = /listening on (\S+):(\d+)/.exec(seen);
            if (m) {
                clearTimeout(timer);
                resolve(`http://${m[1]}:${m[2]}`);
            }
        });
        child.on('exit', (code, signal) => {
            clearTimeout(timer);
            reject(new Error(`torvalo-server exited (${code ?? signal}) before listening: ${seen}`));
        });
    });
    child.stdout.resume();
    const stop = async () => {
        if (child.exitCode !== null || child.signalCode !== null) return;
        const exited = new Promise((resolve) => child.once('exit', resolve));
        child.kill('SIGTERM');
        const timer = setTimeout(() => child.kill('SIGKILL'), 10000);
        await exited;
        clearTimeout(timer);
        if (typeof log === 'number') fs.closeSync(log);
        fs.rmSync(dataDir, { recursive: true, force: true });
    };
    return { url, args, stop };
}

module.exports = { startService, serverHasWebOption };
