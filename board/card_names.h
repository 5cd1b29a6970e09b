// The cards as a screen reader names them, in French: where each lies, and what it shows.
#pragma once

#include <cstdint>
#include <string>

#include "board/rules.h"

namespace board {

// A picture as a sighted player would name it (shape and colour, as the art
// draws it): 1 is the red circle, and so on; "" for a picture the game does not draw.
const char* PictureName(int32_t picture);

// "Ligne 2, colonne 3, cachée": the cell's row and column from 1, then what
// it shows: "cachée" face down, its picture face up, "vide" once its pair is
// found (or on a cell without a card).
std::string CardName(int32_t col, int32_t row, const TCell& cell);

// What a move came to: the two pictures, then "paire trouvée, il reste N
// paires" (one pair: "il reste 1 paire"; none: "il ne reste aucune paire")
// or "pas de paire".
std::string MoveOutcome(int32_t first, int32_t second, bool pair, int32_t pairsLeft);

}  // namespace board
