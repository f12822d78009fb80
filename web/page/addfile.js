// The add-file path: puzzle files the player chooses (the bar's button) or
// drops on the page go to the user's puzzle folder, where the chooser finds
// them, and are stored with the kept files.

import { describeError } from './files.js';

const MAX_ADDED_FILE = 4 * 1024 * 1024;

// `elements`: the button, the file input and the drop hint. `game`:
//   nameProblem(name)  '' when the chooser can list a file of this name, else why not;
//   write(name, bytes) writes the file into the user's puzzle folder (may throw);
//   keep()             stores it: the promise of '' or why it is not stored.
// `notice` tells the player; `focus` gives the focus back to the terminal.
export function makeAddFile(elements, { game, notice, focus }) {
    // 'loading' until the game's folders are ready, 'open', then 'closed'
    // when the game has ended.
    let state = 'loading';

    async function addFiles(files) {
        for (const file of Array.from(files)) {
            if (state === 'closed') break;
            if (state === 'loading') {
                notice('The game is still loading: add ' + file.name + ' again in a moment.', 'refused');
                continue;
            }
            const problem = game.nameProblem(file.name);
            if (problem !== '') {
                notice(problem, 'refused');
                continue;
            }
            if (file.size > MAX_ADDED_FILE) {
                notice(file.name + ' is not added: it is larger than any puzzle file can be.', 'refused');
                continue;
            }
            let bytes;
            try {
                bytes = new Uint8Array(await file.arrayBuffer());
            } catch {
                notice(file.name + ' could not be read.', 'refused');
                continue;
            }
            try {
                game.write(file.name, bytes);
            } catch (e) {
                notice(file.name + ' could not be added (' + describeError(e) + ').', 'refused');
                continue;
            }
            const notKept = await game.keep();
            let text = 'Added ' + file.name + ': the puzzle file chooser lists it ' +
                '(choose Puzzles, F5, to open the chooser again, or reload the page).';
            if (notKept !== '') text += ' ' + notKept + '.';
            notice(text, 'added');
        }
        focus();
    }

    const { button, input, hint } = elements;
    // The focus goes back to the terminal while the dialog is open, so that
    // it is there when the dialog is cancelled (not on the button, where
    // Space would open it again).
    button.addEventListener('click', () => {
        input.click();
        focus();
    });
    input.addEventListener('cancel', focus);
    input.addEventListener('change', () => {
        const files = Array.from(input.files || []);
        input.value = '';
        addFiles(files);
    });

    let dragDepth = 0;
    const hasFiles = (e) => e.dataTransfer && Array.from(e.dataTransfer.types || []).includes('Files');
    document.addEventListener('dragenter', (e) => {
        if (!hasFiles(e)) return;
        e.preventDefault();
        dragDepth += 1;
        if (state !== 'closed') hint.hidden = false;
    });
    document.addEventListener('dragover', (e) => {
        if (!hasFiles(e)) return;
        e.preventDefault();
        e.dataTransfer.dropEffect = state === 'closed' ? 'none' : 'copy';
    });
    document.addEventListener('dragleave', () => {
        dragDepth = Math.max(0, dragDepth - 1);
        if (dragDepth === 0) hint.hidden = true;
    });
    document.addEventListener('drop', (e) => {
        if (!hasFiles(e)) return;
        e.preventDefault();
        dragDepth = 0;
        hint.hidden = true;
        if (state !== 'closed') addFiles(e.dataTransfer.files);
    });

    return {
        // The game's folders are ready: files may come.
        open() {
            if (state === 'loading') state = 'open';
        },
        // The game has ended: no more files.
        close() {
            state = 'closed';
            button.disabled = true;
        },
    };
}
