// The main window comes up from its stored layout with a full deal.
#include "app/main_window.h"
#include "app/program.h"
#include "fixture.h"

namespace {

using testutil::HeadlessTest;

TEST_F(HeadlessTest, MainWindowLoadsWithAFullDeal) {
  app::RegisterClasses();
  App->CreateForm(app::Form1);
  app::Form1->Show();
  App->ProcessMessages();
  EXPECT_EQ(app::Form1->MemoryGame1->PairsLeft(), 16);
  EXPECT_EQ(app::Form1->ClientWidth(), 652);
  EXPECT_EQ(BufferPixel(app::Form1, 2, 2), plat::RGBPixel(0, 0, 128));
}

}  // namespace
