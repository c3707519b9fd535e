// The dictionary's share of one dictation, for dictionaries of growing size: the three
// term lists a dictation builds (vocabulary prompt, post-processing, rewrite prompt) and
// the post-processing of a 5-word transcript with fuzzy correction on. Terms are made-up
// words of 3 to 14 letters, one in ten of two words, one in twenty a case-only repeat of
// an earlier one. Prints the median of a few runs per size.
//
//     build/release/bench/dictionary/bench_dictionary [sizes…]   (default 2000 20000 200000)
#include "base/log/log.hpp"
#include "core/dictionary/correction_terms.hpp"
#include "core/transcription/transcription.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

using namespace tessaryn;

namespace {

constexpr char const* TRANSCRIPT = "please deploy the kubernetess cluster";

std::string made_up_word(std::mt19937& random)
{
    std::uniform_int_distribution<int> length(3, 14);
    std::uniform_int_distribution<int> letter(0, 25);
    std::string word(static_cast<size_t>(length(random)), 'a');
    for (auto& c : word)
        c = static_cast<char>('a' + letter(random));
    word[0] = static_cast<char>(word[0] - 'a' + 'A');
    return word;
}

std::vector<DictEntry> dictionary_of(size_t size)
{
    std::mt19937 random(7);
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
            dictionary.push_back({ made_up_word(random) + " " + made_up_word(random), {} });
        } else {
            dictionary.push_back({ made_up_word(random), {} });
        }
    }
    return dictionary;
}

double milliseconds_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}

int main(int argc, char** argv)
{
    log::init("off", log::Style::Never);
    std::vector<size_t> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::strtoul(argv[i], nullptr, 10));
    if (sizes.empty())
        sizes = { 2000, 20000, 200000 };

    std::printf("%10s %16s %16s %16s  %s\n", "terms", "term list (ms)", "postprocess (ms)", "dictation (ms)", "result");
    for (auto size : sizes) {
        auto dictionary = dictionary_of(size);
        std::vector<double> lists, passes, totals;
        std::string result;
        for (int run = 0; run < 5; ++run) {
            auto start = std::chrono::steady_clock::now();
            for (int list = 0; list < 3; ++list)
                (void)correction_terms(dictionary);
            double listed = milliseconds_since(start) / 3;
            auto processing = std::chrono::steady_clock::now();
            result = postprocess_transcript(TRANSCRIPT, dictionary, true);
            passes.push_back(milliseconds_since(processing));
            lists.push_back(listed);
            totals.push_back(milliseconds_since(start));
        }
        auto median = [](std::vector<double> values) {
            std::sort(values.begin(), values.end());
            return values[values.size() / 2];
        };
        std::printf(
            "%10zu %16.1f %16.1f %16.1f  %s\n", size, median(lists), median(passes), median(totals), result.c_str());
    }
    return 0;
}
