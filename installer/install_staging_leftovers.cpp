// What earlier runs left in a directory the installation uses: removed
// where it holds nothing that is not elsewhere, kept under a visible name
// where it is the only copy of an earlier file. Nothing here follows a link
// or leaves the directory: every name is taken relative to its descriptor,
// and a directory of such a name is left as it is.
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include "installer/fd_io.h"
#include "installer/install_entry_name.h"
#include "installer/install_hidden_names.h"
#include "installer/install_staging.h"

namespace {

// The names of the directory that earlier runs' files may have.
std::vector<std::string> aNomsCaches(int fdRepertoire)
{
    std::vector<std::string> aNoms;
    const int fdLecture = openat(fdRepertoire, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fdLecture < 0)
        return aNoms;
    DIR* pRep = fdopendir(fdLecture);
    if (pRep == nullptr) {
        close(fdLecture);
        return aNoms;
    }
    std::string sChiffres, sNom;
    while (const dirent* p = readdir(pRep))
        if (bNomTemporaire(p->d_name) || bNomAncien(p->d_name, &sChiffres, &sNom))
            aNoms.emplace_back(p->d_name);
    closedir(pRep);
    return aNoms;
}

// Whether the two regular files hold the same bytes, owner, group and mode.
bool bMemeFichier(int fdRepertoire, const char* pszUn, const char* pszAutre)
{
    // Only regular files are opened: opening a device may act.
    struct stat stAvant;
    if (fstatat(fdRepertoire, pszUn, &stAvant, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(stAvant.st_mode) ||
        fstatat(fdRepertoire, pszAutre, &stAvant, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(stAvant.st_mode))
        return false;
    const int nFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    const CFd fdUn(openat(fdRepertoire, pszUn, nFlags));
    const CFd fdAutre(openat(fdRepertoire, pszAutre, nFlags));
    struct stat stUn, stAutre;
    if (fdUn.Get() < 0 || fdAutre.Get() < 0 || fstat(fdUn.Get(), &stUn) != 0 || fstat(fdAutre.Get(), &stAutre) != 0 ||
        !S_ISREG(stUn.st_mode) || !S_ISREG(stAutre.st_mode) || stUn.st_size != stAutre.st_size ||
        stUn.st_mode != stAutre.st_mode || stUn.st_uid != stAutre.st_uid || stUn.st_gid != stAutre.st_gid)
        return false;
    char aUn[32768], aAutre[32768];
    for (;;) {
        const ssize_t n = nLitToutFd(fdUn.Get(), aUn, sizeof aUn);
        if (n < 0 || nLitToutFd(fdAutre.Get(), aAutre, sizeof aAutre) != n ||
            std::memcmp(aUn, aAutre, static_cast<size_t>(n)) != 0)
            return false;
        if (n < static_cast<ssize_t>(sizeof aUn))
            return true;
    }
}

// Whether the two symbolic links point at the same text with the same owner.
bool bMemeLien(int fdRepertoire, const char* pszUn, const char* pszAutre)
{
    struct stat stUn, stAutre;
    if (fstatat(fdRepertoire, pszUn, &stUn, AT_SYMLINK_NOFOLLOW) != 0 ||
        fstatat(fdRepertoire, pszAutre, &stAutre, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(stUn.st_mode) ||
        !S_ISLNK(stAutre.st_mode) || stUn.st_uid != stAutre.st_uid || stUn.st_gid != stAutre.st_gid)
        return false;
    std::vector<char> un(PATH_MAX + 1), autre(PATH_MAX + 1);
    const ssize_t n = readlinkat(fdRepertoire, pszUn, un.data(), un.size());
    return n >= 0 && static_cast<size_t>(n) < un.size() &&
           readlinkat(fdRepertoire, pszAutre, autre.data(), autre.size()) == n &&
           std::memcmp(un.data(), autre.data(), static_cast<size_t>(n)) == 0;
}

}  // namespace

std::string CFichiersEnAttente::_sRendVisible(int fdRepertoire, const std::string& sCache,
                                              const std::wstring* psRepertoire) const
{
    std::string sChiffres, sNom;
    if (!bNomAncien(sCache.c_str(), &sChiffres, &sNom)) {
        errno = EINVAL;
        return std::string();
    }
    int nErr = EEXIST;
    for (const std::string& sVisible : aNomsVisibles(sNom, sChiffres)) {
        nErr = psRepertoire != nullptr ? _nFauteInjectee(*psRepertoire + sNomLarge(sVisible), true) : 0;
        if (nErr == 0)
            nErr = nRenommeSansEcraser(fdRepertoire, sCache.c_str(), sVisible.c_str());
        if (nErr == 0)
            return sVisible;
        if (nErr != EEXIST)
            break;
    }
    errno = nErr;
    return std::string();
}

void CFichiersEnAttente::_RetireRestes(int fdRepertoire, const std::string& sChemin)
{
    const std::string sPrefixe = sChemin.empty() ? std::string() : sChemin + "/";
    for (const std::string& s : aNomsCaches(fdRepertoire)) {
        struct stat st;
        if (fstatat(fdRepertoire, s.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(st.st_mode))
            continue;
        std::string sChiffres, sNom;
        // An earlier file is kept unless another name holds it: another
        // link of the same inode (the run ended before its rename), or the
        // same content at its own name (a copy, likewise).
        if (bNomAncien(s.c_str(), &sChiffres, &sNom) && st.st_nlink < 2 &&
            (sNom.empty() ||
             !(S_ISLNK(st.st_mode) ? bMemeLien(fdRepertoire, s.c_str(), sNom.c_str())
                                   : bMemeFichier(fdRepertoire, s.c_str(), sNom.c_str())))) {
            const std::string sVisible = _sRendVisible(fdRepertoire, s, nullptr);
            m_aConserves.push_back({sPrefixe + s, sVisible.empty() ? std::string() : sPrefixe + sVisible});
            continue;
        }
        unlinkat(fdRepertoire, s.c_str(), 0);
    }
}
