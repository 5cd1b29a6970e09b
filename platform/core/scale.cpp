// Choosing the scale from the player's and the desktop's settings.
#include "platform/core/scale.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace plat {

namespace {

// Works out a whole drawing scale between 1 and kMaxScale. ChooseScale takes the first usable
// setting, and the parsers return nothing on malformed text so that it can fall through to the
// next one. A forced value is the exception: even when refused it ends the search, at scale 1.
// ScaleForDpi starts from a DPI instead and lowers the result until the main window fits.
bool Given(const char* s) { return s && *s; }

// A whole number written plainly, as environment settings are.
std::optional<long> PlainInteger(const char* s) {
  char* end = nullptr;
  long v = std::strtol(s, &end, 10);
  // strtol itself skips leading blanks and takes a plus sign, so both are refused by hand; "2x"
  // fails on *end. A number too large comes back as LONG_MAX or LONG_MIN, which the callers' range
  // checks deal with.
  if (end == s || *end != '\0' || std::isspace(static_cast<unsigned char>(s[0])) || s[0] == '+') return std::nullopt;
  return v;
}

// The value of Xft.dpi in the resource manager's text ("Xft.dpi:\t192", one
// resource a line); nothing when it is missing or not a positive number.
std::optional<double> XftDpi(std::string_view resources) {
  constexpr std::string_view kName = "Xft.dpi";
  size_t pos = 0;
  while (pos < resources.size()) {
    size_t end = resources.find('\n', pos);
    if (end == std::string_view::npos) end = resources.size();
    std::string_view line = resources.substr(pos, end - pos);
    pos = end + 1;
    size_t i = line.find_first_not_of(" \t");
    if (i == std::string_view::npos || line.substr(i, kName.size()) != kName) continue;
    i = line.find_first_not_of(" \t", i + kName.size());
    if (i == std::string_view::npos || line[i] != ':') continue;
    std::string value(line.substr(i + 1));
    char* stop = nullptr;
    double dpi = std::strtod(value.c_str(), &stop);
    // The first Xft.dpi line decides: a bad value ends the search without trying later lines.
    if (stop == value.c_str() || !std::isfinite(dpi) || dpi <= 0) return std::nullopt;
    return dpi;
  }
  return std::nullopt;
}

// Clamped while still a double, so that a huge value cannot overflow the cast.
int32_t Within(double s) { return int32_t(std::clamp(s, 1.0, double(kMaxScale))); }

// The refused value as the terminal will show it: one short line.
std::string Shown(const char* s) {
  std::string out;
  for (const char* p = s; *p && out.size() < 20; ++p) out += (static_cast<unsigned char>(*p) < 0x20 || *p == 0x7F) ? '?' : *p;
  return out;
}

}  // namespace

std::optional<TScaleChoice> ForcedScale(const char* forced) {
  if (!Given(forced)) return std::nullopt;
  TScaleChoice choice;
  auto v = PlainInteger(forced);
  if (v && *v >= 1 && *v <= kMaxScale)
    choice.Scale = int32_t(*v);
  else
    choice.Complaint = "mirandelle: MIRANDELLE_SCALE vaut \"" + Shown(forced) +
                       "\" au lieu de 1, 2 ou 3 ; le jeu s'affiche à l'échelle 1";
  return choice;
}

std::optional<int32_t> PlayerScale() {
  auto choice = ForcedScale(std::getenv("MIRANDELLE_SCALE"));
  if (!choice) return std::nullopt;
  // The environment is read again on each call, but the complaint is printed only once.
  static bool said = false;
  if (!choice->Complaint.empty() && !said) {
    said = true;
    std::fprintf(stderr, "%s\n", choice->Complaint.c_str());
  }
  return choice->Scale;
}

bool PlayerAsksLessMotion() {
  const char* v = std::getenv("MIRANDELLE_REDUCED_MOTION");
  return v && std::string_view(v) == "1";
}

TScaleChoice ChooseScale(const char* forced, std::string_view xResources, const char* gdkScale) {
  if (auto choice = ForcedScale(forced)) return *choice;
  TScaleChoice choice;
  if (auto dpi = XftDpi(xResources)) {
    choice.Scale = Within(std::round(*dpi / 96.0));
    return choice;
  }
  if (Given(gdkScale))
    if (auto v = PlainInteger(gdkScale); v && *v >= 1) choice.Scale = Within(double(*v));
  return choice;
}

int32_t ScaleForDpi(uint32_t dpi, int32_t roomWidth, int32_t roomHeight) {
  // 192 dpi gives 2, which needs 1304 x 846; a room 1280 wide brings it down to 1. Scale 1 stays
  // even where it does not fit.
  int32_t scale = Within(std::round(dpi / 96.0));
  while (scale > 1 && (kMainClientWidth * scale > roomWidth || kMainClientHeight * scale > roomHeight)) --scale;
  return scale;
}

}  // namespace plat
