#pragma once

#include <cstdint>
#include <string>
#include <vector>

// File helpers shared by both programs. Every text, file names included, is code page 1251.

// Size in bytes; -1 when the file does not exist.
int64_t FileSizeOf(const std::string &fileName);

// The whole file, byte for byte. A missing file raises Exception with the message
// "Файл " + fileName + " не найден."; an unreadable one EFOpenError.
std::string ReadTextFile(const std::string &fileName);
// The same for a file that is trusted only up to maxBytes: a larger one raises Exception with the
// message "Файл " + fileName + " больше " + maxBytes + " байт.", and at most maxBytes are read.
std::string ReadTextFile(const std::string &fileName, int64_t maxBytes);

// append false: creates or truncates the file (EFCreateError on failure).
// append true: appends to an existing file (EFOpenError when it is missing).
void WriteTextFile(const std::string &fileName, const std::string &text, bool append = false);

// Files (no folders) of the directory whose names match the mask ("*" and "?", letter case
// ignored), as directory + name (directory must end with the separator), sorted case-insensitively
// the way the reference platform lists them, so update packages install in a stable order.
std::vector<std::string> FindFiles(const std::string &directory, const std::string &mask);

// Deletes the directory with everything below it, read-only entries included; true when the
// directory itself was removed. Symbolic links are removed as links and never followed.
bool DeleteDirectory(const std::string &directory);
