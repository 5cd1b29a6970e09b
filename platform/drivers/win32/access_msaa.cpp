// The windows' IAccessible objects: what a reader asks of a window, answered from
// its last description, and what it does, queued as input for the program's loop.
#include "platform/drivers/win32/access_msaa.h"

#include <algorithm>

#include "platform/drivers/win32/wide.h"

#include <objbase.h>
#include <oleacc.h>

// Windows 8's event for a live region; the headers, held to Windows 7, leave it
// out. Windows 7 passes it on to whoever listens for it.
#ifndef EVENT_OBJECT_LIVEREGIONCHANGED
#define EVENT_OBJECT_LIVEREGIONCHANGED 0x8019
#endif

namespace plat {

namespace {

// How long after readers were told of a name it may not change again, unless
// they read it sooner: the second card of a move is judged, and turned back, in
// the same turn of the loop as it turns up. A player's own pace leaves longer.
constexpr DWORD kReadGraceMs = 500;

// A card reads as a push button because a reader can press it. The return after the switch answers
// for a value outside the listed roles.
LONG RoleOf(TAccessRole role) {
  switch (role) {
    case TAccessRole::Window: return ROLE_SYSTEM_CLIENT;
    case TAccessRole::Board: return ROLE_SYSTEM_GROUPING;
    case TAccessRole::Card: return ROLE_SYSTEM_PUSHBUTTON;
    case TAccessRole::Button: return ROLE_SYSTEM_PUSHBUTTON;
    case TAccessRole::Link: return ROLE_SYSTEM_LINK;
    case TAccessRole::Text: return ROLE_SYSTEM_STATICTEXT;
    case TAccessRole::Menu: return ROLE_SYSTEM_MENUPOPUP;
    case TAccessRole::MenuItem: return ROLE_SYSTEM_MENUITEM;
  }
  return ROLE_SYSTEM_CLIENT;
}

// The bits add up: a focusable link that has the focus gives FOCUSABLE, FOCUSED and LINKED
// together. Link and text take their bit from the role, not from the flags. Whether the window is
// visible is added by get_accState.
LONG StateOf(const TAccessNode& n) {
  LONG s = 0;
  if (n.States & asFocusable) s |= STATE_SYSTEM_FOCUSABLE;
  if (n.States & asFocused) s |= STATE_SYSTEM_FOCUSED;
  if (n.States & asPressed) s |= STATE_SYSTEM_PRESSED;
  if (n.States & (asDisabled | asGone)) s |= STATE_SYSTEM_UNAVAILABLE;
  if (n.Role == TAccessRole::Link) s |= STATE_SYSTEM_LINKED;
  if (n.Role == TAccessRole::Text) s |= STATE_SYSTEM_READONLY;
  return s;
}

void SetLong(VARIANT* v, LONG value) {
  v->vt = VT_I4;
  v->lVal = value;
}

// The reader that gets the BSTR owns it and frees it. The length is passed, so an empty text gives
// an empty BSTR and not null; null then means only that memory ran out.
HRESULT String(const std::string& text, BSTR* out) {
  const std::wstring wide = ToWide(text);
  *out = SysAllocStringLen(wide.data(), UINT(wide.size()));
  return *out ? S_OK : E_OUTOFMEMORY;
}

}  // namespace

// The COM object a reader holds. It reads its window's description through
// FOwner, which is null once the window is gone.
class TAccessibleWindow final : public IAccessible {
 public:
  explicit TAccessibleWindow(TMsaaWindow* owner) : FOwner(owner) {}
  // A reader may keep its reference after the window is gone, so the pointer back has to be cut
  // before the owner goes.
  void Disconnect() { FOwner = nullptr; }

  // IUnknown, IDispatch and IAccessible form one line of inheritance, so a single pointer serves
  // all three. The reference added here is the caller's to release.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IAccessible) {
      *out = static_cast<IAccessible*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(InterlockedIncrement(&FRefs)); }
  ULONG STDMETHODCALLTYPE Release() override {
    // The decremented value is kept in a local: once the object is deleted, or another thread has
    // changed the count, FRefs can no longer be read for the result.
    const LONG n = InterlockedDecrement(&FRefs);
    if (n == 0) delete this;
    return ULONG(n);
  }

  // Readers call IAccessible itself; scripting through IDispatch is not offered.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
    if (info) *info = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }

  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    if (!parent) return E_POINTER;
    *parent = nullptr;
    if (!FOwner) return CO_E_OBJNOTCONNECTED;
    // This object stands for the client area, so its parent is the system's standard object for
    // the window around it.
    return CreateStdAccessibleObject(FOwner->FHandle, OBJID_WINDOW, IID_IDispatch, reinterpret_cast<void**>(parent));
  }

  HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
    if (!count) return E_POINTER;
    *count = 0;
    if (!FOwner) return CO_E_OBJNOTCONNECTED;
    *count = FOwner->ChildCount();
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    long id = 0;
    if (HRESULT hr = Child(child, id); FAILED(hr)) return hr;
    if (id == CHILDID_SELF) return QueryInterface(IID_IDispatch, reinterpret_cast<void**>(out));
    // S_FALSE with a null pointer tells the reader to go on asking this object, with the child's
    // number.
    return S_FALSE;  // every object of the window is a simple child
  }

  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    if (!name) return E_POINTER;
    *name = nullptr;
    long id = 0;
    if (HRESULT hr = Child(child, id); FAILED(hr)) return hr;
    // Noted only once Child has accepted the number, so a refused call does not count as a read.
    // This is what ends the wait in LetReadersRead. The status is tested next because its words
    // are kept in FStatus, apart from the nodes.
    FOwner->NameRead(id);
    if (id == FOwner->StatusChild()) {
      *name = SysAllocStringLen(FOwner->FStatus.data(), UINT(FOwner->FStatus.size()));
      return *name ? S_OK : E_OUTOFMEMORY;
    }
    if (const TAccessNode* n = Described(id)) return String(n->Name, name);
    return S_FALSE;
  }

  // The properties that go through Nothing still have the child checked, so a wrong number gives
  // E_INVALIDARG and a good one "not found".
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override { return Nothing(child, value); }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* text) override { return Nothing(child, text); }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* text) override { return Nothing(child, text); }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* text) override { return Nothing(child, text); }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override {
    if (topic) *topic = 0;
    return Nothing(child, file);
  }

  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    if (!role) return E_POINTER;
    role->vt = VT_EMPTY;
    long id = 0;
    if (HRESULT hr = Child(child, id); FAILED(hr)) return hr;
    if (id == FOwner->StatusChild()) SetLong(role, ROLE_SYSTEM_STATUSBAR);
    else if (const TAccessNode* n = Described(id)) SetLong(role, RoleOf(n->Role));
    else SetLong(role, ROLE_SYSTEM_CLIENT);
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    if (!state) return E_POINTER;
    state->vt = VT_EMPTY;
    long id = 0;
    if (HRESULT hr = Child(child, id); FAILED(hr)) return hr;
    LONG s = 0;
    // The window itself counts as focused only while no object inside it has the focus, so two
    // objects do not claim it at once.
    if (id == FOwner->StatusChild()) s = STATE_SYSTEM_READONLY;
    else if (const TAccessNode* n = Node(id)) s = StateOf(*n);
    else s = STATE_SYSTEM_FOCUSABLE | (GetFocus() == FOwner->FHandle && !FOwner->FFocus ? STATE_SYSTEM_FOCUSED : 0);
    if (!IsWindowVisible(FOwner->FHandle)) s |= STATE_SYSTEM_INVISIBLE;
    SetLong(state, s);
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override {
    if (!focus) return E_POINTER;
    focus->vt = VT_EMPTY;
    if (!FOwner) return CO_E_OBJNOTCONNECTED;
    // HasKeyboard and not GetFocus alone, so that an open menu can name its entry although the
    // keys go to another window.
    if (!FOwner->HasKeyboard()) return S_FALSE;
    // FFocus is a node's Id and readers speak in child numbers, hence the lookup; 0 means that the
    // window itself has the focus.
    SetLong(focus, FOwner->FFocus ? FOwner->ChildOf(FOwner->FFocus) : CHILDID_SELF);
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
    if (!selection) return E_POINTER;
    selection->vt = VT_EMPTY;
    return FOwner ? S_FALSE : CO_E_OBJNOTCONNECTED;
  }

  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
    if (!action) return E_POINTER;
    *action = nullptr;
    long id = 0;
    if (HRESULT hr = Child(child, id); FAILED(hr)) return hr;
    const TAccessNode* n = Node(id);
    if (!n || n->Action.empty()) return DISP_E_MEMBERNOTFOUND;
    return String(n->Action, action);
  }

  HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
    long id = 0;
    if (HRESULT hr = Child(child, id); FAILED(hr)) return hr;
    const TAccessNode* n = Node(id);
    // Only the plain request for the focus is taken; the flag combined with any other is refused.
    // Nothing moves yet: the request is queued, and FFocus changes when Update brings the new
    // description.
    if (flags != SELFLAG_TAKEFOCUS || !n || !(n->States & asFocusable)) return DISP_E_MEMBERNOTFOUND;
    Send(TInputEvent::AccessFocus, *n);
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override {
    if (!left || !top || !width || !height) return E_POINTER;
    *left = *top = *width = *height = 0;
    long id = 0;
    if (HRESULT hr = Child(child, id); FAILED(hr)) return hr;
    RECT r{};
    GetClientRect(FOwner->FHandle, &r);
    // Bounds are in client coordinates, and only the corner is turned into screen ones. With the
    // client area at (300, 200), bounds of 10, 20, 60, 90 give left 310, top 220, width 50, height
    // 70. Without a node the whole client area stands.
    if (const TAccessNode* n = Node(id)) r = {n->Bounds.Left, n->Bounds.Top, n->Bounds.Right, n->Bounds.Bottom};
    POINT origin{r.left, r.top};
    ClientToScreen(FOwner->FHandle, &origin);
    *left = origin.x;
    *top = origin.y;
    *width = r.right - r.left;
    *height = r.bottom - r.top;
    return S_OK;
  }

  // Next and previous in the description's order; on the board the arrows
  // go by rows and columns, as the keyboard's cursor does.
  HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
    if (!end) return E_POINTER;
    end->vt = VT_EMPTY;
    long id = 0;
    if (HRESULT hr = Child(start, id); FAILED(hr)) return hr;
    const long last = FOwner->ChildCount();
    long to = 0;
    // From the window only the first and last child can be reached; any other direction leaves 0
    // and ends as S_FALSE. Next and previous stop at the ends and do not wrap.
    if (id == CHILDID_SELF) {
      if (direction == NAVDIR_FIRSTCHILD) to = 1;
      else if (direction == NAVDIR_LASTCHILD) to = last;
    } else if (direction == NAVDIR_NEXT) {
      to = id < last ? id + 1 : 0;
    } else if (direction == NAVDIR_PREVIOUS) {
      to = id > 1 ? id - 1 : 0;
    } else if (const TAccessNode* n = Node(id); n && n->Row && direction >= NAVDIR_UP && direction <= NAVDIR_RIGHT) {
      // Each comparison counts as 0 or 1, so one step changes one coordinate: from row 2, column
      // 3, right looks for row 2, column 4. A node whose Row is 0 is not on a grid and does not
      // come here.
      const int32_t row = n->Row + (direction == NAVDIR_DOWN) - (direction == NAVDIR_UP);
      const int32_t column = n->Column + (direction == NAVDIR_RIGHT) - (direction == NAVDIR_LEFT);
      // Entry 0 is the window, so the search starts at 1, and an index is itself the child number.
      // The same parent is required, to stay on one board. Past an edge nothing matches and the
      // reader gets S_FALSE.
      for (size_t i = 1; i < FOwner->FNodes.size() && !to; ++i) {
        const TAccessNode& m = FOwner->FNodes[i];
        if (m.Parent == n->Parent && m.Row == row && m.Column == column) to = long(i);
      }
    } else if (direction < NAVDIR_UP || direction > NAVDIR_LASTCHILD) {
      // Only a direction outside the known range is an error; a known one that leads nowhere from
      // here falls through to S_FALSE.
      return E_INVALIDARG;
    }
    if (!to) return S_FALSE;
    SetLong(end, to);
    return S_OK;
  }

  // The innermost object under a screen point: the description lists parents first.
  HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* at) override {
    if (!at) return E_POINTER;
    at->vt = VT_EMPTY;
    if (!FOwner) return CO_E_OBJNOTCONNECTED;
    POINT p{x, y};
    ScreenToClient(FOwner->FHandle, &p);
    RECT client{};
    GetClientRect(FOwner->FHandle, &client);
    if (!PtInRect(&client, p)) return S_FALSE;
    long found = CHILDID_SELF;
    // The loop does not stop at the first match: if a board at 1 and a card at 5 both hold the
    // point, 5 is the answer. With no match the window itself is under the point.
    for (size_t i = 1; i < FOwner->FNodes.size(); ++i)
      if (FOwner->FNodes[i].Bounds.Contains(p.x, p.y)) found = long(i);
    SetLong(at, found);
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    long id = 0;
    if (HRESULT hr = Child(child, id); FAILED(hr)) return hr;
    const TAccessNode* n = Node(id);
    if (!n || n->Action.empty()) return DISP_E_MEMBERNOTFOUND;
    // The action is queued and the reader gets its answer at once; S_OK means asked for, not done.
    // The test above is the one get_accDefaultAction uses, so an action that is named can also be
    // asked for.
    Send(TInputEvent::AccessAction, *n);
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return DISP_E_MEMBERNOTFOUND; }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return DISP_E_MEMBERNOTFOUND; }

 private:
  // The child a reader names: CHILDID_SELF or 1 .. the child count.
  HRESULT Child(const VARIANT& v, long& id) const {
    // The gate of the methods that take a child: once it succeeds FOwner is not null and the
    // number is in range, so the callers use both without another test. On failure id is left as
    // it was.
    if (!FOwner) return CO_E_OBJNOTCONNECTED;
    if (v.vt != VT_I4 || v.lVal < 0 || v.lVal > FOwner->ChildCount()) return E_INVALIDARG;
    id = v.lVal;
    return S_OK;
  }
  const TAccessNode* Node(long id) const { return FOwner->NodeOf(id); }
  // The window's own description too (its title, the role of a menu).
  const TAccessNode* Described(long id) const {
    // The description is empty until the first Update, so a window asked before then has none of
    // its own.
    return id == CHILDID_SELF ? (FOwner->FNodes.empty() ? nullptr : &FOwner->FNodes[0]) : Node(id);
  }

  HRESULT Nothing(const VARIANT& child, BSTR* out) const {
    if (!out) return E_POINTER;
    *out = nullptr;
    long id = 0;
    if (HRESULT hr = Child(child, id); FAILED(hr)) return hr;
    return DISP_E_MEMBERNOTFOUND;
  }

  void Send(TInputEvent::TKind kind, const TAccessNode& n) const {
    TInputEvent e;
    e.Kind = kind;
    e.Window = FOwner->FId;
    // The node's Id goes into the event, not its child number: numbers are positions and may shift
    // before the program takes the event from the queue.
    e.Node = n.Id;
    FOwner->FHost.Queue(e);
  }

  // The first reference is the window's own, given back in its destructor.
  LONG FRefs = 1;
  TMsaaWindow* FOwner;
};

TMsaaWindow::TMsaaWindow(HWND handle, TWindowId id, TMsaaHost& host, bool popup)
    : FHandle(handle), FId(id), FHost(host), FPopup(popup) {}

TMsaaWindow::~TMsaaWindow() {
  // First, while the description is still here, so that a menu destroyed while open still gets its
  // end event.
  Shown(false);
  if (!FObject) return;
  // Readers that still hold it get an error from now on; the stubs that
  // served other processes let go of it.
  FObject->Disconnect();
  // This cuts only the links to other processes. A holder in this process keeps its reference, so
  // Release may not be the last one; Disconnect is what lets such an object answer without its
  // window.
  CoDisconnectObject(FObject, 0);
  FObject->Release();
}

LRESULT TMsaaWindow::Answer(WPARAM wp) {
  // Made at the first request and kept, so later requests are answered by the same object and a
  // window nobody asks about costs none.
  if (!FObject) FObject = new TAccessibleWindow(this);
  return LresultFromObject(IID_IAccessible, wp, FObject);
}

// A child number is the node's place in FNodes. With Ids 7, 12, 9 in that order, 7 gives 0 (the
// window), 12 gives 1, and an unknown Id gives -1, which callers must test for.
long TMsaaWindow::ChildOf(uint32_t node) const {
  auto it = FIndex.find(node);
  return it == FIndex.end() ? -1 : long(it->second);
}

bool TMsaaWindow::HasKeyboard() const {
  // A menu never takes the keyboard from its window, yet its entries have the focus.
  return FPopup ? IsWindowVisible(FHandle) != FALSE : GetFocus() == FHandle;
}

void TMsaaWindow::Raise(DWORD event, long child) {
  NotifyWinEvent(event, FHandle, OBJID_CLIENT, child);
  // Only the events that send a reader to fetch a name restart the grace time; a change of state
  // or place does not.
  if (event == EVENT_OBJECT_NAMECHANGE || event == EVENT_OBJECT_FOCUS || event == EVENT_SYSTEM_ALERT)
    FToldAt = GetTickCount64();
}

// Waits until unread() turns false or the grace time ends. The time runs from the last telling,
// not from this call: told at 10000 and called at 10200, it waits 300 ms at most; called at 10600,
// not at all. The deadline is fixed once, so the wait cannot extend itself, and unread() is asked
// again after each Serve because a reader's call to NameRead may have come in meanwhile.
void TMsaaWindow::LetReadersRead(const std::function<bool()>& unread) {
  const ULONGLONG deadline = FToldAt + kReadGraceMs;
  for (ULONGLONG now = GetTickCount64(); unread() && now < deadline; now = GetTickCount64())
    FHost.Serve(DWORD(deadline - now));
}

void TMsaaWindow::NameRead(long child) {
  // Until a reader has asked for a name, Update and Announce do not wait, so a program nobody
  // listens to loses no time.
  FHost.NamesRead = true;
  if (child == StatusChild()) FStatusUnread = false;
  else if (const TAccessNode* n = NodeOf(child)) FUnread.erase(n->Id);
  else if (!FNodes.empty() && child == CHILDID_SELF) FUnread.erase(FNodes[0].Id);
}

// The order matters. Any wait comes first, while the old description still answers; then the new
// one takes its place; only then are events raised, so that a reader who calls back on one finds
// the new names.
void TMsaaWindow::Update(const std::vector<TAccessNode>& nodes, const std::vector<uint32_t>& changed,
                         const std::vector<uint32_t>& removed, uint32_t focus) {
  // A name the readers were told of and have not read yet is left to them a
  // moment before it changes.
  auto renamed = [&] {
    for (uint32_t id : FUnread) {
      // An object about to go counts as renamed, since its name could no longer be read. One whose
      // state or place alone changed does not hold the update back.
      if (std::find(removed.begin(), removed.end(), id) != removed.end()) return true;
      if (std::find(changed.begin(), changed.end(), id) == changed.end()) continue;
      auto was = FIndex.find(id);
      auto now = std::find_if(nodes.begin(), nodes.end(), [&](const TAccessNode& n) { return n.Id == id; });
      // FNodes is still the old description here. FUnread is read afresh at each call, so a name
      // read during the wait no longer counts.
      if (was != FIndex.end() && now != nodes.end() && FNodes[was->second].Name != now->Name) return true;
    }
    return false;
  };
  if (FHost.NamesRead && renamed()) LetReadersRead(renamed);

  // Taken before the move below empties FNodes.
  const bool first = FNodes.empty();
  std::vector<TAccessNode> old = std::move(FNodes);
  std::unordered_map<uint32_t, size_t> oldIndex = std::move(FIndex);
  FNodes = nodes;
  FIndex.clear();
  for (size_t i = 0; i < FNodes.size(); ++i) FIndex[FNodes[i].Id] = i;
  // Objects that are gone are forgotten, or a later update could wait for names nobody can ask
  // for.
  for (uint32_t id : removed) FUnread.erase(id);

  // Child numbers are positions, so a removal or a new size shifts them, and readers must be told
  // to ask for the children again.
  bool reordered = !removed.empty() || old.size() != FNodes.size();
  std::vector<long> added;
  for (uint32_t id : changed) {
    const long child = ChildOf(id);
    auto was = oldIndex.find(id);
    // An Id listed as changed but absent from the new description has no child number to raise an
    // event for.
    if (child < 0) continue;
    if (was == oldIndex.end()) {
      reordered = true;
      added.push_back(child);
      continue;
    }
    // The same object at another number, say 3 where it was 4, also makes what the reader knows
    // stale.
    if (long(was->second) != child) reordered = true;
    const TAccessNode &before = old[was->second], &now = FNodes[size_t(child)];
    if (before.Name != now.Name) {
      Raise(EVENT_OBJECT_NAMECHANGE, child);
      // Stays unread until NameRead or a removal clears it; a further change of this name then
      // waits its turn.
      FUnread.insert(id);
    }
    if (before.States != now.States) Raise(EVENT_OBJECT_STATECHANGE, child);
    if (!(before.Bounds == now.Bounds)) Raise(EVENT_OBJECT_LOCATIONCHANGE, child);
  }
  // In a first description every object is new, so one reorder stands for them all. Later ones
  // name each added object before the reorder.
  if (first) {
    Raise(EVENT_OBJECT_REORDER, CHILDID_SELF);
  } else if (reordered) {
    for (long child : added) Raise(EVENT_OBJECT_SHOW, child);
    Raise(EVENT_OBJECT_REORDER, CHILDID_SELF);
  }
  // After the new description is in place, since Shown finds a menu by its root's role, and before
  // the focus, so that a menu's start is heard before its first entry.
  Shown(IsWindowVisible(FHandle) != FALSE);
  if (focus != FFocus) {
    // Kept even when the window lacks the keyboard; TookKeyboard tells of it later.
    FFocus = focus;
    if (focus && ChildOf(focus) >= 0 && HasKeyboard()) {
      Raise(EVENT_OBJECT_FOCUS, ChildOf(focus));
      FUnread.insert(focus);
    }
  }
}

void TMsaaWindow::Announce(std::string_view text) {
  // The last sentence gets its grace time too, before the next one overwrites it. The status is
  // not a node, so it has a flag of its own instead of an entry in FUnread.
  if (FHost.NamesRead && FStatusUnread) LetReadersRead([this] { return FStatusUnread; });
  FStatus = ToWide(text);
  FStatusUnread = true;
  // MSAA has no event for a sentence to speak: the status's name changes and
  // it alerts, even when the sentence is the same as the last.
  const long child = StatusChild();
  Raise(EVENT_OBJECT_NAMECHANGE, child);
  Raise(EVENT_SYSTEM_ALERT, child);
  Raise(EVENT_OBJECT_LIVEREGIONCHANGED, child);
}

// Tells of a focus that was set while the keys were elsewhere, when Update kept silent. A popup is
// left out: Update raises its focus as soon as it is visible.
void TMsaaWindow::TookKeyboard() {
  if (FFocus && ChildOf(FFocus) >= 0 && !FPopup) Raise(EVENT_OBJECT_FOCUS, ChildOf(FFocus));
}

// FMenuOpen pairs the events: shown twice and hidden twice still gives one start and one end. A
// menu shown before its description arrives is not yet known as one; the call from Update then
// sends the start. A popup whose root is not a menu sends neither.
void TMsaaWindow::Shown(bool visible) {
  const bool menu = FPopup && !FNodes.empty() && FNodes[0].Role == TAccessRole::Menu;
  if (visible && menu && !FMenuOpen) Raise(EVENT_SYSTEM_MENUPOPUPSTART, CHILDID_SELF);
  else if (!visible && FMenuOpen) Raise(EVENT_SYSTEM_MENUPOPUPEND, CHILDID_SELF);
  FMenuOpen = visible && menu;
}

}  // namespace plat
