// Where the driver finds the program and the recorder, and the folder its own files go to.
#pragma once

#include <windows.h>

#include <string>

#include "test_files.h"

extern std::string keltoPath;     // kelto.exe as built, a Windows path
extern std::string recorderPath;  // shell_recorder.exe
extern std::string workFolder;    // the driver's files; absolute, no trailing backslash

// Makes workFolder, the folder `name` below the current folder.
bool PrepareWorkFolder(const std::string& name = "e2e_work");

std::string WorkPath(const std::string& name);

// The folder part of a Windows path, without the trailing backslash.
std::string FolderOf(const std::string& path);

bool FileExists(const std::string& path);

// The file's size in bytes; -1 when it does not exist.
long long FileSize(const std::string& path);

// True when no one holds the file open without sharing.
bool FileIsFree(const std::string& path);

// True when the file opens with `access` and no sharing: it exists, this
// user may open it so, and no one else holds it.
bool OpensAlone(const std::string& path, DWORD access);
