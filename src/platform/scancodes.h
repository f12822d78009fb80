#pragma once
// The PC scan codes of the extended keys: the code that follows the 0 of an
// extended key in the key queue. The key decoder makes them, the readers
// look for them.

enum ScanCode : int {
    ScanShiftTab = 15,
    // Alt and a letter: the letter keys' own codes, row by row.
    ScanAltQ = 16, ScanAltW, ScanAltE, ScanAltR, ScanAltT, ScanAltY, ScanAltU, ScanAltI, ScanAltO, ScanAltP,
    ScanAltA = 30, ScanAltS, ScanAltD, ScanAltF, ScanAltG, ScanAltH, ScanAltJ, ScanAltK, ScanAltL,
    ScanAltZ = 44, ScanAltX, ScanAltC, ScanAltV, ScanAltB, ScanAltN, ScanAltM,
    ScanF1 = 59, ScanF2, ScanF3, ScanF4, ScanF5, ScanF6, ScanF7, ScanF8, ScanF9, ScanF10,
    ScanHome = 71, ScanUp = 72, ScanPageUp = 73, ScanLeft = 75, ScanRight = 77,
    ScanEnd = 79, ScanDown = 80, ScanPageDown = 81, ScanInsert = 82, ScanDelete = 83,
    ScanShiftF1 = 84,  // to ScanShiftF1 + 9 for Shift+F10
    ScanCtrlF1 = 94,   // to ScanCtrlF1 + 9
    ScanAltF1 = 104,   // to ScanAltF1 + 9
    ScanCtrlLeft = 115, ScanCtrlRight = 116, ScanCtrlEnd = 117, ScanCtrlPageDown = 118, ScanCtrlHome = 119,
    ScanAlt1 = 120,    // to ScanAlt1 + 8 for Alt+9
    ScanAlt0 = 129, ScanAltMinus = 130, ScanAltEquals = 131,
    ScanCtrlPageUp = 132,
    ScanF11 = 133, ScanF12 = 134, ScanShiftF11 = 135, ScanShiftF12 = 136,
    ScanCtrlF11 = 137, ScanCtrlF12 = 138, ScanAltF11 = 139, ScanAltF12 = 140,
    ScanCtrlUp = 141, ScanCtrlDown = 145, ScanCtrlInsert = 146, ScanCtrlDelete = 147,
    ScanAltHome = 151, ScanAltUp = 152, ScanAltPageUp = 153, ScanAltLeft = 155, ScanAltRight = 157,
    ScanAltEnd = 159, ScanAltDown = 160, ScanAltPageDown = 161, ScanAltInsert = 162, ScanAltDelete = 163,
};

// The scan code of Alt and the character `ch` (a letter in either case, a
// digit, '-' or '='), or 0 when the PC has none.
constexpr int altScanCode(int ch) {
    constexpr const char* rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    constexpr int firstScan[] = {ScanAltQ, ScanAltA, ScanAltZ};
    if (ch >= 'a' && ch <= 'z') ch -= 'a' - 'A';
    if (ch >= 'A' && ch <= 'Z') {
        for (int r = 0; r < 3; ++r)
            for (int k = 0; rows[r][k] != '\0'; ++k)
                if (rows[r][k] == ch) return firstScan[r] + k;
    }
    if (ch >= '1' && ch <= '9') return ScanAlt1 + (ch - '1');
    if (ch == '0') return ScanAlt0;
    if (ch == '-') return ScanAltMinus;
    if (ch == '=') return ScanAltEquals;
    return 0;
}
