// The floor for a full-screen program that waits: a minimal curses program
// that shows an 80x25 screen of text and colours laid out like a game screen,
// keeps a seconds counter in the title bar up to date once a second and
// blocks for keys in between. A letter marks itself on the letters row and
// shows where it occurs in the clue, as a guess does; Alt+Q (Escape, q) ends
// it. The benchmark measures it the same way as the game.

#include <curses.h>

#include <clocale>
#include <ctime>
#include <initializer_list>

namespace {

enum Pair : short {
    TitlePair = 1,  // white on blue
    MenuPair,       // black on light grey
    KeyPair,        // red on light grey
    LettersPair,    // white on black
    UsedPair,       // dark grey on black
    AreaPair,       // dark grey on cyan
    ClueLabelPair,  // black on cyan
    ActivePair,     // yellow on black
    TablePair,      // light cyan on black
};

constexpr const char* Clues[] = {
    "KEEP YOUR KNIVES SHARP AND YOUR POTS CLEAN",
    "A WATCHED POT NEVER BOILS, THEY SAY",
    "TOO MANY COOKS SPOIL THE BROTH",
    "BREAD AND BUTTER, SALT AND PEPPER",
    "WHAT WE EAT TODAY WE GROW TOMORROW",
};
constexpr int ClueCount = sizeof(Clues) / sizeof(Clues[0]);

bool guessed[26] = {};
int guesses = 0;

short bright(short colour) { return COLORS >= 16 ? static_cast<short>(colour + 8) : colour; }

void fill(int row, short pair, int from = 0, int to = 80) {
    attrset(COLOR_PAIR(pair));
    mvhline(row, from, ' ', to - from);
}

void putWide(int row, int column, const wchar_t* text, short pair) {
    attrset(COLOR_PAIR(pair));
    mvaddwstr(row, column, text);
}

void drawCounter(long seconds) {
    attrset(COLOR_PAIR(TitlePair));
    mvprintw(0, 74, "%4ld", seconds);
}

void drawLetters() {
    attrset(COLOR_PAIR(LettersPair));
    mvaddstr(2, 1, "Letters:");
    for (int i = 0; i < 26; ++i) {
        attrset(COLOR_PAIR(guessed[i] ? UsedPair : LettersPair));
        mvaddch(2, 14 + 2 * i, static_cast<chtype>('A' + i));
    }
}

void drawClue(int index, bool active) {
    int row = 4 + 3 * index;
    attrset(COLOR_PAIR(ClueLabelPair));
    if (index < 4) {
        mvprintw(row, 1, "Clue %d: ", index + 1);
    } else {
        mvaddstr(row, 0, "Solution:");
    }
    attrset(COLOR_PAIR(active ? ActivePair : AreaPair));
    mvaddch(row, 9, '>');
    for (const char* p = Clues[index]; *p; ++p) {
        char c = *p;
        bool letter = c >= 'A' && c <= 'Z';
        chtype shown = static_cast<chtype>(letter && !guessed[c - 'A'] ? '_' : c);
        mvaddch(row, 10 + static_cast<int>(p - Clues[index]), shown);
    }
}

void drawTable() {
    attrset(COLOR_PAIR(TablePair));
    mvaddstr(21, 4, "Player Name--------  Plays   Clues Solutions     Most   Least  Now  Points");
    attrset(COLOR_PAIR(TablePair));
    mvprintw(22, 2, "* Player1                  0       0         0        0     --- %4d       0",
             guesses);
}

void drawScreen() {
    fill(0, TitlePair);
    attrset(COLOR_PAIR(TitlePair));
    mvaddstr(0, 17, "Reference 1.0");
    mvaddstr(0, 65, "Elapsed:");
    fill(1, MenuPair);
    attrset(COLOR_PAIR(MenuPair));
    mvaddstr(1, 1, "Alt - Quit  Next  Options Puzzles Describe  Save  Restore        Help");
    attrset(COLOR_PAIR(KeyPair));
    for (int column : {7, 13, 19, 27, 35, 45, 51, 66}) mvaddch(1, column, mvinch(1, column) & A_CHARTEXT);
    fill(2, LettersPair);
    drawLetters();
    for (int row = 3; row < 20; ++row) fill(row, AreaPair);
    attrset(COLOR_PAIR(ClueLabelPair));
    mvaddstr(3, 29, "Puzzle: reference.pzl  #    1 - (   1 remaining)");
    for (int i = 0; i < ClueCount; ++i) drawClue(i, i == 0);
    for (int row = 20; row < 25; ++row) fill(row, TablePair);
    putWide(19, 3, L"\u2554\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2557", ClueLabelPair);
    drawTable();
}

long secondsNow() { return static_cast<long>(std::time(nullptr)); }

// Milliseconds until the calendar second turns, and a little more, so that
// the wake-up finds the new second.
int msUntilNextSecond() {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<int>(1000 - now.tv_nsec / 1000000) + 10;
}

}  // namespace

int main() {
    std::setlocale(LC_ALL, "");
    initscr();
    cbreak();
    noecho();
    nonl();
    keypad(stdscr, FALSE);
    curs_set(0);
    start_color();
    assume_default_colors(COLOR_WHITE, COLOR_BLACK);
    init_pair(TitlePair, bright(COLOR_WHITE), COLOR_BLUE);
    init_pair(MenuPair, COLOR_BLACK, COLOR_WHITE);
    init_pair(KeyPair, COLOR_RED, COLOR_WHITE);
    init_pair(LettersPair, bright(COLOR_WHITE), COLOR_BLACK);
    init_pair(UsedPair, bright(COLOR_BLACK), COLOR_BLACK);
    init_pair(AreaPair, bright(COLOR_BLACK), COLOR_CYAN);
    init_pair(ClueLabelPair, COLOR_BLACK, COLOR_CYAN);
    init_pair(ActivePair, bright(COLOR_YELLOW), COLOR_BLACK);
    init_pair(TablePair, bright(COLOR_CYAN), COLOR_BLACK);

    drawScreen();
    long start = secondsNow();
    long shown = 0;
    drawCounter(shown);
    refresh();

    for (;;) {
        timeout(msUntilNextSecond());
        int key = getch();
        if (key == ERR) {
            long seconds = secondsNow() - start;
            if (seconds != shown) {
                shown = seconds;
                drawCounter(shown);
                refresh();
            }
            continue;
        }
        if (key == 27) {
            nodelay(stdscr, TRUE);
            int next = getch();
            if (next == 'q' || next == 'Q') break;
            continue;
        }
        if (key >= 'a' && key <= 'z') key -= 'a' - 'A';
        if (key < 'A' || key > 'Z' || guessed[key - 'A']) continue;
        guessed[key - 'A'] = true;
        ++guesses;
        drawLetters();
        drawClue(0, true);
        drawTable();
        // A new wait starts counting from 0, as the game's does.
        start = secondsNow();
        shown = 0;
        drawCounter(shown);
        refresh();
    }
    endwin();
    return 0;
}
