// The copy benchmark's yardstick: the plainest program that does the same
// work, to show the machine's copy limit. plain_copy IMAGE VIDEO finds the
// first 2048-byte block that begins with 00 00 01 BA, reading block by
// block, then copies from it to the image's end in pieces of 1 MiB. No
// stops, no progress, no checks but the opens; the output must exist.
#include <cstdio>
#include <cstring>
#include <vector>

#ifdef _WIN32
#include <windows.h>
typedef HANDLE File;
static File OpenImage(const char* path)
{
    return CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
}
static File OpenVideo(const char* path)
{
    return CreateFileA(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
}
static bool Opened(File f) { return f != INVALID_HANDLE_VALUE; }
static size_t Read(File f, unsigned char* to, size_t n)
{
    size_t got = 0;
    DWORD piece = 0;
    while (got < n && ReadFile(f, to + got, static_cast<DWORD>(n - got), &piece, NULL) && piece > 0) got += piece;
    return got;
}
static void Write(File f, const unsigned char* from, size_t n)
{
    DWORD put = 0;
    WriteFile(f, from, static_cast<DWORD>(n), &put, NULL);
}
#else
#include <fcntl.h>
#include <unistd.h>
typedef int File;
static File OpenImage(const char* path) { return open(path, O_RDONLY); }
static File OpenVideo(const char* path) { return open(path, O_WRONLY | O_CREAT | O_TRUNC, 0666); }
static bool Opened(File f) { return f >= 0; }
static size_t Read(File f, unsigned char* to, size_t n)
{
    size_t got = 0;
    ssize_t piece = 0;
    while (got < n && (piece = read(f, to + got, n - got)) > 0) got += static_cast<size_t>(piece);
    return got;
}
static void Write(File f, const unsigned char* from, size_t n)
{
    ssize_t put = write(f, from, n);
    (void)put;
}
#endif

int main(int argc, char** argv)
{
    if (argc != 3) return 2;
    File image = OpenImage(argv[1]);
    File video = OpenVideo(argv[2]);
    if (!Opened(image) || !Opened(video)) return 3;
    const size_t BLOCK = 2048, PIECE = 1 << 20;
    const unsigned char START_CODE[4] = {0x00, 0x00, 0x01, 0xBA};
    std::vector<unsigned char> buffer(PIECE);
    size_t got = 0;
    do {
        got = Read(image, buffer.data(), BLOCK);
    } while (got == BLOCK && std::memcmp(buffer.data(), START_CODE, 4) != 0);
    if (got < 4 || std::memcmp(buffer.data(), START_CODE, 4) != 0) return 1;
    Write(video, buffer.data(), got);
    if (got < BLOCK) return 0;
    while ((got = Read(image, buffer.data(), PIECE)) > 0) Write(video, buffer.data(), got);
    return 0;
}
