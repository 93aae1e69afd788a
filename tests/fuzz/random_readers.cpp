// SPDX-License-Identifier: GPL-3.0-or-later
// The readers' checks run over seeded variations of the corpus in tests/fuzz/corpus, so they run in every
// build, with g++ as with clang. Given files (inputs libFuzzer saved, or a saved failure), it runs those instead.
//   TINTARO_SEED=n     the seed (printed at start and with a failure)
//   TINTARO_INPUTS=n   how many variations
#include "readers.h"
#include "seededrandom.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Runs RunReaders over inputs and stops at the first one that breaks a rule. With arguments, main
// checks just those files. Without them it checks each corpus entry as it stands, then feeds the
// entries and the dictionary's words to TMutator, which makes one changed input per round. The
// random draws go through one state that starts at the seed, so a failure is named by its seed and
// input number, and fail also saves its bytes. The exit status is 0 when the inputs pass, 1 for a
// broken rule and 2 for a file that cannot be opened.
constexpr std::uint64_t DefaultSeed = 0x7157A21;
constexpr unsigned long DefaultInputs = 50000;
// Applied once, after all the changes to an input, so a string may be longer than this while it is
// being mutated.
constexpr std::size_t MaxLength = 8192;

bool readFile(const std::filesystem::path& path, std::string& contents)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    contents.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return true;
}

// The quoted words of a libFuzzer dictionary, with its \xHH and \" escapes.
std::vector<std::string> dictionaryWords(const std::string& text)
{
    std::vector<std::string> words;
    std::size_t lineStart = 0;
    while (lineStart < text.size()) {
        std::size_t lineEnd = text.find('\n', lineStart);
        // A last line without a line break ends at the end of the text; lineStart then becomes
        // size() + 1 and the loop stops.
        if (lineEnd == std::string::npos)
            lineEnd = text.size();
        const std::string line = text.substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 1;
        const std::size_t open = line.find('"');
        // The word begins at the first quote, so a name before it, as in tag="<body", is skipped.
        if (line.starts_with('#') || open == std::string::npos)
            continue;
        std::string word;
        for (std::size_t i = open + 1; i < line.size() && line[i] != '"'; ++i) {
            // Both digits must lie within the line. For \x3C the two characters after the x give
            // 0x3C, '<'; i then moves to the last digit and the loop's own step passes it.
            if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == 'x' && i + 3 < line.size()) {
                word += static_cast<char>(std::stoi(line.substr(i + 2, 2), nullptr, 16));
                i += 3;
            } else if (line[i] == '\\' && i + 1 < line.size()) {
                // Taking the next character here, before the loop condition sees it, is what keeps
                // \" from ending the word.
                word += line[++i];
            } else {
                word += line[i];
            }
        }
        words.push_back(word);
    }
    return words;
}

// Keeps references to the corpus and the words, not copies, so both vectors must outlive the
// mutator. Adding, removing or reordering draws changes what an earlier seed produces.
class TMutator {
public:
    TMutator(std::uint64_t seed, const std::vector<std::string>& corpus, const std::vector<std::string>& words)
        : state_(seed), corpus_(corpus), words_(words)
    {}

    std::string next()
    {
        // One input in eight starts empty, the others from a corpus entry; with no corpus all
        // start empty. One to eight changes follow.
        std::string s = corpus_.empty() || below(8) == 0 ? std::string() : corpus_[below(corpus_.size())];
        for (std::size_t n = 1 + below(8); n > 0; --n)
            mutate(s);
        if (s.size() > MaxLength)
            s.resize(MaxLength);
        return s;
    }

private:
    // Gives 0 to n - 1. For n == 0 it gives 0 without a division, so a caller that indexes with
    // the result must rule out an empty container first.
    std::size_t below(std::size_t n) { return n == 0 ? 0 : std::size_t(NextRandom(state_) % n); }
    // Includes the end of the string, which insert, erase and substr accept but which is no index
    // of a character.
    std::size_t place(const std::string& s) { return below(s.size() + 1); }

    void mutate(std::string& s)
    {
        switch (below(8)) {
        case 0: // a word of the dictionary
            if (!words_.empty())
                s.insert(place(s), words_[below(words_.size())]);
            break;
        case 1: // one byte, any value
            if (!s.empty())
                s[below(s.size())] = static_cast<char>(NextRandom(state_));
            break;
        case 2: { // a span taken out
            const std::size_t at = place(s);
            // Takes out 0 to 64 bytes. With 10 bytes and at = 7, the bound is min(3, 64) + 1 = 4,
            // so 0 to 3 go.
            s.erase(at, below(std::min<std::size_t>(s.size() - at, 64) + 1));
            break;
        }
        case 3: { // a span repeated
            const std::size_t at = place(s);
            const std::string span = s.substr(at, below(64));
            s.insert(place(s), span);
            break;
        }
        case 4: // a span of another entry
            if (!corpus_.empty()) {
                const std::string& other = corpus_[below(corpus_.size())];
                const std::size_t at = place(other);
                s.insert(place(s), other.substr(at, below(256)));
            }
            break;
        case 5: // a span in the other case
            // The bit 0x20 is all that separates the cases in ASCII: 'a' is 0x61, 'A' is 0x41.
            for (std::size_t at = place(s), n = below(16); at < s.size() && n > 0; ++at, --n)
                if ((s[at] >= 'a' && s[at] <= 'z') || (s[at] >= 'A' && s[at] <= 'Z'))
                    s[at] = static_cast<char>(s[at] ^ 0x20);
            break;
        case 6: { // a word said again after a space, as in a repeated attribute
            // In <body text=red>, a position inside text=red gives start 6 and end 14, and the
            // result is <body text=red text=red>. A position on an edge character repeats the word
            // that ends just before it. An empty string becomes a single space.
            const std::size_t at = below(s.size());
            const auto edge = [](char c) { return c == ' ' || c == '\n' || c == '<' || c == '>'; };
            std::size_t start = at, end = at;
            while (start > 0 && !edge(s[start - 1]))
                --start;
            while (end < s.size() && !edge(s[end]))
                ++end;
            std::string word = " "; // appended, not " " + ...: g++ 12 warns falsely about overlap there
            word.append(s, start, end - start);
            s.insert(end, word);
            break;
        }
        default: // a printable character
            s.insert(place(s), 1, static_cast<char>(' ' + below(95)));
            break;
        }
    }

    std::uint64_t state_;
    const std::vector<std::string>& corpus_;
    const std::vector<std::string>& words_;
};

int fail(const std::string& input, const std::string& problem, const std::string& origin)
{
    const std::string saved = "readers-failure.txt";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the message names it. An earlier failure's file is overwritten.
    std::ofstream(saved, std::ios::binary) << input;
    std::fprintf(stderr, "FAIL (%s): %s\ninput (%zu bytes), saved as %s for a replay:", origin.c_str(), problem.c_str(), input.size(),
                 saved.c_str());
    // The bytes go through unsigned char, otherwise one above 0x7F could be sign-extended and
    // print as eight digits. At most 2048 are shown; the file has them all.
    for (unsigned char b : input.substr(0, 2048))
        std::fprintf(stderr, " %02x", b);
    std::fprintf(stderr, "\n");
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1) {
        for (int i = 1; i < argc; ++i) {
            std::string input;
            if (!readFile(argv[i], input)) {
                std::fprintf(stderr, "cannot read %s\n", argv[i]);
                return 2;
            }
            if (const std::string problem = RunReaders(reinterpret_cast<const std::uint8_t*>(input.data()), input.size(), true);
                !problem.empty())
                return fail(input, problem, argv[i]);
        }
        std::printf("%d inputs passed\n", argc - 1);
        return 0;
    }

    std::vector<std::string> corpus;
    std::vector<std::filesystem::path> entries;
    for (const auto& entry : std::filesystem::directory_iterator(TINTARO_FUZZ_CORPUS))
        entries.push_back(entry.path());
    // Directory order is the file system's; sorted, the same seed gives the same inputs everywhere.
    std::sort(entries.begin(), entries.end());
    for (const auto& path : entries) {
        std::string text;
        if (!readFile(path, text)) {
            std::fprintf(stderr, "cannot read %s\n", path.c_str());
            return 2;
        }
        // Entries are checked unchanged first, so a failure here is reported by path and needs no
        // seed.
        if (const std::string problem = RunReaders(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), true); !problem.empty())
            return fail(text, problem, path.string());
        corpus.push_back(std::move(text));
    }
    std::string dictionary;
    if (!readFile(TINTARO_FUZZ_DICTIONARY, dictionary)) {
        std::fprintf(stderr, "cannot read %s\n", TINTARO_FUZZ_DICTIONARY);
        return 2;
    }
    const std::vector<std::string> words = dictionaryWords(dictionary);

    const std::uint64_t seed = EnvNumber("TINTARO_SEED", DefaultSeed);
    const unsigned long inputs = static_cast<unsigned long>(EnvNumber("TINTARO_INPUTS", DefaultInputs));
    std::printf("seed %llu, %zu corpus entries, %lu inputs (TINTARO_SEED, TINTARO_INPUTS)\n", static_cast<unsigned long long>(seed),
                corpus.size(), inputs);
    TMutator mutator(seed, corpus, words);
    for (unsigned long n = 0; n < inputs; ++n) {
        // Input n depends on all the draws before it: to reach it again by seed, TINTARO_INPUTS
        // must be greater than n.
        const std::string input = mutator.next();
        // The megabyte-sized checks cost a few milliseconds; one input in 512 keeps them honest.
        if (const std::string problem = RunReaders(reinterpret_cast<const std::uint8_t*>(input.data()), input.size(), n % 512 == 0);
            !problem.empty())
            return fail(input, problem, "seed " + std::to_string(seed) + ", input " + std::to_string(n));
    }
    std::printf("%lu inputs passed\n", inputs);
    return 0;
}
