#pragma once
// Every message a form's procedure sees, passed on to the procedure it replaced. Installed before
// a component attaches, it is the procedure the component calls on; it outlives the forms of a
// test, which may still send messages while they are freed.

#include "vcl/Forms.h"

#include <vector>

namespace kivo::test {

struct MessageLog {
    TWndMethod Previous;
    std::vector<UINT> Seen;
    int Count(UINT AMsg) const {
        int n = 0;
        for (UINT m : Seen)
            n += m == AMsg ? 1 : 0;
        return n;
    }
    void Install(TCustomForm* AForm) {
        Previous = AForm->WindowProc();
        AForm->SetWindowProc(TWndMethod::FromLambda(
            [this](TMessage& AMessage) {
                Seen.push_back(AMessage.Msg);
                Previous(AMessage);
            },
            this));
    }
};

} // namespace kivo::test
