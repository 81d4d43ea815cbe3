// A loop of signals timed into the candidate file's write: no temporary file
// is ever left, and the candidate file is always the old one or the new one,
// whole.
//
//   interrupt_write SCANNER WORKDIR ROUNDS
//
// Each round runs "SCANNER --mersenne-tune M127.txt 1 1000 ''" in WORKDIR over
// an old candidate file.  inotify reports the moment the temporary file
// mersenne_candidates.txt.<pid>.tmp is created; after a delay that grows
// from round to round (0 to about 200 microseconds) the scanner is stopped
// (SIGSTOP) where it is, the test notes whether the temporary file exists at
// that instant, sends SIGTERM or SIGINT (alternately) and lets the scanner
// go on (SIGCONT), so the signal arrives exactly at the noted state.  The
// summary counts the rounds by that state; at least a tenth must have caught
// the temporary file in existence, or the test has not tested the write.
// Linux only (inotify).
#include <sys/inotify.h>
#include <sys/wait.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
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

pid_t start_scanner(const std::string& scanner, const std::string& dir)
{
    const pid_t pid = fork();
    if (pid == 0) {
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

// Waits for the creation of a "*.tmp" file; false after the timeout.
bool wait_for_temporary(int watch_fd, int timeout_ms)
{
    alignas(inotify_event) char buffer[4096];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{watch_fd, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0)
            continue;
        const ssize_t got = read(watch_fd, buffer, sizeof buffer);
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            const std::string name = event->len > 0 ? event->name : "";
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0)
                return true;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    return false;
}

void spin_microseconds(int us)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(us);
    while (std::chrono::steady_clock::now() < until) {
    }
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
    waitpid(start_scanner(scanner, dir), &status, 0);
    const std::string new_text = read_file(candidates);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || new_text == old_text) {
        std::printf("FAIL: the uninterrupted run did not write the candidate file\n");
        return 1;
    }

    const int watch_fd = inotify_init1(IN_NONBLOCK);
    if (watch_fd < 0 || inotify_add_watch(watch_fd, dir.c_str(), IN_CREATE) < 0) {
        std::printf("FAIL: inotify: %s\n", std::strerror(errno));
        return 1;
    }
    int failures = 0;
    int before = 0, during = 0, after = 0, finished = 0;
    for (int round = 0; round < rounds; ++round) {
        write_file(candidates, old_text);
        char drain[4096];
        while (read(watch_fd, drain, sizeof drain) > 0) {
        }
        const int signal_number = round % 2 == 0 ? SIGTERM : SIGINT;
        const pid_t pid = start_scanner(scanner, dir);
        const bool created = wait_for_temporary(watch_fd, 5000);
        spin_microseconds((round * 7) % 200);
        kill(pid, SIGSTOP);
        int stop_status = 0;
        const pid_t stopped = waitpid(pid, &stop_status, WUNTRACED);
        const bool still_running = stopped == pid && WIFSTOPPED(stop_status);
        if (still_running) {
            const bool temporary_present = !temporary_files(dir).empty();
            const bool renamed = read_file(candidates) != old_text;
            (temporary_present ? during : renamed ? after : before) += 1;
            kill(pid, signal_number);
            kill(pid, SIGCONT);
            waitpid(pid, &status, 0);
            if (!WIFSIGNALED(status) || WTERMSIG(status) != signal_number) {
                // Ending normally is allowed only once the file was in place.
                if (!(WIFEXITED(status) && WEXITSTATUS(status) == 0 && renamed)) {
                    std::printf("FAIL: round %d: not ended by signal %d (status %d)\n", round,
                                signal_number, status);
                    ++failures;
                }
            }
        } else {
            ++finished;  // the run ended before it could be stopped
            status = stop_status;
        }
        if (!created)
            std::printf("note: round %d saw no temporary file created\n", round);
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
        "%d rounds; signal while the temporary file existed: %d, before it: %d, after the "
        "rename: %d; runs ended before the signal: %d\n",
        rounds, during, before, after, finished);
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
