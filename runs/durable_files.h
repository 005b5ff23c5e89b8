// A run's own files and folders put on disk one by one, rather than the whole file system they
// share with other programs.
#pragma once

#include <string>

// Puts the data of the file `path` on disk (a link there is not followed). 0, or the error
// number.
int syncFileData(const std::string& path);

// Puts the entries of `folder` (the names made or replaced in it) on disk. 0, or the error
// number.
int syncFolderEntries(const std::string& folder);
