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
#include <memory>
#include <string>
#include <vector>

#include "installer/fd_io.h"

namespace {

// The system's bounds on a file's list of attribute names and on one
// attribute's value.
constexpr size_t kMaxListeAttributs = 65536;
constexpr size_t kMaxValeurAttribut = 65536;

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

// Every extended attribute of fdSource onto fdCopie. A file system that
// keeps none has nothing to copy.
int nCopieAttributsEtendus(int fdSource, int fdCopie)
{
    const ssize_t nListe = nTailleBornee(flistxattr(fdSource, nullptr, 0), kMaxListeAttributs);
    if (nListe < 0)
        return errno == ENOTSUP ? 0 : errno;
    std::vector<char> liste(static_cast<size_t>(nListe) + 1, '\0');
    // A list that grew since the size was asked fails with ERANGE.
    const ssize_t nLu = flistxattr(fdSource, liste.data(), static_cast<size_t>(nListe));
    if (nLu < 0)
        return errno;
    std::vector<char> valeur;
    for (size_t i = 0; i < static_cast<size_t>(nLu);) {
        const char* pszNom = liste.data() + i;
        i += std::strlen(pszNom) + 1;
        const ssize_t nValeur = nTailleBornee(fgetxattr(fdSource, pszNom, nullptr, 0), kMaxValeurAttribut);
        // One removed since the list was read is not there to copy.
        if (nValeur < 0 && errno == ENODATA)
            continue;
        if (nValeur < 0)
            return errno;
        valeur.assign(static_cast<size_t>(nValeur) + 1, '\0');
        const ssize_t nLuValeur = fgetxattr(fdSource, pszNom, valeur.data(), static_cast<size_t>(nValeur));
        if (nLuValeur < 0 ||
            fsetxattr(fdCopie, pszNom, valeur.data(), static_cast<size_t>(nLuValeur), 0) != 0)
            return errno;
    }
    return 0;
}

// The bytes, then owner and group, mode (after the owner: chown clears the
// set-id bits), extended attributes (after both: a capability goes with a
// chown, an ACL sets the group bits) and times, then the data flushed.
int nCopieFichier(int fdSource, const struct stat& st, int fdCopie)
{
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fdSource, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || (n > 0 && !bEcritToutFd(fdCopie, buffer, static_cast<size_t>(n))))
            return errno;
        if (n == 0)
            break;
    }
    struct stat stCopie;
    if (fstat(fdCopie, &stCopie) != 0)
        return errno;
    // A file system that keeps one owner for all (vfat) refuses a change but
    // takes the owner it already has.
    if ((stCopie.st_uid != st.st_uid || stCopie.st_gid != st.st_gid) && fchown(fdCopie, st.st_uid, st.st_gid) != 0)
        return errno;
    if (fchmod(fdCopie, st.st_mode & 07777) != 0)
        return errno;
    if (const int nErr = nCopieAttributsEtendus(fdSource, fdCopie); nErr != 0)
        return nErr;
    const timespec aTemps[2] = {st.st_atim, st.st_mtim};
    if (futimens(fdCopie, aTemps) != 0 || fsync(fdCopie) != 0)
        return errno;
    return 0;
}

// A symbolic link made anew with the same target, owner and times.
int nCopieLien(int fdRepertoire, const char* pszNom, const char* pszCopie)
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
    if (symlinkat(cible.data(), fdRepertoire, pszCopie) != 0)
        return errno;
    const timespec aTemps[2] = {st.st_atim, st.st_mtim};
    if (fchownat(fdRepertoire, pszCopie, st.st_uid, st.st_gid, AT_SYMLINK_NOFOLLOW) != 0 ||
        utimensat(fdRepertoire, pszCopie, aTemps, AT_SYMLINK_NOFOLLOW) != 0) {
        const int nErr = errno;
        unlinkat(fdRepertoire, pszCopie, 0);
        return nErr;
    }
    return 0;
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

int nCopieAPart(int fdRepertoire, const char* pszNom, const char* pszCopie)
{
    // The file may be replaced between the look and the opening: looked at
    // again, a few times.
    for (int nEssai = 0; nEssai < 3; ++nEssai) {
        struct stat st;
        if (fstatat(fdRepertoire, pszNom, &st, AT_SYMLINK_NOFOLLOW) != 0)
            return errno;
        if (S_ISLNK(st.st_mode)) {
            const int nErr = nCopieLien(fdRepertoire, pszNom, pszCopie);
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
        CFd fdCopie(openat(fdRepertoire, pszCopie, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (fdCopie.Get() < 0)
            return errno;
        int nErr = nCopieFichier(fdSource.Get(), st, fdCopie.Get());
        if (close(fdCopie.Release()) != 0 && nErr == 0)
            nErr = errno;
        if (nErr != 0)
            unlinkat(fdRepertoire, pszCopie, 0);
        return nErr;
    }
    return EAGAIN;
}
