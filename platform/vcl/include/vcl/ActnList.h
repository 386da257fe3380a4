#pragma once
// Actions and action links. An action holds a command's caption, state, image and handler;
// the controls and menu items that show it hold a link to it. The action pushes each change
// through its links: it calls the link's setter with the new value BEFORE it stores the value
// itself, so a link can still compare its client with the action's previous value and follow
// only while the client was showing what the action supplied.

#include "vcl/Classes.h"

#include <cstdint>
#include <vector>

class TBasicActionLink;
class TCustomActionList;
class TCustomImageList;

// A key with its modifiers: the virtual-key code in the low byte, scShift, scCtrl and scAlt
// above it (Ctrl+N is 16462).
using TShortCut = std::uint16_t;
inline constexpr TShortCut scShift = 0x2000;
inline constexpr TShortCut scCtrl = 0x4000;
inline constexpr TShortCut scAlt = 0x8000;
inline constexpr TShortCut scNone = 0;

// AText without its accelerator markers: a single '&' goes, "&&" leaves one '&'.
String StripHotkey(const String& AText);
// Captions that differ only in accelerator markers or letter case are the same caption.
bool SameCaption(const String& A, const String& B);

// ---- TBasicAction ----------------------------------------------------------------------------

class TBasicAction : public TComponent {
public:
    explicit TBasicAction(TComponent* AOwner);
    // Its siblings (through the owner) hear of its end while it is whole and can free their
    // links; then every remaining link is cut, so a client that hears later, by free
    // notification from ~TComponent, already finds its Action nil.
    ~TBasicAction() override;

    // Runs OnExecute; true when a handler ran (the action was handled).
    virtual bool Execute();
    // Runs OnUpdate; true when a handler ran.
    virtual bool Update();

    const TNotifyEvent& OnExecute() const { return FOnExecute; }
    virtual void SetOnExecute(const TNotifyEvent& AValue);
    const TNotifyEvent& OnUpdate() const { return FOnUpdate; }
    void SetOnUpdate(const TNotifyEvent& AValue) { FOnUpdate = AValue; }

    // The component that executes the action right now (a menu item, a toolbar), else nil.
    TComponent* ActionComponent() const { return FActionComponent; }
    void SetActionComponent(TComponent* AValue);

    void RegisterChanges(TBasicActionLink* ALink);
    void UnRegisterChanges(TBasicActionLink* ALink);
    int ClientCount() const { return static_cast<int>(FClients.size()); }
    TBasicActionLink* Clients(int AIndex) const; // EListError when out of range

protected:
    // The action changed as a whole: OnChange, then every link's OnChange (a client takes
    // over all the action's values again). A single property reaches the links through
    // their setters instead.
    virtual void Change();
    void Notification(TComponent* AComponent, TOperation AOperation) override;

    // Raised by Change before the links hear of it.
    TNotifyEvent FOnChange;
    std::vector<TBasicActionLink*> FClients;

private:
    TNotifyEvent FOnExecute;
    TNotifyEvent FOnUpdate;
    TComponent* FActionComponent = nullptr;
};

// ---- TContainedAction ------------------------------------------------------------------------

// An action kept in an action list. In a form resource it is written nested inside its list
// and owned by the form.
class TContainedAction : public TBasicAction {
public:
    explicit TContainedAction(TComponent* AOwner) : TBasicAction(AOwner) {}
    ~TContainedAction() override;

    TCustomActionList* ActionList() const { return FActionList; }
    void SetActionList(TCustomActionList* AValue);
    int Index() const; // -1 outside a list
    void SetIndex(int AValue);
    const String& Category() const { return FCategory; }
    void SetCategory(const String& AValue) { FCategory = AValue; }

    bool HasParent() const override { return FActionList != nullptr; }
    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* AParent) override;

private:
    friend class TCustomActionList;
    TCustomActionList* FActionList = nullptr;
    String FCategory;
};

// ---- TCustomAction / TAction -----------------------------------------------------------------

class TCustomAction : public TContainedAction {
public:
    explicit TCustomAction(TComponent* AOwner) : TContainedAction(AOwner) {}

    // Update, then, when enabled: AutoCheck flips Checked, and OnExecute runs. False when the
    // action is disabled or has no handler.
    bool Execute() override;

    const String& Caption() const { return FCaption; }
    void SetCaption(const String& AValue);
    bool Checked() const { return FChecked; }
    void SetChecked(bool AValue);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool AValue);
    const String& Hint() const { return FHint; }
    void SetHint(const String& AValue);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int AValue);
    TShortCut ShortCut() const { return FShortCut; }
    void SetShortCut(TShortCut AValue);
    bool Visible() const { return FVisible; }
    void SetVisible(bool AValue);
    bool AutoCheck() const { return FAutoCheck; }
    void SetAutoCheck(bool AValue);
    void SetOnExecute(const TNotifyEvent& AValue) override;

    // Takes over another action's values and handler; a change of the action as a whole.
    void Assign(TPersistent* ASource) override;

private:
    // A single property changed: the action's own OnChange, not the links'.
    void PropertyChanged();

    String FCaption;
    bool FChecked = false;
    bool FEnabled = true;
    String FHint;
    int FImageIndex = -1;
    TShortCut FShortCut = 0;
    bool FVisible = true;
    bool FAutoCheck = false;
};

class TAction : public TCustomAction {
public:
    explicit TAction(TComponent* AOwner) : TCustomAction(AOwner) {}
};

// ---- TCustomActionList / TActionList ---------------------------------------------------------

class TCustomActionList : public TComponent {
public:
    explicit TCustomActionList(TComponent* AOwner) : TComponent(AOwner) {}
    // Frees the actions it holds.
    ~TCustomActionList() override;

    int ActionCount() const { return static_cast<int>(FActions.size()); }
    TContainedAction* Actions(int AIndex) const; // EListError when out of range
    void AddAction(TContainedAction* AAction);
    void RemoveAction(TContainedAction* AAction);
    int IndexOfAction(const TContainedAction* AAction) const;

    TCustomImageList* Images() const { return FImages; }
    void SetImages(TCustomImageList* AValue);

    // The actions of ARoot's, each written nested inside the list.
    void GetChildren(const TGetChildProc& AProc, TComponent* ARoot) override;

protected:
    void Notification(TComponent* AComponent, TOperation AOperation) override;

private:
    friend class TContainedAction;
    std::vector<TContainedAction*> FActions;
    TCustomImageList* FImages = nullptr;
};

class TActionList : public TCustomActionList {
public:
    explicit TActionList(TComponent* AOwner) : TCustomActionList(AOwner) {}
};

// ---- Action links ----------------------------------------------------------------------------

// The client's side of an action: created and owned by the client, registered with the
// action while Action is set. C++ dispatches no virtual call from a base constructor, so a
// link class calls its own AssignClient from its constructor.
class TBasicActionLink : public TObject {
public:
    explicit TBasicActionLink(TObject* AClient) { (void)AClient; }
    ~TBasicActionLink() override;

    TBasicAction* Action() const { return FAction; }
    virtual void SetAction(TBasicAction* AValue);
    const TNotifyEvent& OnChange() const { return FOnChange; }
    void SetOnChange(const TNotifyEvent& AValue) { FOnChange = AValue; }

    // Executes the action with AComponent as its ActionComponent; false when there is no
    // action or it was not handled.
    virtual bool Execute(TComponent* AComponent = nullptr);
    virtual bool Update();

    virtual bool IsOnExecuteLinked() { return true; }
    virtual void SetOnExecute(const TNotifyEvent& AValue) { (void)AValue; }

protected:
    // The client's half of the construction; a link class stores its typed client here.
    virtual void AssignClient(TObject* AClient) { (void)AClient; }
    // Raises OnChange with the action as Sender.
    virtual void Change();

private:
    friend class TBasicAction;
    TBasicAction* FAction = nullptr;
    TNotifyEvent FOnChange;
    bool* FFreedDuringExecute = nullptr; // set while Execute runs the action's handler
};

// The link of a client that can show a TCustomAction. Each check is true when the action is
// a TCustomAction; a client's link narrows it to "the client still shows the action's value".
// The setters do nothing here; a client's link assigns the value while the property is linked.
class TActionLink : public TBasicActionLink {
public:
    using TBasicActionLink::TBasicActionLink;

    virtual bool IsAutoCheckLinked();
    virtual bool IsCaptionLinked();
    virtual bool IsCheckedLinked();
    virtual bool IsEnabledLinked();
    virtual bool IsHintLinked();
    virtual bool IsImageIndexLinked();
    virtual bool IsShortCutLinked();
    virtual bool IsVisibleLinked();

    virtual void SetAutoCheck(bool AValue) { (void)AValue; }
    virtual void SetCaption(const String& AValue) { (void)AValue; }
    virtual void SetChecked(bool AValue) { (void)AValue; }
    virtual void SetEnabled(bool AValue) { (void)AValue; }
    virtual void SetHint(const String& AValue) { (void)AValue; }
    virtual void SetImageIndex(int AValue) { (void)AValue; }
    virtual void SetShortCut(TShortCut AValue) { (void)AValue; }
    virtual void SetVisible(bool AValue) { (void)AValue; }

protected:
    // The action as a TCustomAction, nil when it is of another class or there is none.
    TCustomAction* CustomAction() const;
};
