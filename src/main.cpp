/*
 * Installs the terminal backend, which console calls dereference, before running the program.
 */
#include "game/startup.h"
#include "platform/console.h"
#include "platform/terminal/terminal.h"

int main(int argc, char** argv) {
    useBackend(&terminalBackend());
    runProgram(argc, argv);
}
