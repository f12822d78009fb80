/*
 * Adds one to the lower library's value, the dependency's downward half.
 */
#include "layers/slip/upper/upper.h"

#include "layers/slip/lower/lower.h"

int upperValue() { return lowerValue() + 1; }
