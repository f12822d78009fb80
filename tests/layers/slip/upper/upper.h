#pragma once
// The upper library of the layer check's own test.

int upperValue();
