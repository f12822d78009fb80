#pragma once
// Reading one whole key. In the key queue an extended key is two codes, a 0
// and then its scan code; every reader takes both at once, so that a scan
// code left behind never passes for a key of its own (the scan code of F1
// is the character ';', of Alt+N the digit '1').

struct WholeKey {
    int code = 0;  // an ordinary key, 1..255; 0 for an extended key
    int scan = 0;  // the scan code of an extended key, else 0

    bool extended() const { return code == 0; }
};

// Waits for a key, without echo, and takes it whole.
WholeKey readWholeKey();

// The same with echo, as readKeyEcho: an ordinary key is printed at the
// cursor (Enter and Backspace obeyed, Escape not printed); nothing is
// printed for an extended key.
WholeKey readWholeKeyEcho();
