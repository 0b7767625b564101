#include "installer/install_copy_aside.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "installer/fd_io.h"
#include "installer/install_hidden_names.h"

namespace {

// The system's bounds on a file's list of attribute names and on one
// attribute's value.
constexpr size_t kMaxListeAttributs = 65536;
constexpr size_t kMaxValeurAttribut = 65536;

// The inode flags a copy carries: those an owner (or root) sets on a
// regular file. Not the immutable and append-only marks (a file so marked is
// refused before it is copied, and either mark on the copy would stop it
// from being renamed back), nor the file system's own (extents, inline
// data, encryption, verity, casefolding and the like), which it gives the
// copy itself.
constexpr unsigned kMarquesCopiees = FS_SECRM_FL | FS_UNRM_FL | FS_COMPR_FL | FS_SYNC_FL | FS_NODUMP_FL |
                                     FS_NOATIME_FL | FS_NOCOMP_FL | FS_JOURNAL_DATA_FL | FS_NOTAIL_FL |
                                     FS_NOCOW_FL | FS_DAX_FL;

int nEtape(const stEtapesCopie& etapes, eEtapeCopie e)
{
    return etapes.pfn != nullptr ? etapes.pfn(etapes.pContexte, e) : 0;
}

// The size a size query answered, or -1 with errno set when it failed or
// passed the bound.
ssize_t nTailleBornee(ssize_t n, size_t nMax)
{
    if (n >= 0 && static_cast<size_t>(n) > nMax) {
        errno = E2BIG;
        return -1;
    }
    return n;
}

// Whether an errno of the flags' ioctl says the file system keeps none.
bool bSansMarques(int nErrno)
{
    return nErrno == ENOTTY || nErrno == EOPNOTSUPP || nErrno == EINVAL || nErrno == ENOSYS;
}

// The copied flags of fdSource on fdCopie, and no other of them: a flag
// the directory passes on to its new files is taken off again.
int nCopieMarques(int fdSource, int fdCopie)
{
    int nSource = 0;
    if (ioctl(fdSource, FS_IOC_GETFLAGS, &nSource) != 0)
        return bSansMarques(errno) ? 0 : errno;
    int nCopie = 0;
    if (ioctl(fdCopie, FS_IOC_GETFLAGS, &nCopie) != 0)
        return bSansMarques(errno) && (static_cast<unsigned>(nSource) & kMarquesCopiees) == 0 ? 0 : errno;
    int nVoulu = static_cast<int>((static_cast<unsigned>(nCopie) & ~kMarquesCopiees) |
                                  (static_cast<unsigned>(nSource) & kMarquesCopiees));
    if (nVoulu != nCopie && ioctl(fdCopie, FS_IOC_SETFLAGS, &nVoulu) != 0)
        return errno;
    return 0;
}

// The names of the file's extended attributes into aNoms; 0, or the errno
// of the failure. A file system that keeps none gives none.
int nNomsAttributs(int fd, std::vector<std::string>& aNoms)
{
    aNoms.clear();
    const ssize_t nListe = nTailleBornee(flistxattr(fd, nullptr, 0), kMaxListeAttributs);
    if (nListe < 0)
        return errno == ENOTSUP ? 0 : errno;
    std::vector<char> liste(static_cast<size_t>(nListe) + 1, '\0');
    // A list that grew since the size was asked fails with ERANGE.
    const ssize_t nLu = flistxattr(fd, liste.data(), static_cast<size_t>(nListe));
    if (nLu < 0)
        return errno;
    for (size_t i = 0; i < static_cast<size_t>(nLu);) {
        aNoms.emplace_back(liste.data() + i);
        i += aNoms.back().size() + 1;
    }
    return 0;
}

// Every extended attribute of fdSource onto fdCopie, and no other: one the
// copy was given at its creation (an access ACL from the directory's
// default ACL, for one) is removed, or the copy put back would grant what
// the earlier file did not.
int nCopieAttributsEtendus(int fdSource, int fdCopie)
{
    std::vector<std::string> aSource, aCopie;
    if (const int nErr = nNomsAttributs(fdSource, aSource); nErr != 0)
        return nErr;
    std::vector<char> valeur;
    for (const std::string& sNom : aSource) {
        const ssize_t nValeur = nTailleBornee(fgetxattr(fdSource, sNom.c_str(), nullptr, 0), kMaxValeurAttribut);
        // One removed since the list was read is not there to copy.
        if (nValeur < 0 && errno == ENODATA)
            continue;
        if (nValeur < 0)
            return errno;
        valeur.assign(static_cast<size_t>(nValeur) + 1, '\0');
        const ssize_t nLuValeur = fgetxattr(fdSource, sNom.c_str(), valeur.data(), static_cast<size_t>(nValeur));
        if (nLuValeur < 0 ||
            fsetxattr(fdCopie, sNom.c_str(), valeur.data(), static_cast<size_t>(nLuValeur), 0) != 0)
            return errno;
    }
    if (const int nErr = nNomsAttributs(fdCopie, aCopie); nErr != 0)
        return nErr;
    const std::set<std::string> source(aSource.begin(), aSource.end());
    for (const std::string& sNom : aCopie)
        if (source.count(sNom) == 0 && fremovexattr(fdCopie, sNom.c_str()) != 0 && errno != ENODATA)
            return errno;
    return 0;
}

// Flags (before the bytes, so that those that act on how data is written
// act on all of it), the bytes, owner and group, mode (after the owner:
// chown clears the set-id bits), extended attributes (after both: a
// capability goes with a chown, an ACL sets the group bits; and the mode
// again when an ACL taken off leaves other group bits) and times, then the
// data flushed.
int nCopieFichier(int fdSource, const struct stat& st, int fdCopie, const stEtapesCopie& etapes)
{
    if (const int n = nEtape(etapes, ETAPE_COPIE_MARQUES); n != 0)
        return n;
    if (const int nErr = nCopieMarques(fdSource, fdCopie); nErr != 0)
        return nErr;
    char buffer[65536];
    bool bPremier = true;
    for (;;) {
        const ssize_t n = read(fdSource, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || (n > 0 && !bEcritToutFd(fdCopie, buffer, static_cast<size_t>(n))))
            return errno;
        if (n == 0)
            break;
        if (bPremier) {
            bPremier = false;
            if (const int nErr = nEtape(etapes, ETAPE_COPIE_OCTETS); nErr != 0)
                return nErr;
        }
    }
    struct stat stCopie;
    if (fstat(fdCopie, &stCopie) != 0)
        return errno;
    if (const int n = nEtape(etapes, ETAPE_COPIE_PROPRIETAIRE); n != 0)
        return n;
    // A file system that keeps one owner for all (vfat) refuses a change but
    // takes the owner it already has.
    if ((stCopie.st_uid != st.st_uid || stCopie.st_gid != st.st_gid) && fchown(fdCopie, st.st_uid, st.st_gid) != 0)
        return errno;
    if (const int n = nEtape(etapes, ETAPE_COPIE_MODE); n != 0)
        return n;
    if (fchmod(fdCopie, st.st_mode & 07777) != 0)
        return errno;
    if (const int n = nEtape(etapes, ETAPE_COPIE_ATTRIBUTS); n != 0)
        return n;
    if (const int nErr = nCopieAttributsEtendus(fdSource, fdCopie); nErr != 0)
        return nErr;
    if (fstat(fdCopie, &stCopie) != 0)
        return errno;
    if ((stCopie.st_mode & 07777) != (st.st_mode & 07777) && fchmod(fdCopie, st.st_mode & 07777) != 0)
        return errno;
    if (const int n = nEtape(etapes, ETAPE_COPIE_TEMPS); n != 0)
        return n;
    const timespec aTemps[2] = {st.st_atim, st.st_mtim};
    if (futimens(fdCopie, aTemps) != 0)
        return errno;
    if (const int n = nEtape(etapes, ETAPE_COPIE_DISQUE); n != 0)
        return n;
    if (fsync(fdCopie) != 0)
        return errno;
    return 0;
}

// The copy, whole, from its temporary name to its own; on failure the
// temporary file is removed.
int nNommeCopie(int fdRepertoire, const std::string& sTemp, const char* pszCopie, int nErr,
                const stEtapesCopie& etapes)
{
    if (nErr == 0)
        nErr = nEtape(etapes, ETAPE_COPIE_NOM);
    if (nErr == 0)
        nErr = nRenommeSansEcraser(fdRepertoire, sTemp.c_str(), pszCopie);
    if (nErr != 0)
        unlinkat(fdRepertoire, sTemp.c_str(), 0);
    return nErr;
}

// A symbolic link made anew with the same target, owner and times.
int nCopieLien(int fdRepertoire, const char* pszNom, const char* pszCopie, const stEtapesCopie& etapes)
{
    struct stat st;
    if (fstatat(fdRepertoire, pszNom, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    if (!S_ISLNK(st.st_mode))
        return EAGAIN;  // replaced meanwhile: the caller looks again
    std::vector<char> cible(PATH_MAX + 1, '\0');
    const ssize_t n = readlinkat(fdRepertoire, pszNom, cible.data(), cible.size() - 1);
    if (n < 0)
        return errno;
    if (static_cast<size_t>(n) >= cible.size() - 1)
        return ENAMETOOLONG;
    if (const int nErr = nEtape(etapes, ETAPE_COPIE_CREATION); nErr != 0)
        return nErr;
    std::string sTemp;
    for (int nEssai = 0;; ++nEssai) {
        sTemp = sNomTemporaire();
        if (symlinkat(cible.data(), fdRepertoire, sTemp.c_str()) == 0)
            break;
        if (errno != EEXIST || nEssai == 99)
            return errno;
    }
    int nErr = nEtape(etapes, ETAPE_COPIE_PROPRIETAIRE);
    if (nErr == 0 && fchownat(fdRepertoire, sTemp.c_str(), st.st_uid, st.st_gid, AT_SYMLINK_NOFOLLOW) != 0)
        nErr = errno;
    if (nErr == 0)
        nErr = nEtape(etapes, ETAPE_COPIE_TEMPS);
    const timespec aTemps[2] = {st.st_atim, st.st_mtim};
    if (nErr == 0 && utimensat(fdRepertoire, sTemp.c_str(), aTemps, AT_SYMLINK_NOFOLLOW) != 0)
        nErr = errno;
    return nNommeCopie(fdRepertoire, sTemp, pszCopie, nErr, etapes);
}

}  // namespace

bool bSansLienPhysique(int nErrno)
{
    // EPERM: no link operation at all (vfat); the others as some network
    // and user-space file systems answer; EMLINK: the file has as many
    // names as its file system keeps.
    return nErrno == EPERM || nErrno == EOPNOTSUPP || nErrno == ENOSYS || nErrno == EMLINK;
}

bool bFichierProtege(int fdRepertoire, const char* pszNom)
{
    // Only a regular file is opened to be asked: opening a device may act.
    struct stat st;
    if (fstatat(fdRepertoire, pszNom, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
        return false;
    const CFd fd(openat(fdRepertoire, pszNom, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    int nAttributs = 0;
    if (fd.Get() < 0 || ioctl(fd.Get(), FS_IOC_GETFLAGS, &nAttributs) != 0)
        return false;
    return (nAttributs & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0;
}

int nCopieAPart(int fdRepertoire, const char* pszNom, const char* pszCopie, const stEtapesCopie& etapes)
{
    // The file may be replaced between the look and the opening: looked at
    // again, a few times.
    for (int nEssai = 0; nEssai < 3; ++nEssai) {
        struct stat st;
        if (fstatat(fdRepertoire, pszNom, &st, AT_SYMLINK_NOFOLLOW) != 0)
            return errno;
        if (S_ISLNK(st.st_mode)) {
            const int nErr = nCopieLien(fdRepertoire, pszNom, pszCopie, etapes);
            if (nErr == EAGAIN)
                continue;
            return nErr;
        }
        // Only a regular file is opened: opening a device may act.
        if (!S_ISREG(st.st_mode))
            return EOPNOTSUPP;
        const CFd fdSource(openat(fdRepertoire, pszNom, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (fdSource.Get() < 0 && errno != ELOOP)
            return errno;
        if (fdSource.Get() < 0 || fstat(fdSource.Get(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        if (const int nErr = nEtape(etapes, ETAPE_COPIE_CREATION); nErr != 0)
            return nErr;
        // Made under a temporary name, which a later run removes should this
        // one die before the copy is whole.
        std::string sTemp;
        CFd fdCopie;
        for (int nEssaiNom = 0; nEssaiNom < 100 && fdCopie.Get() < 0; ++nEssaiNom) {
            sTemp = sNomTemporaire();
            fdCopie.Reset(openat(fdRepertoire, sTemp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                 0600));
            if (fdCopie.Get() < 0 && errno != EEXIST)
                break;
        }
        if (fdCopie.Get() < 0)
            return errno;
        int nErr = nCopieFichier(fdSource.Get(), st, fdCopie.Get(), etapes);
        if (close(fdCopie.Release()) != 0 && nErr == 0)
            nErr = errno;
        return nNommeCopie(fdRepertoire, sTemp, pszCopie, nErr, etapes);
    }
    return EAGAIN;
}
