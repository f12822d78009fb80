// The end of the game: the lines the game printed (and the page's own about
// the address) kept until then, and the box that shows them with the exit
// status and offers to play again.

// `box` holds the elements of the end box: box, messages, status and
// playAgain. `onEnd` is called once, when the game ends, before the box
// shows. `againAddress(status)` is where Play again goes after that end:
// null for the same address again, else an address and the button's text
// (so that a command line that failed is not tried again). `beforeAgain()`
// runs first, and Play again goes once the promise it returns settles (the
// service worker takes a waiting update then).
export function makeEndBox(box, onEnd, againAddress = () => null, beforeAgain = () => Promise.resolve()) {
    const messages = [];
    let ended = false;
    let again = null;
    box.playAgain.addEventListener('click', () => {
        const go = () => {
            if (again) location.assign(again.address);
            else location.reload();
        };
        Promise.resolve().then(beforeAgain).then(go, go);
    });

    return {
        print(text, isError) {
            messages.push({ text: String(text), isError: !!isError });
        },
        end(status) {
            if (ended) return;
            ended = true;
            onEnd();
            const text = messages.map((m) => m.text.replace(/\n+$/, '')).join('\n');
            if (text !== '') {
                box.messages.textContent = text;
                box.messages.hidden = false;
            }
            if (status !== 0) {
                box.status.textContent = 'Exit status: ' + status;
                box.status.hidden = false;
            }
            again = againAddress(status);
            if (again) box.playAgain.textContent = again.text;
            box.box.hidden = false;
            box.playAgain.focus();
        },
    };
}
