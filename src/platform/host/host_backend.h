#pragma once
// The host mode's backend: the game on the terminal that started it, as the
// terminal backend shows it, and on every device that joins by the link
// (docs/architecture.md, "Playing together"). Without a terminal
// (--no-terminal) the devices alone show it, and the first to join is the
// host.

#include "platform/backend.h"
#include "platform/host/host_options.h"

// The one host backend of the program, built on `terminal` (unused with
// --no-terminal). Nothing is opened, listened on or printed until open().
Backend& hostBackend(const HostOptions& options, Backend& terminal);
