/*
 * Opens the installer's zip archive, checks every entry's final path and its place in the archive,
 * then installs each file by writing it to a temporary file in its parent directory and renaming
 * all of them together at the end. bInit or bOuvre opens the archive. bInstall or bInstallDans
 * then run _bPlanifie, which checks the names and then the entries, followed by _bInstallePlan.
 * _bInstallePlan blocks the stop signals, takes a directory lock, removes leftovers, checks free
 * space, writes each file into a CFichiersEnAttente through _bInstalFichier and
 * _bEcritParTemporaire, and calls eMetEnPlace. An archive must be opened before installing, since
 * planning reads its directory. Every failure is written to standard error by a _Show helper and
 * returns 0.
 */
#include "installer/data_extractor.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>

#include "common/system/disk_file.h"
#include "common/system/file_name_text.h"
#include "common/system/module_file_name.h"
#include "common/system/module_info.h"
#include "common/system/time_records.h"
#include "common/system/x_error_module.h"
#include "common/text/ct_string.h"
#include "installer/fd_io.h"
#include "installer/install_entry_name.h"
#include "installer/install_lock.h"
#include "installer/install_messages.h"
#include "installer/install_plan.h"
#include "installer/install_staging.h"
#include "installer/install_text_output.h"
#include "installer/install_trusted_path.h"

namespace {

// The signals that ask the installer to stop.
constexpr int kSignauxArret[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};

// Holds the stop signals for its lifetime. One that is still pending at the
// end came once nothing could be stopped any more: it is taken here, for
// restoring the mask would otherwise end the process before it reports.
class CArretDiffere
{
public:
    // Blocks the four stop signals on the calling thread and saves the previous mask for the
    // destructor. A stop signal that arrives meanwhile stays pending, where nSignalArret finds it.
    CArretDiffere()
    {
        sigemptyset(&m_signaux);
        for (int n : kSignauxArret)
            sigaddset(&m_signaux, n);
        pthread_sigmask(SIG_BLOCK, &m_signaux, &m_ancien);
    }
    ~CArretDiffere()
    {
        // Only signals that were not blocked before construction are drained; one the caller had
        // blocked stays pending as the caller left it.
        sigset_t pris;
        sigemptyset(&pris);
        for (int n : kSignauxArret)
            if (!sigismember(&m_ancien, n))
                sigaddset(&pris, n);
        // A zero timeout makes sigtimedwait a poll. Each call takes one pending signal of the set,
        // and it returns -1 once none is left, which ends the loop.
        const timespec zero{};
        while (sigtimedwait(&pris, nullptr, &zero) > 0) {
        }
        // The mask is restored only after draining. Restoring first would deliver the taken
        // signals with their normal action.
        pthread_sigmask(SIG_SETMASK, &m_ancien, nullptr);
    }
    CArretDiffere(const CArretDiffere&) = delete;
    CArretDiffere& operator=(const CArretDiffere&) = delete;

private:
    sigset_t m_signaux;
    sigset_t m_ancien;
};

// The stop signal waiting, or 0.
int nSignalArret()
{
    sigset_t attente;
    // A failing sigpending counts as no stop.
    if (sigpending(&attente) != 0)
        return 0;
    // Returns the first pending signal in array order, so SIGTERM is reported before SIGINT when
    // both are waiting.
    for (int n : kSignauxArret)
        if (sigismember(&attente, n))
            return n;
    return 0;
}

// Only the nonzero values of nSignalArret reach this function; any value other than the first
// three is named SIGQUIT.
const wchar_t* pszNomSignal(int n)
{
    switch (n) {
    case SIGTERM:
        return L"SIGTERM";
    case SIGHUP:
        return L"SIGHUP";
    case SIGINT:
        return L"SIGINT";
    default:
        return L"SIGQUIT";
    }
}

std::wstring sSystemText(int nErrno)
{
    CTString s;
    // strerror's narrow text is read as code page 65001 (UTF-8) to build the wide string.
    s.SetANSIEx(strerror(nErrno), -1, 65001);
    return s.pszGet();
}

// Converts an archive timestamp into a timespec for futimens, with whole seconds only (tv_nsec
// stays 0). If the conversion fails, UTIME_OMIT makes futimens leave that time unchanged.
timespec stTemps(const CDiskFile::_stXFILETIME& st)
{
    FILETIME ft;
    timespec ts{};
    if (!CDiskFile::bSystemTimeToFileTime(&st, &ft)) {
        ts.tv_nsec = UTIME_OMIT;
        return ts;
    }
    ts.tv_sec = static_cast<time_t>(nFileTimeToUnixSeconds(ft));
    return ts;
}

}  // namespace

// A nonzero bLog adds a timestamped line before each extraction failure message.
CDataExtractor::CDataExtractor(int bLog) : m_bLog(bLog)
{
    // The installer's archive never holds one name twice: the second would
    // silently win.
    m_clZip.clGetZip().SetNomsUniques(1);
    m_clZip.clGetZip().SetMaxEntrees(MAX_ENTREES);
}

CDataExtractor::~CDataExtractor() = default;

// Turns backslashes into slashes and keeps everything up to and including the last slash. For
// example, "a\b\c.zip" becomes "a/b/", while "c.zip", an empty string or null give an empty
// string.
std::wstring CDataExtractor::s_sRepertoireDe(const wchar_t* pszPath)
{
    std::wstring s = pszPath != nullptr ? pszPath : L"";
    for (wchar_t& c : s)
        if (c == L'\\')
            c = L'/';
    const size_t nPos = s.rfind(L'/');
    return nPos == std::wstring::npos ? std::wstring() : s.substr(0, nPos + 1);
}

int CDataExtractor::bInit(const wchar_t* pszName)
{
    // The whole path: a cut one would look for the archive elsewhere.
    std::vector<wchar_t> exe(PATH_MAX + 2, L'\0');
    // The buffer is two wide characters longer than PATH_MAX. A path of exactly PATH_MAX fits with
    // its terminator, and a cut path fills PATH_MAX+1 characters, so wcslen exceeds PATH_MAX and
    // the path is refused.
    if (!GetModuleFileNameW(nullptr, exe.data(), static_cast<unsigned>(exe.size())) ||
        wcslen(exe.data()) > PATH_MAX) {
        _ShowSystemError(nullptr, ENAMETOOLONG);
        return 0;
    }
    // For example, an executable at /opt/setup/install with the name "mysql_install" opens
    // /opt/setup/mysql_install.zip.
    std::wstring sPath = s_sRepertoireDe(exe.data());
    sPath += pszName;
    sPath += L".zip";
    return _bOuvreSur(sPath.c_str());
}

int CDataExtractor::bOuvre(const wchar_t* pszArchive)
{
    // errno is cleared so that a value left by an earlier call is not reported as the cause of
    // this open.
    errno = 0;
    const _eVXzipResult eResult = m_clZip.eOuvreArchive(pszArchive, 0, 0);
    return _bResultatOuverture(pszArchive, static_cast<unsigned>(errno), eResult);
}

int CDataExtractor::_bResultatOuverture(const wchar_t* pszArchive, unsigned nSystemCode, _eVXzipResult eResult) const
{
    // The two refusals that come from the constructor's limits get installer messages. Every other
    // result goes through the module's error table, which prints nothing for VXZIP_OK.
    if (eResult == VXZIP_ERR_TOO_MANY || eResult == VXZIP_ERR_DUPLICATE) {
        const CTString sTexte = sMessageInstalleur(eResult == VXZIP_ERR_TOO_MANY ? MSG_TROP_D_ENTREES : MSG_NOMS_EN_DOUBLE,
                                                   pszArchive);
        EcritErreurStd(sTexte.pszGet());
    } else {
        _ShowErrorZIPSiBesoin(pszArchive, nSystemCode, eResult);
    }
    return eResult == VXZIP_OK ? 1 : 0;
}

// Opens the archive through a descriptor obtained by fdOuvreFichierSur rather than through the
// reader's own path open.
int CDataExtractor::_bOuvreSur(const wchar_t* pszArchive)
{
    std::wstring sPath = pszArchive != nullptr ? pszArchive : L"";
    for (wchar_t& c : sPath)
        if (c == L'\\')
            c = L'/';
    const std::wstring sRepertoire = s_sRepertoireDe(sPath.c_str());
    const std::wstring sNom = sPath.substr(sRepertoire.size());
    // A path without a slash is looked up relative to ".". A path ending in a slash has no name
    // and is reported as ENOENT, and a part that cannot be converted to UTF-8 as EILSEQ.
    CUTF8Name repertoire(sRepertoire.empty() ? L"." : sRepertoire.c_str());
    CUTF8Name nom(sNom.c_str());
    if (!repertoire.bOk() || !nom.bOk() || sNom.empty()) {
        _ShowErrorZIPSiBesoin(pszArchive, sNom.empty() ? ENOENT : EILSEQ, VXZIP_ERR_OPEN);
        return 0;
    }
    stRefusChemin refus;
    CFd fd(fdOuvreFichierSur(repertoire.psz(), nom.psz(), refus));
    if (fd.Get() < 0) {
        // A plain system failure is reported through the zip error table with its errno; every
        // other refusal gets its own path message.
        if (refus.eRefus == REFUS_CHEMIN_SYSTEME)
            _ShowErrorZIPSiBesoin(pszArchive, static_cast<unsigned>(refus.nErrno), VXZIP_ERR_OPEN);
        else
            AfficheRefusChemin(refus, MSG_ARCHIVE_TYPE);
        return 0;
    }
    errno = 0;
    const _eVXzipResult eResult = m_clZip.eOuvreArchiveFd(fd.Get(), pszArchive);
    return _bResultatOuverture(pszArchive, static_cast<unsigned>(errno), eResult);
}

// Normalises the target so it ends with one slash: "/opt/bin" becomes "/opt/bin/", and a null or
// empty target becomes "/". The plan receives the UTF-8 byte length of this prefix so it can bound
// each full path.
bool CDataExtractor::_bPlanifie(const wchar_t* pszDirectory, std::wstring& sCible, CPlanInstallation& plan)
{
    sCible = pszDirectory != nullptr ? pszDirectory : L"";
    for (wchar_t& c : sCible)
        if (c == L'\\')
            c = L'/';
    if (sCible.empty() || sCible.back() != L'/')
        sCible += L'/';
    CUTF8Name cibleUtf8(sCible.c_str());
    // A target whose UTF-8 form is PATH_MAX bytes or longer is refused as too long, and one that
    // cannot be converted as EILSEQ.
    if (!cibleUtf8.bOk() || strlen(cibleUtf8.psz()) >= PATH_MAX) {
        _ShowSystemError(sCible.c_str(), cibleUtf8.bOk() ? ENAMETOOLONG : EILSEQ);
        return false;
    }
    const int eRefus = plan.eConstruit(m_clZip.clGetRepertoire(), strlen(cibleUtf8.psz()));
    if (eRefus != CPlanInstallation::PLAN_OK) {
        _ShowPlanRefuse(plan, eRefus);
        return false;
    }
    return _bEntreesSaines();
}

// On failure, nEntree is the entry at fault (a 1-based reader number, so 0 means none) and nAutre
// is the entry it overlaps, or 0. A format fault with an overlap names both entries, a format
// fault alone names one, and any other result goes through the zip table with errno.
bool CDataExtractor::_bEntreesSaines()
{
    uint64_t nEntree = 0;
    uint64_t nAutre = 0;
    errno = 0;
    const _eVXzipResult eResult = m_clZip.eVerifieEntrees(&nEntree, &nAutre);
    if (eResult == VXZIP_OK)
        return true;
    const std::wstring sNom = _sNomEntreeZip(nEntree);
    if (eResult == VXZIP_ERR_FORMAT && nAutre != 0) {
        const std::wstring sAutre = _sNomEntreeZip(nAutre);
        EcritErreurStd(sMessageInstalleur(MSG_ENTREES_CHEVAUCHEES, sAutre.c_str(), sNom.c_str()).pszGet());
    } else if (eResult == VXZIP_ERR_FORMAT) {
        EcritErreurStd(sMessageInstalleur(MSG_ENTREE_ILLISIBLE, sNom.c_str()).pszGet());
    } else {
        _ShowErrorZIPSiBesoin(nEntree != 0 ? sNom.c_str() : nullptr, static_cast<unsigned>(errno), eResult);
    }
    return false;
}

std::wstring CDataExtractor::_sNomEntreeZip(uint64_t nEntree)
{
    // The name as the installer's directory holds it, for an entry it
    // installs; the reader's own for another (a directory).
    const CRepertoire& rep = m_clZip.clGetRepertoire();
    // Linear search for the entry whose m_nNumeroZip equals the reader's number.
    for (long i = 0; i < rep.nGetNbEntrees(); ++i) {
        const CRepEntree* pEntry = rep.pclGetEntree(i);
        if (pEntry != nullptr && pEntry->m_nNumeroZip == nEntree)
            return pEntry->pszNom();
    }
    // Reader files are indexed from 0, so entry number n is at index n-1. The result is empty when
    // the reader has no such file or no name.
    const _stFICZIP* z = m_clZip.clGetZip().pstGetFichier(static_cast<int>(nEntree) - 1);
    return z != nullptr && z->pszName != nullptr ? z->pszName : L"";
}

// The free bytes are the free blocks times the fragment size, with f_bsize used when f_frsize is
// 0. For example, 1000 blocks of 4096 give 4,096,000 bytes.
bool CDataExtractor::_bPlaceSuffisante(int fdCible, const CPlanInstallation& plan)
{
    struct statvfs st;
    if (fstatvfs(fdCible, &st) != 0)
        return true;  // unknown: a write that fails still names the full disk
    // Root may also fill the blocks kept back for it.
    const uint64_t nBlocs = geteuid() == 0 ? st.f_bfree : st.f_bavail;
    const uint64_t oTailleBloc = st.f_frsize != 0 ? st.f_frsize : st.f_bsize;
    // The multiplication is tested for overflow first and then saturates at UINT64_MAX.
    const uint64_t oLibre = oTailleBloc != 0 && nBlocs > UINT64_MAX / oTailleBloc ? UINT64_MAX : nBlocs * oTailleBloc;
    // The new files stand beside the old ones until all are written.
    uint64_t oTotal = 0;
    // Original sizes are added up in plan order, saturating. The first file that pushes the total
    // past the free space is named with its own size and the free bytes.
    for (const CPlanInstallation::stFichier& fichier : plan.aFichiers()) {
        const uint64_t oTaille = m_clZip.dwTailleOriginale(fichier.nPosition);
        oTotal = oTaille > UINT64_MAX - oTotal ? UINT64_MAX : oTotal + oTaille;
        if (oTotal > oLibre) {
            const CTString sTexte =
                sMessageInstalleur(MSG_PLACE_INSUFFISANTE, m_clZip.pszNomFichier(fichier.nPosition),
                                   std::to_wstring(oTaille).c_str(), std::to_wstring(oLibre).c_str());
            EcritErreurStd(sTexte.pszGet());
            return false;
        }
    }
    return true;
}

int CDataExtractor::bInstall(const wchar_t* pszDirectory, unsigned nDirMode, unsigned nDirUid, unsigned nDirGid,
                             unsigned nFileMode, unsigned nFileUid, unsigned nFileGid)
{
    // Every name is checked before the first byte is written.
    std::wstring sCible;
    CPlanInstallation plan;
    if (!_bPlanifie(pszDirectory, sCible, plan))
        return 0;

    // The target directory itself comes from the caller.
    _CXErrorModule32 error;
    if (!CDiskFile::bCreateDirectory(sCible.c_str(), &error)) {
        _ShowError(sCible.c_str(), error.dwGetSystemErrorCode(), error);
        return 0;
    }
    CUTF8Name cibleUtf8(sCible.c_str());
    CFd fdCible(open(cibleUtf8.psz(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // Owner is set before mode, because changing the owner can clear set-id bits. The mask 07777
    // keeps only the permission, set-id and sticky bits.
    if (fdCible.Get() < 0 || fchown(fdCible.Get(), nDirUid, nDirGid) != 0 ||
        fchmod(fdCible.Get(), nDirMode & 07777) != 0) {
        _ShowSystemError(sCible.c_str(), errno);
        return 0;
    }
    return _bInstallePlan(fdCible.Get(), sCible, plan, nFileMode, nFileUid, nFileGid);
}

// The caller's open directory is used as it is: it is not created, its owner and mode are not
// changed, and it is not closed here. pszDirectory only serves the plan and the messages.
int CDataExtractor::bInstallDans(int fdDirectory, const wchar_t* pszDirectory, unsigned nFileMode, unsigned nFileUid,
                                 unsigned nFileGid)
{
    std::wstring sCible;
    CPlanInstallation plan;
    if (!_bPlanifie(pszDirectory, sCible, plan))
        return 0;
    return _bInstallePlan(fdDirectory, sCible, plan, nFileMode, nFileUid, nFileGid);
}

int CDataExtractor::_bInstallePlan(int fdCible, const std::wstring& sCible, const CPlanInstallation& plan,
                                   unsigned nMode, unsigned nUid, unsigned nGid)
{
    // Declared first, so it is destroyed last: the lock release and the destructor of attente both
    // run with the stop signals still blocked.
    const CArretDiffere arret;
    // Held from the check of the space to the last rename: another run's
    // renames between ours would leave files of both versions.
    CVerrouRepertoire verrou;
    if (!verrou.bPrend(fdCible)) {
        const int nErr = errno;
        // EWOULDBLOCK means another run holds the lock. Any other error is reported with its
        // system text.
        if (nErr == EWOULDBLOCK)
            EcritErreurStd(sMessageInstalleur(MSG_AUTRE_INSTALLATION, sCible.c_str()).pszGet());
        else
            EcritErreurStd(
                sMessageInstalleur(MSG_VERROU_IMPOSSIBLE, sCible.c_str(), sSystemText(nErr).c_str()).pszGet());
        return 0;
    }
    // Every file is written aside first; a failure or a stop on the way
    // abandons them all (the destructor), the directory as it was.
    CFichiersEnAttente attente(fdCible);
    attente.SetAuRenommage(m_pfnAuRenommage, m_pContexteRenommage);
    attente.SetAEtapeCopie(m_pfnEtapeCopie, m_pContexteCopie);
    // What runs that died left goes before the space is counted: it may be
    // what fills the disk.
    for (const CPlanInstallation::stFichier& fichier : plan.aFichiers())
        attente.RetireRestes(fichier.aComposants, fichier.aComposants.size() - 1);
    // Leftovers that RetireRestes kept instead of removing are listed before the space is counted.
    _ShowConserves(sCible, attente.aConserves());
    if (!_bPlaceSuffisante(fdCible, plan))
        return 0;
    for (const CPlanInstallation::stFichier& fichier : plan.aFichiers()) {
        // For example, the target "/opt/x/" with the components {"bin","mysqld"} gives
        // "/opt/x/bin/mysqld".
        std::wstring sChemin = sCible;
        for (size_t i = 0; i < fichier.aComposants.size(); ++i)
            sChemin += (i > 0 ? L"/" : L"") + sNomLarge(fichier.aComposants[i]);
        // A stop is checked before each file, and _bEcritParTemporaire checks again after each
        // one. Returning 0 leaves the written temporaries to the destructor of attente.
        if (_bArretDemande(sChemin.c_str()))
            return 0;
        if (!_bInstalFichier(attente, sCible, fichier.nPosition, fichier.aComposants, nMode, nUid, nGid))
            return 0;
    }
    CFichiersEnAttente::stEchec echec;
    // echec is filled only for an outcome other than MISE_EN_PLACE_FAITE, and _ShowMiseEnPlace
    // prints nothing for that success.
    const CFichiersEnAttente::eMiseEnPlace eResultat = attente.eMetEnPlace(echec);
    _ShowMiseEnPlace(eResultat, echec);
    // A stop asked during the renames waited for their end: said, so that
    // it is not taken for ignored.
    const int nSignal = nSignalArret();
    if (nSignal != 0)
        EcritErreurStd(sMessageInstalleur(MSG_SIGNAL_RETENU, pszNomSignal(nSignal)).pszGet());
    // A stop signal reported just above still leaves a successful result.
    return eResultat == CFichiersEnAttente::MISE_EN_PLACE_FAITE ? 1 : 0;
}

void CDataExtractor::_ShowMiseEnPlace(CFichiersEnAttente::eMiseEnPlace eResultat,
                                      const CFichiersEnAttente::stEchec& echec) const
{
    if (eResultat == CFichiersEnAttente::MISE_EN_PLACE_FAITE)
        return;
    const std::wstring sSysteme = sSystemText(echec.nErrno);
    // A refused placement prints one message chosen by the refusal's cause. A protected directory
    // is named by the directory part of the target.
    if (eResultat == CFichiersEnAttente::MISE_EN_PLACE_REFUSEE) {
        const wchar_t* pszCible = echec.sCible.c_str();
        switch (echec.eCause) {
        case CFichiersEnAttente::REFUS_FICHIER_PROTEGE:
            EcritErreurStd(sMessageInstalleur(MSG_FICHIER_PROTEGE, pszCible).pszGet());
            break;
        case CFichiersEnAttente::REFUS_REPERTOIRE_PROTEGE:
            EcritErreurStd(sMessageInstalleur(MSG_REPERTOIRE_PROTEGE, s_sRepertoireDe(pszCible).c_str()).pszGet());
            break;
        case CFichiersEnAttente::REFUS_COPIE_SANS_LIEN:
            EcritErreurStd(sMessageInstalleur(MSG_COPIE_SANS_LIEN, pszCible, sSysteme.c_str()).pszGet());
            break;
        case CFichiersEnAttente::REFUS_COPIE_TROP_DE_LIENS:
            EcritErreurStd(sMessageInstalleur(MSG_COPIE_TROP_DE_LIENS, pszCible, sSysteme.c_str()).pszGet());
            break;
        default:
            EcritErreurStd(sMessageInstalleur(MSG_NON_REMPLACABLE, pszCible, sSysteme.c_str()).pszGet());
            break;
        }
        return;
    }
    // The other failures start with the failed target and its system text. A cancelled placement
    // adds that the old files are back; otherwise the failed restore is named, followed by every
    // new file and every old file.
    CTString sTexte = sMessageInstalleur(MSG_MISE_EN_PLACE_ECHOUEE, echec.sCible.c_str(), sSysteme.c_str());
    sTexte.Add(L"\r\n");
    if (eResultat == CFichiersEnAttente::MISE_EN_PLACE_ANNULEE) {
        sTexte.Add(sMessageInstalleur(MSG_ANCIENS_REMIS).pszGet());
    } else {
        const std::wstring sSystemeRemise = sSystemText(echec.nErrnoRemise);
        sTexte.Add(
            sMessageInstalleur(MSG_REMISE_ECHOUEE, echec.sCibleRemise.c_str(), sSystemeRemise.c_str()).pszGet());
        for (const CFichiersEnAttente::stNouveau& nouveau : echec.aNouveaux) {
            sTexte.Add(L"\r\n");
            sTexte.Add(sMessageInstalleur(MSG_FICHIER_NOUVEAU, nouveau.sCible.c_str()).pszGet());
            // A new file with no old version gets only its own line.
            if (nouveau.sAncien.empty())
                continue;
            sTexte.Add(L"\r\n");
            sTexte.Add(sMessageInstalleur(nouveau.bCache ? MSG_ANCIEN_CACHE : MSG_ANCIEN_CONSERVE,
                                          nouveau.sAncien.c_str())
                           .pszGet());
        }
        for (const std::wstring& s : echec.aAnciens) {
            sTexte.Add(L"\r\n");
            sTexte.Add(sMessageInstalleur(MSG_FICHIER_ANCIEN, s.c_str()).pszGet());
        }
    }
    EcritErreurStd(sTexte.pszGet());
}

void CDataExtractor::_ShowConserves(const std::wstring& sCible,
                                    const std::vector<CFichiersEnAttente::stConserve>& aConserves) const
{
    // Each kept leftover is named by its hidden path under the target, together with the visible
    // file it stands for when there is one.
    for (const CFichiersEnAttente::stConserve& c : aConserves) {
        const std::wstring sCache = sCible + sNomLarge(c.sCache);
        CTString sTexte = c.sVisible.empty()
                              ? sMessageInstalleur(MSG_RESTE_CACHE, sCache.c_str())
                              : sMessageInstalleur(MSG_RESTE_CONSERVE, sCache.c_str(),
                                                   (sCible + sNomLarge(c.sVisible)).c_str());
        sTexte.Add(L"\r\n");
        EcritErreurStd(sTexte.pszGet());
    }
}

int CDataExtractor::_bInstalFichier(CFichiersEnAttente& attente, const std::wstring& sCible,
                                    unsigned long nPosition, const std::vector<std::string>& aComposants,
                                    unsigned nMode, unsigned nUid, unsigned nGid)
{
    size_t nEchec = 0;
    bool bProtege = false;
    // The parent descriptor comes from attente, which walks the first size()-1 components. On
    // failure, nEchec counts the components reached, so the reported path is the target plus
    // those. For example, 1 with {"bin","x"} gives "target/bin/".
    const int fdParent = attente.fdRepertoire(aComposants, aComposants.size() - 1, &nEchec, &bProtege);
    if (fdParent < 0) {
        const int nErr = errno;
        std::wstring sChemin = sCible;
        for (size_t i = 0; i < nEchec; ++i)
            sChemin += sNomLarge(aComposants[i]) + L"/";
        if (bProtege)
            EcritErreurStd(sMessageInstalleur(MSG_REPERTOIRE_PROTEGE, sChemin.c_str()).pszGet());
        else
            _ShowSystemError(sChemin.c_str(), nErr);
        return 0;
    }
    std::wstring sChemin = sCible;
    for (size_t i = 0; i < aComposants.size(); ++i)
        sChemin += (i > 0 ? L"/" : L"") + sNomLarge(aComposants[i]);
    return _bEcritParTemporaire(attente, fdParent, aComposants.back().c_str(), sChemin, nPosition, nMode, nUid,
                                nGid);
}

bool CDataExtractor::_bAppliqueAttributs(int fd, unsigned long nPosition, unsigned nMode, unsigned nUid,
                                         unsigned nGid)
{
    // Owner is set before mode, as for the directory. A missing directory entry skips the times
    // and still succeeds.
    if (fchown(fd, nUid, nGid) != 0 || fchmod(fd, nMode & 07777) != 0)
        return false;
    const CRepEntree* pEntry = m_clZip.clGetRepertoire().pclGetEntree(static_cast<long>(nPosition));
    if (pEntry == nullptr)
        return true;
    // futimens takes the access time first and the modification time second.
    const timespec aTemps[2] = {stTemps(pEntry->m_stAcces), stTemps(pEntry->m_stModification)};
    return futimens(fd, aTemps) == 0;
}

bool CDataExtractor::_bCopieContenuExistant(int fdParent, const char* pszNom, int fdTemp,
                                            const std::wstring& sCible) const
{
    // Only a regular file reached without a link counts; a link in its
    // place is replaced by an empty file, its target left alone.
    CFd fd(openat(fdParent, pszNom, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.Get() < 0) {
        if (errno == ENOENT || errno == ELOOP)
            return true;
        _ShowSystemError(sCible.c_str(), errno);
        return false;
    }
    struct stat st;
    if (fstat(fd.Get(), &st) != 0) {
        _ShowSystemError(sCible.c_str(), errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        // Anything that is not a regular file (a directory, FIFO or device) is reported as EISDIR.
        _ShowSystemError(sCible.c_str(), EISDIR);
        return false;
    }
    // Another name of the same inode may be any file of the machine that
    // its owner hard-linked here: its content is not for the model's owner.
    if (st.st_nlink > 1) {
        const CTString sTexte = sMessageInstalleur(MSG_LIENS_PHYSIQUES, sCible.c_str());
        EcritErreurStd(sTexte.pszGet());
        return false;
    }
    char buffer[32768];
    for (;;) {
        // Copies 32 KiB at a time and retries a read interrupted by a signal. A read of 0 bytes is
        // the end of the file and the success.
        const ssize_t n = read(fd.Get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        // errno comes from whichever of read or bEcritToutFd failed.
        if (n < 0 || (n > 0 && !bEcritToutFd(fdTemp, buffer, static_cast<size_t>(n)))) {
            _ShowSystemError(sCible.c_str(), errno);
            return false;
        }
        if (n == 0)
            return true;
    }
}

// The steps run in a fixed order: refuse a directory in the way, create the temporary file, fill
// it, apply the attributes, fsync, close, register it in attente, call the callback, check for a
// stop. Each failure before registration unlinks the temporary by its name.
int CDataExtractor::_bEcritParTemporaire(CFichiersEnAttente& attente, int fdParent, const char* pszNom,
                                         const std::wstring& sCible, unsigned long nPosition, unsigned nMode,
                                         unsigned nUid, unsigned nGid)
{
    // A directory of that name would refuse the rename once other files
    // are in place: refused now, before anything is.
    struct stat stExistant;
    // AT_SYMLINK_NOFOLLOW means a symbolic link to a directory is not refused at this point.
    if (fstatat(fdParent, pszNom, &stExistant, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(stExistant.st_mode)) {
        _ShowSystemError(sCible.c_str(), EISDIR);
        return 0;
    }
    std::string sTemp;
    CFd fd(CFichiersEnAttente::fdCreeTemporaire(fdParent, sTemp));
    if (fd.Get() < 0) {
        _ShowSystemError(sCible.c_str(), errno);
        return 0;
    }

    const CRepEntree* pEntry = m_clZip.clGetRepertoire().pclGetEntree(static_cast<long>(nPosition));
    // An entry that is missing from the directory goes through extraction like one with data.
    if (pEntry != nullptr && pEntry->m_oTailleOriginale == 0) {
        // An empty entry keeps an existing file's content, in a new file
        // like any other: the old inode is never changed.
        if (!_bCopieContenuExistant(fdParent, pszNom, fd.Get(), sCible)) {
            unlinkat(fdParent, sTemp.c_str(), 0);
            return 0;
        }
    } else {
        // Size and CRC are checked by the extraction before anything is
        // renamed.
        errno = 0;
        const _eVXzipResult eResult = m_clZip.eExtraitEntreeFd(nPosition, fd.Get());
        if (eResult != VXZIP_OK) {
            // errno is saved before unlinkat, which may change it.
            const int nErr = errno;
            unlinkat(fdParent, sTemp.c_str(), 0);
            if (m_bLog) {
                const time_t now = time(nullptr);
                CTString sHeure;
                sHeure.SetANSIEx(ctime(&now), -1, 65001);
                EcritErreurStd(sHeure.pszGet());
                CTString sLigne;
                sLigne.printf(L"Unzipping files failed whith error %d\r\n", static_cast<int>(eResult));
                EcritErreurStd(sLigne.pszGet());
            }
            _ShowErreurExtraction(m_clZip.pszNomFichier(nPosition), m_clZip.dwTailleOriginale(nPosition),
                                  sCible.c_str(), nErr, eResult);
            return 0;
        }
    }
    // fsync runs before the rename so the data is on disk first. close's result is checked because
    // it can report a write error. Release hands the descriptor over so that CFd does not close it
    // a second time.
    if (!_bAppliqueAttributs(fd.Get(), nPosition, nMode, nUid, nGid) || fsync(fd.Get()) != 0 ||
        close(fd.Release()) != 0) {
        const int nErr = errno;
        unlinkat(fdParent, sTemp.c_str(), 0);
        _ShowSystemError(sCible.c_str(), nErr);
        return 0;
    }
    // From this point the temporary is held by attente, which removes it if a later step or a stop
    // ends the install.
    attente.Ajoute(fdParent, sTemp, pszNom, sCible);
    // The hook receives m_pContexte and the final path before any rename takes place.
    if (m_pfnAvantRenommage != nullptr)
        m_pfnAvantRenommage(m_pContexte, sCible.c_str());
    // A stop asked while the file was written: nothing is put in place.
    return _bArretDemande(sCible.c_str()) ? 0 : 1;
}

// The signal is left pending, not taken. Later checks see it again, and the destructor of
// CArretDiffere drains it.
bool CDataExtractor::_bArretDemande(const wchar_t* pszCible) const
{
    const int nSignal = nSignalArret();
    if (nSignal == 0)
        return false;
    const CTString sTexte = sMessageInstalleur(MSG_INTERROMPU, pszNomSignal(nSignal), pszCible);
    EcritErreurStd(sTexte.pszGet());
    return true;
}

void CDataExtractor::_ShowPlanRefuse(const CPlanInstallation& plan, int eRefus) const
{
    // The pointers stay valid while plan, which the caller owns, is alive.
    const wchar_t* pszNom = plan.sNom().c_str();
    const wchar_t* pszAutre = plan.sAutreNom().c_str();
    CTString sTexte;
    // Refusals that involve two names cite the other name first. Any code not listed gets
    // MSG_NOM_MODELE.
    switch (eRefus) {
    case CPlanInstallation::PLAN_NOM_REFUSE:
        sTexte = sMessageInstalleur(MSG_FICHIER, pszNom);
        sTexte.Add(L"\r\n");
        sTexte.Add(sMessageInstalleur(MSG_NOM_REFUSE).pszGet());
        break;
    case CPlanInstallation::PLAN_CHEMIN_LONG:
        _ShowSystemError(pszNom, ENAMETOOLONG);
        return;
    case CPlanInstallation::PLAN_COMPOSANT_LONG:
        sTexte = sMessageInstalleur(MSG_COMPOSANT_LONG, pszNom);
        break;
    case CPlanInstallation::PLAN_DOUBLON:
        sTexte = sMessageInstalleur(MSG_DOUBLON, pszNom);
        break;
    case CPlanInstallation::PLAN_FICHIER_REPERTOIRE:
        sTexte = sMessageInstalleur(MSG_FICHIER_REPERTOIRE, pszAutre, pszNom);
        break;
    case CPlanInstallation::PLAN_CASSE:
        sTexte = sMessageInstalleur(MSG_CASSE, pszAutre, pszNom);
        break;
    default:
        sTexte = sMessageInstalleur(MSG_NOM_MODELE, pszNom);
        break;
    }
    EcritErreurStd(sTexte.pszGet());
}

// The text starts with a file line when a path is given. The system text of nSystemCode is used
// when error holds no error; otherwise the module's system message and user message are used.
void CDataExtractor::_ShowError(const wchar_t* pszPath, unsigned nSystemCode, const CXError& error) const
{
    CTString sTexte;
    if (pszPath != nullptr)
        sTexte = sMessageInstalleur(MSG_FICHIER, pszPath);
    sTexte.Add(L"\r\n");
    if (!error.bIsError()) {
        sTexte.Add(sSystemText(static_cast<int>(nSystemCode)).c_str());
    } else {
        sTexte.Add(error.pszGetSystemErrorMessage());
        sTexte.Add(L"\r\n");
        sTexte.Add(error.pszGetUserMessage());
    }
    EcritErreurStd(sTexte.pszGet());
}

void CDataExtractor::_ShowSystemError(const wchar_t* pszPath, int nErrno) const
{
    _CXErrorModule32 error;
    _ShowError(pszPath, static_cast<unsigned>(nErrno), error);
}

void CDataExtractor::_ShowErreurExtraction(const wchar_t* pszEntree, uint64_t oTaille, const wchar_t* pszCible,
                                           int nErrno, _eVXzipResult eResult) const
{
    const std::wstring sTaille = std::to_wstring(oTaille);
    // The reader's own fault classification comes first: excess or short data with the declared
    // size, a CRC mismatch, or invalid data.
    switch (m_clZip.eGetFaute()) {
    case VXZIP_FAUTE_EXCES:
        EcritErreurStd(sMessageInstalleur(MSG_DONNEES_EN_EXCES, pszEntree, sTaille.c_str()).pszGet());
        return;
    case VXZIP_FAUTE_COURT:
        EcritErreurStd(sMessageInstalleur(MSG_DONNEES_COURTES, pszEntree, sTaille.c_str()).pszGet());
        return;
    case VXZIP_FAUTE_CRC:
        EcritErreurStd(sMessageInstalleur(MSG_CRC_DIFFERENT, pszEntree).pszGet());
        return;
    case VXZIP_FAUTE_INVALIDE:
        EcritErreurStd(sMessageInstalleur(MSG_DONNEES_INVALIDES, pszEntree).pszGet());
        return;
    default:
        break;
    }
    // A write failure is worth naming even when the table does not list the
    // archive result.
    if (nErrno == ENOSPC || nErrno == EDQUOT || nErrno == EIO || nErrno == EFBIG)
        _ShowSystemError(pszCible, nErrno);
    else
        _ShowErrorZIPSiBesoin(pszEntree, static_cast<unsigned>(nErrno), eResult);
}

// Prints nothing for VXZIP_OK, nor for a result that the module table maps to user code 0.
void CDataExtractor::_ShowErrorZIPSiBesoin(const wchar_t* pszName, unsigned nSystemCode, _eVXzipResult eResult) const
{
    if (eResult == VXZIP_OK)
        return;
    _CXErrorModule32 error;
    error.SetUserError(&gstMyModuleInfo32, static_cast<unsigned>(eResult));
    if (error.nGetUserErrorCode() != 0)
        _ShowError(pszName, nSystemCode, error);
}
