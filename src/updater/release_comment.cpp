#include "updater/release_comment.hpp"

#include <vector>

namespace tessaryn::updater {

namespace {

    std::vector<std::string_view> words_of(std::string_view text)
    {
        std::vector<std::string_view> words;
        while (!text.empty()) {
            auto start = text.find_first_not_of(' ');
            if (start == std::string_view::npos)
                break;
            text.remove_prefix(start);
            auto end = std::min(text.find(' '), text.size());
            words.push_back(text.substr(0, end));
            text.remove_prefix(end);
        }
        return words;
    }

}

bool comment_names_release(std::string_view comment, Version const& version, std::string_view platform)
{
    auto words = words_of(comment);
    if (words.size() < 3 || words[0] != "tessaryn" || words[2] != platform)
        return false;
    auto named = parse_version(words[1]);
    // Build metadata does not order versions, but a package built otherwise is another one.
    return named && *named == version && named->build == version.build;
}

}
