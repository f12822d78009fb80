// The player's own files in this browser, listed from the bar ("Your
// files..."): the puzzle files added and the saved games, each with a button
// that deletes it, here and in the browser's storage (another tab sees it
// gone when its chooser or Restore next reads the storage).

import { describeError } from './files.js';

const SECTIONS = [['puzzles', 'Puzzle files you added'], ['saves', 'Saved games']];

// `elements`: the bar's button, the box, the list inside it and its Close
// button. `files`: ownFiles() and deleteOwnFile(which, name) of files.js.
// `notice` tells the player; `focus` gives the focus back to the terminal.
export function makeFileList(elements, { files, notice, focus }) {
    const { button, box, list, close } = elements;
    let closed = false;

    function section(which, title, names) {
        const part = document.createElement('section');
        const heading = document.createElement('h2');
        heading.textContent = title;
        const items = document.createElement('ul');
        if (names.length === 0) {
            const none = document.createElement('li');
            none.className = 'none';
            none.textContent = 'None';
            items.appendChild(none);
        }
        for (const name of names) {
            const item = document.createElement('li');
            const label = document.createElement('span');
            label.textContent = name;
            const remove = document.createElement('button');
            remove.type = 'button';
            remove.tabIndex = -1;
            remove.textContent = 'Delete';
            remove.setAttribute('aria-label', 'Delete ' + name);
            remove.dataset.which = which;
            remove.dataset.name = name;
            item.append(label, remove);
            items.appendChild(item);
        }
        part.append(heading, items);
        return part;
    }

    async function show() {
        const own = await files.ownFiles();
        list.replaceChildren(...SECTIONS.map(([which, title]) => section(which, title, own[which])));
    }

    async function open(byKeyboard) {
        if (closed) return;
        await show();
        box.hidden = false;
        if (byKeyboard) (list.querySelector('button') || close).focus();
    }
    function hide() {
        box.hidden = true;
        focus();
    }

    async function remove(which, name, byKeyboard) {
        let notKept;
        try {
            notKept = await files.deleteOwnFile(which, name);
        } catch (e) {
            notice(name + ' could not be deleted (' + describeError(e) + ').', 'refused');
            return;
        }
        if (notKept === '') notice('Deleted ' + name + '.', 'added');
        else notice('Deleted ' + name + ' here, but the browser\'s storage still has it: ' + notKept + '.', 'refused');
        await show();
        if (byKeyboard) (list.querySelector('button') || close).focus();
    }

    // A click that came from the keyboard (Enter or Space) has no detail.
    button.addEventListener('click', (e) => {
        if (box.hidden) open(e.detail === 0);
        else hide();
    });
    close.addEventListener('click', hide);
    list.addEventListener('click', (e) => {
        const target = e.target.closest && e.target.closest('button[data-name]');
        if (target) remove(target.dataset.which, target.dataset.name, e.detail === 0);
    });
    box.addEventListener('keydown', (e) => {
        if (e.key === 'Escape') hide();
    });

    return {
        // The buttons the keyboard reaches in the box while it is open.
        controls: () => (box.hidden ? [] : [...list.querySelectorAll('button'), close]),
        // At the end of the game.
        close() {
            closed = true;
            box.hidden = true;
            button.disabled = true;
        },
    };
}
