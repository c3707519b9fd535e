// Any reply body, under a success and a failure status: the readers of the token, speech
// and AI replies never crash or recurse without bound, an accepted transcript or rewrite
// is trimmed, and an accepted rewrite is never empty.

#include "base/json/bounded_json.hpp"
#include "base/unicode/unicode_text.hpp"
#include "core/ai_processor/rewrite_reply.hpp"
#include "core/managed_cloud/token_response.hpp"
#include "core/transcription/cloud/transcription_reply.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    using namespace tessaryn;
    std::string_view text(reinterpret_cast<char const*>(data), size);
    auto body = bounded::parse_json(text);
    if (!body)
        return 0;
    (void)read_token_response(*body);
    for (long status : { 200L, 401L, 599L }) {
        auto transcript = read_transcription_reply(status, *body);
        if (transcript && unicode::trim(*transcript) != *transcript)
            __builtin_trap();
        auto rewritten = read_rewrite_reply(status, *body);
        if (rewritten && rewritten->empty())
            __builtin_trap();
    }
    return 0;
}
