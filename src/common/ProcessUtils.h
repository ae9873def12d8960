#pragma once

#include <string>

// Starting other programs. Every text, command lines included, is code page 1251.

// True on the Windows NT family; false elsewhere.
bool IsWinNT();

// Runs the command line hidden and waits for it, collecting standard output and error merged.
// The command line is read like a Windows one: double quotes group, and an unquoted program path
// with blanks is the first blank-separated prefix that names an existing file. A script ending in
// ".bat" or ".cmd" is run by the platform's command interpreter (/bin/sh on Linux); a missing
// script cannot be started, so outputFile is left alone and the result is false. Unless outputFile
// is "0", the captured output, converted from the locale's encoding to code page 1251, replaces
// outputFile (the first 16 MiB of it). True when the program ran and ended with exit code 0.
// timeoutMs (negative: no limit) bounds the run: a program still running then is ended together
// with every process it started (its process group), the result is false and *timedOut (when
// given) true.
bool RunAndCapture(const std::string &commandLine, const std::string &outputFile,
                   int timeoutMs = -1, bool *timedOut = nullptr);

// Starts the command line without waiting and without a console; true if it was started. For
// both this and RunAndCapture, a program named without a folder is looked for beside the
// application, then on the search path, never in the current folder.
bool StartProcess(const std::string &commandLine);
