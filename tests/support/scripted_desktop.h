#pragma once
// A fresh desktop driven the way the script runner drives a program: the default profile,
// message boxes confirmed at once, the event lines ("menu: …", "message: …") collected, and
// an input provider that plays queued steps, one each time a modal loop waits for input.
// When the steps run out, input has ended and the waiting loop closes.

#include "winapi/desktop.h"
#include "winapi/popups.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace kivo::test {

class ScriptedDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        sim::ResetSettings();
        sim::ResetDesktop();
        sim::SetMessageBoxMode(sim::MessageBoxMode::ConfirmAtOnce);
        sim::SetEventSink([this](const std::string& ALine) { Events.push_back(ALine); });
        sim::SetInputProvider([this] {
            if (FSteps.empty())
                return false;
            auto step = std::move(FSteps.front());
            FSteps.pop_front();
            step();
            return true;
        });
    }

    void TearDown() override {
        sim::SetInputProvider({});
        sim::SetEventSink({});
        sim::SetMessageBoxMode(sim::MessageBoxMode::ConfirmAtOnce);
        sim::ResetDesktop();
    }

    // Adds a step the provider plays when a loop next has nothing to do.
    void Then(std::function<void()> AStep) { FSteps.push_back(std::move(AStep)); }
    bool StepsLeft() const { return !FSteps.empty(); }
    void ClearSteps() { FSteps.clear(); }

    std::vector<std::string> Events;

private:
    std::deque<std::function<void()>> FSteps;
};

} // namespace kivo::test
