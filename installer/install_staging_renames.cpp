#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "installer/install_entry_name.h"
#include "installer/install_staging.h"

int CFichiersEnAttente::_nFauteInjectee(const std::wstring& sCible, bool bRemise) const
{
    return m_pfnAuRenommage != nullptr ? m_pfnAuRenommage(m_pContexte, sCible.c_str(), bRemise) : 0;
}

CFichiersEnAttente::eMiseEnPlace CFichiersEnAttente::eMetEnPlace(stEchec& echec)
{
    // Every earlier file gets its second name before anything is renamed:
    // one that cannot be kept aside could not be put back either.
    for (stFichier& f : m_aFichiers) {
        eCauseRefus eCause = REFUS_SYSTEME;
        const int nErr = _nGardeAncien(f, &eCause);
        if (nErr != 0) {
            echec.sCible = f.sCible;
            echec.nErrno = nErr;
            echec.eCause = eCause;
            Abandonne();
            return MISE_EN_PLACE_REFUSEE;
        }
    }
    for (size_t i = 0; i < m_aFichiers.size(); ++i) {
        const stFichier& f = m_aFichiers[i];
        int nErr = _nFauteInjectee(f.sCible, false);
        if (nErr == 0 && renameat(f.fdRepertoire, f.sTemp.c_str(), f.fdRepertoire, f.sNom.c_str()) != 0)
            nErr = errno;
        if (nErr != 0) {
            echec.sCible = f.sCible;
            echec.nErrno = nErr;
            const bool bRemis = _bRemetAnciens(i, echec);
            // The files not reached are abandoned with the directories made
            // for them (one that holds a new file stays).
            m_aFichiers.erase(m_aFichiers.begin(), m_aFichiers.begin() + static_cast<std::ptrdiff_t>(i));
            Abandonne();
            return bRemis ? MISE_EN_PLACE_ANNULEE : MISE_EN_PLACE_PARTIELLE;
        }
    }
    for (const stFichier& f : m_aFichiers)
        if (!f.sAncien.empty())
            unlinkat(f.fdRepertoire, f.sAncien.c_str(), 0);
    m_aFichiers.clear();
    // Put in place: the directories created now hold files.
    m_aCrees.clear();
    return MISE_EN_PLACE_FAITE;
}

bool CFichiersEnAttente::_bRemetAnciens(size_t nEnPlace, stEchec& echec)
{
    std::vector<stNouveau> aNouveaux;
    std::vector<std::wstring> aAnciens;
    for (size_t i = nEnPlace; i-- > 0;) {
        stFichier& f = m_aFichiers[i];
        int nErr = _nFauteInjectee(f.sCible, true);
        if (nErr == 0) {
            // A file that had no earlier one is removed: absent, as it was.
            const bool bFait = f.sAncien.empty()
                                   ? unlinkat(f.fdRepertoire, f.sNom.c_str(), 0) == 0
                                   : renameat(f.fdRepertoire, f.sAncien.c_str(), f.fdRepertoire, f.sNom.c_str()) == 0;
            nErr = bFait ? 0 : errno;
        }
        if (nErr == 0) {
            f.sAncien.clear();
            aAnciens.insert(aAnciens.begin(), f.sCible);
            continue;
        }
        // The new file stays. The earlier one may exist nowhere else: it
        // goes to a visible name beside it, or keeps its hidden one, and
        // the message gives the name either way.
        stNouveau nouveau;
        nouveau.sCible = f.sCible;
        if (!f.sAncien.empty()) {
            const std::wstring sRepertoire = f.sCible.substr(0, f.sCible.rfind(L'/') + 1);
            const std::string sVisible = _sRendVisible(f.fdRepertoire, f.sAncien, &sRepertoire);
            nouveau.bCache = sVisible.empty();
            nouveau.sAncien = sRepertoire + sNomLarge(nouveau.bCache ? f.sAncien : sVisible);
        }
        f.sAncien.clear();
        aNouveaux.insert(aNouveaux.begin(), nouveau);
        if (echec.nErrnoRemise == 0) {
            echec.sCibleRemise = f.sCible;
            echec.nErrnoRemise = nErr;
        }
    }
    // The temporary file of the rename that failed is still there (removed
    // with the others): the file is as it was, as are all after it.
    for (size_t i = nEnPlace; i < m_aFichiers.size(); ++i)
        aAnciens.push_back(m_aFichiers[i].sCible);
    if (aNouveaux.empty())
        return true;
    echec.aNouveaux = std::move(aNouveaux);
    echec.aAnciens = std::move(aAnciens);
    return false;
}
