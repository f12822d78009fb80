// The game's command line from the page's address: ?args=-2%20-d.

import { fittingStart } from './input.js';

// The program's arguments go on its stack: an address may give at most
// this many, each of at most this many bytes of UTF-8. What is cut is told
// in the end box, through `print`.
const MAX_ARGUMENTS = 64;
const MAX_ARGUMENT_BYTES = 256;

// Where Play again goes after a game that ended with `status`: after a
// failure, the address without its command line (the options screen comes
// first then); else null, the same address.
export function playAgainAddress(href, status) {
    const url = new URL(href);
    if (status === 0 || !url.searchParams.has('args')) return null;
    url.searchParams.delete('args');
    return { address: url.href, text: 'Play again from the options screen' };
}

export function argumentsFromAddress(search, print) {
    const text = new URLSearchParams(search).get('args');
    if (text === null) return [];
    const words = text.split(/\s+/).filter((a) => a !== '');
    const taken = words.slice(0, MAX_ARGUMENTS).map((a) => a.slice(0, fittingStart(a, MAX_ARGUMENT_BYTES)));
    if (words.length > MAX_ARGUMENTS) {
        print('The address gave ' + words.length + ' arguments: the game took the first ' + MAX_ARGUMENTS +
            ' and left out the other ' + (words.length - MAX_ARGUMENTS) + '.', true);
    }
    const cut = taken.filter((a, i) => a !== words[i]).length;
    if (cut > 0) {
        print((cut === 1 ? '1 argument was' : cut + ' arguments were') + ' longer than ' + MAX_ARGUMENT_BYTES +
            ' bytes: the game took only the first ' + MAX_ARGUMENT_BYTES + ' bytes of ' + (cut === 1 ? 'it' : 'each') + '.', true);
    }
    return taken;
}
