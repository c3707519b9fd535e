#pragma once

#include <httplib.h>

#include <string>

namespace tessaryn::test_support {

// Answers with the status line and headers (announcing `length` body bytes) and then
// closes the connection before the first body byte, as a peer that dies mid-reply does.
inline void answer_head_only(httplib::Response& response, int status, size_t length, std::string const& content_type)
{
    response.status = status;
    response.set_content_provider(
        length, content_type.c_str(), [](size_t, size_t, httplib::DataSink&) { return false; });
}

}
