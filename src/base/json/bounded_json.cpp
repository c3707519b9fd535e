#include "base/json/bounded_json.hpp"

#include <optional>
#include <string>
#include <vector>

namespace tessaryn::bounded {

namespace {

    using nlohmann::json;
    using DomBuilder = nlohmann::detail::json_sax_dom_parser<json>;

    // A placeholder no JSON text can produce: a binary value with this subtype.
    constexpr std::uint64_t TOO_DEEP_SUBTYPE = 0x64;

    json too_deep_placeholder()
    {
        return json::binary({}, TOO_DEEP_SUBTYPE);
    }

    // nlohmann's SAX parser is iterative; this forwards its events to the DOM builder and
    // counts nesting. Strict mode stops at the first over-deep container; capped mode
    // swallows its content and hands the builder a placeholder instead.
    class DepthGuard {
    public:
        DepthGuard(json& result, bool capped)
            : m_dom(result, false)
            , m_capped(capped)
        {
        }

        bool null() { return skipping() || m_dom.null(); }
        bool boolean(bool value) { return skipping() || m_dom.boolean(value); }
        bool number_integer(json::number_integer_t value) { return skipping() || m_dom.number_integer(value); }
        bool number_unsigned(json::number_unsigned_t value) { return skipping() || m_dom.number_unsigned(value); }
        bool number_float(json::number_float_t value, json::string_t const& written)
        {
            return skipping() || m_dom.number_float(value, written);
        }
        bool string(json::string_t& value) { return skipping() || m_dom.string(value); }
        bool binary(json::binary_t& value) { return skipping() || m_dom.binary(value); }
        bool key(json::string_t& name) { return skipping() || m_dom.key(name); }

        bool start_object(std::size_t size) { return open() && (skipping() || m_dom.start_object(size)); }
        bool start_array(std::size_t size) { return open() && (skipping() || m_dom.start_array(size)); }
        bool end_object()
        {
            return close([&] { return m_dom.end_object(); });
        }
        bool end_array()
        {
            return close([&] { return m_dom.end_array(); });
        }

        bool parse_error(std::size_t, std::string const&, nlohmann::detail::exception const& error)
        {
            m_error = error.what();
            return false;
        }

        [[nodiscard]] std::optional<std::string> const& error() const { return m_error; }

    private:
        bool skipping() const { return m_depth > JSON_MAX_DEPTH; }

        bool open()
        {
            ++m_depth;
            if (m_depth <= JSON_MAX_DEPTH)
                return true;
            if (!m_capped) {
                m_error = "recursion limit exceeded";
                return false;
            }
            return true;
        }

        template<typename End> bool close(End end)
        {
            bool was_skipping = skipping();
            --m_depth;
            if (!was_skipping)
                return end();
            // The outermost swallowed container ends: the placeholder takes its place.
            if (!skipping()) {
                json placeholder = too_deep_placeholder();
                return m_dom.binary(placeholder.get_binary());
            }
            return true;
        }

        DomBuilder m_dom;
        bool m_capped;
        size_t m_depth { 0 };
        std::optional<std::string> m_error;
    };

    Result<json> parse(std::string_view text, bool capped)
    {
        if (auto nul = text.find('\0'); nul != std::string_view::npos)
            return fail("NUL byte at offset " + std::to_string(nul));
        json result;
        DepthGuard guard(result, capped);
        bool parsed = json::sax_parse(text.begin(), text.end(), &guard, json::input_format_t::json, true);
        if (!parsed || guard.error())
            return fail(guard.error().value_or("EOF while parsing a value"));
        return result;
    }

}

Result<nlohmann::json> parse_json(std::string_view text)
{
    return parse(text, false);
}

nlohmann::json parse_json_capped(std::string_view text)
{
    auto parsed = parse(text, true);
    if (!parsed)
        return json(json::value_t::discarded);
    return std::move(*parsed);
}

bool is_too_deep(nlohmann::json const& value)
{
    return value.is_binary() && value.get_binary().has_subtype() && value.get_binary().subtype() == TOO_DEEP_SUBTYPE;
}

bool holds_too_deep(nlohmann::json const& value)
{
    std::vector<nlohmann::json const*> pending { &value };
    while (!pending.empty()) {
        auto const* next = pending.back();
        pending.pop_back();
        if (is_too_deep(*next))
            return true;
        if (next->is_structured()) {
            for (auto const& inner : *next)
                pending.push_back(&inner);
        }
    }
    return false;
}

}
