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

}
}
