#pragma once
// What a script command does, in terms of what each platform provides: the simulated desktop
// moves its simulated mouse, Windows injects real input. Both hosts run their commands here,
// so a script means the same on either side.

#include "host/host.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace host::detail {

// What a long run watches for growth: the process's GDI and USER objects (empty where the
// system cannot count them), its resident memory and the peak of it, in kilobytes.
struct ProcessStats {
    std::optional<std::size_t> GdiObjects, UserObjects;
    long ResidentKb = 0, PeakKb = 0;
};

class ScriptTarget {
public:
    explicit ScriptTarget(const Program& AProgram) : FProgram(AProgram) {}
    virtual ~ScriptTarget() = default;

    const Program& RunningProgram() const { return FProgram; }

    // The main form, or nullptr while there is none.
    virtual HWND MainForm() = 0;
    // A window of another program, which can take the focus from the main form.
    virtual HWND OtherWindow() = 0;
    // Asks the main form to close, as at the end of a script: true when there was one to ask.
    bool CloseMainForm();
    bool CloseRequested() const { return FCloseRequested; }

    // The pointer, in screen coordinates, and the left button.
    virtual void MoveTo(int AX, int AY) = 0;
    virtual void Press() = 0;
    virtual void Release() = 0;
    virtual void DoubleClick() = 0;
    virtual void Wait(unsigned AMilliseconds) = 0;
    // The keyboard: AKeys pressed in order, then released in reverse.
    virtual void Keys(const std::vector<int>& AKeys) = 0;

    virtual bool MenuOpen() = 0;
    // Chooses an enabled item of the open menu by its caption; false when it has none.
    virtual bool ChooseMenuItem(const std::string& ACaption) = 0;
    virtual void DismissMenu() = 0;

    // Writes the screen as <AName>.png into the run's output folder.
    virtual bool Snap(const std::string& AName) = 0;
    // What the "stats" event line reports.
    virtual ProcessStats Stats() = 0;
    // A setting of the desktop changed while the program runs, as its user would change it
    // ("setting" commands). False, with the reason, where it cannot be.
    virtual bool ChangeSetting(const ScriptCommand& ACommand, std::string& AReason) = 0;
    // Writes an event line.
    virtual void Emit(const std::string& ALine) = 0;

protected:
    Program FProgram;

private:
    bool FCloseRequested = false;
};

// A visible captioned window that is neither a tool window nor a message box: one the host may
// take for the program's main form when the program names none.
bool IsMainFormCandidate(HWND AWnd);

// Carries out one command. False, with AError naming the line, when it could not be.
bool RunScriptCommand(ScriptTarget& ATarget, const ScriptCommand& ACommand,
                      const std::string& AOutDir, std::string& AError);

} // namespace host::detail
