// HandleCount: how many handles the program's process holds.
#include "handle_count.h"
#include "kelto_app.h"

DWORD HandleCount(const KeltoApp& app)
{
    return ProcessHandleCount(app.process.dwProcessId);
}
