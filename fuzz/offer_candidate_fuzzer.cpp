// offer_candidate on arbitrary sequences of records, NaN scores included.
//
// After every offer the list must be exactly what the stated procedure
// leaves (insert while there is room, else replace slot 14 only for a
// strictly greater score, then the exchange sort), count must stay within
// 1..15, a list of scores without NaN must be in descending order, and the
// anchor's record (slot 0 at the start) may leave only from slot 14 of a full
// list, for a strictly better record.  The same records cut into chunks,
// each chunk's records passed through the sweep's ChunkFilter (with a floor
// from a subset of the records) and the kept ones offered in order, must
// leave the same list.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "fuzz_support.hpp"
#include "scanner/scan.hpp"
#include "scanner/sweep_plan.hpp"

namespace {

constexpr std::int64_t anchor_mark = -1;  // p of the anchor's record; offered records have p >= 0

struct ModelList {
    std::array<scanner::Candidate, 15> slots{};
    int count = 0;
};

// The procedure as stated, step by step.
void model_offer(ModelList& list, const scanner::Candidate& record)
{
    if (list.count < 15) {
        list.slots[static_cast<std::size_t>(list.count)] = record;
        list.count = list.count + 1;
    } else if (record.score > list.slots[14].score) {
        list.slots[14] = record;
    } else {
        return;
    }
    for (int i = 0; i <= list.count - 2; ++i) {
        for (int j = i + 1; j <= list.count - 1; ++j) {
            if (list.slots[static_cast<std::size_t>(j)].score >
                list.slots[static_cast<std::size_t>(i)].score) {
                std::swap(list.slots[static_cast<std::size_t>(i)],
                          list.slots[static_cast<std::size_t>(j)]);
            }
        }
    }
}

int slot_of_anchor(const scanner::CandidateList& list)
{
    for (int i = 0; i < list.count; ++i) {
        if (list.slots[static_cast<std::size_t>(i)].p == anchor_mark)
            return i;
    }
    return -1;
}

// Scores from a small set make ties common; others are arbitrary doubles.
double consume_score(FuzzedDataProvider& input)
{
    static constexpr double common[] = {0.5, 0.75, 1.0, 1.2, 1.2, 0.0, -0.0};
    const std::uint8_t choice = input.ConsumeIntegral<std::uint8_t>();
    if (choice < 112)
        return common[choice % 7];
    return fuzz::consume_double(input);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    scanner::CandidateList list;
    const scanner::Candidate anchor{fuzz::consume_double(input), consume_score(input),
                                    fuzz::consume_double(input), anchor_mark};
    list.slots[0] = anchor;
    list.count = 1;
    ModelList model;
    model.slots[0] = anchor;
    model.count = 1;

    std::int64_t sequence = 0;
    std::vector<scanner::Candidate> offered;
    std::vector<std::size_t> chunk_ends;
    scanner::ScoreFloor seed;
    seed.add(anchor.score);
    while (input.remaining_bytes() > 0) {
        const scanner::Candidate record{static_cast<double>(sequence), consume_score(input),
                                        fuzz::consume_double(input), sequence};
        ++sequence;
        const int count_before = list.count;
        const int anchor_before = slot_of_anchor(list);
        const double lowest_before = list.slots[14].score;
        const scanner::CandidateList before = list;

        scanner::offer_candidate(list, record);
        model_offer(model, record);
        offered.push_back(record);
        const std::uint8_t cut = input.ConsumeIntegral<std::uint8_t>();
        if (cut < 16)
            chunk_ends.push_back(offered.size());
        if (cut % 3 == 0)
            seed.add(record.score);

        FUZZ_CHECK(list.count >= 1 && list.count <= 15, "count %d", list.count);
        FUZZ_CHECK(list.count == (count_before < 15 ? count_before + 1 : 15), "count %d after %d",
                   list.count, count_before);
        FUZZ_CHECK(
            list.count == model.count &&
                std::memcmp(list.slots.data(), model.slots.data(),
                            sizeof(scanner::Candidate) * static_cast<std::size_t>(list.count)) == 0,
            "record %lld: the list is not what the exchange sort leaves",
            static_cast<long long>(record.p));

        if (count_before == 15 && !(record.score > lowest_before)) {
            FUZZ_CHECK(std::memcmp(&before.slots, &list.slots, sizeof list.slots) == 0,
                       "a dropped record changed the list");
        }

        bool has_nan = false;
        for (int i = 0; i < list.count; ++i)
            has_nan = has_nan || std::isnan(list.slots[static_cast<std::size_t>(i)].score);
        if (!has_nan) {
            for (int i = 1; i < list.count; ++i) {
                FUZZ_CHECK(!(list.slots[static_cast<std::size_t>(i)].score >
                             list.slots[static_cast<std::size_t>(i - 1)].score),
                           "slots %d and %d out of order", i - 1, i);
            }
        }

        const int anchor_after = slot_of_anchor(list);
        if (anchor_before >= 0 && anchor_after < 0) {
            FUZZ_CHECK(count_before == 15 && anchor_before == 14 && record.score > lowest_before,
                       "the anchor left from slot %d of %d for score %.17g", anchor_before,
                       count_before, record.score);
        }
    }

    chunk_ends.push_back(offered.size());
    scanner::CandidateList chunked;
    chunked.slots[0] = anchor;
    chunked.count = 1;
    std::size_t begin = 0;
    for (const std::size_t end : chunk_ends) {
        scanner::ChunkFilter filter(seed.floor());
        for (std::size_t i = begin; i < end; ++i) {
            if (filter.keeps(offered[i].score))
                scanner::offer_candidate(chunked, offered[i]);
        }
        begin = std::max(begin, end);
    }
    FUZZ_CHECK(chunked.count == list.count &&
                   std::memcmp(chunked.slots.data(), list.slots.data(), sizeof list.slots) == 0,
               "the chunks' kept records leave another list");
    return 0;
}
