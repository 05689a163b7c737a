// Order statistics of the probe's samples.
#pragma once

#include <vector>

// The value below which `fraction` (0 to 1) of the samples lie, by the
// nearest rank; 0 for no samples. 0.5 is the median, 1 the maximum.
double Percentile(std::vector<double> samples, double fraction);
