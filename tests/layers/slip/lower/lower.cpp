/*
 * Reduces the upper library's value to 0 or 1, an upward dependency.
 */
#include "layers/slip/lower/lower.h"

#include "layers/slip/upper/upper.h"

int lowerValue() { return upperValue() > 100 ? 1 : 0; }
