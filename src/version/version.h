#pragma once
// The version text of the game, shown on its screens and by --version, and
// by the puzzle tool's --version.
#define TAVRINEL_VERSION "2.0A"
