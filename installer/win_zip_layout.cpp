// Where the reader's entries lie in the archive: every one checked before
// any is extracted, so that an archive whose entries overlap (one piece of
// data given many times over) is refused whole.
#include <algorithm>
#include <vector>

#include "installer/win_zip.h"

_eVXzipResult CWinZip::eVerifieEntrees(uint64_t* pnEntree, uint64_t* pnAutre)
{
    *pnEntree = 0;
    *pnAutre = 0;
    if (m_bFileOpen)
        CloseCurrentFileInZip();
    // From the local header to the data's end, archive-relative.
    struct stEtendue
    {
        uint64_t oDebut, oFin, nEntree;
    };
    std::vector<stEtendue> aEtendues;
    aEtendues.reserve(static_cast<size_t>(m_tabFichiers.nGetNbElement()));
    _stFICZIP* const pCourant = m_pCurrent;
    _eVXzipResult result = VXZIP_OK;
    for (int i = 0; i < m_tabFichiers.nGetNbElement() && result == VXZIP_OK; ++i) {
        m_pCurrent = &m_tabFichiers[i];
        uint64_t oDebut = 0;
        uint64_t oCompresse = 0;
        result = _ePlaceDonnees(&oDebut, &oCompresse);
        // The data fits the file (checked above): the sum cannot wrap. Data
        // that runs into the central directory overlaps it.
        if (result == VXZIP_OK && oDebut + oCompresse > m_oCentralDirOffset)
            result = VXZIP_ERR_FORMAT;
        if (result != VXZIP_OK)
            *pnEntree = static_cast<uint64_t>(i) + 1;
        else
            aEtendues.push_back({m_pCurrent->oLocalHeader, oDebut + oCompresse, static_cast<uint64_t>(i) + 1});
    }
    m_pCurrent = pCourant;
    if (result != VXZIP_OK)
        return result;

    std::sort(aEtendues.begin(), aEtendues.end(), [](const stEtendue& a, const stEtendue& b) {
        return a.oDebut != b.oDebut ? a.oDebut < b.oDebut : a.nEntree < b.nEntree;
    });
    // Sorted by start, an entry overlaps an earlier one exactly when it
    // starts before the furthest end met so far.
    const stEtendue* pPlusLoin = nullptr;
    for (const stEtendue& e : aEtendues) {
        if (pPlusLoin != nullptr && e.oDebut < pPlusLoin->oFin) {
            *pnEntree = std::max(e.nEntree, pPlusLoin->nEntree);
            *pnAutre = std::min(e.nEntree, pPlusLoin->nEntree);
            return VXZIP_ERR_FORMAT;
        }
        if (pPlusLoin == nullptr || e.oFin > pPlusLoin->oFin)
            pPlusLoin = &e;
    }
    return VXZIP_OK;
}
