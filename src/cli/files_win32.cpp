// The extraction's files on Win32 handles: the facts for the output's rules,
// and the opens they call for. Paths are UTF-8 (see process_setup.h) and are
// opened through the wide functions.
#include "files.h"

#include <windows.h>
#include <winternl.h>

#include "file_facts_win32.h"
#include "wide_text_win32.h"

namespace {

bool IsPlainFile(HANDLE handle)
{
    BY_HANDLE_FILE_INFORMATION info;
    return GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &info) &&
           (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// A disk has no file information, so a directory is told by the path's attributes.
bool IsFileOrDisk(HANDLE handle, const wchar_t* path)
{
    DWORD attributes = GetFileAttributesW(path);
    return GetFileType(handle) == FILE_TYPE_DISK &&
           (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0);
}

void TakeFacts(HANDLE handle, const wchar_t* path, OutputFacts* facts)
{
    facts->fileOrDisk = IsFileOrDisk(handle, path);
    facts->regularFile = IsPlainFile(handle);
    facts->identity = IdentityOf(handle);
}

// A query-only open: it changes nothing and is not stopped by the image's
// handle, so the image is recognised by its identity rather than refused as
// a file in use. INVALID_HANDLE_VALUE when nothing opens there.
HANDLE OpenForQuery(const wchar_t* path)
{
    return CreateFileW(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS, NULL);
}

OutputVerdict TakeStandardOutput(bool replace, const FileIdentity& image, OutputFile* output)
{
    // Handles carry bytes as they are: no text translation on the way.
    HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
    if (handle == NULL) SetLastError(ERROR_INVALID_HANDLE);
    if (handle == NULL || handle == INVALID_HANDLE_VALUE) return OutputFailed;
    OutputFacts facts = {};
    DWORD mode = 0;
    facts.standardStream = true;
    facts.terminal = GetConsoleMode(handle, &mode) != FALSE;
    facts.exists = true;
    facts.identity = IdentityOf(handle);
    OutputVerdict verdict = DecideOutput(facts, replace, image).verdict;
    if (verdict != OutputAccepted) return verdict;
    output->file = reinterpret_cast<BlockFile>(handle);
    // A host shell's >> (under Wine) leaves the position at 0 until the
    // first write lands at the end, and the handle does not tell that it
    // appends: the position counts only where it stands at or past the
    // end, where an appending write lands too.
    std::int64_t at = GetFileType(handle) == FILE_TYPE_DISK ? CurrentOffset(output->file) : -1;
    LARGE_INTEGER size;
    output->positionTellsWritten = at >= 0 && GetFileSizeEx(handle, &size) && at >= size.QuadPart;
    output->start = output->positionTellsWritten ? at : 0;
    output->created = false;
    output->emptyOnceVideoFound = false;
    return OutputAccepted;
}

}  // namespace

const char PATH_SEPARATORS[] = "\\/";

bool IsFolder(const char* path)
{
    DWORD attributes = GetFileAttributesW(WideFromNarrow(path, CP_UTF8).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool OpenImage(const char* path, ImageFile* image)
{
    // Others may read the image meanwhile, but not change it.
    HANDLE handle = IsStandardStream(path)
                        ? GetStdHandle(STD_INPUT_HANDLE)
                        : CreateFileW(WideFromNarrow(path, CP_UTF8).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                      NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (handle == NULL) SetLastError(ERROR_INVALID_HANDLE);
    if (handle == NULL || handle == INVALID_HANDLE_VALUE) return false;
    image->file = reinterpret_cast<BlockFile>(handle);
    image->identity = IdentityOf(handle);
    image->size = SizeNow(*image);
    std::int64_t at = image->size >= 0 ? CurrentOffset(image->file) : -1;
    image->start = at >= 0 ? static_cast<std::uint64_t>(at) : 0;
    return true;
}

std::int64_t SizeNow(const ImageFile& image)
{
    HANDLE handle = reinterpret_cast<HANDLE>(image.file);
    LARGE_INTEGER size;
    return GetFileType(handle) == FILE_TYPE_DISK && GetFileSizeEx(handle, &size)
               ? static_cast<std::int64_t>(size.QuadPart) : -1;
}

OutputVerdict OpenOutput(const char* path, bool replace, const FileIdentity& image, OutputFile* output)
{
    if (IsStandardStream(path)) return TakeStandardOutput(replace, image, output);

    std::wstring widePath = WideFromNarrow(path, CP_UTF8);
    OutputFacts facts = {};
    HANDLE probe = OpenForQuery(widePath.c_str());
    DWORD probeError = GetLastError();
    facts.exists = probe != INVALID_HANDLE_VALUE;
    if (facts.exists) {
        TakeFacts(probe, widePath.c_str(), &facts);
        CloseHandle(probe);
    }
    OutputDecision decision = DecideOutput(facts, replace, image);
    if (decision.verdict != OutputAccepted) return decision.verdict;

    // Nothing is emptied at the open, nor before there is video to write. The
    // image's handle shares no writing, so even a path changed since the
    // look cannot open it here. The output shares no writing either: while
    // this run writes it, another run's open of it fails (OutputBusy). A file
    // made here can be removed through this handle (RemoveCreatedFile).
    HANDLE handle = CreateFileW(widePath.c_str(), decision.create ? GENERIC_WRITE | DELETE : GENERIC_WRITE,
                                FILE_SHARE_READ, NULL, decision.create ? CREATE_NEW : OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, NULL);
    if (handle == INVALID_HANDLE_VALUE) {
        if (GetLastError() == ERROR_SHARING_VIOLATION) return OutputBusy;
        if (GetLastError() != ERROR_FILE_EXISTS) return OutputFailed;
        // Not there to open, yet there to create: a link that leads nowhere.
        facts.brokenLink = true;
        SetLastError(probeError);
        return DecideOutput(facts, replace, image).verdict;
    }
    TakeFacts(handle, widePath.c_str(), &facts);
    decision = DecideOutput(facts, replace, image);
    if (decision.verdict != OutputAccepted) {
        CloseHandle(handle);
        return decision.verdict;
    }
    *output = AcceptedOutput(reinterpret_cast<BlockFile>(handle), facts, decision);
    return OutputAccepted;
}

bool PathStillLeadsTo(const char* path, const OutputFile& output)
{
    HANDLE probe = OpenForQuery(WideFromNarrow(path, CP_UTF8).c_str());
    if (probe == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
    }
    bool same = CompareFiles(IdentityOf(probe), IdentityOf(reinterpret_cast<HANDLE>(output.file))) != DifferentFiles;
    CloseHandle(probe);
    return same;
}

bool EmptyOutput(const char* path, const OutputFile& output)
{
    // Nothing has been written yet, so the handle stands at the file's start.
    // It shares no writing, so it empties the file itself; a second open of
    // the file, closed at once, is then the first close after the emptying,
    // which ext4 (under Wine) takes to write the file back, while it is
    // still empty (see files.h).
    HANDLE ours = reinterpret_cast<HANDLE>(output.file);
    if (!SetEndOfFile(ours)) return false;
    HANDLE another = CreateFileW(WideFromNarrow(path, CP_UTF8).c_str(), GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                 NULL);
    if (another != INVALID_HANDLE_VALUE) CloseHandle(another);
    return true;
}

std::int64_t CurrentOffset(BlockFile file)
{
    // Only a query: SetFilePointerEx(0, FILE_CURRENT) sets again the position it
    // has just read, and so can move it back under the copier's read or write.
    IO_STATUS_BLOCK status;
    FILE_POSITION_INFORMATION position;
    NTSTATUS result = NtQueryInformationFile(reinterpret_cast<HANDLE>(file), &status, &position,
                                             sizeof position, FilePositionInformation);
    if (result < 0) return -1;
    return static_cast<std::int64_t>(position.CurrentByteOffset.QuadPart);
}

bool CloseFile(BlockFile file)
{
    return CloseHandle(reinterpret_cast<HANDLE>(file)) != FALSE;
}

CreatedFileFate RemoveCreatedFile(const char* path, const OutputFile& output)
{
    // The handle shares neither writing nor deletion, so on Windows the file
    // is still the one at the path, and empty; under Wine a host program may
    // have written to it or put another file there.
    HANDLE ours = reinterpret_cast<HANDLE>(output.file);
    HANDLE probe = OpenForQuery(WideFromNarrow(path, CP_UTF8).c_str());
    if (probe == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? CreatedFileGone : CreatedFileNotRemoved;
    }
    // What is removed is the handle's own file in any case: a volume untold
    // (Wine on a tmpfs) leaves the number to tell whether the path still
    // leads there.
    bool same = CompareFiles(IdentityOf(probe), IdentityOf(ours)) != DifferentFiles;
    CloseHandle(probe);
    LARGE_INTEGER size;
    if (!GetFileSizeEx(ours, &size)) return CreatedFileNotRemoved;
    if (!same || size.QuadPart != 0) return CreatedFileChanged;
    // Removed by the handle rather than by the path, as the handle closes.
    return RemoveWhenClosed(ours) ? CreatedFileRemoved : CreatedFileNotRemoved;
}
