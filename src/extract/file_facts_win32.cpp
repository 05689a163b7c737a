// A handle's file identity and its removal through the handle, from ntdll.
#include "file_facts_win32.h"

#include <winternl.h>

#include <cstdint>

FileIdentity IdentityOf(HANDLE handle)
{
    // GetFileInformationByHandle, which gives the same two, fails under Wine
    // for a handle inherited from the host, such as a standard stream that a
    // shell opened on the image.
    FileIdentity identity = {};
    if (GetFileType(handle) != FILE_TYPE_DISK) return identity;
    identity.file.identified = true;
    IO_STATUS_BLOCK status;
    FILE_INTERNAL_INFORMATION internal;
    if (NtQueryInformationFile(handle, &status, &internal, sizeof internal, FileInternalInformation) >= 0) {
        identity.file.indexKnown = true;
        identity.file.index = static_cast<std::uint64_t>(internal.IndexNumber.QuadPart);
    }
    // Room for the volume's label too, which is at most 32 characters.
    union {
        FILE_FS_VOLUME_INFORMATION info;
        unsigned char room[sizeof(FILE_FS_VOLUME_INFORMATION) + 64 * sizeof(WCHAR)];
    } volume;
    if (NtQueryVolumeInformationFile(handle, &status, &volume, sizeof volume, FileFsVolumeInformation) >= 0) {
        identity.file.volumeKnown = true;
        identity.file.volume = volume.info.VolumeSerialNumber;
    }
    return identity;
}

bool RemoveWhenClosed(HANDLE handle)
{
    IO_STATUS_BLOCK status;
    FILE_DISPOSITION_INFORMATION disposition = {TRUE};
    NTSTATUS result = NtSetInformationFile(handle, &status, &disposition, sizeof disposition, FileDispositionInformation);
    if (result >= 0) return true;
    SetLastError(RtlNtStatusToDosError(result));
    return false;
}
