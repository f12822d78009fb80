// The end of the game: the lines the game printed (and the page's own about
// the address) kept until then, and the box that shows them with the exit
// status and offers to play again.

// `box` holds the elements of the end box: box, messages, status and
// playAgain. `onEnd` is called once, when the game ends, before the box
// shows; `playAgain` when the player asks to play again.
export function makeEndBox(box, onEnd, playAgain = () => location.reload()) {
    const messages = [];
    let ended = false;
    box.playAgain.addEventListener('click', () => playAgain());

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
            box.box.hidden = false;
            box.playAgain.focus();
        },
    };
}
