#pragma once

#include <sys/types.h>

// A shell in a session of its own that runs the script with its standard input on a pipe only this
// process holds (close-on-exec, so no child of the test keeps it open). The kernel closes the pipe
// however the test ends, so a script that reads to the end of its input acts after the test, even
// after a kill. When results is not null, the shell's descriptor 3 writes to a pipe whose read end
// is given there. False when the shell could not be started.
struct Watchdog {
    int input = -1;    // the write end of the shell's standard input
    int results = -1;  // the read end of the shell's descriptor 3, when asked for
    pid_t pid = -1;

    bool start(const char* script, bool withResults);
    // Closes our ends and waits for the shell to finish its script.
    void finish();
};
