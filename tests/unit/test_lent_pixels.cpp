// Windows whose display lends them its memory: forms draw where the screen
// reads, and the screen shows what a form with pixels of its own shows, even
// after the display took that memory back.
#include "fixture.h"
#include "platform/ui/menus.h"
#include "platform/ui/stdctrls.h"

namespace {

using namespace plat;

enum class TMemory { Own, Lent, LentThenReplaced, LentThenReplacedBySmaller };

// A dialog with a panel and a label shown and painted, then the label changed;
// what reached the screen, and whether the form ended drawing in lent memory.
struct TOutcome {
  TSurface Screen;
  bool Borrowed = false;
};

TOutcome ShowAndChange(TMemory memory) {
  THeadlessBackend backend;
  backend.LendsPixels = memory != TMemory::Own;
  TApplication app(backend);
  InstallPopupServices(app);
  TForm* f = nullptr;
  app.CreateForm(f);
  f->SetBorderStyle(bsNone);
  f->SetBounds(0, 0, 120, 60);
  f->SetColor(clNavy);
  auto* panel = new TPanel(f);
  panel->SetParent(f);
  panel->SetBounds(10, 10, 100, 40);
  auto* label = new TLabel(f);
  label->SetParent(panel);
  label->SetBounds(5, 5, 90, 30);
  label->SetCaption("avant");
  f->Show();
  app.ProcessMessages();
  if (memory == TMemory::LentThenReplaced) backend.ReplaceLentPixels(f->WindowId(), 120, 60);
  if (memory == TMemory::LentThenReplacedBySmaller) backend.ReplaceLentPixels(f->WindowId(), 100, 50);
  label->SetCaption("après");
  app.ProcessMessages();
  return {backend.Window(f->WindowId())->Screen, f->Buffer().Borrowed()};
}

TEST(LentPixels, TheScreenShowsWhatAFormWithItsOwnPixelsShows) {
  const TOutcome own = ShowAndChange(TMemory::Own);
  EXPECT_FALSE(own.Borrowed);
  struct TCase {
    TMemory Memory;
    bool Borrowed;  // a window of another size lends nothing
  } cases[] = {
      {TMemory::Lent, true},
      {TMemory::LentThenReplaced, true},
      {TMemory::LentThenReplacedBySmaller, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(int(c.Memory));
    TOutcome got = ShowAndChange(c.Memory);
    EXPECT_EQ(got.Borrowed, c.Borrowed);
    ASSERT_EQ(got.Screen.Width, own.Screen.Width);
    ASSERT_EQ(got.Screen.Height, own.Screen.Height);
    int differ = 0;
    for (int32_t y = 0; y < own.Screen.Height; ++y)
      for (int32_t x = 0; x < own.Screen.Width; ++x) differ += got.Screen.At(x, y) != own.Screen.At(x, y);
    EXPECT_EQ(differ, 0);
  }
}

TEST(LentPixels, ACopyOfLentPixelsOwnsItsPixels) {
  TPixel memory[2 * 3] = {1, 2, 9, 3, 4, 9};
  TSurface lent;
  lent.Borrow(memory, 2, 2, 3);
  TSurface copy = lent;
  memory[0] = 7;
  EXPECT_FALSE(copy.Borrowed());
  EXPECT_EQ(copy.Pixels, (std::vector<TPixel>{1, 2, 3, 4}));
  EXPECT_EQ(lent.At(0, 0), 7u);
  EXPECT_EQ(lent.At(1, 1), 4u);
}

}  // namespace
