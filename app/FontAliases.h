// The game's TrueType font names and the DejaVu faces that stand in for them.
//
// The screens ask for "fonts/Akzidenz Grotesk Light.ttf", "fonts/digital-7.ttf", "Arial" and
// "ARIAL". None of those files ships with the game; each name resolves through this one table to
// a DejaVu face of the system fonts, so no font file is ever copied under another font's name.
#pragma once

#include <string>
#include <utility>
#include <vector>

// (font name as the game asks for it, full path of the face used).
const std::vector<std::pair<std::string, std::string>>& fontAliasTable();

// Registers the table with the engine's font resolver (at every start-up; logged the first time).
void registerFontAliases();
