#include "app/toggle_command.hpp"

#include <gtest/gtest.h>

namespace tessaryn::app {
namespace {

    using namespace std::chrono_literals;

    TEST(ToggleCommand, TheObjectPathIsTheOneGApplicationExportsAt)
    {
        EXPECT_EQ(application_object_path("com.tessaryn.desktop"), "/com/tessaryn/desktop");
        EXPECT_EQ(application_object_path("org.example.my-app"), "/org/example/my_app");
    }

    TEST(ToggleRequestGate, AtMostOneToggleEvery250Milliseconds)
    {
        std::chrono::nanoseconds now = 10s;
        ToggleRequestGate gate([&now] { return now; });
        struct Step {
            std::chrono::milliseconds at;
            bool accepted;
        };
        // Measured from the last accepted request; exactly 250 ms is accepted.
        Step const steps[] = { { 0ms, true }, { 100ms, false }, { 249ms, false }, { 250ms, true }, { 400ms, false },
            { 600ms, true }, { 500ms, false } /* the clock went back */ };
        for (auto const& step : steps) {
            now = 10s + step.at;
            EXPECT_EQ(gate.accept(), step.accepted) << "at " << step.at.count() << " ms";
        }
    }

    TEST(ToggleRequest, ARequestTakenAfterItsDeadlineIsDroppedAndTheCommandSaysWhatHappened)
    {
        std::chrono::nanoseconds clock = 10s;
        ToggleRequestGate gate([&clock] { return clock; });
        std::chrono::microseconds const deadline = 5s;
        // Exactly at the deadline is still in time.
        EXPECT_EQ(decide_toggle_request(deadline, deadline, gate), ToggleOutcome::Toggled);
        clock += 100ms;
        EXPECT_EQ(decide_toggle_request(deadline, deadline - 1s, gate), ToggleOutcome::TooSoon);
        // A late request is dropped before the gate sees it: it does not hold back the next one.
        clock += 200ms;
        EXPECT_EQ(decide_toggle_request(deadline, deadline + 1us, gate), ToggleOutcome::Late);
        EXPECT_EQ(decide_toggle_request(deadline, deadline - 1s, gate), ToggleOutcome::Toggled);

        EXPECT_EQ(toggle_answer_text(toggle_outcome_name(ToggleOutcome::Toggled)), "");
        EXPECT_EQ(toggle_answer_text(toggle_outcome_name(ToggleOutcome::Late)),
            "Tessaryn was busy for more than 2 s and dropped the request: nothing was started or stopped");
        EXPECT_EQ(toggle_answer_text(toggle_outcome_name(ToggleOutcome::TooSoon)),
            "another toggle came less than 250 ms before, so this one was dropped");
        EXPECT_NE(toggle_answer_text("later"), "") << "an answer it does not know is no success";
    }

}
}
