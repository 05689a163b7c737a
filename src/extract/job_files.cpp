// The worker's opens, with the identity rules that the command line uses too.
#include "job_files.h"

#include "file_facts_win32.h"
#include "file_identity.h"

namespace {

// The video goes only to a file or a disk on a disk that is neither the
// image nor, as far as the system can tell them apart, possibly it.
bool FitForVideo(HANDLE file, const FileIdentity& image)
{
    return GetFileType(file) == FILE_TYPE_DISK && CompareFiles(IdentityOf(file), image) == DifferentFiles;
}

// Without sharing, so that no other program changes the output meanwhile;
// with DELETE where the system grants it, for the removal of an output that
// got no video.
HANDLE OpenForWriting(const char* path, DWORD disposition)
{
    HANDLE file = CreateFileA(path, GENERIC_WRITE | DELETE, 0, NULL, disposition, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED) {
        file = CreateFileA(path, GENERIC_WRITE, 0, NULL, disposition, FILE_ATTRIBUTE_NORMAL, NULL);
    }
    return file;
}

}  // namespace

HANDLE OpenImageFile(const char* path)
{
    HANDLE image = CreateFileA(path, GENERIC_READ, 0, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    // A device's reads end at once (NUL) or wait on the device (a port).
    if (image != INVALID_HANDLE_VALUE && GetFileType(image) != FILE_TYPE_DISK) {
        CloseHandle(image);
        return INVALID_HANDLE_VALUE;
    }
    return image;
}

HANDLE OpenOutputFile(const char* path, HANDLE imageFile)
{
    FileIdentity image = IdentityOf(imageFile);
    // Opened as it stands, and judged, before it is emptied. The image's
    // own handle shares nothing, so its path fails here; another road to
    // it is told by its identity.
    HANDLE judged = OpenForWriting(path, OPEN_ALWAYS);
    if (judged == INVALID_HANDLE_VALUE) return judged;
    bool made = GetLastError() != ERROR_ALREADY_EXISTS;
    if (!FitForVideo(judged, image)) {
        if (made) RemoveWhenClosed(judged);
        CloseHandle(judged);
        return INVALID_HANDLE_VALUE;
    }
    // Emptied through this handle, which is closed while the file is still
    // empty: under Wine, ext4 writes back all of a file emptied by truncation
    // at its next close, and a Stop would wait for that. The copy's own
    // handle then closes at once.
    BOOL emptied = SetEndOfFile(judged);
    CloseHandle(judged);
    if (!emptied) return INVALID_HANDLE_VALUE;
    HANDLE copy = OpenForWriting(path, OPEN_EXISTING);
    // Judged again: the path may lead elsewhere by now.
    if (copy != INVALID_HANDLE_VALUE && !FitForVideo(copy, image)) {
        CloseHandle(copy);
        return INVALID_HANDLE_VALUE;
    }
    return copy;
}
