#include "installer/install_configuration.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/system/file_name_text.h"
#include "common/system/profile_access.h"
#include "common/text/ct_string.h"
#include "installer/install_messages.h"
#include "installer/install_text_output.h"
#include "installer/install_trusted_path.h"

namespace {

// Reports the configuration file as missing, or the system's reason it
// cannot be reached; 0.
int nRefuseConfiguration(const wchar_t* pszConfiguration, int nErrno)
{
    if (nErrno == ENOENT) {
        EcritErreurStd(sMessageInstalleur(MSG_CONFIGURATION_ABSENTE, pszConfiguration).pszGet());
    } else {
        CTString sSysteme;
        sSysteme.SetANSIEx(strerror(nErrno), -1, 65001);  // the system writes UTF-8
        EcritErreurStd(sMessageInstalleur(MSG_ACCES, pszConfiguration, sSysteme.pszGet()).pszGet());
    }
    return 0;
}

}  // namespace

int bLitBinPath(const wchar_t* pszConfiguration, std::wstring& sValeur)
{
    sValeur.clear();
    CUTF8Name nom(pszConfiguration);
    if (!nom.bOk())
        return nRefuseConfiguration(pszConfiguration, EILSEQ);
    // Resolved once, so that a link root placed on the way still works;
    // what it resolves to is then opened without following anything.
    char* pszResolu = realpath(nom.psz(), nullptr);
    if (pszResolu == nullptr)
        return nRefuseConfiguration(pszConfiguration, errno);
    const std::string sResolu = pszResolu;
    std::free(pszResolu);

    stRefusChemin refus;
    struct stat st;
    const int fd = fdOuvreSansLien(sResolu, false, &st, refus);
    if (fd < 0) {
        // Removed since it was resolved.
        if (refus.eRefus == REFUS_CHEMIN_SYSTEME && refus.nErrno == ENOENT)
            return nRefuseConfiguration(pszConfiguration, ENOENT);
        AfficheRefusChemin(refus, MSG_CONFIGURATION_TYPE);
        return 0;
    }
    FILE* pFile = fdopen(fd, "r");
    if (pFile == nullptr) {
        const int nErr = errno;
        close(fd);
        return nRefuseConfiguration(pszConfiguration, nErr);
    }
    // Room for any path the system accepts, and one character more to tell
    // a longer value from one that fits.
    std::vector<wchar_t> buffer(PATH_MAX + 1, L'\0');
    bool bTrouve = false;
    const long nLu = nReadProfileStream(pFile, L"DEFAULT", L"BINPATH", buffer.data(), buffer.size(), &bTrouve);
    std::fclose(pFile);
    nProfileReadResult(nLu, bTrouve, L"", buffer.data(), buffer.size());
    sValeur = buffer.data();
    return 1;
}
