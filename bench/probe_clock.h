// A millisecond clock for the probe, from the performance counter.
#pragma once

// Milliseconds since an arbitrary start, with the counter's resolution.
double NowMs();
