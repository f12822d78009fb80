// The page as an app that starts without the network: the service worker
// (sw.js) keeps the site's files. Browsers allow one only in a secure
// context (https, or this machine's own address); elsewhere (plain http to
// another machine) the page plays from the network as ever. Nothing of the
// page waits on the worker.

const UPDATE_LIMIT_MS = 2000;

// Asks the worker that waits, if any, to take over; resolves once it has, or
// when it will not.
async function takeWaiting() {
    const registration = await navigator.serviceWorker.getRegistration();
    const waiting = registration && registration.waiting;
    if (!waiting) return;
    await new Promise((resolve) => {
        waiting.addEventListener('statechange', () => {
            if (waiting.state === 'activated' || waiting.state === 'redundant') resolve();
        });
        // The answer: whether it takes over (then its state says when it has).
        const channel = new MessageChannel();
        channel.port1.onmessage = (e) => {
            if (e.data !== true || waiting.state === 'activated') resolve();
        };
        waiting.postMessage('take-update', [channel.port2]);
    });
}

export function makeOffline() {
    const possible = 'serviceWorker' in navigator && window.isSecureContext;

    return {
        // Registers the worker once the page has loaded, so that its fetch
        // of the site's files comes after the page's own.
        start() {
            if (!possible) return;
            const register = () => navigator.serviceWorker.register('sw.js').catch(() => {});
            if (document.readyState === 'complete') register();
            else window.addEventListener('load', register, { once: true });
        },
        // Before the page loads again, once its game has ended: a new
        // version of the site that waits takes over, when this is the only
        // page of the site open, so that the page loads as the new version
        // whole. Resolves within UPDATE_LIMIT_MS, never rejects.
        takeUpdate() {
            if (!possible) return Promise.resolve();
            const limit = new Promise((resolve) => setTimeout(resolve, UPDATE_LIMIT_MS));
            return Promise.race([limit, takeWaiting().catch(() => {})]);
        },
    };
}
