// Preloaded into a program, it takes the place of QApplication's constructor: it prints the time
// zone that main() set before making the application object, and ends the program there.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

class QApplication {
public:
    QApplication(int& argc, char** argv, int flags);
};

QApplication::QApplication(int&, char**, int) {
    const char* tz = std::getenv("TZ");
    std::printf("TZ=%s\n", tz ? tz : "<unset>");
    std::fflush(stdout);
    _exit(0);
}
