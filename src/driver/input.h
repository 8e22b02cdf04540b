// Opening files for reading so that an interrupt always ends the run, even
// while the file is a FIFO nobody writes to or a device that never answers.
#pragma once
#include <cstdio>
#include <sys/stat.h>

// The file at path opened for reading (binary and text alike), or null with
// errno set. Opening never blocks; a read that would block waits with the
// caught signals open, and a signal that arrives is taken at once (the run
// ends through its clean-up). st, when given, receives the file's status.
std::FILE* open_input(const char* path, struct stat* st = nullptr);
