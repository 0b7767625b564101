// Browse re-positioning: when something changed under a browse (a filter,
// a search, a write, the end of a transaction, a change of browse item, a
// block of rows read to its end), the next read does not go on in the old
// result: it opens the parse again on the record the browse stood on and
// moves from there. The record stays as it was when that read fails or
// leaves the result, and the statement is marked to try again.
#include "common/text/str_compare.h"
#include "native/access/data_access.h"
#include "native/access/equal_keys.h"
#include "native/access/statement.h"
#include "native/driver/error_object.h"
#include "native/driver/error_sites.h"
#include "native/model/column.h"
#include "native/model/na_data_source_description.h"
#include "native/model/na_item_description.h"
#include "native/model/record.h"
#include "native/model/record_value.h"
#include "native/sql/search.h"

namespace {

constexpr NA_WRITEPARSEFLAGS kRepositioning = 0x40000;
constexpr unsigned kCountOnCurrentKey = 0x10;
constexpr auto kNoLock = static_cast<eNA_LOCKTYPE>(0);

// A copy of the row value with one reference, or null.
CNARecordValue* pclKeep(const CNARecordValue* pclRow)
{
    CNARecordValue* pclKept = pclRow != nullptr ? pclRow->pclGetClone(CNARecordValue::COPY_ALL) : nullptr;
    if (pclKept != nullptr)
        REF_AddRef(pclKept);
    return pclKept;
}

void GiveBack(CNARecordValue* pclRow, CNARecordValue* pclKept)
{
    if (pclRow != nullptr && pclKept != nullptr)
        (void)pclRow->bCopyRecordValue(pclKept, CNARecordValue::COPY_ALL);
}

bool bSameItem(INAItemDescription* piA, INAItemDescription* piB)
{
    return piA != nullptr && piB != nullptr && STR_nCompareW(piA->pszGetName(), piB->pszGetName(), 3) == 0;
}

int bOutOfRange(const CNAStatement* pclStatement)
{
    int bOut = 0;
    pclStatement->HEndehors(&bOut);
    return bOut;
}

}  // namespace

int CNADataAccess::bHChangeCle(const wchar_t* pszItem, NA_WRITEPARSEFLAGS nFlags)
{
    CNAStatement* pclLast = _pclGetLastStatement();
    if (pclLast == nullptr)
        return 0;
    CNAStatement* pclNew = _pclGetNewItemStatement(pszItem, NADirection::kCurrent, nFlags);
    if (pclNew == nullptr) {
        REF_Release(pclLast);
        return 0;
    }
    int bResult = 1;
    if (m_nCurrentRecordSaveID != -1) {
        // The record was written since it was read: the new browse runs its
        // query again from the saved row.
        bResult = pclNew->bSetParseNeedUpdate(NA_PNU_REEXECUTE, m_nCurrentRecordSaveID);
        if (!bSetCurrentRecordRead(1))
            bResult = 0;
    } else if (pclNew != pclLast) {
        if (pclLast->eParseNeedUpdate() == NA_PNU_NONE) {
            bResult = pclNew->bSetParseNeedUpdate(NA_PNU_REPOSITION, nKeepOriginalRecordSave(nullptr));
        } else {
            // The last browse had not found its row again yet: the new one
            // starts from the same row, which becomes the current record.
            const int nSave = pclLast->nGetRecordSaveID();
            bResult = pclNew->bSetParseNeedUpdate(NA_PNU_REPOSITION, nSave);
            if (nSave != -1)
                bResult = bRestoreOriginalRecordSave(nSave) && bCopyOriginalRecordToCurrentRecord();
        }
    }
    REF_Release(pclNew);
    REF_Release(pclLast);
    return bResult;
}

int CNADataAccess::_bUpdateParse(int bRestore, CNAStatement* pclStatement, int nFetchOption,
                                 eNA_PARSEDIRECTION eDirection, long llCount)
{
    if (pclStatement == nullptr)
        return 0;
    if ((pclStatement->nGetParseFlags() & NAParseFlag::kForwardOnly) != 0) {
        CNAError::g_RaiseSiteError(m_pclError, NASite::kParseCannotRunAgain, m_pclConnection, pszGetLogicalName(),
                                   pclStatement->pszGetSearchItemName(), pszGetLogicalName(),
                                   pclStatement->pszGetSearchItemName());
        return 0;
    }
    // Without a save of its own the statement moves from the record the
    // data access stands on.
    const int nSave = pclStatement->nGetRecordSaveID();
    if (nSave != -1 && !bRestoreOriginalRecordSave(nSave))
        return 0;
    return bGoToOriginalRecord(bRestore, pclStatement, nFetchOption, eDirection, llCount);
}

int CNADataAccess::bGoToOriginalRecord(int bRestore, CNAStatement* pclStatement, int nFetchOption,
                                       eNA_PARSEDIRECTION eDirection, long llCount)
{
    if (pclStatement == nullptr || m_piSource == nullptr)
        return 0;
    INAItemDescription* piItem = m_piSource->piNAGetItem(pclStatement->pszGetSearchItemName());
    if (piItem == nullptr)
        return 1;
    const int bResult = _bGoToOriginalRecord(bRestore, pclStatement, piItem, nFetchOption, eDirection, llCount);
    piItem->nExternalRelease();
    return bResult;
}

int CNADataAccess::bGoToStmtOriginalRecord(int bRestore, CNAStatement* pclStatement, int nFetchOption,
                                           eNA_PARSEDIRECTION eDirection, long llCount)
{
    if (pclStatement == nullptr || m_pclCurrentRecord == nullptr)
        return 0;
    CNARecordValue* pclOriginal = m_pclCurrentRecord->pclGetOriginalRecordValueNoRef();
    CNARecordValue* pclKept = pclKeep(pclOriginal);
    if (pclKept == nullptr)
        return 0;
    int bResult = pclStatement->pclGetStmtOriginalRecord() != nullptr && pclStatement->_bRestaureOriginalRecord();
    if (bResult) {
        m_pclCurrentRecord->SetEqualRank(pclStatement->nGetEqualRank());
        bResult = bGoToOriginalRecord(bRestore, pclStatement, nFetchOption, eDirection, llCount);
    }
    if (!bResult || bRestore || bOutOfRange(pclStatement))
        GiveBack(pclOriginal, pclKept);
    REF_Release(pclKept);
    return bResult;
}

int CNADataAccess::_bGoToOriginalRecord(int bRestore, CNAStatement* pclStatement, INAItemDescription* piItem,
                                        int nFetchOption, eNA_PARSEDIRECTION eDirection, long llCount)
{
    if (m_pclCurrentRecord == nullptr)
        return 0;
    CNARecordValue* pclCurrent = m_pclCurrentRecord->pclGetCurrentRecordValueNoRef();
    CNARecordValue* pclOriginal = m_pclCurrentRecord->pclGetOriginalRecordValueNoRef();
    CNARecordValue* pclKeptCurrent = pclKeep(pclCurrent);
    CNARecordValue* pclKeptOriginal = pclKeep(pclOriginal);
    int bResult = 0;
    if (pclKeptCurrent != nullptr && pclKeptOriginal != nullptr && bCopyOriginalRecordToCurrentRecord())
        bResult = _bGoToCurrentRecord(pclStatement, piItem, nFetchOption, eDirection, llCount);
    const int bOut = bOutOfRange(pclStatement);
    if (!bResult || bRestore || bOut) {
        GiveBack(pclCurrent, pclKeptCurrent);
        GiveBack(pclOriginal, pclKeptOriginal);
        // The next read tries again from the same row.
        if (!bResult || bOut)
            (void)pclStatement->bSetParseNeedUpdate(NA_PNU_REPOSITION, nKeepOriginalRecordSave(nullptr));
    }
    if (pclKeptCurrent != nullptr)
        REF_Release(pclKeptCurrent);
    if (pclKeptOriginal != nullptr)
        REF_Release(pclKeptOriginal);
    return bResult;
}

int CNADataAccess::_bGoToCurrentRecord(CNAStatement* pclStatement, INAItemDescription* piItem, int nFetchOption,
                                       eNA_PARSEDIRECTION eDirection, long llCount)
{
    if (pclStatement == nullptr || piItem == nullptr || m_pclCurrentRecord == nullptr)
        return 0;
    // Rows with the same key as the record are told apart by their rank,
    // unless a unique item of the record names it alone: the best item, or
    // the browse item itself (a query's best item is its ORDER BY's first,
    // which may repeat while the item it is browsed by does not).
    const auto bNamesAlone = [this](INAItemDescription* piUnique) {
        CNAColumn* pclColumn = piUnique != nullptr ? m_pclCurrentRecord->pclGetColumnNoRef(piUnique) : nullptr;
        return piUnique != nullptr && piUnique->bUnique() && pclColumn != nullptr && pclColumn->bValueDefined(0);
    };
    bool bDuplicates = !bNamesAlone(piItem);
    INAItemDescription* piBest = bDuplicates ? piGetBestParseItemDesc() : nullptr;
    if (piBest != nullptr) {
        bDuplicates = !bNamesAlone(piBest);
        piBest->nExternalRelease();
    }
    // Under a search of the user's, the rows read from here on are still
    // the rows of its condition, as the server finds them: the search on
    // the record keeps it, and hands over to its continuation once its
    // rows run out. Without one the search is internal: the found state is
    // judged on the row read.
    CNARecherche* pclUser = pclStatement->pclTakeUserRecherche();
    if (pclUser != nullptr && bDuplicates && !bSameItem(pclUser->piGetFetchItemNoRef(), piItem)) {
        // Equal keys are told apart by their count among all rows: a search
        // on another item would count other rows than it reads.
        REF_Release(pclUser);
        pclUser = nullptr;
    }
    CNARecherche* pclSearch = pclStatement->pclGetRecherche();
    if (pclSearch == nullptr) {
        if (pclUser != nullptr)
            REF_Release(pclUser);
        return 0;
    }
    if (pclUser == nullptr)
        pclStatement->PrepareInternalSearch();
    const wchar_t* pszItem = pclStatement->pszGetSearchItemName();
    const NA_WRITEPARSEFLAGS nFlags = pclStatement->nGetParseFlags() | kRepositioning;
    eNA_LOCKTYPE eLock = kNoLock;
    // In the query's own order of expressions (w*2, LOWER(s), a COLLATE)
    // no condition on the record's columns goes on in the server's order:
    // the result, read whole, is read from its first row to the record's,
    // and the move goes on from there. A record no row holds any more (a
    // row deleted since) goes on by its values as any other.
    if (pclUser == nullptr && _bOwnOrderReadWhole(pclStatement->nGetParseFlags()) &&
        (eDirection == NADirection::kNext || eDirection == NADirection::kPrevious ||
         eDirection == NADirection::kCurrent)) {
        pclSearch->Desactivate();
        int bFound = 0;
        int bResult = _bWalkToCurrentRecord(pclStatement, nFetchOption, nFlags, &bFound);
        if (!bResult || bFound) {
            if (bResult && eDirection != NADirection::kCurrent)
                bResult = _bFetch(pclStatement, pszItem, eDirection, llCount, nFetchOption, kNoLock, &eLock, nFlags, 0);
            pclSearch->Cancel();
            REF_Release(pclSearch);
            return bResult;
        }
    }
    // The next block goes on past the record by the columns its ORDER BY
    // names, in that order: another column between them (a memo of a
    // query the ORDER BY leaves out) would read rows again, or skip them.
    CNAStatement::CColumnArray tabOrder{8};
    const bool bOrder = pclStatement->bGetBlockOrderColumns(piItem, &tabOrder) != 0;
    int bResult =
        pclSearch->bRechercheEnreg(m_pclCurrentRecord, piItem, NADirection::kFirst, 0, bOrder ? &tabOrder : nullptr);
    pclSearch->KeepSearch(pclUser);
    if (pclUser != nullptr)
        REF_Release(pclUser);
    if (bResult && bDuplicates)
        bResult = _bGotoCurrentRecord_DuplicateProcess(m_pclCurrentRecord->nGetEqualRank(), &eDirection, &llCount);
    if (bResult) {
        if (eDirection == NADirection::kFirst || eDirection == NADirection::kNext) {
            (void)pclSearch->bSetContinueParcours(0);
            bResult = _bFetch(pclStatement, pszItem, NADirection::kFirst, llCount, nFetchOption, kNoLock, &eLock,
                              nFlags, 1);
        } else if (eDirection == NADirection::kLast || eDirection == NADirection::kPrevious) {
            (void)pclSearch->bSetContinueParcours(1);
            bResult = _bFetch(pclStatement, pszItem, NADirection::kLast, llCount, nFetchOption, kNoLock, &eLock,
                              nFlags, 1);
        } else if (eDirection == NADirection::kCurrent) {
            bResult = _bFetch(pclStatement, pszItem, NADirection::kFirst, llCount != 0 ? llCount : 1, nFetchOption,
                              kNoLock, &eLock, nFlags, 1);
            if (bResult && bOutOfRange(pclStatement)) {
                pclStatement->CurrentRecordNotFound(pszItem, NA_SRC_DATAACCESS, NASite::kRepositionRecordLostSite);
                bResult = 0;
            }
        } else {
            bResult = 0;
        }
    }
    // The search on the record only: the user's keeps its own answer, and
    // may be the statement's search again by now.
    pclSearch->Cancel();
    REF_Release(pclSearch);
    return bResult;
}

int CNADataAccess::_bWalkToCurrentRecord(CNAStatement* pclStatement, int nFetchOption, NA_WRITEPARSEFLAGS nFlags,
                                         int* pbFound)
{
    *pbFound = 0;
    CNARecordValue* pclCurrent = m_pclCurrentRecord->pclGetCurrentRecordValueNoRef();
    CNARecordValue* pclRecord = pclKeep(pclCurrent);
    if (pclRecord == nullptr)
        return 0;
    const int nRank = m_pclCurrentRecord->nGetEqualRank();
    const wchar_t* pszItem = pclStatement->pszGetSearchItemName();
    eNA_LOCKTYPE eLock = kNoLock;
    // Rows alike in every item are told apart by their rank among them,
    // as the read that met the record counted it; one counted the other
    // way (read backwards) stands on the first of them.
    long llFirstAlike = 0;
    long llRow = 0;
    int bResult = _bFetch(pclStatement, pszItem, NADirection::kFirst, 1, nFetchOption, kNoLock, &eLock, nFlags, 1);
    while (bResult && !bOutOfRange(pclStatement)) {
        ++llRow;
        if (m_pclCurrentRecord->bEquals(pclRecord, 1)) {
            if (m_pclCurrentRecord->nGetEqualRank() == nRank) {
                *pbFound = 1;
                break;
            }
            if (llFirstAlike == 0)
                llFirstAlike = llRow;
        }
        bResult = _bFetch(pclStatement, pszItem, NADirection::kNext, 1, nFetchOption, kNoLock, &eLock, nFlags, 0);
    }
    if (bResult && *pbFound == 0 && llFirstAlike > 0) {
        bResult = _bFetch(pclStatement, pszItem, NADirection::kFirst, llFirstAlike, nFetchOption, kNoLock, &eLock,
                          nFlags, 1);
        *pbFound = bResult && !bOutOfRange(pclStatement) ? 1 : 0;
    }
    if (bResult && *pbFound == 0) {
        // The record's values again, for the search on them.
        GiveBack(pclCurrent, pclRecord);
        m_pclCurrentRecord->SetEqualRank(nRank);
    }
    REF_Release(pclRecord);
    return bResult;
}

int CNADataAccess::_bGotoCurrentRecord_DuplicateProcess(int nRank, eNA_PARSEDIRECTION* peDirection, long* pllCount)
{
    long llEqual = 0;
    if (!bGetNbEnr(nullptr, &llEqual, kCountOnCurrentKey, NADirection::kCurrent, 0))
        return 0;
    const stNAEqualKeysMove move = NA_EqualKeysMove(nRank, *peDirection, *pllCount, llEqual);
    *peDirection = move.eDirection;
    *pllCount = move.llCount;
    return 1;
}

int CNADataAccess::_bRelanceParcoursSurErreur(CNAStatement* pclStatement, const wchar_t*,
                                              eNA_PARSEDIRECTION eDirection, eNA_LOCKTYPE, eNA_LOCKTYPE*,
                                              NA_WRITEPARSEFLAGS nFlags)
{
    if (pclStatement == nullptr)
        return 0;
    int bResult = pclStatement->bSetParseNeedUpdate(NA_PNU_REEXECUTE, nKeepOriginalRecordSave(pclStatement));
    if (m_bQuery) {
        pclStatement->SetParseFlags(nFlags);
        if ((nFlags & NAParseFlag::kContinueLastQuery) != 0 && m_pclTableCache == nullptr &&
            !_bCreateNewTableCache(pclStatement))
            bResult = 0;
    }
    if (bResult && eDirection != NADirection::kCurrent)
        bResult = _bUpdateParse(0, pclStatement, 1, eDirection, 1);
    pclStatement->SetRecordLost(0);
    return bResult;
}

int CNADataAccess::_bUpdateCurrentParsePosition(int bRestore, CNAStatement* pclStatement)
{
    if (pclStatement == nullptr)
        return 0;
    if (m_pclTableCache == nullptr)
        return _bUpdateParse(bRestore, pclStatement, 1, NADirection::kCurrent, 0);
    int bFound = 0;
    if (!pclStatement->bUpdateParsePositionInCacheIndex(&bFound))
        return 0;
    if (!bFound) {
        pclStatement->CurrentRecordNotFound(pclStatement->pszGetSearchItemName(), NA_SRC_DATAACCESS,
                                            NASite::kRepositionRecordLostSite);
        return 0;
    }
    return 1;
}
