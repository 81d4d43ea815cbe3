// A loop of signals placed into the candidate file's write: no temporary
// file is ever left, and the candidate file is always the old one or the
// new one, whole.
//
//   interrupt_write SCANNER WORKDIR ROUNDS
//
// Each round runs "SCANNER --mersenne-tune M127.txt 1 1000 ''" in WORKDIR
// over an old candidate file, traced (ptrace) from one system call to the
// next.  The marker is the temporary file mersenne_candidates.txt.<pid>.tmp:
// at the first system-call stop that finds it in the directory the count
// starts, and at stop number (round mod span) from there the test notes
// whether the temporary file exists, sends SIGTERM or SIGINT and lets the
// scanner go untraced, so the signal arrives at exactly that state, however
// loaded the machine is.  span is the number of stops from the temporary
// file's creation to the end of an untouched traced run, so the rounds walk
// every system call of the write (creation, write, close, the checks of the
// target, the rename) and those after it, each with both signals.  The
// summary counts the rounds by the state they caught; at least a tenth must
// have caught the temporary file in existence, or the test has not tested
// the write.  Linux only (ptrace's system-call stops).
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>

namespace {

const std::string old_text = "# an earlier run\r\np = 7    # kept\rbyte \377 end";

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_file(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Names in the directory ending in ".tmp".
std::string temporary_files(const std::string& dir)
{
    std::string found;
    if (DIR* d = opendir(dir.c_str())) {
        while (const dirent* entry = readdir(d)) {
            const std::string name = entry->d_name;
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0)
                found += name + " ";
        }
        closedir(d);
    }
    return found;
}

// Starts the scanner in dir; traced, it stops at its exec until the tracer
// lets it go.
pid_t start_scanner(const std::string& scanner, const std::string& dir, bool traced)
{
    const pid_t pid = fork();
    if (pid == 0) {
        if (traced && ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
            _exit(126);
        if (traced) {
            // A sanitizer build's leak check stops the process with ptrace
            // at its exit, which a traced process refuses (it then exits
            // with status 1): no leak check in the traced runs.
            const char* options = std::getenv("ASAN_OPTIONS");
            const std::string all =
                std::string(options != nullptr ? options : "") + ":detect_leaks=0";
            setenv("ASAN_OPTIONS", all.c_str(), 1);
        }
        if (chdir(dir.c_str()) != 0)
            _exit(127);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        signal(SIGINT, SIG_DFL);  // a background job may have inherited SIG_IGN
        signal(SIGTERM, SIG_DFL);
        execl(scanner.c_str(), scanner.c_str(), "--mersenne-tune", "M127.txt", "1", "1000", "",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

// Lets a traced scanner run to its next system-call stop (entry or exit);
// false once it has ended (status then holds how).  Other stops pass their
// signal on.
bool next_system_call_stop(pid_t pid, int& status)
{
    int signal_number = 0;
    for (;;) {
        if (ptrace(PTRACE_SYSCALL, pid, nullptr, signal_number) != 0 ||
            waitpid(pid, &status, 0) != pid)
            return false;
        if (!WIFSTOPPED(status))
            return false;
        if (WSTOPSIG(status) == (SIGTRAP | 0x80))
            return true;
        signal_number = WSTOPSIG(status);
    }
}

// A traced scanner stopped at its exec, set to report system-call stops
// apart from other traps, and to die with the tracer.
// Else a line saying why: a scanner that could not be run (status 127) or
// traced (126).
bool begin_trace(pid_t pid)
{
    int status = 0;
    if (waitpid(pid, &status, 0) == pid && WIFSTOPPED(status) &&
        ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL) == 0)
        return true;
    std::printf("the scanner did not stop at its start (status %d: %s)\n", status,
                WIFEXITED(status) ? "exited" : std::strerror(errno));
    return false;
}

// Runs a traced scanner to its end untouched: the number of system-call
// stops from the first one that finds a temporary file in dir; -1 when none
// does.
int stops_after_creation(pid_t pid, const std::string& dir)
{
    int status = 0;
    int count = -1;
    while (next_system_call_stop(pid, status)) {
        if (count >= 0 || !temporary_files(dir).empty())
            ++count;
    }
    waitpid(pid, &status, 0);
    return count;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: interrupt_write SCANNER WORKDIR ROUNDS\n");
        return 2;
    }
    const std::string scanner = argv[1];
    const std::string dir = argv[2];
    const int rounds = std::atoi(argv[3]);
    const std::string candidates = dir + "/mersenne_candidates.txt";
    write_file(dir + "/M127.txt", "127\n");

    // The new file, from an uninterrupted run.
    write_file(candidates, old_text);
    int status = 0;
    waitpid(start_scanner(scanner, dir, false), &status, 0);
    const std::string new_text = read_file(candidates);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || new_text == old_text) {
        std::printf("FAIL: the uninterrupted run did not write the candidate file\n");
        return 1;
    }

    const pid_t calibration = start_scanner(scanner, dir, true);
    if (!begin_trace(calibration)) {
        std::printf("FAIL: the scanner cannot be traced: %s\n", std::strerror(errno));
        return 1;
    }
    write_file(candidates, old_text);
    const int span = stops_after_creation(calibration, dir);
    if (span < 4) {
        std::printf("FAIL: a traced run made no temporary file (%d stops)\n", span);
        return 1;
    }
    int failures = 0;
    int before = 0, during = 0, after = 0, finished = 0;
    for (int round = 0; round < rounds; ++round) {
        write_file(candidates, old_text);
        const int target = round % span;
        const int signal_number = (round / span) % 2 == 0 ? SIGTERM : SIGINT;
        const pid_t pid = start_scanner(scanner, dir, true);
        if (!begin_trace(pid)) {
            std::printf("FAIL: round %d: the scanner cannot be traced\n", round);
            return 1;
        }
        int count = -1;
        bool signalled = false;
        while (next_system_call_stop(pid, status)) {
            if (count < 0 && temporary_files(dir).empty())
                continue;
            if (++count < target)
                continue;
            const bool temporary_present = !temporary_files(dir).empty();
            const bool renamed = read_file(candidates) != old_text;
            (temporary_present ? during : renamed ? after : before) += 1;
            kill(pid, signal_number);
            ptrace(PTRACE_DETACH, pid, nullptr, 0);
            waitpid(pid, &status, 0);
            signalled = true;
            if (!WIFSIGNALED(status) || WTERMSIG(status) != signal_number) {
                // Ending normally is allowed only once the file was in place.
                if (!(WIFEXITED(status) && WEXITSTATUS(status) == 0 && renamed)) {
                    std::printf("FAIL: round %d: not ended by signal %d (status %d)\n", round,
                                signal_number, status);
                    ++failures;
                }
            }
            break;
        }
        if (!signalled) {
            ++finished;  // the run ended before the stop it was to be signalled at
            waitpid(pid, &status, 0);
        }
        const std::string left = temporary_files(dir);
        if (!left.empty()) {
            std::printf("FAIL: round %d: temporary file left: %s\n", round, left.c_str());
            ++failures;
            std::system(("rm -f " + dir + "/*.tmp").c_str());
        }
        const std::string now = read_file(candidates);
        if (now != old_text && now != new_text) {
            std::printf("FAIL: round %d: the candidate file is neither the old nor the new one\n",
                        round);
            ++failures;
        }
    }
    std::printf(
        "%d rounds over %d system-call stops; signal while the temporary file existed: %d, "
        "before it: %d, after the rename: %d; runs ended before the signal: %d\n",
        rounds, span, during, before, after, finished);
    if (during * 10 < rounds) {
        std::printf("FAIL: too few signals landed while the temporary file existed\n");
        ++failures;
    }
    if (failures > 0) {
        std::printf("%d failure(s)\n", failures);
        return 1;
    }
    std::printf("ok\n");
    return 0;
}
