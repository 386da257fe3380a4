#pragma once
// A fresh desktop for form tests, driven as the script runner drives a program (see
// ScriptedDesktop), with every form the application still owns freed afterwards (before the
// desktop is reset, so their windows get their last messages while the forms are whole).

#include "scripted_desktop.h"
#include "vcl/Forms.h"

namespace kivo::test {

class FormsDesktop : public ScriptedDesktop {
protected:
    void SetUp() override {
        ScriptedDesktop::SetUp();
        Application->Initialize();
        Application->SetTitle(u"Forms test");
    }

    void TearDown() override {
        Application->DestroyForms();
        Application->SetOnException({});
        ScriptedDesktop::TearDown();
    }
};

} // namespace kivo::test
