#pragma once
// Plays a script on the real system: the commands become real input (SetCursorPos, SendInput),
// pictures are taken from the screen, and what the simulated desktop reports as event lines
// (menus, hints, message boxes, the main form closing) is watched for in the real windows.
//
// The driver lives on the program's own thread, on a thread timer, so it runs in every
// message loop the program enters: its own, a popup menu's, a message box's. A timer message
// comes only when the thread has no input or posted message left, so each command starts after
// the previous one has been handled.

#include "common/script_player.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace host::detail {

class ScriptDriver : public ScriptTarget {
public:
    ScriptDriver(const Options& AOptions, const Program& AProgram,
                 std::vector<ScriptCommand> ACommands);
    ~ScriptDriver() override;
    ScriptDriver(const ScriptDriver&) = delete;
    ScriptDriver& operator=(const ScriptDriver&) = delete;

    // Starts the timer and the watch on the main form; Stop takes both away.
    bool Start();
    void Stop();

    bool Failed() const { return !FError.empty(); }
    const std::string& Error() const { return FError; }
    int CommandsRun() const { return FCommandsRun; }

private:
    static void CALLBACK TimerProc(HWND, UINT, UINT_PTR, DWORD);
    static LRESULT CALLBACK WatchProc(int ACode, WPARAM AWParam, LPARAM ALParam);

    void Tick();
    void ReportPopups();
    bool AnswerMessageBoxes(); // true when one was answered now
    bool MainFormReady();      // shown, active and painted: the first command may run

    // The real pointer and keyboard, through the system's input injection.
    HWND MainForm() override;
    HWND OtherWindow() override;
    void MoveTo(int AX, int AY) override;
    void Press() override;
    void Release() override;
    void DoubleClick() override;
    void Wait(unsigned AMilliseconds) override;
    void Keys(const std::vector<int>& AKeys) override;
    bool MenuOpen() override;
    bool ChooseMenuItem(const std::string& ACaption) override;
    void DismissMenu() override;
    bool Snap(const std::string& AName) override;
    ProcessStats Stats() override;
    // Refused: the real system's settings are its user's, not a script's.
    bool ChangeSetting(const ScriptCommand& ACommand, std::string& AReason) override;
    void Emit(const std::string& ALine) override;

    Options FOptions;
    std::vector<ScriptCommand> FCommands;
    std::size_t FNext = 0;
    UINT_PTR FTimer = 0;
    HHOOK FWatch = nullptr;
    HWND FMain = nullptr;
    HWND FOther = nullptr;
    bool FMainClosed = false;
    bool FBusy = false;
    DWORD FResumeAt = 0; // GetTickCount before which no command runs (waits, settling)
    DWORD FStartedAt = 0;
    int FIdleTicks = 0; // ticks in a row with nothing new on the screen
    int FCommandsRun = 0;
    std::string FError;
    std::set<HWND> FMenusShown;               // popup menus reported, while they show
    std::map<HWND, std::wstring> FHintsShown; // hint showings reported: place and text
    std::set<HWND> FMessageBoxesAnswered;
};

} // namespace host::detail
