// SPDX-License-Identifier: GPL-3.0-or-later
// The work one reading may do, counted in steps rather than seconds, so that the same text gets the same answer
// on every run and every machine. Not for use outside reader/.
#pragma once

#include <cstddef>
#include <cstdint>

// Thrown when a reading would pass its budget; ReadColors answers TooComplex.
struct TTooComplex {};

class TWorkBudget {
public:
    // maxCssTokens: the tokens one style sheet, style attribute or value may have in this reading.
    explicit TWorkBudget(std::uint64_t steps, std::size_t maxCssTokens = std::size_t(-1))
        : steps_(steps), left_(steps), maxCssTokens_(maxCssTokens)
    {}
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
    std::size_t MaxCssTokens() const { return maxCssTokens_; }

private:
    std::uint64_t steps_;
    std::uint64_t left_;
    std::size_t maxCssTokens_;
};
