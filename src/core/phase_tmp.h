/*
 * Prints to stderr the processor time in milliseconds that the whole process used since the
 * previous call, if TPH is set in the environment; TRSS adds memory lines from /proc/self/status.
 */
#pragma once
#include <cstdio>
#include <cstdlib>
#include <ctime>
inline void phase(const char* what) {
    static const bool on = std::getenv("TPH") != nullptr;
    if (!on) return;
    /* Starting at 0 makes the first call report everything used since the process began. */
    static double last = 0;
    timespec c{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &c);
    const double now = double(c.tv_sec) * 1e3 + double(c.tv_nsec) / 1e6;
    std::fprintf(stderr, "PH %s %.4f\n", what, now - last);
    last = now;
    if (std::getenv("TRSS")) {
        if (FILE* f = std::fopen("/proc/self/status", "r")) {
            char line[256];
            while (std::fgets(line, sizeof line, f)) {
                if (line[0] == 'R' && line[1] == 's' && line[2] == 's') std::fputs(line, stderr);
                if (line[0] == 'V' && line[1] == 'm' && (line[2] == 'P' || line[2] == 'H' || line[2] == 'S' || line[2]=='D')) std::fputs(line, stderr);
            }
            std::fclose(f);
        }
    }
}
