// Linked into every test program: before main() the program gets a folder of its own, and HOME,
// TMPDIR and the XDG folders point inside it, so that nothing the test or Qt writes (settings,
// dialog history, caches, locks) lands in the user's own files. A watchdog removes the folder
// however the program ends.
#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Watchdog.h"

namespace {

Watchdog& home() {
    static Watchdog w;
    return w;
}

// Every folder on the way can be passed by other users.
bool othersReach(const std::string& dir) {
    std::string path = dir;
    while (!path.empty()) {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0 || !(st.st_mode & S_IXOTH)) return false;
        const auto slash = path.find_last_of('/');
        if (slash == std::string::npos || slash == 0) break;
        path.erase(slash);
    }
    return true;
}

std::string quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

void finish() {
    home().finish();
}

__attribute__((constructor)) void makeHome() {
    std::vector<std::string> bases;
    if (const char* t = std::getenv("TMPDIR"); t && *t) bases.emplace_back(t);
    bases.emplace_back("/tmp");
    // Some tests play another local user, who must reach the files they are given: a folder they
    // can pass is taken first (a private TMPDIR is not one).
    std::string root, base;
    for (const bool reachableOnly : {true, false}) {
        for (const std::string& b : bases) {
            if (reachableOnly && !othersReach(b)) continue;
            std::string templ = b + "/" + program_invocation_short_name + "-XXXXXX";
            if (::mkdtemp(templ.data())) {
                root = templ;
                base = b;
                break;
            }
        }
        if (!root.empty()) break;
    }
    if (root.empty()) return;  // the program runs in the caller's folders, as it would without us
    ::chmod(root.c_str(), 0711);

    const std::string script = "cat >/dev/null; rm -rf -- " + quoted(root);
    if (!home().start(script.c_str(), false)) {
        ::rmdir(root.c_str());
        return;
    }
    std::atexit(finish);

    const struct {
        const char* var;
        const char* name;
        mode_t mode;
    } folders[] = {{"HOME", "home", 0700},          {"TMPDIR", "tmp", 01777},
                   {"XDG_CONFIG_HOME", "config", 0700}, {"XDG_DATA_HOME", "data", 0700},
                   {"XDG_CACHE_HOME", "cache", 0700},   {"XDG_STATE_HOME", "state", 0700},
                   {"XDG_RUNTIME_DIR", "runtime", 0700}};
    for (const auto& f : folders) {
        const std::string path = root + "/" + f.name;
        if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) continue;
        ::chmod(path.c_str(), f.mode);  // past the umask
        ::setenv(f.var, path.c_str(), 1);
    }
    // Where the tests' own PostgreSQL clusters go when scripts/test names no place: outside this
    // folder, which would be removed under a running server, and where postgres can reach.
    ::setenv("PROTOCOL_TEST_SHARED_TMP", base.c_str(), 0);
}

}  // namespace
