#pragma once
// The buttons of a program's caption bar as the host's "layout" script command reports them:
// the soak and the README's pictures find the buttons by the form's own layout, so a layout
// change cannot leave them pressing empty caption.

#include "KivoMenuButton.h"
#include "KivoToolbar.h"

#include "host/host.h"

#include <vector>

namespace demos {

// The toolbar's visible buttons, left to right: one with a drop-down menu opens it, one with a
// picture runs a command, one without is a separator (the programs' separators are blank).
inline std::vector<host::CaptionButton> CaptionButtonsOf(const TKivoToolbar* AToolbar) {
    using Kind = host::CaptionButton::Kind;
    std::vector<host::CaptionButton> buttons;
    if (AToolbar == nullptr)
        return buttons;
    for (int i = 0; i < AToolbar->Buttons()->Count(); ++i) {
        TKivoButton* button = AToolbar->Buttons()->Items(i);
        if (!button->Visible())
            continue;
        const Kind kind = button->DropDownMenu() != nullptr ? Kind::Menu
                          : button->HasImage()              ? Kind::Command
                                                            : Kind::Separator;
        buttons.push_back({AToolbar->GetButtonRect(button, TKivoButtonArea::Button), kind});
    }
    return buttons;
}

// The application menu button: one button, which opens its menu.
inline std::vector<host::CaptionButton> CaptionButtonsOf(const TKivoMenuButton* AMenuButton) {
    if (AMenuButton == nullptr || !AMenuButton->Visible())
        return {};
    return {{AMenuButton->GetButtonRect(), host::CaptionButton::Kind::Menu}};
}

} // namespace demos
