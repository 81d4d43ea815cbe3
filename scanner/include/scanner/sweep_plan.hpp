// The pieces of the sweep that let it run in chunks, on several threads,
// with the list of one serial sweep:
//
// - which grid indices lie on the anchor's D index, found by bisection on
//   the grid's omega instead of testing every point;
// - a lower bound on the lowest score the finished list will hold, below
//   which a record can be left out of the list's offers without changing it.
//
// Why the bound is safe.  Once the list is full, a record that is not
// greater than slot 14 is dropped; the scores the list holds are always the
// 15 - K greatest seen (K the NaN records, which enter only while the list
// has room, in its first 14 offers, and never move).  Let T be the lowest
// non-NaN score of the finished full list.  A record scoring below T is
// either dropped or evicted later, and while it is in the list it only
// stands below every record scoring T or more: its entry turns only runs of
// scores below its own, and an eviction removes it or another such record.
// So leaving out any records below T after the first 14 offers leaves the
// records scoring T or more, and the NaN slots, exactly where the full
// sequence of offers leaves them, and at the end no record below T is left
// in either.  The 15th greatest non-NaN score of any set of the sweep's
// records (the anchor's among them) is at most T: a record below it can be
// left out; so can one below the greater of two such bounds, but not one
// below the 15th score of two sets taken together, which may hold a record
// twice.  (When a NaN record takes slot 14 in the 14th offer, every later
// offer is dropped anyway.)
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <vector>

namespace scanner {

// Grid indices begin, begin + 1, ..., end - 1.
struct IndexRange {
    std::int32_t begin = 0;
    std::int32_t end = 0;
};

// The points j of the grid omega_j = (j / (n - 1)) * (w + w) + (anchor_omega
// - w), j in [0, n), that the sweep examines: omega_j > 0 and
// lattice_d_index(floor(omega_j)) == d_index.  omega_j never decreases with
// j (each operation of its formula is monotone), so the points on one
// integer stretch [m, m + 1) form one range, whose ends are found by
// bisection with the grid's own formula: the ranges hold exactly the points
// a test of every point keeps.  Ascending and disjoint.  `arithmetic` is
// false, and the one range is the whole grid (every point to be tested),
// when the grid is not finite or reaches 2^52 in magnitude.
struct IndexPlan {
    std::vector<IndexRange> ranges;
    bool arithmetic = true;
};
IndexPlan plan_index_ranges(double anchor_omega, double w, std::int32_t n, std::int32_t d_index);

// The greatest 15 non-NaN scores offered to it; floor() is the 15th of them,
// or -infinity while there are fewer.  A record whose score is below the
// floor of a set of the sweep's records cannot change the list (see above).
class ScoreFloor {
public:
    void add(double score);
    double floor() const
    {
        return count_ < size ? -std::numeric_limits<double>::infinity() : greatest_[size - 1];
    }

private:
    static constexpr int size = 15;
    std::array<double, size> greatest_{};  // descending
    int count_ = 0;
};

// Which records of one chunk of the sweep can change the list: its first 14
// offers (the list's first 14 offers decide where NaN records stand), and
// those whose score is not below the greater of `seed_floor`, the floor of
// records outside the chunk or among its own, and the floor of the chunk's
// records before it (NaN is below every floor).
class ChunkFilter {
public:
    explicit ChunkFilter(double seed_floor) : seed_floor_(seed_floor) {}

    // Counts the offer of a record with this score; true when it is kept.
    bool keeps(double score)
    {
        const bool kept = offered_ < always_kept || score >= std::max(seed_floor_, own_.floor());
        ++offered_;
        own_.add(score);
        return kept;
    }

private:
    static constexpr int always_kept = 14;
    double seed_floor_;
    ScoreFloor own_;
    int offered_ = 0;
};

}  // namespace scanner
