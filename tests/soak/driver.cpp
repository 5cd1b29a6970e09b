// The soak's random player: half noise, half a player who wants to finish games.
#include "driver.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "platform/ui/hints.h"
#include "platform/ui/menus.h"

namespace soak {

using namespace plat;
using board::TMemoryGame;

namespace {

const char* KindName(TInputEvent::TKind k) {
  switch (k) {
    case TInputEvent::MouseMove: return "mouse move";
    case TInputEvent::MouseDown: return "mouse down";
    case TInputEvent::MouseUp: return "mouse up";
    case TInputEvent::KeyDown: return "key down";
    case TInputEvent::KeyUp: return "key up";
    case TInputEvent::Char: return "char";
    case TInputEvent::SysChar: return "alt char";
    case TInputEvent::WindowClose: return "window close";
    case TInputEvent::WindowExposed: return "window exposed";
    case TInputEvent::WindowEnter: return "window enter";
    case TInputEvent::WindowLeave: return "window leave";
    case TInputEvent::WindowFocus: return "window focus";
    case TInputEvent::WindowBlur: return "window blur";
    case TInputEvent::Quit: return "quit";
    default: return "none";
  }
}

// The keys a player may touch, letters aside.
constexpr std::array<uint16_t, 16> kKeys{VK_TAB,  VK_SPACE, VK_RETURN, VK_ESCAPE, VK_LEFT,  VK_RIGHT,
                                         VK_UP,   VK_DOWN,  VK_HOME,   VK_END,    VK_F10,   VK_APPS,
                                         VK_MENU, VK_SHIFT, VK_F4,     VK_BACK};

bool Visible(TForm* f) { return f && f->Visible() && f->WindowId(); }

TPoint RandomIn(std::mt19937_64& r, TPoint origin, int32_t w, int32_t h) {
  return {origin.X + int32_t(r() % uint64_t(std::max(1, w))), origin.Y + int32_t(r() % uint64_t(std::max(1, h)))};
}

// Where the cursor goes from a cell on a key, by the rules the player reads on
// the screen: Left and Right go through the cards in play row by row, Up and
// Down through those of the column, Home and End to the first and last card;
// at either end the cursor stays.
std::pair<int32_t, int32_t> Moved(const TMemoryGame& b, int32_t col, int32_t row, uint16_t key) {
  auto inPlay = [&](int32_t cell) { return b.Card(cell % 8, cell / 8) >= 0; };
  const int32_t here = row * 8 + col;
  int32_t from = here, step = 1;
  switch (key) {
    case VK_HOME: from = -1; break;
    case VK_END: from = 32, step = -1; break;
    case VK_LEFT: step = -1; break;
    case VK_UP: step = -8; break;
    case VK_DOWN: step = 8; break;
    default: break;
  }
  for (int32_t cell = from + step; cell >= 0 && cell < 32; cell += step)
    if (inPlay(cell)) return {cell % 8, cell / 8};
  return {col, row};
}

}  // namespace

std::string Describe(const TStep& s) {
  char line[160];
  switch (s.Kind) {
    case TStep::Advance:
      std::snprintf(line, sizeof line, "time advances %llu ms", static_cast<unsigned long long>(s.Ms));
      break;
    case TStep::Jump:
      std::snprintf(line, sizeof line, "time jumps %llu ms", static_cast<unsigned long long>(s.Ms));
      break;
    case TStep::Navigate:
      std::snprintf(line, sizeof line, "keys toward cell (%d,%d)", s.Col, s.Row);
      break;
    default: {
      const TInputEvent& e = s.Event;
      std::snprintf(line, sizeof line, "%s window %u at (%d,%d) button %u key 0x%02x%s shift %u char %d",
                    KindName(e.Kind), e.Window, e.ScreenX, e.ScreenY, e.Button, e.Key, e.Repeat ? " (repeat)" : "",
                    e.Shift, e.Code);
    }
  }
  return line;
}

TStep TDriver::Next(TProgram& p, THeadlessBackend& b) {
  for (;;) {
    if (FQueue.empty()) Plan(p, b);
    TStep s = FQueue.front();
    FQueue.pop_front();
    if (s.Kind != TStep::Navigate) return s;
    // Keys are chosen as the cursor goes: focus, menus and clicks may get in the way.
    uint16_t key = s.Budget > 0 && Visible(p.Main()) ? KeyToward(*p.Board(), s.Col, s.Row) : 0;
    if (key == 0) continue;
    --s.Budget;
    FQueue.push_front(s);
    Key(p, TInputEvent::KeyUp, key);
    TStep up = FQueue.back();
    FQueue.pop_back();
    FQueue.push_front(up);
    Key(p, TInputEvent::KeyDown, key);
    TStep down = FQueue.back();
    FQueue.pop_back();
    return down;
  }
}

uint16_t TDriver::KeyToward(const TMemoryGame& board, int32_t col, int32_t row) {
  if (board.Card(col, row) < 0) return 0;
  if (!board.CursorShown()) return VK_HOME;
  // The shortest key path over the 32 cells, breadth first.
  constexpr std::array<uint16_t, 6> keys{VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_HOME, VK_END};
  std::array<uint16_t, 32> firstKey{};
  std::array<bool, 32> seen{};
  std::deque<int32_t> todo{board.CursorCol() + 8 * board.CursorRow()};
  seen[size_t(todo.front())] = true;
  while (!todo.empty()) {
    int32_t cell = todo.front();
    todo.pop_front();
    if (cell == col + 8 * row) return firstKey[size_t(cell)];
    for (uint16_t k : keys) {
      auto [c, r] = Moved(board, cell % 8, cell / 8, k);
      int32_t next = c + 8 * r;
      if (seen[size_t(next)]) continue;
      seen[size_t(next)] = true;
      firstKey[size_t(next)] = firstKey[size_t(cell)] ? firstKey[size_t(cell)] : k;
      todo.push_back(next);
    }
  }
  return 0;
}

// ---- planning ----

void TDriver::Plan(TProgram& p, THeadlessBackend& b) {
  uint32_t r = Draw(100);
  if (Visible(p.Main()) && r < 40)
    PlayMove(p, b);
  else if (Visible(p.End()) && r < 25)
    AnswerEndWindow(p, b);
  else
    Noise(p, b);
  if (FQueue.empty()) Time(1 + Draw(30));
}

// A move meant to finish the game: the twin of the card that is up, or
// another card, turned with the mouse or with the keys.
void TDriver::PlayMove(TProgram& p, THeadlessBackend& b) {
  TMemoryGame& board = *p.Board();
  int32_t col = -1, row = -1;
  const board::TCellPick& first = board.FirstPick();
  if (first.Value > 0 && Chance(75)) {
    for (int32_t c = 0; c < 8; ++c)
      for (int32_t r = 0; r < 4; ++r)
        if (board.Card(c, r) == first.Value && (c != first.Col || r != first.Row)) col = c, row = r;
  }
  for (int tries = 0; col < 0 && tries < 64; ++tries) {
    int32_t c = int32_t(Draw(8)), r = int32_t(Draw(4));
    if (board.Card(c, r) >= 0) col = c, row = r;
  }
  if (col < 0) return;
  if (Chance(50)) {
    TPoint s = CellPoint(p, col, row);
    Mouse(p, b, TInputEvent::MouseMove, s, 0);
    Mouse(p, b, TInputEvent::MouseDown, s, 0);
    Time(Draw(300));
    Mouse(p, b, TInputEvent::MouseUp, s, 0);
    return;
  }
  TStep go;
  go.Kind = TStep::Navigate;
  go.Col = int8_t(col);
  go.Row = int8_t(row);
  go.Budget = 12;
  FQueue.push_back(go);
  uint16_t key = Chance(50) ? VK_SPACE : VK_RETURN;
  Key(p, TInputEvent::KeyDown, key);
  for (uint32_t i = Draw(4); i > 0; --i) {
    Time(30);
    Key(p, TInputEvent::KeyDown, key, 0, true);
  }
  Key(p, TInputEvent::KeyUp, key);
}

// Play again (by the mouse, Enter or space), sometimes quit or move between the buttons.
void TDriver::AnswerEndWindow(TProgram& p, THeadlessBackend& b) {
  uint32_t r = Draw(100);
  auto button = [&](TControl* c) { return RandomIn(FRandom, c->ClientToScreen({0, 0}), c->Width(), c->Height()); };
  if (r < 60) {
    Click(p, b, button(p.End()->Button1), 0);
  } else if (r < 75) {
    Tap(p, VK_RETURN);
  } else if (r < 85) {
    Tap(p, VK_SPACE);
  } else if (r < 95) {
    Tap(p, VK_TAB, Chance(30) ? uint32_t(ssShift) : 0u);
  } else if (r < 98) {
    Click(p, b, button(p.End()->CustBtn1), 0);
  }
}

void TDriver::Noise(TProgram& p, THeadlessBackend& b) {
  uint32_t r = Draw(1000);
  int button = Chance(70) ? 0 : int(1 + Draw(2));
  if (r < 140) {
    for (uint32_t i = 1 + Draw(4); i > 0; --i) Mouse(p, b, TInputEvent::MouseMove, Target(p, b), 0);
  } else if (r < 280) {
    Click(p, b, Target(p, b), button);
  } else if (r < 330) {
    // A double click: the second press soon after the first, on about the same spot.
    TPoint s = Target(p, b);
    Click(p, b, s, button);
    Time(Draw(600));
    Click(p, b, {s.X + int32_t(Draw(7)) - 3, s.Y + int32_t(Draw(7)) - 3}, button);
  } else if (r < 410) {
    // A drag: out of the window, into the other one, off the screen, released anywhere.
    Mouse(p, b, TInputEvent::MouseDown, Target(p, b), button);
    for (uint32_t i = 1 + Draw(6); i > 0; --i) {
      Mouse(p, b, TInputEvent::MouseMove, Target(p, b), 0);
      if (Chance(30)) Time(Draw(200));
    }
    Mouse(p, b, TInputEvent::MouseUp, Target(p, b), button);
  } else if (r < 450) {
    // A press held over later actions, or a release that was never pressed here.
    if (!FHeldButtons.empty() && Chance(60)) {
      int held = FHeldButtons.back();
      FHeldButtons.pop_back();
      Mouse(p, b, TInputEvent::MouseUp, Target(p, b), held);
    } else if (Chance(50)) {
      FHeldButtons.push_back(button);
      Mouse(p, b, TInputEvent::MouseDown, Target(p, b), button);
    } else {
      Mouse(p, b, TInputEvent::MouseUp, Target(p, b), button);
    }
  } else if (r < 590) {
    uint32_t shift = Chance(80) ? 0u : Chance(50) ? uint32_t(ssShift) : Chance(50) ? uint32_t(ssAlt) : uint32_t(ssCtrl);
    Tap(p, kKeys[Draw(kKeys.size())], shift);
  } else if (r < 630) {
    // A key held: repeats, maybe with other events between, released now or later.
    uint16_t key = kKeys[Draw(kKeys.size())];
    Key(p, TInputEvent::KeyDown, key);
    for (uint32_t i = Draw(6); i > 0; --i) {
      Time(Draw(60));
      Key(p, TInputEvent::KeyDown, key, 0, true);
    }
    if (Chance(70))
      Key(p, TInputEvent::KeyUp, key);
    else
      FHeldKeys.push_back(key);
  } else if (r < 650 && !FHeldKeys.empty()) {
    uint16_t key = FHeldKeys.back();
    FHeldKeys.pop_back();
    if (Chance(50)) Key(p, TInputEvent::KeyDown, key, 0, true);
    Key(p, TInputEvent::KeyUp, key);
  } else if (r < 680) {
    // Alt with a letter: the key, then the character it stands for.
    char letter = char('a' + Draw(26));
    Key(p, TInputEvent::KeyDown, VK_MENU, ssAlt);
    Key(p, TInputEvent::KeyDown, uint16_t(letter - 'a' + 'A'), ssAlt);
    Key(p, TInputEvent::SysChar, 0, ssAlt);
    FQueue.back().Event.Code = letter;
    Key(p, TInputEvent::KeyUp, uint16_t(letter - 'a' + 'A'), ssAlt);
    Key(p, TInputEvent::KeyUp, VK_MENU);
  } else if (r < 700) {
    Key(p, TInputEvent::Char, 0);
    FQueue.back().Event.Code = char(' ' + Draw(200));
  } else if (r < 800) {
    Time(1 + Draw(700));
  } else if (r < 820) {
    // From a second to three hours at once.
    TStep jump;
    jump.Kind = TStep::Jump;
    jump.Ms = 1000 + uint64_t(Draw(3 * 3600)) * 1000;
    FQueue.push_back(jump);
  } else if (r < 880) {
    constexpr std::array<TInputEvent::TKind, 5> kinds{TInputEvent::WindowFocus, TInputEvent::WindowBlur,
                                                      TInputEvent::WindowEnter, TInputEvent::WindowLeave,
                                                      TInputEvent::WindowExposed};
    TForm* menu = MenuWindow();
    TForm* hint = HintWindow();
    std::array<TWindowId, 5> ids{p.Main()->WindowId(), p.End()->WindowId(), menu ? menu->WindowId() : 0,
                                 hint ? hint->WindowId() : 0, TWindowId(Draw(20))};
    Window(kinds[Draw(kinds.size())], ids[Draw(ids.size())]);
  } else if (r < 895) {
    // The desktop's close: mostly the end window's, seldom the main one's.
    Window(TInputEvent::WindowClose, Chance(85) ? p.End()->WindowId() : p.Main()->WindowId());
  } else if (r < 897) {
    Window(TInputEvent::Quit, 0);
  } else if (r < 940 && Visible(p.Main())) {
    // Rest on the link until its hint shows.
    TControl* link = p.Main()->UrlLabel1;
    Mouse(p, b, TInputEvent::MouseMove, RandomIn(FRandom, link->ClientToScreen({0, 0}), link->Width(), link->Height()), 0);
    Time(500 + Draw(400));
  } else if (r < 980 && Visible(p.Main())) {
    // Open the link's menu; sometimes choose its entry at once.
    TControl* link = p.Main()->UrlLabel1;
    TPoint s = RandomIn(FRandom, link->ClientToScreen({0, 0}), link->Width(), link->Height());
    Click(p, b, s, 1);
    if (Chance(40)) Click(p, b, {s.X + 30, s.Y + 10}, 0);
  } else {
    Time(1 + Draw(100));
  }
}

// ---- places ----

TPoint TDriver::CellPoint(TProgram& p, int32_t col, int32_t row) {
  TPoint corner = p.Board()->ClientToScreen({col * TMemoryGame::kCellWidth, row * TMemoryGame::kCellHeight});
  return RandomIn(FRandom, corner, TMemoryGame::kCellWidth, TMemoryGame::kCellHeight);
}

TPoint TDriver::Target(TProgram& p, THeadlessBackend& b) {
  uint32_t r = Draw(100);
  auto within = [&](TControl* c) { return RandomIn(FRandom, c->ClientToScreen({0, 0}), c->Width(), c->Height()); };
  auto window = [&](TForm* f) { return RandomIn(FRandom, b.WindowPosition(f->WindowId()), f->Buffer().Width, f->Buffer().Height); };
  TForm* menu = MenuWindow();
  TForm* hint = HintWindow();
  if (r < 35 && Visible(p.Main())) return CellPoint(p, int32_t(Draw(8)), int32_t(Draw(4)));
  if (r < 45 && Visible(p.End())) return within(Chance(70) ? p.End()->Button1 : p.End()->CustBtn1);
  if (r < 52 && Visible(p.Main())) return within(p.Main()->UrlLabel1);
  if (r < 60 && Visible(menu)) return window(menu);
  if (r < 63 && Visible(hint)) return window(hint);
  if (r < 80) return window(Chance(50) ? static_cast<TForm*>(p.Main()) : static_cast<TForm*>(p.End()));
  if (r < 95) return RandomIn(FRandom, {0, 0}, 1024, 768);
  return RandomIn(FRandom, {-200, -200}, 1424, 1168);
}

TWindowId TDriver::WindowAt(TProgram& p, THeadlessBackend& b, TPoint s) {
  for (TForm* f : {static_cast<TForm*>(MenuWindow()), static_cast<TForm*>(HintWindow()), static_cast<TForm*>(p.End()),
                   static_cast<TForm*>(p.Main())}) {
    if (!Visible(f)) continue;
    TPoint o = b.WindowPosition(f->WindowId());
    if (Bounds(o.X, o.Y, f->Buffer().Width, f->Buffer().Height).Contains(s.X, s.Y)) return f->WindowId();
  }
  return 0;
}

TWindowId TDriver::KeyWindow(TProgram& p) {
  if (TForm* f = p.App().ActiveForm()) return f->WindowId();
  return Visible(p.End()) ? p.End()->WindowId() : p.Main()->WindowId();
}

// ---- events ----

void TDriver::Mouse(TProgram& p, THeadlessBackend& b, TInputEvent::TKind kind, TPoint s, int button) {
  // The pointer's window is the one under it, or, outside them all, the last
  // one it was over, as the display reports a drag that left the window.
  if (TWindowId w = WindowAt(p, b, s)) FPointerWindow = w;
  TStep step;
  step.Event.Kind = kind;
  step.Event.Window = FPointerWindow;
  step.Event.ScreenX = s.X;
  step.Event.ScreenY = s.Y;
  step.Event.Button = uint8_t(button);
  step.Event.Shift = Chance(95) ? 0u : uint32_t(ssShift);
  FQueue.push_back(step);
}

void TDriver::Click(TProgram& p, THeadlessBackend& b, TPoint s, int button) {
  Mouse(p, b, TInputEvent::MouseMove, s, 0);
  Mouse(p, b, TInputEvent::MouseDown, s, button);
  if (Chance(50)) Time(Draw(150));
  Mouse(p, b, TInputEvent::MouseUp, s, button);
}

void TDriver::Key(TProgram& p, TInputEvent::TKind kind, uint16_t key, uint32_t shift, bool repeat) {
  TStep step;
  step.Event.Kind = kind;
  step.Event.Window = KeyWindow(p);
  step.Event.Key = key;
  step.Event.Shift = shift;
  step.Event.Repeat = repeat;
  FQueue.push_back(step);
}

void TDriver::Tap(TProgram& p, uint16_t key, uint32_t shift) {
  Key(p, TInputEvent::KeyDown, key, shift);
  Key(p, TInputEvent::KeyUp, key, shift);
}

void TDriver::Time(uint64_t ms) {
  TStep step;
  step.Kind = TStep::Advance;
  step.Ms = ms;
  FQueue.push_back(step);
}

void TDriver::Window(TInputEvent::TKind kind, TWindowId id) {
  TStep step;
  step.Event.Kind = kind;
  step.Event.Window = id;
  FQueue.push_back(step);
}

}  // namespace soak
