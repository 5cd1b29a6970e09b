// A blind player's games, from another process, as a screen reader would play
// them: the game's windows read through MSAA alone (AccessibleObjectFromWindow,
// out-of-context WinEvents), every move made with accDoDefaultAction, each
// picture learnt from the card's name once turned. No pixel is looked at.
//
//   play_by_ear.exe Z:/path/to/mirandelle.exe   (under Wine: tests/win32/on_display.py)
//
// Wins a game, plays again from the end window (the new board all face down),
// wins the second and quits; ends with 0, or with 1 and what went wrong.
#include <windows.h>
#include <objbase.h>
#include <oleacc.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#ifndef EVENT_OBJECT_LIVEREGIONCHANGED
#define EVENT_OBJECT_LIVEREGIONCHANGED 0x8019
#endif

namespace {

constexpr int kPairs = 16;

HANDLE GGame = nullptr;
DWORD GGameId = 0;
double GSlowness = 1;  // MIRANDELLE_E2E_SLOWNESS, as for the other end-to-end tests

std::string Utf8(const std::wstring& text) {
  int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(size_t(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

[[noreturn]] void Fail(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::fputs("play_by_ear: ", stderr);
  std::vfprintf(stderr, format, args);
  std::fputc('\n', stderr);
  va_end(args);
  if (GGame) TerminateProcess(GGame, 3);
  std::exit(1);
}

void Check(bool condition, const char* format, ...) {
  if (condition) return;
  char text[512];
  std::va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  Fail("%s", text);
}

VARIANT Child(LONG id) {
  VARIANT v;
  v.vt = VT_I4;
  v.lVal = id;
  return v;
}

std::wstring Name(IAccessible* a, LONG child) {
  BSTR name = nullptr;
  HRESULT hr = a->get_accName(Child(child), &name);
  Check(SUCCEEDED(hr), "get_accName(%ld) failed: %#lx", long(child), static_cast<unsigned long>(hr));
  std::wstring out = name ? name : L"";
  SysFreeString(name);
  return out;
}

LONG Long(HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, VARIANT*), IAccessible* a, LONG child) {
  VARIANT v;
  v.vt = VT_EMPTY;
  HRESULT hr = (a->*get)(Child(child), &v);
  Check(SUCCEEDED(hr) && v.vt == VT_I4, "reading child %ld's role or state failed: %#lx", long(child),
        static_cast<unsigned long>(hr));
  return v.lVal;
}
LONG Role(IAccessible* a, LONG child) { return Long(&IAccessible::get_accRole, a, child); }
LONG State(IAccessible* a, LONG child) { return Long(&IAccessible::get_accState, a, child); }

bool EndsWith(const std::wstring& s, const std::wstring& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}
bool StartsWith(const std::wstring& s, const std::wstring& head) { return s.compare(0, head.size(), head) == 0; }

// What a card's name says after its position: "cachée", "vide" or the picture.
std::wstring Face(const std::wstring& name) {
  size_t comma = name.find(L", ");
  comma = comma == std::wstring::npos ? comma : name.find(L", ", comma + 2);
  return comma == std::wstring::npos ? name : name.substr(comma + 2);
}

// The WinEvents heard from the game's windows, in order, as the hook gets them.
struct THeard {
  DWORD Event;
  HWND Window;
  LONG Child;
};
std::vector<THeard> GHeard;

void CALLBACK Hear(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD, DWORD) {
  if (object == OBJID_CLIENT) GHeard.push_back({event, window, child});
}

// A window of the game's that shows, other than the one given.
struct TSearch {
  HWND Other, Found;
};
BOOL CALLBACK Consider(HWND h, LPARAM lp) {
  auto* s = reinterpret_cast<TSearch*>(lp);
  DWORD process = 0;
  GetWindowThreadProcessId(h, &process);
  if (process != GGameId || h == s->Other || !IsWindowVisible(h)) return TRUE;
  s->Found = h;
  return FALSE;
}
HWND ShownWindow(HWND other) {
  TSearch search{other, nullptr};
  EnumWindows(Consider, reinterpret_cast<LPARAM>(&search));
  return search.Found;
}

class TPlayer {
 public:
  // What was heard, with the name the object had when the event was taken up.
  struct TTold {
    DWORD Event;
    HWND Window;
    LONG Child;
    std::wstring Name;
  };
  std::vector<TTold> Told;

  ~TPlayer() {
    for (auto& [window, object] : FObjects) object->Release();
  }

  IAccessible* Object(HWND window) {
    IAccessible*& a = FObjects[window];
    if (!a) {
      HRESULT hr =
          AccessibleObjectFromWindow(window, DWORD(OBJID_CLIENT), IID_IAccessible, reinterpret_cast<void**>(&a));
      Check(SUCCEEDED(hr) && a, "AccessibleObjectFromWindow failed: %#lx", static_cast<unsigned long>(hr));
    }
    return a;
  }

  // Serves this program's messages (the hook's events among them) until done
  // says so; each event is taken up at once, as a reader reads what it is told of.
  // On a time-out, say tells what was seen instead.
  void Until(const std::function<bool()>& done, const char* what, DWORD ms = 10000,
             const std::function<std::string()>& say = {}) {
    const ULONGLONG deadline = GetTickCount64() + ULONGLONG(ms * GSlowness);
    for (;;) {
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
      TakeUp();
      if (done()) return;
      Check(WaitForSingleObject(GGame, 0) == WAIT_TIMEOUT, "the game ended while waiting for %s", what);
      Check(GetTickCount64() < deadline, "timed out waiting for %s%s", what, say ? (": " + say()).c_str() : "");
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
  }

  size_t Count(DWORD event, HWND window, size_t since = 0) const {
    size_t n = 0;
    for (size_t i = since; i < Told.size(); ++i) n += Told[i].Event == event && Told[i].Window == window;
    return n;
  }

 private:
  void TakeUp() {
    while (FTakenUp < GHeard.size()) {
      const THeard h = GHeard[FTakenUp++];
      if (h.Event != EVENT_OBJECT_NAMECHANGE && h.Event != EVENT_OBJECT_FOCUS && h.Event != EVENT_SYSTEM_ALERT &&
          h.Event != EVENT_OBJECT_LIVEREGIONCHANGED)
        continue;
      Told.push_back({h.Event, h.Window, h.Child, Name(Object(h.Window), h.Child)});
    }
  }

  std::map<HWND, IAccessible*> FObjects;
  size_t FTakenUp = 0;
};

// The main window's objects, found by role and name.
struct TBoard {
  HWND Window = nullptr;
  IAccessible* Object = nullptr;
  std::vector<LONG> Cards;  // by rows, as the names give them
  LONG Status = 0;
  LONG Link = 0;
};

TBoard ReadMainWindow(TPlayer& player, HWND window) {
  TBoard b;
  b.Window = window;
  b.Object = player.Object(window);
  IAccessible* a = b.Object;
  Check(Role(a, CHILDID_SELF) == ROLE_SYSTEM_CLIENT && Name(a, CHILDID_SELF) == L"Mirandelle",
        "the window is not a client object named \"Mirandelle\"");
  long count = 0;
  Check(SUCCEEDED(a->get_accChildCount(&count)), "get_accChildCount failed");
  int board = 0, texts = 0, links = 0;
  for (LONG c = 1; c <= count; ++c) {
    const LONG role = Role(a, c), state = State(a, c);
    const std::wstring name = Name(a, c);
    if (role == ROLE_SYSTEM_PUSHBUTTON && StartsWith(name, L"Ligne ")) {
      Check(EndsWith(name, L", cachée"), "a card of a new game reads \"%s\"", Utf8(name).c_str());
      Check((state & STATE_SYSTEM_FOCUSABLE) && !(state & STATE_SYSTEM_UNAVAILABLE), "card %ld's state %#lx", long(c),
            long(state));
      BSTR action = nullptr;
      Check(SUCCEEDED(a->get_accDefaultAction(Child(c), &action)) && action && std::wstring(action) == L"Retourner",
            "a card's default action is not \"Retourner\"");
      SysFreeString(action);
      b.Cards.push_back(c);
    } else if (role == ROLE_SYSTEM_GROUPING) {
      board += name == L"Cartes";
    } else if (role == ROLE_SYSTEM_STATICTEXT) {
      texts += name == L"Mirandelle" || name == L"Logiciel Freeware";
    } else if (role == ROLE_SYSTEM_LINK) {
      links += (state & STATE_SYSTEM_LINKED) && StartsWith(name, L"http");
      b.Link = c;
    } else if (role == ROLE_SYSTEM_STATUSBAR) {
      b.Status = c;
    }
  }
  Check(b.Cards.size() == 2 * kPairs, "%d cards, not %d", int(b.Cards.size()), 2 * kPairs);
  Check(board == 1 && texts == 2 && links == 1 && b.Status,
        "the board (%d), the title and its line (%d), the link (%d) or the status (%ld) is missing", board, texts,
        links, long(b.Status));
  return b;
}

// Where things are, and where the reader goes: on the screen, next to, the
// window's own standard object above, the focus moved.
void CheckPlacesAndFocus(TPlayer& player, const TBoard& b) {
  IAccessible* a = b.Object;
  RECT client{};
  GetClientRect(b.Window, &client);
  MapWindowPoints(b.Window, nullptr, reinterpret_cast<POINT*>(&client), 2);
  long x = 0, y = 0, w = 0, h = 0;
  Check(SUCCEEDED(a->accLocation(&x, &y, &w, &h, Child(b.Cards[0]))), "accLocation failed");
  Check(w > 0 && h > 0 && x >= client.left && y >= client.top && x + w <= client.right && y + h <= client.bottom,
        "the first card at %ld,%ld %ldx%ld is not inside the window's client area", x, y, w, h);
  VARIANT hit;
  hit.vt = VT_EMPTY;
  Check(SUCCEEDED(a->accHitTest(x + w / 2, y + h / 2, &hit)) && hit.vt == VT_I4 && hit.lVal == b.Cards[0],
        "the hit test at the first card's middle does not find it");
  VARIANT next;
  next.vt = VT_EMPTY;
  Check(SUCCEEDED(a->accNavigate(NAVDIR_RIGHT, Child(b.Cards[0]), &next)) && next.vt == VT_I4 &&
            Face(Name(a, next.lVal)) == L"cachée" && StartsWith(Name(a, next.lVal), L"Ligne 1, colonne 2,"),
        "the card right of the first is not \"Ligne 1, colonne 2\"");
  IDispatch* parent = nullptr;
  Check(SUCCEEDED(a->get_accParent(&parent)) && parent, "the window object has no parent");
  IAccessible* frame = nullptr;
  Check(SUCCEEDED(parent->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(&frame))) && frame,
        "the parent is not an IAccessible");
  // Wine 8's standard window object does not say its role (E_NOTIMPL); Windows' says it is a window.
  VARIANT role;
  role.vt = VT_EMPTY;
  const HRESULT hr = frame->get_accRole(Child(CHILDID_SELF), &role);
  Check(hr == E_NOTIMPL || (hr == S_OK && role.vt == VT_I4 && role.lVal == ROLE_SYSTEM_WINDOW),
        "the parent is not the window's standard object");
  frame->Release();
  parent->Release();

  // The reader takes the focus to a card, then to the link, which it reads.
  for (const LONG target : {b.Cards[10], b.Link}) {
    const size_t mark = player.Told.size();
    Check(SUCCEEDED(a->accSelect(SELFLAG_TAKEFOCUS, Child(target))), "accSelect failed");
    player.Until(
        [&] {
          for (size_t i = mark; i < player.Told.size(); ++i)
            if (player.Told[i].Event == EVENT_OBJECT_FOCUS && player.Told[i].Child == target) return true;
          return false;
        },
        "the focus on the object selected");
    VARIANT focus;
    focus.vt = VT_EMPTY;
    Check(a->get_accFocus(&focus) == S_OK && focus.vt == VT_I4 && focus.lVal == target,
          "accFocus is not the object selected");
    Check(State(a, target) & STATE_SYSTEM_FOCUSED, "the object selected is not focused");
  }
  BSTR action = nullptr;
  Check(SUCCEEDED(a->get_accDefaultAction(Child(b.Link), &action)) && action && std::wstring(action) == L"Ouvrir",
        "the link's default action is not \"Ouvrir\"");
  SysFreeString(action);
}

// The clipboard's text, or nothing.
std::wstring Clipboard() {
  std::wstring text;
  if (!OpenClipboard(nullptr)) return text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) text = chars;
    GlobalUnlock(data);
  }
  CloseClipboard();
  return text;
}

size_t Heard(DWORD event, HWND window) {
  size_t n = 0;
  for (const THeard& h : GHeard) n += h.Event == event && h.Window == window;
  return n;
}

// With the focus on the link, the Menu key opens its menu: the reader hears
// it open with the focus on "Copier", which copies the address.
void CopyTheLinkFromItsMenu(TPlayer& player, const TBoard& b) {
  const size_t mark = player.Told.size();
  INPUT keys[2] = {};
  keys[0].type = keys[1].type = INPUT_KEYBOARD;
  keys[0].ki.wVk = keys[1].ki.wVk = VK_APPS;
  keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
  Check(SendInput(2, keys, sizeof(INPUT)) == 2, "SendInput failed");
  HWND menu = nullptr;
  LONG copy = 0;
  player.Until(
      [&] {
        for (size_t i = mark; i < player.Told.size() && !copy; ++i)
          if (player.Told[i].Event == EVENT_OBJECT_FOCUS && player.Told[i].Window != b.Window &&
              player.Told[i].Name == L"Copier") {
            menu = player.Told[i].Window;
            copy = player.Told[i].Child;
          }
        return copy != 0;
      },
      "the link's menu, with the focus on \"Copier\"");
  IAccessible* a = player.Object(menu);
  Check(Role(a, CHILDID_SELF) == ROLE_SYSTEM_MENUPOPUP && Role(a, copy) == ROLE_SYSTEM_MENUITEM,
        "the menu does not read as a menu of entries");
  Check(Heard(EVENT_SYSTEM_MENUPOPUPSTART, menu) > 0, "the menu's opening was not heard");
  Check(a->accDoDefaultAction(Child(copy)) == S_OK, "\"Copier\" failed");
  const std::wstring address = Name(b.Object, b.Link);
  player.Until([&] { return Heard(EVENT_SYSTEM_MENUPOPUPEND, menu) > 0 && Clipboard() == address; },
               "the menu closed and the address copied", 10000, [&] { return Utf8(Clipboard()); });
}

class TGame {
 public:
  TGame(TPlayer& player, const TBoard& board) : P(player), B(board) {}

  void Win(bool sayTwice) {
    std::vector<LONG> unseen(B.Cards.begin(), B.Cards.end());
    size_t next = 0;
    std::map<std::wstring, std::vector<LONG>> seen;  // cards turned back, by picture
    int pairs = 0;
    while (pairs < kPairs) {
      LONG a = 0;
      for (auto& [picture, cards] : seen)
        if (cards.size() == 2) a = cards[0];
      if (!a) {
        Check(next < unseen.size(), "no card left to turn");
        a = unseen[next++];
      }
      const size_t alerts = P.Count(EVENT_SYSTEM_ALERT, B.Window);
      const std::wstring pa = Turn(a);
      std::vector<LONG>& mates = seen[pa];
      LONG b = 0;
      for (LONG c : mates)
        if (c != a) b = c;
      if (!b) {
        Check(next < unseen.size(), "no card left to turn");
        b = unseen[next++];
      }
      const std::wstring pb = Turn(b);
      const bool pair = Judged(a, pa, b, pb, alerts);
      if (pair) {
        std::erase(seen[pa], a);
        std::erase(seen[pa], b);
        ++pairs;
        continue;
      }
      for (auto [card, picture] : {std::pair{a, pa}, std::pair{b, pb}})
        if (std::find(seen[picture].begin(), seen[picture].end(), card) == seen[picture].end())
          seen[picture].push_back(card);
      if (sayTwice) {
        // The same move again: its sentence, word for word the same, is told again.
        sayTwice = false;
        const size_t before = P.Count(EVENT_SYSTEM_ALERT, B.Window);
        const std::wstring said = LastAlert();
        Turn(a);
        Turn(b);
        Judged(a, pa, b, pb, before);
        Check(LastAlert() == said, "the same move was told otherwise: \"%s\"", Utf8(LastAlert()).c_str());
      }
    }
    Check(EndsWith(LastAlert(), L"paire trouvée, il ne reste aucune paire"), "the last move was told \"%s\"",
          Utf8(LastAlert()).c_str());
    std::printf("play_by_ear: won in %d moves\n", FMoves);
  }

 private:
  // Turns a card and waits to hear its new name: its picture.
  std::wstring Turn(LONG card) {
    const size_t mark = P.Told.size();
    HRESULT hr = B.Object->accDoDefaultAction(Child(card));
    Check(hr == S_OK, "accDoDefaultAction on card %ld failed: %#lx", long(card), static_cast<unsigned long>(hr));
    std::wstring picture;
    P.Until(
        [&] {
          for (size_t i = mark; i < P.Told.size(); ++i) {
            const auto& t = P.Told[i];
            const std::wstring face = Face(t.Name);
            if (t.Event == EVENT_OBJECT_NAMECHANGE && t.Window == B.Window && t.Child == card && face != L"cachée" &&
                face != L"vide")
              picture = face;
          }
          return !picture.empty();
        },
        "a turned card's picture, heard while it is up");
    return picture;
  }

  // The move's outcome, as told; then the two cards as the outcome leaves them.
  bool Judged(LONG a, const std::wstring& pa, LONG b, const std::wstring& pb, size_t alerts) {
    ++FMoves;
    P.Until([&] { return P.Count(EVENT_SYSTEM_ALERT, B.Window) > alerts; }, "the move's outcome told");
    const bool pair = pa == pb;
    const std::wstring said = LastAlert();
    Check(StartsWith(said, pa + L", " + pb + L", ") &&
              said.find(pair ? L"paire trouvée" : L"pas de paire") != std::wstring::npos,
          "the move %s / %s was told \"%s\"", Utf8(pa).c_str(), Utf8(pb).c_str(), Utf8(said).c_str());
    std::string seen;
    P.Until(
        [&] {
          // The last pair's window gives way to the end window, and is described no more.
          if (!IsWindowVisible(B.Window)) return true;
          seen.clear();
          bool as = true;
          for (LONG c : {a, b}) {
            const std::wstring name = Name(B.Object, c);
            const LONG state = State(B.Object, c);
            seen += " \"" + Utf8(name) + "\" (" + std::to_string(state) + ")";
            const bool gone = state & STATE_SYSTEM_UNAVAILABLE;
            as &= pair ? Face(name) == L"vide" && gone : Face(name) == L"cachée" && !gone;
          }
          return as;
        },
        pair ? "the pair's cards empty" : "the two cards face down again", 10000, [&] { return seen; });
    return pair;
  }

  std::wstring LastAlert() const {
    for (size_t i = P.Told.size(); i-- > 0;)
      if (P.Told[i].Event == EVENT_SYSTEM_ALERT && P.Told[i].Window == B.Window) return P.Told[i].Name;
    return L"";
  }

  TPlayer& P;
  const TBoard& B;
  int FMoves = 0;
};

// The end window's objects: its text and two buttons; the focus is on one of them.
LONG EndButton(TPlayer& player, HWND end, const std::wstring& name) {
  IAccessible* a = player.Object(end);
  long count = 0;
  Check(SUCCEEDED(a->get_accChildCount(&count)), "the end window's children");
  LONG found = 0;
  bool bravo = false;
  for (LONG c = 1; c <= count; ++c) {
    const std::wstring n = Name(a, c);
    const LONG role = Role(a, c);
    bravo |= role == ROLE_SYSTEM_STATICTEXT && n == L"BRAVO !";
    if (role == ROLE_SYSTEM_PUSHBUTTON && StartsWith(n, name)) found = c;
  }
  Check(bravo && found, "the end window does not read \"BRAVO !\" and a button \"%s\"", Utf8(name).c_str());
  return found;
}

HWND AwaitEndWindow(TPlayer& player, HWND main) {
  HWND end = nullptr;
  player.Until([&] { return (end = ShownWindow(main)) && !IsWindowVisible(main); }, "the end window");
  player.Until([&] { return player.Count(EVENT_OBJECT_FOCUS, end) > 0; }, "the focus in the end window");
  return end;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) Fail("usage: play_by_ear.exe GAME.exe");
  wchar_t slowness[32];
  if (GetEnvironmentVariableW(L"MIRANDELLE_E2E_SLOWNESS", slowness, 32)) GSlowness = std::max(1.0, _wtof(slowness));
  std::wstring game = argv[1];
  for (wchar_t& c : game)
    if (c == L'/') c = L'\\';
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

  std::wstring command = L"\"" + game + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(game.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
    Fail("cannot start %s: error %lu", Utf8(game).c_str(), GetLastError());
  GGame = pi.hProcess;
  GGameId = pi.dwProcessId;
  CloseHandle(pi.hThread);
  HWINEVENTHOOK hook = SetWinEventHook(EVENT_SYSTEM_ALERT, EVENT_OBJECT_LIVEREGIONCHANGED, nullptr, Hear, GGameId, 0,
                                       WINEVENT_OUTOFCONTEXT);
  Check(hook != nullptr, "SetWinEventHook failed");

  {
    TPlayer player;
    HWND main = nullptr;
    player.Until([&] { return (main = ShownWindow(nullptr)) != nullptr; }, "the game's window", 30000);
    // The first request makes the game describe its windows: the cards are
    // there from the first answer on.
    TBoard board = ReadMainWindow(player, main);
    CheckPlacesAndFocus(player, board);
    CopyTheLinkFromItsMenu(player, board);

    TGame(player, board).Win(true);
    Check(player.Count(EVENT_OBJECT_LIVEREGIONCHANGED, main) > 0, "no live region change heard");
    HWND end = AwaitEndWindow(player, main);
    const LONG again = EndButton(player, end, L"Rejouer une partie");
    Check(player.Object(end)->accDoDefaultAction(Child(again)) == S_OK, "\"Rejouer une partie\" failed");
    player.Until(
        [&] {
          if (!IsWindowVisible(main) || IsWindowVisible(end)) return false;
          for (LONG c : board.Cards)
            if (Face(Name(board.Object, c)) != L"cachée" || (State(board.Object, c) & STATE_SYSTEM_UNAVAILABLE))
              return false;
          return true;
        },
        "a new game, every card face down");

    TGame(player, board).Win(false);
    end = AwaitEndWindow(player, main);
    const LONG quit = EndButton(player, end, L"Quitter");
    Check(player.Object(end)->accDoDefaultAction(Child(quit)) == S_OK, "\"Quitter\" failed");
    Check(WaitForSingleObject(GGame, DWORD(20000 * GSlowness)) == WAIT_OBJECT_0, "the game did not end on \"Quitter\"");
    DWORD code = 1;
    GetExitCodeProcess(GGame, &code);
    Check(code == 0, "the game ended with %lu", code);
    // A reader that holds on to a window of a program gone gets an error, not a crash.
    long count = 0;
    Check(FAILED(board.Object->get_accChildCount(&count)), "a window of the game gone still answers");
  }
  UnhookWinEvent(hook);
  CloseHandle(GGame);
  CoUninitialize();
  std::puts("play_by_ear: two games won by ear, played again and quit");
  return 0;
}
