// Two PNG pictures compared pixel by pixel: a pixel differs when any channel is further apart than
// `channelTolerance`; the pictures match when at most `maxDifferingFraction` of the pixels differ.
'use strict';

function decodePng(bytes) {
    const { PNG } = require('pngjs');
    return PNG.sync.read(bytes);
}

function comparePictures(aBytes, bBytes, { channelTolerance = 24, maxDifferingFraction = 0.01 } = {}) {
    const a = decodePng(aBytes);
    const b = decodePng(bBytes);
    if (a.width !== b.width || a.height !== b.height)
        return { match: false, reason: `sizes differ: ${a.width}x${a.height} against ${b.width}x${b.height}` };
    let differing = 0;
    let largest = 0;
    let sum = 0;
    for (let i = 0; i < a.data.length; i += 4) {
        let worst = 0;
        for (let c = 0; c < 3; ++c) worst = Math.max(worst, Math.abs(a.data[i + c] - b.data[i + c]));
        sum += worst;
        largest = Math.max(largest, worst);
        if (worst > channelTolerance) ++differing;
    }
    const pixels = a.width * a.height;
    const fraction = differing / pixels;
    const result = { width: a.width, height: a.height, differing, fraction, largest, mean: sum / pixels };
    result.match = fraction <= maxDifferingFraction;
    if (!result.match)
        result.reason = `${differing} of ${pixels} pixels (${(fraction * 100).toFixed(2)} %) differ by more than ` +
                        `${channelTolerance} (allowed ${(maxDifferingFraction * 100).toFixed(2)} %)`;
    return result;
}

module.exports = { decodePng, comparePictures };
