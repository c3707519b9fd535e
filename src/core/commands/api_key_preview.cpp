#include "core/commands/api_key_preview.hpp"

namespace tessaryn {

namespace {

    bool is_continuation_byte(char byte)
    {
        return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
    }

}

std::string api_key_preview(std::string_view key)
{
    if (key.empty())
        return {};
    if (key.size() <= 8) {
        std::string bullets;
        for (size_t i = 0; i < key.size(); ++i)
            bullets += "\u2022";
        return bullets;
    }
    size_t head = 7;
    while (head > 0 && is_continuation_byte(key[head]))
        --head;
    size_t tail = key.size() - 4;
    while (tail < key.size() && is_continuation_byte(key[tail]))
        ++tail;
    return std::string(key.substr(0, head)) + "..." + std::string(key.substr(tail));
}

}
