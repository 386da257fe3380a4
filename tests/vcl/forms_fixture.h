#pragma once
// A fresh desktop for form tests: the default profile, message boxes confirmed at once, the
// event lines collected, an input provider that plays queued steps one per idle turn, and
// every form the application still owns freed afterwards (before the desktop is reset, so
// their windows get their last messages while the forms are whole).

#include "vcl/Forms.h"
#include "winapi/desktop.h"
#include "winapi/popups.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace kivo::test {

class FormsDesktop : public ::testing::Test {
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
        Application->Initialize();
        Application->SetTitle(u"Forms test");
    }

    void TearDown() override {
        Application->DestroyForms();
        Application->SetOnException({});
        sim::SetInputProvider({});
        sim::SetEventSink({});
        sim::ResetDesktop();
    }

    void Then(std::function<void()> AStep) { FSteps.push_back(std::move(AStep)); }
    void ClearSteps() { FSteps.clear(); }

    std::vector<std::string> Events;

private:
    std::deque<std::function<void()>> FSteps;
};

} // namespace kivo::test
