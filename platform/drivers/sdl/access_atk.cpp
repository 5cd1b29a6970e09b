// The windows' accessible objects as ATK objects, published on the accessibility bus by ATK's AT-SPI bridge.
#include "platform/drivers/sdl/access_atk.h"

// GLib's casts stay plain casts: its functions are reached only through the
// table below.
#define G_DISABLE_CAST_CHECKS
#include <atk-bridge.h>
#include <atk/atk.h>
#include <dbus/dbus.h>
#include <dlfcn.h>
#include <glib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace plat {

namespace {

// ATK, its bridge and GLib are loaded only once a reader is wanted: a player
// without one pays neither for loading them nor for their memory.
#define MIR_ATK_FUNCTIONS(X) \
  X(atk_action_get_type) \
  X(atk_bridge_adaptor_cleanup) \
  X(atk_bridge_adaptor_init) \
  X(atk_component_get_type) \
  X(atk_focus_tracker_notify) \
  X(atk_object_get_type) \
  X(atk_object_notify_state_change) \
  X(atk_state_set_add_state) \
  X(atk_state_set_new) \
  X(atk_util_get_type) \
  X(atk_window_get_type) \
  X(g_free) \
  X(g_main_context_acquire) \
  X(g_main_context_check) \
  X(g_main_context_default) \
  X(g_main_context_dispatch) \
  X(g_main_context_iteration) \
  X(g_main_context_prepare) \
  X(g_main_context_query) \
  X(g_main_context_release) \
  X(g_object_new) \
  X(g_object_notify) \
  X(g_object_ref) \
  X(g_object_unref) \
  X(g_signal_add_emission_hook) \
  X(g_signal_emit_by_name) \
  X(g_signal_lookup) \
  X(g_signal_remove_emission_hook) \
  X(g_strdup) \
  X(g_strfreev) \
  X(g_strsplit) \
  X(g_type_add_interface_static) \
  X(g_type_class_peek_parent) \
  X(g_type_class_ref) \
  X(g_type_class_unref) \
  X(g_type_default_interface_ref) \
  X(g_type_from_name) \
  X(g_type_register_static_simple) \
  X(g_timeout_add) \
  X(g_source_remove)

G_GNUC_BEGIN_IGNORE_DEPRECATIONS
struct TAtkApi {
#define MIR_MEMBER(name) decltype(&::name) name = nullptr;
  MIR_ATK_FUNCTIONS(MIR_MEMBER)
#undef MIR_MEMBER
};
G_GNUC_END_IGNORE_DEPRECATIONS

const TAtkApi* gApi = nullptr;

// The bridge's library brings ATK and GLib with it; it stays loaded (GLib's
// types cannot be unloaded). False when it is not installed.
bool LoadAtk() {
  static TAtkApi api;
  static bool tried = false;
  if (tried) return gApi != nullptr;
  tried = true;
  void* lib = dlopen("libatk-bridge-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
  if (!lib) return false;
  bool all = true;
#define MIR_LOAD(name)                                                  \
  api.name = reinterpret_cast<decltype(api.name)>(dlsym(lib, #name)); \
  all = all && api.name != nullptr;
  MIR_ATK_FUNCTIONS(MIR_LOAD)
#undef MIR_LOAD
  if (!all) return false;
  gApi = &api;
  return true;
}

class TAtkBridgeImpl;

// What one ATK object stands for: the application, a window or one of its
// objects, or the window's announcements.
struct TAtkNode {
  TAtkBridgeImpl* Bridge = nullptr;
  TWindowId Window = 0;
  uint32_t Id = 0;
  AtkRole Role = ATK_ROLE_UNKNOWN;
  std::string Name, Action;
  uint32_t States = 0;  // the program's (TAccessState)
  TRect Bounds;
  bool Defunct = false;
  bool Announcing = false;  // the announcements' object, once it has said something
  AtkObject* Parent = nullptr;
  std::vector<AtkObject*> Children;
};

// Announcements are a child of their window that no description names.
constexpr uint32_t kAnnouncer = 0xFFFFFFFFu;
constexpr guint kRetellMs = 400;

struct TMirObject {
  AtkObject Base;
  TAtkNode* Node;
};
struct TMirObjectClass {
  AtkObjectClass Base;
};

TAtkNode& NodeOf(gpointer object) { return *reinterpret_cast<TMirObject*>(object)->Node; }

gpointer gParentClass = nullptr;
TAtkBridgeImpl* gBridge = nullptr;

// ---- the session's wish, read as toolkits read it ----

bool AccessibilityAsked() {
  // Without an address there is no session bus to ask, and none is started.
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (!address || !*address) return false;
  // The program's handling of SIGPIPE stays its own.
  dbus_connection_set_change_sigpipe(FALSE);
  DBusError error;
  dbus_error_init(&error);
  DBusConnection* bus = dbus_connection_open_private(address, &error);
  bool asked = false;
  if (bus && dbus_bus_register(bus, &error)) {
    DBusMessage* call = dbus_message_new_method_call("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties",
                                                     "GetAll");
    const char* interface = "org.a11y.Status";
    dbus_message_append_args(call, DBUS_TYPE_STRING, &interface, DBUS_TYPE_INVALID);
    // A session without the accessibility bus running has no reader: it is not started for us.
    dbus_message_set_auto_start(call, FALSE);
    DBusMessage* reply = dbus_connection_send_with_reply_and_block(bus, call, 500, &error);
    DBusMessageIter all, entry, value;
    if (reply && dbus_message_iter_init(reply, &all) && dbus_message_iter_get_arg_type(&all) == DBUS_TYPE_ARRAY) {
      for (dbus_message_iter_recurse(&all, &entry); dbus_message_iter_get_arg_type(&entry) == DBUS_TYPE_DICT_ENTRY;
           dbus_message_iter_next(&entry)) {
        DBusMessageIter field;
        dbus_message_iter_recurse(&entry, &field);
        const char* key = nullptr;
        if (dbus_message_iter_get_arg_type(&field) != DBUS_TYPE_STRING) continue;
        dbus_message_iter_get_basic(&field, &key);
        dbus_message_iter_next(&field);
        if (dbus_message_iter_get_arg_type(&field) != DBUS_TYPE_VARIANT) continue;
        dbus_message_iter_recurse(&field, &value);
        dbus_bool_t on = FALSE;
        if (dbus_message_iter_get_arg_type(&value) != DBUS_TYPE_BOOLEAN) continue;
        dbus_message_iter_get_basic(&value, &on);
        if (on && (std::strcmp(key, "IsEnabled") == 0 || std::strcmp(key, "ScreenReaderEnabled") == 0)) asked = true;
      }
    }
    if (reply) dbus_message_unref(reply);
    dbus_message_unref(call);
  }
  dbus_error_free(&error);
  if (bus) {
    dbus_connection_close(bus);
    dbus_connection_unref(bus);
  }
  return asked;
}

// ---- the program's roles and states in ATK's terms ----

AtkRole RoleOf(TAccessRole role, TWindowKind kind, bool decorated) {
  switch (role) {
    case TAccessRole::Window:
      if (kind != TWindowKind::Normal) return ATK_ROLE_WINDOW;
      // A window without a caption (the end of a game) is an alert: readers
      // say its texts as it opens, where a dialog's short ones go unsaid.
      return decorated ? ATK_ROLE_FRAME : ATK_ROLE_ALERT;
    // Said "tableau" in French, where a panel is a "tableau de bord".
    case TAccessRole::Board: return ATK_ROLE_TABLE;
    // A card is a button whose name says its place and face: readers speak a
    // button's new name, where they keep quiet about a table cell's.
    case TAccessRole::Card: return ATK_ROLE_PUSH_BUTTON;
    case TAccessRole::Button: return ATK_ROLE_PUSH_BUTTON;
    case TAccessRole::Link: return ATK_ROLE_LINK;
    case TAccessRole::Text: return ATK_ROLE_LABEL;
    case TAccessRole::Menu: return ATK_ROLE_MENU;
    case TAccessRole::MenuItem: return ATK_ROLE_MENU_ITEM;
  }
  return ATK_ROLE_UNKNOWN;
}

constexpr uint64_t Bit(AtkStateType s) { return uint64_t(1) << unsigned(s); }

// ---- the GObject type: one class for every object ----

void MirFinalize(GObject* object) {
  delete reinterpret_cast<TMirObject*>(object)->Node;
  G_OBJECT_CLASS(gParentClass)->finalize(object);
}

const gchar* MirName(AtkObject* o) { return NodeOf(o).Name.c_str(); }
AtkObject* MirParent(AtkObject* o) { return NodeOf(o).Parent; }
gint MirChildCount(AtkObject* o) { return gint(NodeOf(o).Children.size()); }
AtkRole MirRole(AtkObject* o) { return NodeOf(o).Role; }

AtkObject* MirChild(AtkObject* o, gint i) {
  const auto& children = NodeOf(o).Children;
  if (i < 0 || size_t(i) >= children.size()) return nullptr;
  // In parentheses: GLib makes g_object_ref a macro too.
  return ATK_OBJECT((gApi->g_object_ref)(children[size_t(i)]));
}

gint MirIndexInParent(AtkObject* o) {
  AtkObject* parent = NodeOf(o).Parent;
  if (!parent) return -1;
  const auto& siblings = NodeOf(parent).Children;
  auto it = std::find(siblings.begin(), siblings.end(), o);
  return it == siblings.end() ? -1 : gint(it - siblings.begin());
}

AtkStateSet* MirStates(AtkObject* o);
void MirExtents(AtkComponent* c, gint* x, gint* y, gint* w, gint* h, AtkCoordType coords);
gboolean MirGrabFocus(AtkComponent* c);
gboolean MirDoAction(AtkAction* a, gint i);

gint MirActionCount(AtkAction* a) { return NodeOf(a).Action.empty() ? 0 : 1; }
const gchar* MirActionName(AtkAction* a, gint i) {
  const TAtkNode& n = NodeOf(a);
  return i == 0 && !n.Action.empty() ? n.Action.c_str() : nullptr;
}

void MirClassInit(gpointer klass, gpointer) {
  gParentClass = gApi->g_type_class_peek_parent(klass);
  G_OBJECT_CLASS(klass)->finalize = MirFinalize;
  AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
  atk->get_name = MirName;
  atk->get_parent = MirParent;
  atk->get_n_children = MirChildCount;
  atk->ref_child = MirChild;
  atk->get_index_in_parent = MirIndexInParent;
  atk->get_role = MirRole;
  atk->ref_state_set = MirStates;
}

void MirComponentInit(gpointer iface, gpointer) {
  auto* c = static_cast<AtkComponentIface*>(iface);
  c->get_extents = MirExtents;
  c->grab_focus = MirGrabFocus;
}

void MirActionInit(gpointer iface, gpointer) {
  auto* a = static_cast<AtkActionIface*>(iface);
  a->do_action = MirDoAction;
  a->get_n_actions = MirActionCount;
  a->get_name = MirActionName;
  a->get_localized_name = MirActionName;
}

GType MirType() {
  static GType type = 0;
  if (type) return type;
  type = gApi->g_type_register_static_simple(gApi->atk_object_get_type(), "MirandelleAccessible", sizeof(TMirObjectClass), MirClassInit,
                                       sizeof(TMirObject), nullptr, GTypeFlags(0));
  const GInterfaceInfo component{MirComponentInit, nullptr, nullptr};
  const GInterfaceInfo action{MirActionInit, nullptr, nullptr};
  const GInterfaceInfo window{nullptr, nullptr, nullptr};
  gApi->g_type_add_interface_static(type, gApi->atk_component_get_type(), &component);
  gApi->g_type_add_interface_static(type, gApi->atk_action_get_type(), &action);
  // The window interface brings the activate and deactivate signals readers follow.
  gApi->g_type_add_interface_static(type, gApi->atk_window_get_type(), &window);
  return type;
}

AtkObject* NewObject(TAtkNode* node) {
  auto* o = static_cast<TMirObject*>(gApi->g_object_new(MirType(), nullptr));
  o->Node = node;
  return ATK_OBJECT(o);
}

// ---- ATK's process-wide hooks: the root, and the bridge's event listeners ----

struct TListener {
  guint Signal;
  gulong Hook;
};
std::map<guint, TListener> gListeners;
guint gNextListener = 1;

// "Gtk:AtkObject:state-change" names the signal of a type; "window:activate"
// one of the window interface's.
guint UtilAddListener(GSignalEmissionHook listener, const gchar* eventType) {
  gchar** parts = gApi->g_strsplit(eventType, ":", 3);
  guint id = 0;
  if (parts[0] && parts[1]) {
    const bool typed = parts[2] != nullptr;
    GType type = typed ? gApi->g_type_from_name(parts[1]) : gApi->atk_window_get_type();
    guint signal = type ? gApi->g_signal_lookup(typed ? parts[2] : parts[1], type) : 0;
    if (signal) {
      gulong hook = gApi->g_signal_add_emission_hook(signal, 0, listener, gApi->g_strdup(eventType), gApi->g_free);
      id = gNextListener++;
      gListeners[id] = {signal, hook};
    }
  }
  gApi->g_strfreev(parts);
  return id;
}

void UtilRemoveListener(guint id) {
  auto it = gListeners.find(id);
  if (it == gListeners.end()) return;
  gApi->g_signal_remove_emission_hook(it->second.Signal, it->second.Hook);
  gListeners.erase(it);
}

AtkObject* UtilRoot();
const gchar* UtilToolkitName();
const gchar* UtilToolkitVersion() { return "1"; }

// ---- the bridge ----

class TAtkBridgeImpl final : public TAtkBridge {
 public:
  TAtkBridgeImpl(TAtkHost& host, std::string name) : FHost(host), FToolkit(name) {
    auto* root = new TAtkNode;
    root->Bridge = this;
    root->Role = ATK_ROLE_APPLICATION;
    root->Name = std::move(name);
    FRoot = NewObject(root);
  }

  ~TAtkBridgeImpl() override {
    if (FRetell) gApi->g_source_remove(FRetell);
    gApi->atk_bridge_adaptor_cleanup();
    for (auto& [id, w] : FWindows) Drop(w);
    gApi->g_object_unref(FRoot);
    if (FContext) gApi->g_main_context_release(FContext);
    gBridge = nullptr;
  }

  bool Start() {
    gBridge = this;
    if (gApi->atk_bridge_adaptor_init(nullptr, nullptr) != 0) return false;
    FContext = gApi->g_main_context_default();
    gApi->g_main_context_acquire(FContext);
    // The first window takes the keyboard while the bridge is still being
    // registered, and a reader may miss what it said then: once, a little
    // later, the active window and its focus are told again (a reader that
    // heard them takes them for what it already knows).
    FRetell = gApi->g_timeout_add(kRetellMs, RetellActive, this);
    return true;
  }

  static gboolean RetellActive(gpointer data) {
    auto* self = static_cast<TAtkBridgeImpl*>(data);
    self->FRetell = 0;
    for (auto& [id, w] : self->FWindows)
      if (w.Active && w.Shown && w.Top) {
        gApi->atk_object_notify_state_change(w.Top, ATK_STATE_ACTIVE, TRUE);
        gApi->g_signal_emit_by_name(w.Top, "activate");
        self->TellFocus(w);
      }
    return FALSE;
  }

  AtkObject* Root() const { return FRoot; }
  const char* Toolkit() const { return FToolkit.c_str(); }

  void WindowCreated(TWindowId id, const TWindowParams& params) override {
    TWin& w = FWindows[id];
    w.Kind = params.Kind;
    w.Decorated = params.Decorated;
  }

  void WindowShown(TWindowId id, bool shown) override {
    auto it = FWindows.find(id);
    if (it == FWindows.end() || it->second.Shown == shown) return;
    TWin& w = it->second;
    const uint64_t before = w.Top ? StatesOf(NodeOf(w.Top)) : 0;
    w.Shown = shown;
    if (!w.Top) return;
    if (shown) AddToRoot(w);
    // The top tells it; the objects under it follow for a reader walking down.
    NotifyStates(w.Top, before, StatesOf(NodeOf(w.Top)), Bit(ATK_STATE_SHOWING));
    if (!shown) RemoveFromRoot(w);
  }

  void WindowActive(TWindowId id, bool active) override {
    auto it = FWindows.find(id);
    if (it == FWindows.end() || it->second.Active == active) return;
    TWin& w = it->second;
    w.Active = active;
    if (!w.Top) return;
    gApi->atk_object_notify_state_change(w.Top, ATK_STATE_ACTIVE, active);
    gApi->g_signal_emit_by_name(w.Top, active ? "activate" : "deactivate");
    if (active) TellFocus(w);
  }

  void WindowDestroyed(TWindowId id) override {
    auto it = FWindows.find(id);
    if (it == FWindows.end()) return;
    RemoveFromRoot(it->second);
    Drop(it->second);
    FWindows.erase(it);
  }

  void Changed(TWindowId id, const std::vector<TAccessNode>& nodes, const std::vector<uint32_t>& changed,
               const std::vector<uint32_t>& removed, uint32_t focus) override {
    auto wit = FWindows.find(id);
    if (wit == FWindows.end() || nodes.empty()) return;
    TWin& w = wit->second;
    for (uint32_t r : removed) Remove(w, r);
    const std::unordered_set<uint32_t> touched(changed.begin(), changed.end());
    std::vector<AtkObject*> fresh;
    for (const TAccessNode& n : nodes) {
      if (!touched.count(n.Id)) continue;
      auto it = w.Nodes.find(n.Id);
      if (it == w.Nodes.end()) {
        auto* node = new TAtkNode;
        node->Bridge = this;
        node->Window = id;
        node->Id = n.Id;
        Fill(w, *node, n);
        AtkObject* o = NewObject(node);
        w.Nodes[n.Id] = o;
        if (n.Parent == 0) w.Top = o;
        fresh.push_back(o);
      } else {
        Update(w, it->second, n);
      }
    }
    if (!w.Announcer && w.Top) {
      auto* node = new TAtkNode;
      node->Bridge = this;
      node->Window = id;
      node->Id = kAnnouncer;
      node->Role = ATK_ROLE_NOTIFICATION;
      node->Parent = w.Top;
      w.Announcer = NewObject(node);
    }
    if (!fresh.empty()) Relink(w, nodes, fresh);
    if (focus != w.Focus) MoveFocus(w, focus);
  }

  void Announce(TWindowId id, std::string_view text) override {
    auto it = FWindows.find(id);
    if (it == FWindows.end() || !it->second.Announcer) return;
    AtkObject* a = it->second.Announcer;
    TAtkNode& n = NodeOf(a);
    // Shown anew each time, so that the same sentence twice is heard twice.
    if (n.Announcing) gApi->atk_object_notify_state_change(a, ATK_STATE_SHOWING, FALSE);
    n.Name = std::string(text);
    n.Announcing = true;
    gApi->g_object_notify(G_OBJECT(a), "accessible-name");
    gApi->atk_object_notify_state_change(a, ATK_STATE_SHOWING, TRUE);
  }

  void Prepare(std::vector<pollfd>& fds, size_t first, int& timeoutMs) override {
    gint priority = 0, due = -1;
    const bool ready = gApi->g_main_context_prepare(FContext, &priority);
    FPriority = priority;
    gint count = gApi->g_main_context_query(FContext, priority, &due, FPollFds.data(), gint(FPollFds.size()));
    if (size_t(count) > FPollFds.size()) {
      FPollFds.resize(size_t(count));
      count = gApi->g_main_context_query(FContext, priority, &due, FPollFds.data(), count);
    }
    FPollFds.resize(size_t(count));
    fds.resize(first + FPollFds.size());
    for (size_t i = 0; i < FPollFds.size(); ++i)
      fds[first + i] = {FPollFds[i].fd, short(FPollFds[i].events), 0};
    if (ready) due = 0;
    if (due >= 0 && (timeoutMs < 0 || due < timeoutMs)) timeoutMs = due;
  }

  void Dispatch(const std::vector<pollfd>& fds, size_t first) override {
    for (size_t i = 0; i < FPollFds.size() && first + i < fds.size(); ++i)
      FPollFds[i].revents = gushort(fds[first + i].revents);
    if (gApi->g_main_context_check(FContext, FPriority, FPollFds.data(), gint(FPollFds.size())))
      gApi->g_main_context_dispatch(FContext);
  }

  void Pump() override {
    while (gApi->g_main_context_iteration(FContext, FALSE)) {
    }
  }

  // What the node's object says of its state now, in ATK's terms.
  uint64_t StatesOf(const TAtkNode& n) const {
    if (n.Defunct) return Bit(ATK_STATE_DEFUNCT);
    if (n.Id == 0) return Bit(ATK_STATE_VISIBLE) | Bit(ATK_STATE_SHOWING) | Bit(ATK_STATE_ENABLED);
    auto it = FWindows.find(n.Window);
    const bool shown = it != FWindows.end() && it->second.Shown;
    if (n.Id == kAnnouncer) {
      uint64_t s = Bit(ATK_STATE_VISIBLE) | Bit(ATK_STATE_ENABLED);
      if (shown && n.Announcing) s |= Bit(ATK_STATE_SHOWING);
      return s;
    }
    uint64_t s = Bit(ATK_STATE_VISIBLE);
    if (shown) s |= Bit(ATK_STATE_SHOWING);
    if (!(n.States & (asDisabled | asGone))) s |= Bit(ATK_STATE_ENABLED) | Bit(ATK_STATE_SENSITIVE);
    if (n.States & asFocusable) s |= Bit(ATK_STATE_FOCUSABLE);
    if (n.States & asFocused) s |= Bit(ATK_STATE_FOCUSED);
    if (n.States & asPressed) s |= Bit(ATK_STATE_PRESSED);
    if (it != FWindows.end() && it->second.Top && NodeOf(it->second.Top).Id == n.Id && it->second.Active)
      s |= Bit(ATK_STATE_ACTIVE);
    return s;
  }

  TPoint Origin(TWindowId id) { return FHost.WindowOrigin(id); }
  void Queue(const TInputEvent& e) { FHost.QueueInput(e); }

 private:
  struct TWin {
    TWindowKind Kind = TWindowKind::Normal;
    bool Decorated = true, Shown = false, Active = false;
    AtkObject* Top = nullptr;
    AtkObject* Announcer = nullptr;
    std::unordered_map<uint32_t, AtkObject*> Nodes;
    uint32_t Focus = 0;
  };

  void Fill(const TWin& w, TAtkNode& node, const TAccessNode& n) {
    node.Role = RoleOf(n.Role, w.Kind, w.Decorated);
    node.Name = n.Name;
    node.Action = n.Action;
    node.States = n.States;
    node.Bounds = n.Bounds;
  }

  // A node described anew: the reader hears its new name first, then its states.
  void Update(TWin& w, AtkObject* o, const TAccessNode& n) {
    TAtkNode& node = NodeOf(o);
    const uint64_t before = StatesOf(node);
    const bool named = node.Name != n.Name;
    const AtkRole role = node.Role;
    Fill(w, node, n);
    if (named) gApi->g_object_notify(G_OBJECT(o), "accessible-name");
    if (node.Role != role) gApi->g_object_notify(G_OBJECT(o), "accessible-role");
    // The focus moves once everything else is told.
    NotifyStates(o, before, StatesOf(node), ~Bit(ATK_STATE_FOCUSED));
  }

  static void NotifyStates(AtkObject* o, uint64_t before, uint64_t after, uint64_t mask) {
    const uint64_t diff = (before ^ after) & mask;
    for (unsigned s = 0; s < 64; ++s)
      if (diff & (uint64_t(1) << s)) gApi->atk_object_notify_state_change(o, AtkState(s), (after >> s) & 1);
  }

  // Every object's parent and children as the description orders them; the
  // new ones are told to their parents (the objects under a new one come with it).
  void Relink(TWin& w, const std::vector<TAccessNode>& nodes, const std::vector<AtkObject*>& fresh) {
    std::unordered_map<AtkObject*, std::vector<AtkObject*>> children;
    for (const TAccessNode& n : nodes) {
      AtkObject* o = w.Nodes[n.Id];
      children[o];
      if (n.Parent == 0) continue;
      auto p = w.Nodes.find(n.Parent);
      if (p == w.Nodes.end()) continue;
      NodeOf(o).Parent = p->second;
      children[p->second].push_back(o);
    }
    if (w.Top && w.Announcer) children[w.Top].push_back(w.Announcer);
    for (auto& [o, list] : children) NodeOf(o).Children = std::move(list);
    const std::unordered_set<AtkObject*> isNew(fresh.begin(), fresh.end());
    for (AtkObject* o : fresh) {
      AtkObject* parent = NodeOf(o).Parent;
      if (o == w.Top) {
        NodeOf(o).Parent = FRoot;
        if (w.Shown) AddToRoot(w);
      } else if (parent && !isNew.count(parent)) {
        gApi->g_signal_emit_by_name(parent, "children-changed::add", guint(MirIndexInParent(o)), o);
      }
    }
  }

  void MoveFocus(TWin& w, uint32_t focus) {
    auto old = w.Nodes.find(w.Focus);
    w.Focus = focus;
    if (old != w.Nodes.end()) gApi->atk_object_notify_state_change(old->second, ATK_STATE_FOCUSED, FALSE);
    TellFocus(w);
  }

  // The window's focused object says so: on a move of the focus, and when
  // the window becomes the active one (readers then look for the focus).
  void TellFocus(TWin& w) {
    auto now = w.Nodes.find(w.Focus);
    if (now == w.Nodes.end()) return;
    gApi->atk_object_notify_state_change(now->second, ATK_STATE_FOCUSED, TRUE);
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gApi->atk_focus_tracker_notify(now->second);
    G_GNUC_END_IGNORE_DEPRECATIONS
  }

  // A node gone from the description, and those under it.
  void Remove(TWin& w, uint32_t id) {
    auto it = w.Nodes.find(id);
    if (it == w.Nodes.end()) return;
    AtkObject* o = it->second;
    w.Nodes.erase(it);
    if (w.Focus == id) w.Focus = 0;
    for (AtkObject* child : std::vector<AtkObject*>(NodeOf(o).Children))
      if (child != w.Announcer) Remove(w, NodeOf(child).Id);
    AtkObject* parent = NodeOf(o).Parent;
    if (o == w.Top) {
      RemoveFromRoot(w);
      w.Top = nullptr;
    } else if (parent) {
      auto& siblings = NodeOf(parent).Children;
      auto at = std::find(siblings.begin(), siblings.end(), o);
      if (at != siblings.end()) {
        const guint index = guint(at - siblings.begin());
        siblings.erase(at);
        gApi->g_signal_emit_by_name(parent, "children-changed::remove", index, o);
      }
    }
    Kill(o);
  }

  // An object no longer there: readers holding it find it defunct.
  void Kill(AtkObject* o) {
    TAtkNode& n = NodeOf(o);
    n.Defunct = true;
    n.Parent = nullptr;
    n.Children.clear();
    gApi->atk_object_notify_state_change(o, ATK_STATE_DEFUNCT, TRUE);
    gApi->g_object_unref(o);
  }

  void Drop(TWin& w) {
    for (auto& [id, o] : w.Nodes) Kill(o);
    w.Nodes.clear();
    if (w.Announcer) Kill(w.Announcer);
    w.Announcer = w.Top = nullptr;
  }

  void AddToRoot(TWin& w) {
    auto& tops = NodeOf(FRoot).Children;
    if (!w.Top || std::find(tops.begin(), tops.end(), w.Top) != tops.end()) return;
    tops.push_back(w.Top);
    gApi->g_signal_emit_by_name(FRoot, "children-changed::add", guint(tops.size() - 1), w.Top);
    gApi->g_signal_emit_by_name(w.Top, "create");
    if (w.Active) {
      gApi->atk_object_notify_state_change(w.Top, ATK_STATE_ACTIVE, TRUE);
      gApi->g_signal_emit_by_name(w.Top, "activate");
      TellFocus(w);
    }
  }

  void RemoveFromRoot(TWin& w) {
    auto& tops = NodeOf(FRoot).Children;
    auto it = std::find(tops.begin(), tops.end(), w.Top);
    if (!w.Top || it == tops.end()) return;
    const guint index = guint(it - tops.begin());
    tops.erase(it);
    gApi->g_signal_emit_by_name(FRoot, "children-changed::remove", index, w.Top);
  }

  TAtkHost& FHost;
  std::string FToolkit;
  AtkObject* FRoot = nullptr;
  std::map<TWindowId, TWin> FWindows;
  GMainContext* FContext = nullptr;
  std::vector<GPollFD> FPollFds;
  gint FPriority = 0;
  guint FRetell = 0;  // the timeout that tells the active window again
};

AtkStateSet* MirStates(AtkObject* o) {
  const TAtkNode& n = NodeOf(o);
  AtkStateSet* set = gApi->atk_state_set_new();
  const uint64_t states = n.Bridge ? n.Bridge->StatesOf(n) : 0;
  for (unsigned s = 0; s < 64; ++s)
    if (states & (uint64_t(1) << s)) gApi->atk_state_set_add_state(set, AtkStateType(s));
  return set;
}

// Bounds are the window's device pixels; the screen's are the window's place added.
void MirExtents(AtkComponent* c, gint* x, gint* y, gint* w, gint* h, AtkCoordType coords) {
  const TAtkNode& n = NodeOf(c);
  TRect b = n.Defunct || n.Id == 0 ? TRect{} : n.Bounds;
  if (coords == ATK_XY_SCREEN && n.Id != 0 && !n.Defunct) {
    const TPoint o = n.Bridge->Origin(n.Window);
    b = b.Offset(o.X, o.Y);
  } else if (coords == ATK_XY_PARENT && n.Parent && NodeOf(n.Parent).Id != 0) {
    const TRect& p = NodeOf(n.Parent).Bounds;
    b = b.Offset(-p.Left, -p.Top);
  }
  if (x) *x = b.Left;
  if (y) *y = b.Top;
  if (w) *w = b.Width();
  if (h) *h = b.Height();
}

// What the reader asks is done by the program's loop, as input, never from
// inside the bus's callback.
gboolean MirGrabFocus(AtkComponent* c) {
  const TAtkNode& n = NodeOf(c);
  if (n.Defunct || n.Id == 0 || n.Id == kAnnouncer) return FALSE;
  TInputEvent e;
  e.Kind = TInputEvent::AccessFocus;
  e.Window = n.Window;
  e.Node = n.Id;
  n.Bridge->Queue(e);
  return TRUE;
}

gboolean MirDoAction(AtkAction* a, gint i) {
  const TAtkNode& n = NodeOf(a);
  if (n.Defunct || i != 0 || n.Action.empty()) return FALSE;
  TInputEvent e;
  e.Kind = TInputEvent::AccessAction;
  e.Window = n.Window;
  e.Node = n.Id;
  n.Bridge->Queue(e);
  return TRUE;
}

AtkObject* UtilRoot() { return gBridge ? gBridge->Root() : nullptr; }
const gchar* UtilToolkitName() { return gBridge ? gBridge->Toolkit() : "SDL"; }

}  // namespace

std::unique_ptr<TAtkBridge> StartAtkBridge(TAtkHost& host, std::string name) {
  if (!AccessibilityAsked() || !LoadAtk()) return nullptr;
  // The types whose signals the bridge listens to, known by name from now on.
  gApi->g_type_class_unref(gApi->g_type_class_ref(gApi->atk_object_get_type()));
  gApi->g_type_default_interface_ref(gApi->atk_window_get_type());
  gApi->g_type_default_interface_ref(gApi->atk_component_get_type());
  auto* util = static_cast<AtkUtilClass*>(gApi->g_type_class_ref(gApi->atk_util_get_type()));
  util->add_global_event_listener = UtilAddListener;
  util->remove_global_event_listener = UtilRemoveListener;
  util->get_root = UtilRoot;
  util->get_toolkit_name = UtilToolkitName;
  util->get_toolkit_version = UtilToolkitVersion;
  auto bridge = std::make_unique<TAtkBridgeImpl>(host, std::move(name));
  if (!bridge->Start()) return nullptr;
  return bridge;
}

}  // namespace plat
