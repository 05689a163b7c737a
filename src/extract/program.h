// The program's name and version, shared by the window, its boxes and the command line.
#pragma once

#define PROGRAM_TITLE "Kelto v0.2"
#define PROGRAM_VERSION "0.2.0.1"
