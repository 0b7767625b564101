#include "installer/install_staging.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "installer/fd_io.h"
#include "installer/install_copy_aside.h"
#include "installer/install_hidden_names.h"

namespace {

// Whether the directory is marked immutable or append-only: a name made in
// it could not be renamed or removed again. A file system that keeps no
// such marks answers no.
bool bRepertoireProtege(int fdRepertoire)
{
    // The ioctl needs a descriptor opened for reading, which the target's
    // may not be.
    const CFd fd(openat(fdRepertoire, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    int nAttributs = 0;
    if (fd.Get() < 0 || ioctl(fd.Get(), FS_IOC_GETFLAGS, &nAttributs) != 0)
        return false;
    return (nAttributs & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0;
}

// Opens (creating it 0755 when missing and bCreer) a sub-directory below
// fdParent without following a link; -1 with errno set. *pbCree: whether it
// was made here; *pbProtege: refused for a protected parent.
int fdSousRepertoire(int fdParent, const char* pszNom, bool bCreer, bool* pbCree, bool* pbProtege)
{
    *pbCree = false;
    const int nFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    int fd = openat(fdParent, pszNom, nFlags);
    if (fd >= 0 || errno != ENOENT || !bCreer)
        return fd;
    if (bRepertoireProtege(fdParent)) {
        *pbProtege = true;
        errno = EPERM;
        return -1;
    }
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

int CFichiersEnAttente::_fdOuvre(const std::vector<std::string>& aComposants, size_t nComposants, bool bCreer,
                                 size_t* pnEchec, bool* pbProtege)
{
    *pbProtege = false;
    if (!m_bCibleVue) {
        _RetireRestes(m_fdCible, std::string());
        m_bCibleVue = true;
    }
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
        const int fdEnfant = fdSousRepertoire(fd, aComposants[i].c_str(), bCreer, &bCree, pbProtege);
        if (bCree)
            m_aCrees.push_back({fd, aComposants[i]});
        if (fdEnfant < 0) {
            // A link planted in place of a directory lands here (ELOOP or
            // ENOTDIR), its target untouched.
            *pnEchec = *pbProtege ? i : i + 1;
            return -1;
        }
        if (!bCree)
            _RetireRestes(fdEnfant, sChemin);
        m_repertoires.emplace(sChemin, fdEnfant);
        fd = fdEnfant;
    }
    return fd;
}

int CFichiersEnAttente::fdRepertoire(const std::vector<std::string>& aComposants, size_t nComposants,
                                     size_t* pnEchec, bool* pbProtege)
{
    const int fd = _fdOuvre(aComposants, nComposants, true, pnEchec, pbProtege);
    if (fd < 0)
        return -1;
    std::string sChemin;
    for (size_t i = 0; i < nComposants && i < aComposants.size(); ++i)
        sChemin += (i > 0 ? "/" : "") + aComposants[i];
    if (m_verifies.insert(sChemin).second && bRepertoireProtege(fd)) {
        m_verifies.erase(sChemin);
        *pbProtege = true;
        *pnEchec = nComposants;
        errno = EPERM;
        return -1;
    }
    return fd;
}

void CFichiersEnAttente::RetireRestes(const std::vector<std::string>& aComposants, size_t nComposants)
{
    size_t nEchec = 0;
    bool bProtege = false;
    _fdOuvre(aComposants, nComposants, false, &nEchec, &bProtege);
}

int CFichiersEnAttente::fdCreeTemporaire(int fdRepertoire, std::string& sTemp)
{
    int fd = -1;
    for (int nEssai = 0; nEssai < 100 && fd < 0; ++nEssai) {
        sTemp = sNomTemporaire();
        fd = openat(fdRepertoire, sTemp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    return fd;
}

int CFichiersEnAttente::_nGardeAncien(stFichier& f, eCauseRefus* peCause) const
{
    *peCause = REFUS_SYSTEME;
    // The seam of the copy's steps, told the file's final path.
    struct stSeam
    {
        const CFichiersEnAttente* pThis;
        const std::wstring* psCible;
    } seam{this, &f.sCible};
    stEtapesCopie etapes;
    if (m_pfnEtapeCopie != nullptr) {
        etapes.pfn = [](void* p, eEtapeCopie e) {
            const stSeam& s = *static_cast<stSeam*>(p);
            return s.pThis->m_pfnEtapeCopie(s.pThis->m_pContexteCopie, s.psCible->c_str(), e);
        };
        etapes.pContexte = &seam;
    }
    for (int nEssai = 0; nEssai < 100; ++nEssai) {
        const std::string sAncien = sNomAncien(f.sNom);
        // The link itself when the name is a symbolic link.
        const int nErrLien =
            linkat(f.fdRepertoire, f.sNom.c_str(), f.fdRepertoire, sAncien.c_str(), 0) == 0 ? 0 : errno;
        int nErr = nErrLien;
        if (bSansLienPhysique(nErrLien)) {
            // A file or directory marked immutable or append-only (a mark
            // may come while the run goes on) refuses a link as a file
            // system without them does: said for what it is, and no copy
            // made, for the file could not be replaced either.
            if (bFichierProtege(f.fdRepertoire, f.sNom.c_str())) {
                *peCause = REFUS_FICHIER_PROTEGE;
                return nErrLien;
            }
            if (bRepertoireProtege(f.fdRepertoire)) {
                *peCause = REFUS_REPERTOIRE_PROTEGE;
                return nErrLien;
            }
            // Otherwise a copy keeps the earlier file instead.
            nErr = nCopieAPart(f.fdRepertoire, f.sNom.c_str(), sAncien.c_str(), etapes);
            if (nErr != 0 && nErr != ENOENT && nErr != EEXIST)
                *peCause = bRepertoireProtege(f.fdRepertoire) ? REFUS_REPERTOIRE_PROTEGE
                           : nErrLien == EMLINK                ? REFUS_COPIE_TROP_DE_LIENS
                                                               : REFUS_COPIE_SANS_LIEN;
        }
        if (nErr == 0) {
            f.sAncien = sAncien;
            return 0;
        }
        if (nErr == ENOENT)
            return 0;
        if (nErr != EEXIST)
            return nErr;
    }
    return EEXIST;
}

void CFichiersEnAttente::Ajoute(int fdRepertoire, const std::string& sTemp, const std::string& sNom,
                                const std::wstring& sCible)
{
    m_aFichiers.push_back({fdRepertoire, sTemp, sNom, sCible, std::string()});
}

void CFichiersEnAttente::Abandonne()
{
    for (const stFichier& f : m_aFichiers) {
        unlinkat(f.fdRepertoire, f.sTemp.c_str(), 0);
        if (!f.sAncien.empty())
            unlinkat(f.fdRepertoire, f.sAncien.c_str(), 0);
    }
    m_aFichiers.clear();
    for (auto it = m_aCrees.rbegin(); it != m_aCrees.rend(); ++it)
        unlinkat(it->fdParent, it->sNom.c_str(), AT_REMOVEDIR);
    m_aCrees.clear();
}
