// A large table's rows on every core, with results that do not depend on
// how many threads there are: the rows are cut into chunks of
// rows_per_chunk (a fixed number, the same on every machine), each chunk's
// results go to a place of its own, and whatever the chunks add up is
// added by the caller in chunk order.  A table of one chunk is worked
// through in one call on the calling thread.
//
// The threads are started when a call first needs them and wait between
// calls.  While one call runs on them, a call from another thread (a batch
// of chi^2 evaluations, say) works through its own chunks on its own
// thread: the same results, in their time; so does a process forked from
// one that has them.
#pragma once

#include <cstddef>
#include <functional>

namespace dn_probes {

inline constexpr std::size_t rows_per_chunk = 8192;

// The chunks of `rows` rows: ceil(rows / rows_per_chunk).
inline std::size_t chunk_count(std::size_t rows)
{
    return (rows + rows_per_chunk - 1) / rows_per_chunk;
}

// work(begin, end) for the rows [begin, end) of every chunk of `rows` rows,
// on up to row_threads() threads, the caller's among them; returns once
// every chunk is done.  An exception thrown by a chunk's work is rethrown
// here (the first thrown), after the others have ended.
void for_each_chunk(std::size_t rows, const std::function<void(std::size_t, std::size_t)>& work);

// The threads for_each_chunk uses from the next call on: `threads`, or with
// 0 (the default) the machine's cores.
void set_row_threads(unsigned threads);
unsigned row_threads();

}  // namespace dn_probes
