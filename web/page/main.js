// The page around the game: wires its parts (the terminal, the input, the
// focus, the key pad and layout for phones, the tones, the kept files, the
// add-file path and the list of the player's files, the end box, the time
// the page was hidden) into the services
// the game's web backend calls (Module.tavWeb, declared in seam.js), gives
// the game its command line from the address, then loads the game
// (tavrinel.js), which finds its settings in window.Module, and last lets
// the service worker keep the site for the next start (offline.js).

import { makeTerminal } from './terminal.js';
import { makeInput } from './input.js';
import { makeAudio } from './audio.js';
import { makeNotice } from './notice.js';
import { makeStorage } from './storage.js';
import { makeFiles, fetchBundledPuzzles } from './files.js';
import { makeAddFile } from './addfile.js';
import { makeEndBox } from './endbox.js';
import { makeFocus } from './focus.js';
import { makePhone } from './phone.js';
import { makeFileList } from './filelist.js';
import { makeHiddenTime } from './hidden.js';
import { argumentsFromAddress, playAgainAddress } from './address.js';
import { makeTavWeb, puzzleNameProblem } from './seam.js';
import { makeOffline } from './offline.js';

const $ = (id) => document.getElementById(id);

// The emscripten Module: these settings now, the runtime's (FS, HEAPU8, the
// exported functions) once tavrinel.js has run.
const game = {};
const fs = () => game.FS;

const bundled = fetchBundledPuzzles();
const offline = makeOffline();
const terminal = makeTerminal($('stage'), $('terminal'));
const audio = makeAudio();
const input = makeInput(terminal.term, { memory: () => game.HEAPU8, onGesture: audio.wake });
const phone = makePhone({ pad: $('pad'), bar: $('bar') }, { terminal, input });
const hidden = makeHiddenTime();
const notice = makeNotice($('notice'));
const storage = makeStorage({ fs, notice });
const files = makeFiles({ fs, bundled, storage, notice });
const addFile = makeAddFile({ button: $('add-file'), input: $('file-input'), hint: $('drop-hint') }, {
    game: {
        nameProblem: (name) => puzzleNameProblem(game, name),
        write: (name, bytes) => files.addPuzzle(name, bytes),
        keep: () => storage.keep(),
    },
    notice,
    focus: input.focus,
});
const fileList = makeFileList({ button: $('your-files'), box: $('files-box'), list: $('files-list'), close: $('files-close') },
    { files, notice, focus: input.focus });
const focus = makeFocus(terminal.term, { controls: () => [$('add-file'), $('your-files'), ...fileList.controls()] });
const end = makeEndBox({
    box: $('end-box'), messages: $('end-messages'), status: $('end-status'), playAgain: $('play-again'),
}, () => {
    input.close();
    focus.close();
    phone.close();
    audio.close();
    terminal.close();
    addFile.close();
    fileList.close();
}, (status) => playAgainAddress(location.href, status), () => offline.takeUpdate());

Object.assign(game, {
    arguments: argumentsFromAddress(location.search, end.print),
    print: (text) => end.print(text, false),
    printErr: (text) => {
        end.print(text, true);
        console.warn(text);
    },
    onAbort: (what) => {
        end.print('The game stopped: ' + what, true);
        end.end(-1);
    },
    locateFile: (path) => path,
    tavWeb: makeTavWeb({
        files: { prepare: (folders) => files.prepare(folders).then(addFile.open) },
        terminal, input, audio: hidden.quietWhileHidden(audio), storage, end, phone, hidden,
    }),
});
window.Module = game;

input.focus();

const script = document.createElement('script');
script.src = 'tavrinel.js';
script.onerror = () => {
    end.print('The game (tavrinel.js) could not be loaded.', true);
    end.end(-1);
};
document.body.appendChild(script);

offline.start();
