#pragma once

#include <expected>
#include <memory>
#include <string>
#include <utility>

namespace tessaryn {

// The one error type of the program: an outer message wrapped around an optional cause.
// Only the outermost message ever reaches a page or a log line; the chain is for tests
// and debugging.
//
//     auto written = write_file(path, text);
//     if (!written)
//         return std::unexpected(context("Failed to write config", written.error()));
//
// Where the error goes up unchanged, TRY and TRY_ASSIGN say so in one line:
//
//     TRY(write_file(path, text));
//     TRY_ASSIGN(config, read_config(path)); // declares `config`, the value
class Error {
public:
    explicit Error(std::string message)
        : m_message(std::move(message))
    {
    }

    // The wrapped error keeps its cause's kind.
    Error(std::string message, Error cause)
        : m_message(std::move(message))
        , m_kind(cause.kind())
        , m_cause(std::make_shared<Error const>(std::move(cause)))
    {
    }

    [[nodiscard]] std::string const& message() const { return m_message; }
    [[nodiscard]] Error const* cause() const { return m_cause.get(); }

    // A short stable name of what went wrong, for a caller that must tell failures apart
    // without reading the words (a page choosing its own); empty when nobody needs one.
    //
    //     return std::unexpected(Error("Failed to register combo hotkey").with_kind("shortcut-taken"));
    [[nodiscard]] std::string const& kind() const { return m_kind; }
    [[nodiscard]] Error with_kind(std::string kind) &&
    {
        m_kind = std::move(kind);
        return std::move(*this);
    }

    // "outer: inner: innermost", never shown to a user.
    [[nodiscard]] std::string chain() const;

private:
    std::string m_message;
    std::string m_kind;
    std::shared_ptr<Error const> m_cause;
};

template<typename T> using Result = std::expected<T, Error>;

[[nodiscard]] inline Error context(std::string message, Error cause)
{
    return Error(std::move(message), std::move(cause));
}

[[nodiscard]] inline std::unexpected<Error> fail(std::string message)
{
    return std::unexpected(Error(std::move(message)));
}

[[nodiscard]] inline std::unexpected<Error> fail(std::string message, Error cause)
{
    return std::unexpected(Error(std::move(message), std::move(cause)));
}

namespace detail {

    template<typename T, typename E> T take_value(std::expected<T, E>&& result)
    {
        return std::move(*result);
    }

}

}

// Returns the error of a failed Result from the calling function (whose Result may hold
// any value type); a value is dropped.
#define TRY(expression)                                                                                                \
    do {                                                                                                               \
        auto tessaryn_tried_ = (expression);                                                                           \
        if (!tessaryn_tried_)                                                                                          \
            return std::unexpected(std::move(tessaryn_tried_).error());                                                \
    } while (false)

// Declares `name` holding the value of a successful Result, or returns its error.
#define TRY_ASSIGN(name, expression)                                                                                   \
    auto name##_tried_ = (expression);                                                                                 \
    if (!name##_tried_)                                                                                                \
        return std::unexpected(std::move(name##_tried_).error());                                                      \
    auto name = ::tessaryn::detail::take_value(std::move(name##_tried_))
