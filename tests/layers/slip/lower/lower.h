#pragma once
// The lower library of the layer check's own test: it calls up into the
// library above it, the slip the check must name.

int lowerValue();
