#pragma once

// The names an installation gives its own files in the directories it
// installs into, and the names it reads back there. Both kinds are hidden
// and begin ".vxsetup-" and 16 random hexadecimal digits:
// - a temporary file (the new content before its rename, or the copy of an
//   earlier file before it is whole) ends there;
// - an earlier file kept aside during the renames goes on with "." and the
//   name it is kept for (just "." when that would pass 255 bytes), so that a
//   later run knows what it holds, and for which name.
// An earlier file that cannot go back to its name is kept under a visible
// name beside it: "<name>.before-vxsetup", or with the digits behind when
// that is taken; "before-vxsetup-<digits>" when the name is unknown or too
// long. The leftover removal leaves such names alone.
#include <string>
#include <vector>

// A fresh temporary name.
std::string sNomTemporaire();
// A fresh name to keep the earlier file of sNom aside.
std::string sNomAncien(const std::string& sNom);

// Whether the name is a temporary one.
bool bNomTemporaire(const char* pszNom);
// Whether the name is one of an earlier file kept aside; then its digits in
// *psChiffres and the name it was kept for in *psNom ("" when unknown).
bool bNomAncien(const char* pszNom, std::string* psChiffres, std::string* psNom);

// The visible names to keep an earlier file under, to be tried in order;
// sNom is the name it was kept for ("" when unknown), sChiffres the digits
// of its hidden name.
std::vector<std::string> aNomsVisibles(const std::string& sNom, const std::string& sChiffres);
