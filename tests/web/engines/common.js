// What both engine pages share: the plan the test wrote (plan.json beside the page) and the
// way the result goes back to the test, which polls window.tessalyResult.
//
// plan.json: {"width", "height": of every page in pixels,
//             "atlases": [{"key", "json", "image", "via"}] (URLs relative to the page; "via":
//             the first sheet of the multi-pack whose related_multi_packs name this one),
//             "pages": [[{"atlas", "frame", "kind": "sprite" | "nine", "x", "y", "w", "h"}]]}
// The result: {"ok": true, "engine", "version", "renderer", "pages": [data URLs]} or
// {"ok": false, "error"}.
'use strict';

async function loadPlan() {
    const response = await fetch('plan.json', {cache : 'no-store'});
    if (!response.ok) {
        throw new Error('plan.json: HTTP ' + response.status);
    }
    return response.json();
}

// Raw bytes as base64, in slices small enough for String.fromCharCode's argument list.
function base64(bytes) {
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) {
        text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return btoa(text);
}

// Raw RGBA pixels as a data URL, deflated (pages are mostly empty) to keep the transfer to
// the test small.
async function rgbaDataUrl(pixels) {
    const stream = new Blob([ pixels ]).stream().pipeThrough(new CompressionStream('deflate'));
    const deflated = new Uint8Array(await new Response(stream).arrayBuffer());
    return 'data:application/x-rgba-deflate;base64,' + base64(deflated);
}

function finish(result) { window.tessalyResult = result; }

function fail(error) { finish({ok : false, error : String((error && error.stack) || error)}); }

window.addEventListener('error', (event) => fail(event.error || event.message));
window.addEventListener('unhandledrejection', (event) => fail(event.reason));
