#include "installer/install_staging.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

// Opens (creating it 0755 when missing) a sub-directory below fdParent
// without following a link; -1 with errno set. *pbCree: whether it was made
// here.
int fdSousRepertoire(int fdParent, const char* pszNom, bool* pbCree)
{
    *pbCree = false;
    const int nFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    int fd = openat(fdParent, pszNom, nFlags);
    if (fd >= 0 || errno != ENOENT)
        return fd;
    // Created private, then given exactly 0755 whatever the umask.
    if (mkdirat(fdParent, pszNom, 0700) == 0)
        *pbCree = true;
    else if (errno != EEXIST)
        return -1;
    fd = openat(fdParent, pszNom, nFlags);
    if (fd < 0 || !*pbCree)
        return fd;
    if (fchmod(fd, 0755) != 0) {
        const int nErr = errno;
        close(fd);
        errno = nErr;
        return -1;
    }
    return fd;
}

}  // namespace

CFichiersEnAttente::CFichiersEnAttente(int fdCible) : m_fdCible(fdCible) {}

CFichiersEnAttente::~CFichiersEnAttente()
{
    Abandonne();
    for (const auto& [sChemin, fd] : m_repertoires)
        close(fd);
}

int CFichiersEnAttente::fdRepertoire(const std::vector<std::string>& aComposants, size_t nComposants,
                                     size_t* pnEchec)
{
    int fd = m_fdCible;
    std::string sChemin;
    for (size_t i = 0; i < nComposants && i < aComposants.size(); ++i) {
        sChemin += (i > 0 ? "/" : "") + aComposants[i];
        const auto it = m_repertoires.find(sChemin);
        if (it != m_repertoires.end()) {
            fd = it->second;
            continue;
        }
        bool bCree = false;
        const int fdEnfant = fdSousRepertoire(fd, aComposants[i].c_str(), &bCree);
        if (bCree)
            m_aCrees.push_back({fd, aComposants[i]});
        if (fdEnfant < 0) {
            // A link planted in place of a directory lands here (ELOOP or
            // ENOTDIR), its target untouched.
            *pnEchec = i + 1;
            return -1;
        }
        m_repertoires.emplace(sChemin, fdEnfant);
        fd = fdEnfant;
    }
    return fd;
}

int CFichiersEnAttente::fdCreeTemporaire(int fdRepertoire, std::string& sTemp)
{
    int fd = -1;
    for (int nEssai = 0; nEssai < 100 && fd < 0; ++nEssai) {
        unsigned char aby[8] = {};
        if (getrandom(aby, sizeof aby, 0) != static_cast<ssize_t>(sizeof aby)) {
            for (unsigned char& b : aby)
                b = static_cast<unsigned char>(rand());
        }
        static const char kHex[] = "0123456789abcdef";
        sTemp = ".vxsetup-";
        for (unsigned char b : aby) {
            sTemp += kHex[b >> 4];
            sTemp += kHex[b & 15];
        }
        fd = openat(fdRepertoire, sTemp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    return fd;
}

void CFichiersEnAttente::Ajoute(int fdRepertoire, const std::string& sTemp, const std::string& sNom,
                                const std::wstring& sCible)
{
    m_aFichiers.push_back({fdRepertoire, sTemp, sNom, sCible});
}

bool CFichiersEnAttente::bMetEnPlace(const std::wstring** ppsCible)
{
    for (; m_nEnPlace < m_aFichiers.size(); ++m_nEnPlace) {
        const stFichier& f = m_aFichiers[m_nEnPlace];
        if (renameat(f.fdRepertoire, f.sTemp.c_str(), f.fdRepertoire, f.sNom.c_str()) != 0) {
            const int nErr = errno;
            *ppsCible = &f.sCible;
            Abandonne();
            errno = nErr;
            return false;
        }
    }
    // Put in place: nothing is left to abandon but empty directories, and
    // the ones created now hold files.
    m_aCrees.clear();
    return true;
}

void CFichiersEnAttente::Abandonne()
{
    for (size_t i = m_nEnPlace; i < m_aFichiers.size(); ++i)
        unlinkat(m_aFichiers[i].fdRepertoire, m_aFichiers[i].sTemp.c_str(), 0);
    m_aFichiers.resize(m_nEnPlace);
    for (auto it = m_aCrees.rbegin(); it != m_aCrees.rend(); ++it)
        unlinkat(it->fdParent, it->sNom.c_str(), AT_REMOVEDIR);
    m_aCrees.clear();
}
