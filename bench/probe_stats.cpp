// Percentile by the nearest rank.
#include "probe_stats.h"

#include <algorithm>
#include <cmath>

double Percentile(std::vector<double> samples, double fraction)
{
    if (samples.empty()) return 0;
    std::sort(samples.begin(), samples.end());
    // Ten samples at 0.5 give rank 5, so index 4; fraction 0 gives rank 0, held at index 0, the
    // minimum.
    double rank = std::ceil(fraction * static_cast<double>(samples.size()));
    std::size_t index = rank < 1 ? 0 : static_cast<std::size_t>(rank) - 1;
    return samples[std::min(index, samples.size() - 1)];
}
