/*
 * Makes and reads back the installer's hidden names. A fresh name is the prefix and 16 lowercase
 * hexadecimal digits from 8 random bytes; an aside name adds "." and the kept name when it fits.
 * The two readers share one check of prefix and digits, then tell the kinds apart by what follows.
 */
#include "installer/install_hidden_names.h"

#include <sys/random.h>

#include <cstdlib>
#include <cstring>

namespace {

constexpr char kPrefixe[] = ".vxsetup-";
constexpr size_t nPrefixe = sizeof kPrefixe - 1;
constexpr size_t kChiffres = 16;
constexpr char kVisible[] = ".before-vxsetup";
constexpr char kVisibleSansNom[] = "before-vxsetup-";
// The longest name a directory entry takes.
constexpr size_t kMaxNom = 255;

std::string sChiffresAleatoires()
{
    unsigned char aby[kChiffres / 2] = {};
    // A failed or short answer fills every byte from rand() instead, so a name is still made.
    if (getrandom(aby, sizeof aby, 0) != static_cast<ssize_t>(sizeof aby)) {
        for (unsigned char& b : aby)
            b = static_cast<unsigned char>(rand());
    }
    static const char kHex[] = "0123456789abcdef";
    std::string s;
    for (unsigned char b : aby) {
        // High half first: byte 0x3c gives "3c".
        s += kHex[b >> 4];
        s += kHex[b & 15];
    }
    return s;
}

// The digits behind the prefix, or nullptr when the name does not begin so.
const char* pszApresChiffres(const char* pszNom)
{
    if (std::strncmp(pszNom, kPrefixe, nPrefixe) != 0)
        return nullptr;
    const char* p = pszNom + nPrefixe;
    // A shorter name meets its terminating '\0', which is no digit, so the scan stops there;
    // uppercase digits never match.
    for (size_t i = 0; i < kChiffres; ++i, ++p)
        if (!((*p >= '0' && *p <= '9') || (*p >= 'a' && *p <= 'f')))
            return nullptr;
    return p;
}

}  // namespace

std::string sNomTemporaire()
{
    return kPrefixe + sChiffresAleatoires();
}

std::string sNomAncien(const std::string& sNom)
{
    std::string s = sNomTemporaire() + ".";
    // The prefix, digits and "." take 26 bytes, so a name of up to 229 bytes is kept; a longer one
    // leaves the name ending in ".".
    if (s.size() + sNom.size() <= kMaxNom)
        s += sNom;
    return s;
}

bool bNomTemporaire(const char* pszNom)
{
    const char* p = pszApresChiffres(pszNom);
    return p != nullptr && *p == '\0';
}

bool bNomAncien(const char* pszNom, std::string* psChiffres, std::string* psNom)
{
    const char* p = pszApresChiffres(pszNom);
    if (p == nullptr || *p != '.')
        return false;
    // Both pointers must be non-null.
    psChiffres->assign(pszNom + nPrefixe, kChiffres);
    psNom->assign(p + 1);
    return true;
}

std::vector<std::string> aNomsVisibles(const std::string& sNom, const std::string& sChiffres)
{
    std::vector<std::string> a;
    // "." and ".." name no file of their own.
    if (!sNom.empty() && sNom != "." && sNom != "..") {
        for (const std::string& s : {sNom + kVisible, sNom + kVisible + "-" + sChiffres})
            if (s.size() <= kMaxNom)
                a.push_back(s);
    }
    // Always added last, and always fits: 15 + 16 = 31 bytes.
    a.push_back(kVisibleSansNom + sChiffres);
    return a;
}
