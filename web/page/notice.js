// The notice line in the bar below the screen: what the page has to say
// (a file added or refused, storage that keeps nothing), for 20 s.

const SHOWN_MS = 20000;

// Returns notice(text, kind), kind 'added', 'refused' or none: the class
// that colours the line.
export function makeNotice(element) {
    let timer = null;
    return (text, kind) => {
        element.textContent = text;
        element.className = kind || '';
        if (timer !== null) clearTimeout(timer);
        timer = setTimeout(() => {
            timer = null;
            element.textContent = '';
            element.className = '';
        }, SHOWN_MS);
    };
}
