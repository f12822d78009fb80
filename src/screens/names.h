#pragma once

// Asks the players 1..count whose names are not set for a first name on a
// screen of its own; every player asked gets fresh statistics. Leaves that
// screen drawn and the cursor hidden.
void enterPlayerNames(int count);
