// The dictionary's share of one dictation, for dictionaries and transcripts of growing
// size: the three term lists a dictation builds (vocabulary prompt, post-processing,
// rewrite prompt) and the post-processing of the transcript with fuzzy correction on.
// Terms are made-up words of 3 to 14 letters, one in ten of two words, one in twenty a
// case-only repeat of an earlier one. A transcript of n words holds, in every twenty,
// two near misses of a term (one letter changed after the first two), one term in lower
// case and made-up words of 2 to 9 letters; with no word count it is the 5-word
// "please deploy the kubernetess cluster". Prints the median of a few runs per row (one
// run when a run takes seconds) and, for a long transcript, how many words changed and a
// hash of the result, so two builds can be seen to give the same text.
//
//     build/release/bench/dictionary/bench_dictionary [terms[xwords]…]
//     (default 2000 20000 200000 200000x1000 200000x20000 2000x60000)
#include "base/log/log.hpp"
#include "core/dictionary/correction_terms.hpp"
#include "core/transcription/transcription.hpp"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace tessaryn;

namespace {

constexpr char const* SHORT_TRANSCRIPT = "please deploy the kubernetess cluster";

struct Row {
    size_t terms = 0;
    size_t words = 0; // 0: the short transcript
};

std::string made_up_word(std::mt19937& random, int shortest, int longest)
{
    std::uniform_int_distribution<int> length(shortest, longest);
    std::uniform_int_distribution<int> letter(0, 25);
    std::string word(static_cast<size_t>(length(random)), 'a');
    for (auto& c : word)
        c = static_cast<char>('a' + letter(random));
    return word;
}

std::vector<DictEntry> dictionary_of(size_t size)
{
    std::mt19937 random(7);
    auto term = [&] {
        auto word = made_up_word(random, 3, 14);
        word[0] = static_cast<char>(word[0] - 'a' + 'A');
        return word;
    };
    std::vector<DictEntry> dictionary;
    dictionary.reserve(size);
    dictionary.push_back({ "Kubernetes", {} });
    while (dictionary.size() < size) {
        auto n = dictionary.size();
        if (n % 20 == 0) {
            auto repeat = dictionary[n / 2].term;
            std::transform(
                repeat.begin(), repeat.end(), repeat.begin(), [](unsigned char c) { return std::toupper(c); });
            dictionary.push_back({ repeat, {} });
        } else if (n % 10 == 0) {
            dictionary.push_back({ term() + " " + term(), {} });
        } else {
            dictionary.push_back({ term(), {} });
        }
    }
    return dictionary;
}

std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string transcript_of(size_t words, std::vector<DictEntry> const& dictionary)
{
    std::vector<std::string> single;
    for (auto const& entry : dictionary)
        if (entry.term.size() >= 5 && entry.term.find(' ') == std::string::npos)
            single.push_back(lower(entry.term));
    std::mt19937 random(11);
    std::uniform_int_distribution<size_t> pick(0, single.size() - 1);
    std::uniform_int_distribution<int> letter(0, 25);
    std::string text;
    for (size_t i = 0; i < words; ++i) {
        std::string word;
        if (i % 20 < 2) {
            word = single[pick(random)];
            std::uniform_int_distribution<size_t> at(2, word.size() - 1);
            word[at(random)] = static_cast<char>('a' + letter(random));
        } else if (i % 20 == 2) {
            word = single[pick(random)];
        } else {
            word = made_up_word(random, 2, 9);
        }
        text += word;
        text += i % 15 == 14 ? ". " : " ";
    }
    return text;
}

// How many space-separated words differ, and the FNV-1a hash of the result.
std::string summary(std::string const& before, std::string const& after)
{
    std::istringstream old_words(before);
    std::istringstream new_words(after);
    std::string a, b;
    size_t changed = 0;
    while (old_words >> a && new_words >> b)
        changed += a != b;
    uint64_t hash = 0xcbf29ce484222325;
    for (unsigned char c : after)
        hash = (hash ^ c) * 0x100000001b3;
    char text[64];
    std::snprintf(text, sizeof text, "%zu words changed, fnv %016llx", changed, static_cast<unsigned long long>(hash));
    return text;
}

double milliseconds_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

Row row_of(char const* text)
{
    char* end = nullptr;
    Row row { std::strtoul(text, &end, 10), 0 };
    if (*end == 'x')
        row.words = std::strtoul(end + 1, nullptr, 10);
    return row;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}

int main(int argc, char** argv)
{
    log::init("off", log::Style::Never);
    std::vector<Row> rows;
    for (int i = 1; i < argc; ++i)
        rows.push_back(row_of(argv[i]));
    if (rows.empty())
        rows = { { 2000, 0 }, { 20000, 0 }, { 200000, 0 }, { 200000, 1000 }, { 200000, 20000 }, { 2000, 60000 } };

    std::printf("%10s %8s %16s %16s %16s  %s\n", "terms", "words", "term list (ms)", "postprocess (ms)",
        "dictation (ms)", "result");
    for (auto const& row : rows) {
        auto dictionary = dictionary_of(row.terms);
        auto transcript = row.words ? transcript_of(row.words, dictionary) : std::string(SHORT_TRANSCRIPT);
        std::vector<double> lists, passes, totals;
        std::string result;
        auto bench_start = std::chrono::steady_clock::now();
        for (int run = 0; run < 5 && (run == 0 || milliseconds_since(bench_start) < 5000); ++run) {
            auto start = std::chrono::steady_clock::now();
            for (int list = 0; list < 3; ++list)
                (void)correction_terms(dictionary);
            double listed = milliseconds_since(start) / 3;
            auto processing = std::chrono::steady_clock::now();
            result = postprocess_transcript(transcript, dictionary, true);
            passes.push_back(milliseconds_since(processing));
            lists.push_back(listed);
            totals.push_back(milliseconds_since(start));
        }
        auto shown = row.words ? summary(transcript, result) : result;
        std::printf("%10zu %8zu %16.1f %16.1f %16.1f  %s\n", row.terms, row.words ? row.words : static_cast<size_t>(5),
            median(lists), median(passes), median(totals), shown.c_str());
        std::fflush(stdout);
    }
    return 0;
}
