/*
 * Takes a key from the queue with one read, or two when the first gives 0.
 */
#include "input/wholekey.h"

#include "platform/console.h"

WholeKey readWholeKey() {
    WholeKey key;
    key.code = readKey();
    if (key.extended()) key.scan = readKey();
    return key;
}

WholeKey readWholeKeyEcho() {
    WholeKey key;
    key.code = readKeyEcho();
    if (key.extended()) key.scan = readKeyEcho();
    return key;
}
