// Where the program takes the DLLs from that it and the system load by name.
#pragma once

// The first call at start-up. From then on a DLL loaded by name comes from
// the system folder only, never from the program's own folder or the
// current one, where a downloaded DLL may lie. On systems too old for
// that, the current folder at least is left out.
void NarrowDllSearch();
