// The cascades' magnitude response in closed form, from the smoothing
// stage's update equations: the truth the host's measurements are checked
// against.
#pragma once

// 20 log10 |H| of the 21-stage hipass or the 13-stage lowpass at hz.
double cascadeDb(bool hipass, double coefficient, double hz, double rate);

// The band edge of both cascades in series, found on a fine log grid from
// 0.01 Hz up: the lowest rise through -3 dB (lower) or the highest fall;
// NaN when there is none.
double bandEdge(bool lower, double lowpass, double hipass, double rate);

// The edge of one cascade, the other off.
double expectedEdge(bool hipass, double value, double rate);
