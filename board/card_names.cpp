// The cards' names for a screen reader.
#include "board/card_names.h"

namespace board {

namespace {

// In the order of the picture strip, the same as the art's.
constexpr const char* kPictures[] = {
    "cercle rouge",      "carré bleu",      "triangle gris foncé", "losange magenta",
    "étoile violette",   "cœur rose",       "croix turquoise",     "croissant argenté",
    "hexagone marron",   "anneau bleu marine", "flèche vert citron", "éclair jaune",
    "goutte bleu ciel",  "feuille bordeaux", "trèfle vert",        "soleil orange",
};

}  // namespace

// Pictures count from 1 and the array from 0: 1 gives "cercle rouge", 16 gives "soleil orange",
// while 0 and 17 give an empty string.
const char* PictureName(int32_t picture) {
  if (picture < 1 || picture > int32_t(std::size(kPictures))) return "";
  return kPictures[picture - 1];
}

// Col and row count from 0 and are spoken from 1: col 2, row 1 starts "Ligne 2, colonne 3, ".
std::string CardName(int32_t col, int32_t row, const TCell& cell) {
  std::string name = "Ligne " + std::to_string(row + 1) + ", colonne " + std::to_string(col + 1) + ", ";
  switch (cell.State) {
    case TCellState::FaceDown: return name + "cachée";
    case TCellState::FaceUp: return name + PictureName(cell.Picture);
    case TCellState::Empty:
    case TCellState::Removed: return name + "vide";
  }
  return name;
}

// The count is the one left after the move is judged, and it goes unused without a pair. Two red
// circles with 3 pairs left read "cercle rouge, cercle rouge, paire trouvée, il reste 3 paires".
std::string MoveOutcome(int32_t first, int32_t second, bool pair, int32_t pairsLeft) {
  std::string text = std::string(PictureName(first)) + ", " + PictureName(second) + ", ";
  if (!pair) return text + "pas de paire";
  text += "paire trouvée, ";
  if (pairsLeft <= 0) return text + "il ne reste aucune paire";
  if (pairsLeft == 1) return text + "il reste 1 paire";
  return text + "il reste " + std::to_string(pairsLeft) + " paires";
}

}  // namespace board
