/*
 * Looks up program texts by numeric id in a constant table kept in id order. LoadRPString finds
 * the id by binary search and returns a copy of its text, cut to kMaxStringChars; an id the table
 * lacks gives an empty string.
 */
#include "StringTable.h"

#include <algorithm>
#include <iterator>

namespace {
// One table row: an id and a pointer to a string literal, which lives for the whole program.
struct StringEntry {
  uint32_t id;
  const char* text;
};

// Sorted by id. Accented letters are Windows-1252 bytes.
constexpr StringEntry kStrings[] = {
    {1, "Can't open the file '%s'"},
    {7, "Il n'y a pas d'application associ\xE9" "e aux fichiers portant l'extension '%s'"},
    {11, "Out of Memory"},
    {12, "Probl\xE8" "me de carte son\n\nVoulez-vous continuer ?"},
    {13, "Erreur"},
    {14, "Impossible d'ouvrir le fichier '%s'"},
    {15, "There is no associated application for\n the files with the '%s' extension"},
    {18, "Corvane"},
    {19, "Il n'y a pas de navigateur install\xE9" " ou\ncelui-ci n'est pas d\xE9" "fini par d\xE9" "faut."},
    {20, "There is no browser or it is not set for default use"},
    {26, "Sound device not open !\nIt is used by another application.\nPlease retry or cancel."},
    {27, "Veuillez ins\xE9" "rer le CD de %s et relancer l'application."},
    {28, "Attention"},
    {30, "Can't run with less than 256 colors..."},
    {31, "Unable to find Bitmap : %s"},
    {32, "Exiting..."},
    {33, "Failed to lock memory."},
    {34, "Failed to read data."},
    {40019, "Object not found"},
    {40020, "This executable is made for 24 bits mode. Please change your screen settings."},
    {40027, "Could not find RIFF chunk %s in %s"},
    {40028, "Error reading chunk %s in %s"},
    {40029, "Obsolete file version: %s"},
    {40037, "Can't allocate %ui bytes"},
    {40038, "Resource Manager"},
    {40039, "%s : Unknown format"},
    {40041, "Resource : %s  was found %i times without specifying the ResFile name"},
    {40042, "Resource : %s  not found in %s"},
    {40043, "Resource : %s  not found (Resource file not specified)"},
    {40046, " %s \n %s"},
    {40047, "Variable error"},
    {40048, "Variable %s of a different type already defined"},
    {40049, "%s"},
    {40050, "Variable %s not found"},
    {40072, "Button Error"},
    {40073, "Bad Button mode..."},
    {40074, "Missing Button states..."},
    {40075, "StateNumber is out of range.."},
    {40079, "Opening script error: %s"},
    {40080, "Path %s not found"},
    {40081, "Product not properly installed"},
    {40082, "Message Error"},
    {40083, "[STARTUP] section"},
    {40084, "Action 0 already exists"},
    {40085, "Script Error"},
    {40086, "Final action can't be in a group"},
    {40087, "Stack Overflow"},
    {40088, "Action not found (%d,%d)"},
    {40089, "Nb parameters error"},
    {40108, "Le chemin '%s' n'a pas \xE9" "t\xE9" " trouv\xE9" "."},
};
}  // namespace

std::string LoadRPString(uint32_t id) {
  // lower_bound needs kStrings sorted by id, so a row inserted out of order can make lookups of it
  // and of its neighbours miss. The comparator compares entry to key, so this returns the first
  // row whose id is not below id: for id 35 that is the row of 40019.
  auto it = std::lower_bound(std::begin(kStrings), std::end(kStrings), id,
                             [](const StringEntry& e, uint32_t key) { return e.id < key; });
  // Reaching the end, or landing on a larger id as in that example, means the table lacks the id.
  if (it == std::end(kStrings) || it->id != id) return std::string();
  std::string text(it->text);
  // The cut counts bytes, so a longer text keeps its first 255 bytes.
  if (text.size() > kMaxStringChars) text.resize(kMaxStringChars);
  return text;
}
