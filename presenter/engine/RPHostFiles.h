// Small readers of host files for the program's own configuration files (the
// installation's ini file, the updater's allow-list).
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <string>

// Opens a regular file for reading (closed on exec); with noFollow a link in
// its last name is refused. -1 when it cannot be opened or is no regular
// file; info describes the opened file.
int OpenRegularFile(const std::string& hostPath, bool noFollow, struct stat& info);
// Reads size bytes from the start of an open file into text; false on a
// read error or a file that ends sooner.
bool ReadOpenFile(int fd, size_t size, std::string& text);
