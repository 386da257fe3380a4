#pragma once
// One run of a program: the options, the script and where it stands, the main form, and the
// event lines that belong to the host ("closed"). Both hosts drive their input through it.

#include "common/script_player.h"

namespace host::detail {

class Session : public ScriptTarget {
public:
    Session(const Options& AOptions, const Program& AProgram, std::vector<ScriptCommand> ACommands);
    ~Session() override;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The main form, or nullptr while there is none (or after it has closed).
    HWND MainForm() override;
    // Sees every delivered message: finds the main form when it first shows and reports
    // "closed" when it is destroyed.
    void Observe(HWND AWnd, UINT AMsg);

    bool HasNextCommand() const { return FNext < FCommands.size(); }
    // Runs the next command. False (and Failed()) when it could not be carried out.
    bool RunNextCommand();
    // Brings every window's painting up to date and writes the screen as a PNG.
    bool Snap(const std::string& AName) override;

    bool Failed() const { return !FError.empty(); }
    const std::string& Error() const { return FError; }
    bool MainClosed() const { return FMainClosed; }
    int CommandsRun() const { return FCommandsRun; }

private:
    HWND FindMainForm() const;
    HWND OtherWindow() override; // a hidden window standing for another program
    // The simulated mouse and clock, the simulated menu loop.
    void MoveTo(int AX, int AY) override;
    void Press() override;
    void Release() override;
    void DoubleClick() override;
    void Wait(unsigned AMilliseconds) override;
    void Keys(const std::vector<int>& AKeys) override;
    bool MenuOpen() override;
    bool ChooseMenuItem(const std::string& ACaption) override;
    void DismissMenu() override;
    ProcessStats Stats() override;
    // Through the desktop's own changes (sim::ChangeThemes and the others), which tell every
    // window as the real system does.
    bool ChangeSetting(const ScriptCommand& ACommand, std::string& AReason) override;
    void Emit(const std::string& ALine) override;

    Options FOptions;
    std::vector<ScriptCommand> FCommands;
    std::size_t FNext = 0;
    HWND FMain = nullptr;
    HWND FOther = nullptr;
    bool FMainClosed = false;
    int FCommandsRun = 0;
    std::string FError;
};

// Paints what is due in every window, composes the screen.
void ComposeUpToDate();

} // namespace host::detail
