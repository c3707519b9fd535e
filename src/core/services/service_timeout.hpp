#pragma once

#include <chrono>

namespace tessaryn {

// How long a dictation waits for a web service to answer: the speech API and the AI
// rewrite, each for its whole exchange. A stalled service then fails the dictation
// where the user sees it, instead of pasting minutes later into whatever is in front by
// then. An answer takes seconds. TESSARYN_SERVICE_TIMEOUT_SECONDS (a whole number of
// seconds, at least 1) sets another length, as tests do.
//
//     request.total_timeout = dictation_service_timeout(); // 120 s
[[nodiscard]] std::chrono::seconds dictation_service_timeout();

}
