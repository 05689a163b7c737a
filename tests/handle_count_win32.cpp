// ProcessHandleCount: how many handles a process holds, asked as another program would ask.
#include "handle_count.h"

#include <vector>

namespace {

// The system's handle table, as NtQuerySystemInformation gives it.
const ULONG SYSTEM_HANDLE_INFORMATION = 16;
const LONG STATUS_INFO_LENGTH_MISMATCH = static_cast<LONG>(0xC0000004);

struct HandleEntry {
    ULONG ownerProcessId;
    BYTE objectType;
    BYTE flags;
    USHORT value;
    PVOID object;
    ACCESS_MASK access;
};

struct HandleTable {
    ULONG count;
    HandleEntry entries[1];
};

typedef LONG(WINAPI* QuerySystemInformation)(ULONG, PVOID, ULONG, PULONG);

DWORD CountInSystemTable(DWORD processId)
{
    // Through a void pointer: FARPROC and the routine's type have nothing in common.
    QuerySystemInformation query = reinterpret_cast<QuerySystemInformation>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQuerySystemInformation")));
    if (query == NULL) return 0;
    std::vector<char> buffer(1 << 16);
    LONG status;
    ULONG needed = 0;
    while ((status = query(SYSTEM_HANDLE_INFORMATION, buffer.data(), static_cast<ULONG>(buffer.size()),
                           &needed)) == STATUS_INFO_LENGTH_MISMATCH) {
        buffer.resize(buffer.size() * 2);
    }
    if (status != 0) return 0;
    const HandleTable& table = *reinterpret_cast<const HandleTable*>(buffer.data());
    DWORD count = 0;
    for (ULONG i = 0; i < table.count; ++i) {
        if (table.entries[i].ownerProcessId == processId) ++count;
    }
    return count;
}

}  // namespace

DWORD ProcessHandleCount(DWORD processId)
{
    DWORD count = 0;
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, processId);
    if (process != NULL) {
        if (!GetProcessHandleCount(process, &count)) count = 0;
        CloseHandle(process);
    }
    // Wine (8.0) answers 0 for every process, though a running one always
    // holds handles; its system handle table has the true figure.
    if (count == 0) count = CountInSystemTable(processId);
    return count;
}
