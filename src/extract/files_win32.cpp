// The two files on Win32 handles, for the window and kelto-extract.exe alike:
// the facts for the rules, the opens they call for, and what a handle tells
// of its file through ntdll (its identity, its removal through the handle).
// Paths are UTF-8, opened through the wide functions.
#include "files.h"

#include <windows.h>
#include <winternl.h>

namespace {

// A path in UTF-16 for as long as a call needs it, on the heap rather than
// in a standard string, which would bring the exception machinery into the
// window: given back with FreeWidePath. One that cannot be made opens nothing.
wchar_t* NewWidePath(const char* path)
{
    int length = MultiByteToWideChar(CP_UTF8, 0, path, -1, NULL, 0);
    if (length <= 0) return NULL;
    wchar_t* wide = static_cast<wchar_t*>(LocalAlloc(LMEM_FIXED, static_cast<SIZE_T>(length) * sizeof(wchar_t)));
    if (wide != NULL && MultiByteToWideChar(CP_UTF8, 0, path, -1, wide, length) != length) {
        LocalFree(wide);
        return NULL;
    }
    return wide;
}

// Given back without touching the error of the call that used it.
void FreeWidePath(wchar_t* path)
{
    DWORD error = GetLastError();
    LocalFree(path);
    SetLastError(error);
}

const wchar_t* OrNothing(const wchar_t* path)
{
    return path != NULL ? path : L"";
}

DWORD ShareMode(Sharing sharing)
{
    return sharing == ShareReading ? FILE_SHARE_READ : 0;
}

// The file's number, asked of the file system directly; only a file or a
// disk on a disk has an identity. GetFileInformationByHandle, which gives it
// too, fails under Wine for a handle inherited from the host, such as a
// standard stream that a shell opened on the image.
// Each question to Wine's server takes some 50 us, GetFileType's too, which
// a file of --split's each would pay several times over: the type is asked
// once, by the caller.
FileIdentity NumberOf(HANDLE handle, bool onDisk)
{
    FileIdentity identity = {};
    if (!onDisk) return identity;
    identity.file.identified = true;
    IO_STATUS_BLOCK status;
    FILE_INTERNAL_INFORMATION internal;
    if (NtQueryInformationFile(handle, &status, &internal, sizeof internal, FileInternalInformation) >= 0) {
        identity.file.indexKnown = true;
        identity.file.index = static_cast<std::uint64_t>(internal.IndexNumber.QuadPart);
    }
    return identity;
}

// The serial of the file's volume added. Wine takes half a millisecond to
// tell it, which a file of --split's each would pay several times over, so
// it is asked only where the numbers leave two files unsettled.
void AddVolume(HANDLE handle, FileIdentity* identity)
{
    if (!identity->file.identified) return;
    // Room for the volume's label too, which is at most 32 characters.
    union {
        FILE_FS_VOLUME_INFORMATION info;
        unsigned char room[sizeof(FILE_FS_VOLUME_INFORMATION) + 64 * sizeof(WCHAR)];
    } volume;
    IO_STATUS_BLOCK status;
    if (NtQueryVolumeInformationFile(handle, &status, &volume, sizeof volume, FileFsVolumeInformation) >= 0) {
        identity->file.volumeKnown = true;
        identity->file.volume = volume.info.VolumeSerialNumber;
    }
}

FileIdentity IdentityOf(HANDLE handle)
{
    FileIdentity identity = NumberOf(handle, GetFileType(handle) == FILE_TYPE_DISK);
    AddVolume(handle, &identity);
    return identity;
}

// Two different numbers are two files whatever their volumes.
bool NumbersDiffer(const FileIdentity& a, const FileIdentity& b)
{
    return a.file.indexKnown && b.file.indexKnown && a.file.index != b.file.index;
}

// The file's identity, as far as a comparison with `other` needs it.
FileIdentity IdentityAgainst(HANDLE handle, bool onDisk, const FileIdentity& other)
{
    FileIdentity identity = NumberOf(handle, onDisk);
    if (!NumbersDiffer(identity, other)) AddVolume(handle, &identity);
    return identity;
}

// Whether what a path opens (`probe`) may be the output that this run holds
// open, as the tidy-up and the last look at the output ask: a file put at
// its path meanwhile has another number. One number on two volumes is taken
// for one file here, and the volumes are not asked; what tells no number
// (a device) is not told apart either.
bool MayBeTheOutput(HANDLE probe, const OutputFile& output)
{
    return !NumbersDiffer(NumberOf(probe, true), output.identity);
}

// Marks the handle's own file for removal when the handle closes: never
// another file that has come to its path meanwhile. Needs DELETE access.
bool RemoveWhenClosed(HANDLE handle)
{
    IO_STATUS_BLOCK status;
    FILE_DISPOSITION_INFORMATION disposition = {TRUE};
    NTSTATUS result = NtSetInformationFile(handle, &status, &disposition, sizeof disposition, FileDispositionInformation);
    if (result >= 0) return true;
    SetLastError(RtlNtStatusToDosError(result));
    return false;
}

// On a disk: a disk itself (\\.\X:), whose path has no attributes; or a
// file, not a directory. A file that this run has just made is one on a
// disk: the look found nothing there, where a device would have opened.
void TakeFacts(HANDLE handle, const wchar_t* path, bool made, const FileIdentity& image, OutputFacts* facts)
{
    DWORD attributes = GetFileAttributesW(OrNothing(path));
    bool onDisk = made || GetFileType(handle) == FILE_TYPE_DISK;
    bool directory = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    facts->fileOrDisk = onDisk && !directory;
    facts->regularFile = onDisk && attributes != INVALID_FILE_ATTRIBUTES && !directory;
    facts->identity = IdentityAgainst(handle, onDisk, image);
}

// A query-only open: it changes nothing and no share mode stops it, not
// even the window's, which shares nothing; so the image is recognised by
// its identity rather than refused as a file in use. INVALID_HANDLE_VALUE
// when nothing opens there.
HANDLE OpenForQuery(const wchar_t* path)
{
    return CreateFileW(OrNothing(path), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS, NULL);
}

HANDLE QueryPath(const char* path)
{
    wchar_t* widePath = NewWidePath(path);
    HANDLE probe = OpenForQuery(widePath);
    FreeWidePath(widePath);
    return probe;
}

// For writing, sharing as asked. A file made here takes the right to remove
// it through this handle (RemoveCreatedFile), where the system grants it.
HANDLE OpenForWriting(const wchar_t* path, bool create, Sharing sharing)
{
    DWORD disposition = create ? CREATE_NEW : OPEN_EXISTING;
    HANDLE handle = CreateFileW(OrNothing(path), create ? GENERIC_WRITE | DELETE : GENERIC_WRITE, ShareMode(sharing),
                                NULL, disposition, FILE_ATTRIBUTE_NORMAL, NULL);
    if (handle == INVALID_HANDLE_VALUE && create && GetLastError() == ERROR_ACCESS_DENIED) {
        handle = CreateFileW(OrNothing(path), GENERIC_WRITE, ShareMode(sharing), NULL, disposition,
                             FILE_ATTRIBUTE_NORMAL, NULL);
    }
    return handle;
}

// A file that is there and that another run writes (it shares no writing),
// the true reason to refuse it before "it is there": an open for writing
// that shares everything, closed at once, which writes nothing, finds out.
bool HeldByAnotherRun(const wchar_t* path)
{
    HANDLE handle = CreateFileW(OrNothing(path), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (handle != INVALID_HANDLE_VALUE) {
        CloseHandle(handle);
        return false;
    }
    return GetLastError() == ERROR_SHARING_VIOLATION;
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
    facts.fileOrDisk = GetFileType(handle) == FILE_TYPE_DISK;
    facts.identity = IdentityAgainst(handle, facts.fileOrDisk, image);
    OutputDecision decision = DecideOutput(facts, replace, image);
    if (decision.verdict == OutputAccepted) *output = AcceptedOutput(reinterpret_cast<BlockFile>(handle), facts, decision);
    return decision.verdict;
}

OutputVerdict OpenOutputAt(const wchar_t* path, bool replace, Sharing sharing, const FileIdentity& image,
                           OutputFile* output)
{
    OutputFacts facts = {};
    HANDLE probe = OpenForQuery(path);
    DWORD probeError = GetLastError();
    facts.exists = probe != INVALID_HANDLE_VALUE;
    if (facts.exists) {
        TakeFacts(probe, path, false, image, &facts);
        CloseHandle(probe);
    }
    OutputDecision decision = DecideOutput(facts, replace, image);
    if (decision.verdict == OutputExists && HeldByAnotherRun(path)) return OutputBusy;
    if (decision.verdict != OutputAccepted) return decision.verdict;

    // Nothing is emptied at the open, nor before there is video to write. The
    // image's handle shares no writing, so even a path changed since the
    // look cannot open it here. The output shares no writing either: while
    // this run writes it, another run's open of it fails (OutputBusy).
    HANDLE handle = OpenForWriting(path, decision.create, sharing);
    if (handle == INVALID_HANDLE_VALUE) {
        if (GetLastError() == ERROR_SHARING_VIOLATION) return OutputBusy;
        if (GetLastError() != ERROR_FILE_EXISTS) return OutputFailed;
        // Not there to open, yet there to create: a link that leads nowhere.
        facts.brokenLink = true;
        SetLastError(probeError);
        return DecideOutput(facts, replace, image).verdict;
    }
    TakeFacts(handle, path, decision.create, image, &facts);
    decision = DecideOutput(facts, replace, image);
    if (decision.verdict != OutputAccepted) {
        CloseHandle(handle);
        return decision.verdict;
    }
    *output = AcceptedOutput(reinterpret_cast<BlockFile>(handle), facts, decision);
    return OutputAccepted;
}

}  // namespace

const char PATH_SEPARATORS[] = "\\/";
const bool NAMES_IGNORE_CASE = true;

bool ListFolder(const char* folder, void (*each)(const char* name, void* context), void* context)
{
    // The folder's path, its separator kept, and "*".
    int length = MultiByteToWideChar(CP_UTF8, 0, folder, -1, NULL, 0);
    if (length <= 0) return false;
    wchar_t* pattern = static_cast<wchar_t*>(LocalAlloc(LMEM_FIXED, (static_cast<SIZE_T>(length) + 1) * sizeof(wchar_t)));
    if (pattern == NULL) return false;
    MultiByteToWideChar(CP_UTF8, 0, folder, -1, pattern, length);
    lstrcatW(pattern, L"*");
    WIN32_FIND_DATAW found;
    HANDLE listing = FindFirstFileW(pattern, &found);
    FreeWidePath(pattern);
    if (listing == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
    do {
        char name[MAX_PATH * 3];
        if (WideCharToMultiByte(CP_UTF8, 0, found.cFileName, -1, name, sizeof name, NULL, NULL) > 0) each(name, context);
    } while (FindNextFileW(listing, &found));
    FindClose(listing);
    return true;
}

bool IsFolder(const char* path)
{
    wchar_t* widePath = NewWidePath(path);
    DWORD attributes = GetFileAttributesW(OrNothing(widePath));
    FreeWidePath(widePath);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool IsThere(const char* path)
{
    wchar_t* widePath = NewWidePath(path);
    DWORD attributes = GetFileAttributesW(OrNothing(widePath));
    FreeWidePath(widePath);
    return attributes != INVALID_FILE_ATTRIBUTES;
}

bool OpenImage(const char* path, Sharing sharing, ImageFile* image)
{
    // Nobody else may change the image meanwhile.
    HANDLE handle = GetStdHandle(STD_INPUT_HANDLE);
    if (path != nullptr) {
        wchar_t* widePath = NewWidePath(path);
        handle = CreateFileW(OrNothing(widePath), GENERIC_READ, ShareMode(sharing), NULL, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, NULL);
        FreeWidePath(widePath);
    }
    if (handle == NULL) SetLastError(ERROR_INVALID_HANDLE);
    if (handle == NULL || handle == INVALID_HANDLE_VALUE) return false;
    image->file = reinterpret_cast<BlockFile>(handle);
    image->fileOrDisk = GetFileType(handle) == FILE_TYPE_DISK;
    image->identity = IdentityOf(handle);
    image->size = SizeNow(*image);
    // Where a file or a disk stands: a query, which moves nothing.
    IO_STATUS_BLOCK status;
    FILE_POSITION_INFORMATION position;
    bool placed = image->size >= 0 && NtQueryInformationFile(handle, &status, &position, sizeof position,
                                                             FilePositionInformation) >= 0;
    image->start = placed ? static_cast<std::uint64_t>(position.CurrentByteOffset.QuadPart) : 0;
    return true;
}

std::int64_t SizeNow(const ImageFile& image)
{
    HANDLE handle = reinterpret_cast<HANDLE>(image.file);
    LARGE_INTEGER size;
    return GetFileType(handle) == FILE_TYPE_DISK && GetFileSizeEx(handle, &size)
               ? static_cast<std::int64_t>(size.QuadPart) : -1;
}

OutputVerdict OpenOutput(const char* path, bool replace, Sharing sharing, const FileIdentity& image,
                         OutputFile* output)
{
    if (path == nullptr) return TakeStandardOutput(replace, image, output);
    wchar_t* widePath = NewWidePath(path);
    OutputVerdict verdict = OpenOutputAt(widePath, replace, sharing, image, output);
    FreeWidePath(widePath);
    return verdict;
}

bool PathStillLeadsTo(const char* path, const OutputFile& output)
{
    HANDLE probe = QueryPath(path);
    if (probe == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
    }
    bool same = MayBeTheOutput(probe, output);
    CloseHandle(probe);
    return same;
}

bool EmptyOutput(const char* path, const OutputFile& output)
{
    // Nothing has been written yet, so the handle stands at the file's start.
    // It shares no writing, so it empties the file itself; a query-only open
    // of the path, closed at once, is then the first close after the
    // emptying (see files.h).
    if (!SetEndOfFile(reinterpret_cast<HANDLE>(output.file))) return false;
    HANDLE another = QueryPath(path);
    if (another != INVALID_HANDLE_VALUE) CloseHandle(another);
    return true;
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
    HANDLE probe = QueryPath(path);
    if (probe == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? CreatedFileGone : CreatedFileNotRemoved;
    }
    // What is removed is the handle's own file in any case: a volume untold
    // (Wine on a tmpfs) leaves the number to tell whether the path still
    // leads there.
    bool same = MayBeTheOutput(probe, output);
    CloseHandle(probe);
    LARGE_INTEGER size;
    if (!GetFileSizeEx(ours, &size)) return CreatedFileNotRemoved;
    if (!same || size.QuadPart != 0) return CreatedFileChanged;
    // Removed by the handle rather than by the path, as the handle closes.
    return RemoveWhenClosed(ours) ? CreatedFileRemoved : CreatedFileNotRemoved;
}
