#include "dn_common/interrupt_cleanup.hpp"

#include <atomic>
#include <utility>

#ifndef _WIN32
#include <signal.h>
#include <unistd.h>
#endif

namespace dn {

#ifdef _WIN32

RemoveOnInterrupt::RemoveOnInterrupt(std::string file_name) : file_name_(std::move(file_name)) {}
RemoveOnInterrupt::~RemoveOnInterrupt() = default;

#else

namespace {

// The names the handler removes; a null pointer is a free slot.
constexpr int slot_count = 4;
std::atomic<const char*> registered_names[slot_count];
static_assert(std::atomic<const char*>::is_always_lock_free,
              "the handler reads the names without locks");

constexpr int cleanup_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};

extern "C" void remove_registered_files(int signal_number)
{
    for (std::atomic<const char*>& slot : registered_names) {
        if (const char* name = slot.load())
            unlink(name);
    }
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    sigaction(signal_number, &default_action, nullptr);
    raise(signal_number);  // delivered, with the default action, once this returns
}

// Installs the handler for each signal whose action is still the default.
void install_handler_once()
{
    static const bool installed = [] {
        for (int signal_number : cleanup_signals) {
            struct sigaction current {};
            if (sigaction(signal_number, nullptr, &current) != 0 ||
                (current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL)
                continue;  // ignored, or handled by someone else: left alone
            struct sigaction action {};
            action.sa_handler = remove_registered_files;
            sigemptyset(&action.sa_mask);
            for (int other : cleanup_signals)
                sigaddset(&action.sa_mask, other);  // one cleanup at a time
            sigaction(signal_number, &action, nullptr);
        }
        return true;
    }();
    (void)installed;
}

}  // namespace

RemoveOnInterrupt::RemoveOnInterrupt(std::string file_name) : file_name_(std::move(file_name))
{
    install_handler_once();
    for (int i = 0; i < slot_count; ++i) {
        const char* expected = nullptr;
        if (registered_names[i].compare_exchange_strong(expected, file_name_.c_str())) {
            slot_ = i;
            return;
        }
    }
}

RemoveOnInterrupt::~RemoveOnInterrupt()
{
    if (slot_ >= 0)
        registered_names[slot_].store(nullptr);
}

#endif

}  // namespace dn
