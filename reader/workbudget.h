// SPDX-License-Identifier: GPL-3.0-or-later
// The work one reading may do, counted in steps rather than seconds, so that the same text gets the same answer
// on every run and every machine. Not for use outside reader/.
#pragma once

#include <cstdint>

// Thrown when a reading would pass its budget; ReadColors answers TooComplex.
struct TTooComplex {};

class TWorkBudget {
public:
    explicit TWorkBudget(std::uint64_t steps) : steps_(steps), left_(steps) {}
    ~TWorkBudget() { LastSpent = steps_ - left_; }
    TWorkBudget(const TWorkBudget&) = delete;
    TWorkBudget& operator=(const TWorkBudget&) = delete;

    // The steps the last budget ended on this thread had spent: what the last reading cost, for the tests and the
    // bench to see (a refused reading stops where the budget ran out).
    static inline thread_local std::uint64_t LastSpent = 0;

    // Spends n steps; throws TTooComplex when they are not there.
    void Spend(std::uint64_t n)
    {
        if (n > left_)
            throw TTooComplex{};
        left_ -= n;
    }
    std::uint64_t Left() const { return left_; }

private:
    std::uint64_t steps_;
    std::uint64_t left_;
};
