#pragma once

// The peak resident memory of a process so far, in KiB, from its status file under /proc; 0
// where it cannot be read.

#include <cstdio>
#include <cstdlib>
#include <cstring>

inline long PeakKibFrom(const char* statusPath)
{
    FILE* status = std::fopen(statusPath, "r");
    if (!status) return 0;
    char line[256];
    long kib = 0;
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, "VmHWM:", 6) == 0) kib = std::strtol(line + 6, nullptr, 10);
    std::fclose(status);
    return kib;
}
