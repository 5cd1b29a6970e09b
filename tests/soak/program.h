// One run of the real program on the display-free back end, as the soak drives it.
#pragma once

#include <cstdint>
#include <memory>

#include "app/end_window.h"
#include "app/main_window.h"
#include "platform/drivers/headless/headless.h"

namespace soak {

// The application with both windows made as the program makes them and the
// main window shown, as its loop would do first; the loop is the soak's.
class TProgram {
 public:
  // The deal's random source is seeded, so that a run can be replayed.
  TProgram(plat::THeadlessBackend& backend, uint64_t dealSeed);
  ~TProgram();
  TProgram(const TProgram&) = delete;
  TProgram& operator=(const TProgram&) = delete;

  plat::TApplication& App() { return *FApp; }
  app::TForm1* Main() const { return app::Form1; }
  app::TForm2* End() const { return app::Form2; }
  board::TMemoryGame* Board() const { return app::Form1->MemoryGame1; }
  // Deals so far, counted on the board's OnNewGame, which the program leaves free.
  uint64_t Deals() const { return FDeals; }
  // "Quitter ..." was clicked (by the mouse or the keyboard).
  bool QuitClicked() const { return FQuitClicked; }

 private:
  std::unique_ptr<plat::TApplication> FApp;
  uint64_t FDeals = 0;
  bool FQuitClicked = false;
};

}  // namespace soak
