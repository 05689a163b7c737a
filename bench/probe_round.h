// One round of the interface probe: a copy started, the main window's answers timed, Stop pressed and timed.
#pragma once

#include <string>
#include <vector>

#include "kelto_app.h"

struct RoundFigures {
    std::vector<double> answerMs;  // round trip of each WM_NULL sent during the copy
    int unanswered = 0;            // sends that ran out of time
    double stopMs = 0;             // Stop press until the button reads the start label
    double releaseMs = 0;          // Stop press until neither file is held any more
    double inputMs = 0;            // Stop press until the window handles posted input again
    long long outputBytes = 0;     // what the output held after the Stop
    std::string problem;           // empty when every check passed
};

// With both paths chosen and the program idle: removes `output` (and, when
// `overExisting`, puts a one-block file in its place for the job to empty),
// presses Start, sends WM_NULL to the main window for `copyMs` of the copy,
// then presses Stop and checks that the output is a whole number of the image's blocks.
RoundFigures RunRound(const KeltoApp& app, const std::string& image, const std::string& output,
                      double copyMs, bool overExisting);
