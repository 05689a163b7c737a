// SetUpProcess on Windows.
#include "process_setup.h"

#include "dll_search.h"

void SetUpProcess()
{
    NarrowDllSearch();
}
