#include "base/http/http_client.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace tessaryn::http {

namespace {

    void ensure_global_init()
    {
        static std::once_flag once;
        std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    }

    struct EasyDeleter {
        void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
    };
    struct SlistDeleter {
        void operator()(curl_slist* list) const { curl_slist_free_all(list); }
    };
    struct MimeDeleter {
        void operator()(curl_mime* mime) const { curl_mime_free(mime); }
    };

    bool equals_ignoring_case(std::string_view a, std::string_view b)
    {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
            return std::tolower(x) == std::tolower(y);
        });
    }

    std::string_view trim(std::string_view text)
    {
        while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
            text.remove_prefix(1);
        while (
            !text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
            text.remove_suffix(1);
        return text;
    }

    // What the curl callbacks of one transfer share.
    struct Transfer {
        StreamHandlers const* handlers { nullptr };
        CURL* handle { nullptr };
        bool follows_redirects { false };
        std::vector<Header> headers;
        // The status line of the response whose head is being read.
        long head_status { 0 };
        bool started { false };
        bool aborted { false };
        std::string abort_reason;
    };

    // "HTTP/1.1 200 OK" or "HTTP/2 200" → 200; 0 when there is no number.
    long status_of(std::string_view status_line)
    {
        auto space = status_line.find(' ');
        if (space == std::string_view::npos)
            return 0;
        long status = 0;
        for (char c : status_line.substr(space + 1, 3)) {
            if (c < '0' || c > '9')
                return 0;
            status = status * 10 + (c - '0');
        }
        return status;
    }

    // A head after which curl reads another one: an interim 1xx answer, or a redirect it
    // is about to follow.
    bool is_interim(Transfer const& transfer)
    {
        if (transfer.head_status < 200)
            return true;
        bool const redirect = transfer.head_status >= 300 && transfer.head_status < 400;
        return redirect && transfer.follows_redirects
            && std::ranges::any_of(
                transfer.headers, [](Header const& header) { return equals_ignoring_case(header.name, "location"); });
    }

    bool start_if_needed(Transfer& transfer);

    size_t on_header(char* data, size_t size, size_t count, void* user)
    {
        auto& transfer = *static_cast<Transfer*>(user);
        std::string_view line(data, size * count);
        if (line.starts_with("HTTP/")) {
            // A new response (after a redirect or a 100 Continue) starts a new header list.
            transfer.headers.clear();
            transfer.head_status = status_of(line);
            return size * count;
        }
        if (trim(line).empty()) {
            // The head is complete: the caller learns the status now, so that a body that
            // never comes is told apart from a peer that never answered.
            if (!transfer.started && !is_interim(transfer) && !start_if_needed(transfer))
                return 0;
            return size * count;
        }
        auto colon = line.find(':');
        if (colon != std::string_view::npos)
            transfer.headers.push_back(
                { std::string(trim(line.substr(0, colon))), std::string(trim(line.substr(colon + 1))) });
        return size * count;
    }

    bool start_if_needed(Transfer& transfer)
    {
        if (transfer.started)
            return true;
        transfer.started = true;
        long status = transfer.head_status;
        if (status == 0)
            curl_easy_getinfo(transfer.handle, CURLINFO_RESPONSE_CODE, &status);
        std::optional<uint64_t> length;
        curl_off_t announced = -1;
        if (curl_easy_getinfo(transfer.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) == CURLE_OK
            && announced >= 0)
            length = static_cast<uint64_t>(announced);
        if (transfer.handlers->on_start && !transfer.handlers->on_start(status, length)) {
            transfer.aborted = true;
            return false;
        }
        return true;
    }

    size_t on_body(char* data, size_t size, size_t count, void* user)
    {
        auto& transfer = *static_cast<Transfer*>(user);
        if (!start_if_needed(transfer))
            return 0;
        if (transfer.handlers->on_data && !transfer.handlers->on_data(std::string_view(data, size * count))) {
            transfer.aborted = true;
            return 0;
        }
        return size * count;
    }

    Result<void> configure(CURL* handle, Request const& request, curl_slist*& header_list, curl_mime*& mime)
    {
        curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str());
        curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
        // No Accept-Encoding: bodies arrive as the server stores them, so a download's
        // length is the file's and nothing is inflated on the way.
        curl_easy_setopt(handle, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
        curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        if (request.max_redirects > 0) {
            curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
            curl_easy_setopt(handle, CURLOPT_MAXREDIRS, request.max_redirects);
        }
        if (request.total_timeout)
            curl_easy_setopt(handle, CURLOPT_TIMEOUT, static_cast<long>(request.total_timeout->count()));

        for (auto const& header : request.headers) {
            auto line = header.name + ": " + header.value;
            auto* appended = curl_slist_append(header_list, line.c_str());
            if (!appended)
                return fail("Failed to build request headers");
            header_list = appended;
        }
        // curl would otherwise add "Expect: 100-continue" to large uploads and wait for it.
        header_list = curl_slist_append(header_list, "Expect:");
        curl_easy_setopt(handle, CURLOPT_HTTPHEADER, header_list);

        if (!request.form.empty()) {
            mime = curl_mime_init(handle);
            for (auto const& part : request.form) {
                auto* field = curl_mime_addpart(mime);
                curl_mime_name(field, part.name.c_str());
                curl_mime_data(field, part.data.data(), part.data.size());
                if (part.file_name)
                    curl_mime_filename(field, part.file_name->c_str());
                if (part.content_type)
                    curl_mime_type(field, part.content_type->c_str());
            }
            curl_easy_setopt(handle, CURLOPT_MIMEPOST, mime);
        } else if (request.method == "POST" || request.method == "PUT" || request.method == "PATCH") {
            curl_easy_setopt(handle, CURLOPT_POSTFIELDS, request.body.data());
            curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        }
        if (request.method == "HEAD")
            curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
        else if (request.method != "GET" && request.method != "POST")
            curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, request.method.c_str());
        return {};
    }

    Result<long> perform(Request const& request, StreamHandlers const& handlers, std::vector<Header>* headers_out)
    {
        ensure_global_init();
        std::unique_ptr<CURL, EasyDeleter> handle(curl_easy_init());
        if (!handle)
            return fail("Failed to create HTTP client");
        curl_slist* header_list = nullptr;
        curl_mime* mime = nullptr;
        auto configured = configure(handle.get(), request, header_list, mime);
        std::unique_ptr<curl_slist, SlistDeleter> header_guard(header_list);
        std::unique_ptr<curl_mime, MimeDeleter> mime_guard(mime);
        if (!configured)
            return std::unexpected(configured.error());

        Transfer transfer;
        transfer.handlers = &handlers;
        transfer.handle = handle.get();
        transfer.follows_redirects = request.max_redirects > 0;
        char error_buffer[CURL_ERROR_SIZE] = {};
        curl_easy_setopt(handle.get(), CURLOPT_ERRORBUFFER, error_buffer);
        curl_easy_setopt(handle.get(), CURLOPT_HEADERFUNCTION, on_header);
        curl_easy_setopt(handle.get(), CURLOPT_HEADERDATA, &transfer);
        curl_easy_setopt(handle.get(), CURLOPT_WRITEFUNCTION, on_body);
        curl_easy_setopt(handle.get(), CURLOPT_WRITEDATA, &transfer);

        auto code = curl_easy_perform(handle.get());
        if (transfer.aborted)
            return fail("aborted");
        if (code != CURLE_OK) {
            std::string detail = error_buffer[0] ? error_buffer : curl_easy_strerror(code);
            return fail(detail);
        }
        // An empty body never reached on_body: announce the response now.
        if (!start_if_needed(transfer))
            return fail("aborted");
        long status = 0;
        curl_easy_getinfo(handle.get(), CURLINFO_RESPONSE_CODE, &status);
        if (headers_out)
            *headers_out = std::move(transfer.headers);
        return status;
    }

}

std::optional<std::string> Response::header(std::string_view name) const
{
    for (auto it = headers.rbegin(); it != headers.rend(); ++it) {
        if (equals_ignoring_case(it->name, name))
            return it->value;
    }
    return std::nullopt;
}

Result<Response> send(Request const& request)
{
    Response response;
    bool too_large = false;
    StreamHandlers handlers;
    handlers.on_data = [&](std::string_view chunk) {
        if (response.body.size() + chunk.size() > request.max_response_bytes) {
            too_large = true;
            return false;
        }
        response.body.append(chunk);
        return true;
    };
    auto status = perform(request, handlers, &response.headers);
    if (too_large)
        return fail("response body too large");
    if (!status)
        return std::unexpected(status.error());
    response.status = *status;
    return response;
}

Result<long> stream(Request const& request, StreamHandlers const& handlers)
{
    return perform(request, handlers, nullptr);
}

std::string service_origin(char const* environment_variable, std::string_view built_in)
{
    char const* value = environment_variable ? std::getenv(environment_variable) : nullptr;
    std::string origin = value && *value ? value : std::string(built_in);
    while (!origin.empty() && origin.back() == '/')
        origin.pop_back();
    return origin;
}

}
