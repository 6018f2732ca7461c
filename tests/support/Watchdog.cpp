#include "Watchdog.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <initializer_list>

bool Watchdog::start(const char* script, bool withResults) {
    int in[2];
    int out[2] = {-1, -1};
    if (::pipe2(in, O_CLOEXEC) != 0) return false;
    if (withResults && ::pipe2(out, O_CLOEXEC) != 0) {
        ::close(in[0]);
        ::close(in[1]);
        return false;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        for (int fd : {in[0], in[1], out[0], out[1]})
            if (fd >= 0) ::close(fd);
        return false;
    }
    if (child == 0) {
        // Only async-signal-safe calls until exec.
        ::setsid();
        ::dup2(in[0], 0);
        if (withResults) ::dup2(out[1], 3);
        // dup2 onto itself (a test started with its standard input closed got the pipe as 0)
        // keeps close-on-exec: the shell would then read an end of input at once.
        ::fcntl(0, F_SETFD, 0);
        if (withResults) ::fcntl(3, F_SETFD, 0);
        const int nul = ::open("/dev/null", O_RDWR);
        if (nul >= 0) {
            ::dup2(nul, 1);
            ::dup2(nul, 2);
        }
        const char* argv[] = {"/bin/sh", "-c", script, nullptr};
        ::execv("/bin/sh", const_cast<char* const*>(argv));
        ::_exit(127);
    }
    ::close(in[0]);
    if (withResults) ::close(out[1]);
    input = in[1];
    results = out[0];
    pid = child;
    return true;
}

void Watchdog::finish() {
    if (input >= 0) ::close(input);
    if (results >= 0) ::close(results);
    input = results = -1;
    if (pid > 0) ::waitpid(pid, nullptr, 0);
    pid = -1;
}
