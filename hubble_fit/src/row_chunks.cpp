#include "dn_probes/row_chunks.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <pthread.h>
#endif
#if defined(__x86_64__) || defined(_M_X64)
#include <immintrin.h>
#endif

namespace dn_probes {

namespace {

using ChunkWork = std::function<void(std::size_t)>;

std::atomic<unsigned> chosen_threads{0};

// Threads that wait for a job, then take its chunks one by one, beside the
// thread that gave it, until none is left.  Which thread takes which chunk
// varies from run to run; what a chunk makes does not.  An evaluation
// gives several jobs in a row, each some 0.1 ms long: a thread that ends
// one waits for the next by looking for a while (spin_time) before it
// sleeps, and the giver waits for the last chunk by looking, so that most
// jobs pass between the threads without a system call.
class ChunkPool {
public:
    // job(c) for c = 0..chunks-1 on this thread and up to `helpers` others.
    void run(std::size_t chunks, unsigned helpers, const ChunkWork& job)
    {
        bool wake = false;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            start_threads(helpers);
            job_ = &job;
            chunks_ = chunks;
            helpers_ = std::min(helpers, threads_);
            busy_ = helpers_;
            next_ = 0;
            error_ = nullptr;
            ++generation_;
            wake = sleepers_ != 0;
        }
        if (wake)
            wake_.notify_all();
        take_chunks();
        for (unsigned spins = 0; busy_ != 0; ++spins)
            pause(spins);
        job_ = nullptr;
        if (error_)
            std::rethrow_exception(error_);
    }

private:
    static constexpr std::chrono::microseconds spin_time{50};
    static constexpr std::size_t helper_stack_bytes = 512 << 10;

    // A short wait in a loop that looks for a change: the processor's
    // pause, and from time to time the rest of the time slice.
    static void pause(unsigned spins)
    {
        if (spins % 256 == 255)
            std::this_thread::yield();
#if defined(__x86_64__) || defined(_M_X64)
        _mm_pause();
#endif
    }

    // Called with the mutex held.  A thread the system does not give
    // leaves the job to those there are.
    void start_threads(unsigned helpers)
    {
        while (threads_ < helpers && start_thread())
            ++threads_;
    }

    // A helper that serves until the process ends.  Its work is shallow
    // and allocates nothing (on glibc a thread's first allocation reserves
    // an arena of 64 MB or more of address space), and on POSIX systems
    // its stack is made small: address space, which a limit on it counts
    // whole, rather than the 8 MB a thread takes by default.
    bool start_thread()
    {
#ifdef _WIN32
        try {
            std::thread([this] { enter(this); }).detach();
            return true;
        } catch (const std::system_error&) {
            return false;
        }
#else
        pthread_attr_t attributes;
        if (pthread_attr_init(&attributes) != 0)
            return false;
        pthread_attr_setstacksize(&attributes, helper_stack_bytes);
        pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
        pthread_t thread;
        const bool started = pthread_create(&thread, &attributes, enter, this) == 0;
        pthread_attr_destroy(&attributes);
        return started;
#endif
    }

    void take_chunks()
    {
        for (std::size_t c = next_++; c < chunks_; c = next_++) {
            try {
                (*job_)(c);
            } catch (...) {
                const std::lock_guard<std::mutex> lock(mutex_);
                if (!error_)
                    error_ = std::current_exception();
            }
        }
    }

    // Returns with the mutex held, once a job other than `seen` was given.
    std::unique_lock<std::mutex> next_job(std::uint64_t seen)
    {
        const auto until = std::chrono::steady_clock::now() + spin_time;
        for (unsigned spins = 0; generation_ == seen; ++spins) {
            if (spins % 64 == 63 && std::chrono::steady_clock::now() > until)
                break;
            pause(spins);
        }
        std::unique_lock<std::mutex> lock(mutex_);
        ++sleepers_;
        wake_.wait(lock, [&] { return generation_ != seen; });
        --sleepers_;
        return lock;
    }

    // A new thread's start: it takes the next index and serves.
    static void* enter(void* pool)
    {
        ChunkPool& self = *static_cast<ChunkPool*>(pool);
        std::unique_lock<std::mutex> lock(self.mutex_);
        const unsigned index = self.indices_++;
        lock.unlock();
        self.serve(index);
        return nullptr;
    }

    void serve(unsigned index)
    {
        std::uint64_t seen = 0;
        while (true) {
            std::unique_lock<std::mutex> lock = next_job(seen);
            seen = generation_;
            const bool helps = index < helpers_;
            lock.unlock();
            if (!helps)
                continue;
            take_chunks();
            --busy_;
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    unsigned threads_ = 0;  // started
    unsigned indices_ = 0;  // taken by the threads started
    // The job's fields are written with the mutex held, and read by a
    // helper after it took the mutex for the job's generation.
    std::atomic<std::uint64_t> generation_{0};
    const ChunkWork* job_ = nullptr;
    std::size_t chunks_ = 0;
    unsigned helpers_ = 0;
    unsigned sleepers_ = 0;
    std::atomic<unsigned> busy_{0};
    std::atomic<std::size_t> next_{0};
    std::exception_ptr error_;
};

// One pool for the program, never destroyed: its threads wait until the
// process ends.  One job at a time runs on it (`in_use`).  A child forked
// from the process has none of its threads: it works through its chunks
// alone.
std::atomic<bool> forked{false};

ChunkPool& pool()
{
    static ChunkPool& shared = []() -> ChunkPool& {
#ifndef _WIN32
        pthread_atfork(nullptr, nullptr, [] { forked = true; });
#endif
        return *new ChunkPool;
    }();
    return shared;
}

std::mutex in_use;

}  // namespace

void set_row_threads(unsigned threads) { chosen_threads = threads; }

unsigned row_threads()
{
    const unsigned chosen = chosen_threads;
    if (chosen != 0)
        return chosen;
    static const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return cores;
}

void for_each_chunk(std::size_t rows, const std::function<void(std::size_t, std::size_t)>& work)
{
    const std::size_t chunks = chunk_count(rows);
    const auto chunk = [&](std::size_t c) {
        work(c * rows_per_chunk, std::min(rows, (c + 1) * rows_per_chunk));
    };
    const unsigned threads = static_cast<unsigned>(std::min<std::size_t>(row_threads(), chunks));
    std::unique_lock<std::mutex> lock(in_use, std::defer_lock);
    if (threads <= 1 || forked || !lock.try_lock()) {
        for (std::size_t c = 0; c < chunks; ++c)
            chunk(c);
        return;
    }
    pool().run(chunks, threads - 1, chunk);
}

}  // namespace dn_probes
