// The browsing half of the data access: the host's reads (first, last,
// next, previous, a skip by a count, a read by record number) turned into
// the statement of the browse item, opened when the parse starts anew,
// reused while its result still serves, and fetched. This is the host's
// main road: a read of the next row allocates nothing and looks nothing up
// by name beyond the one-entry statement look-up.
#include <cwchar>

#include "common/text/str_compare.h"
#include "native/access/data_access.h"
#include "native/access/statement.h"
#include "native/driver/connection_description.h"
#include "native/driver/error_object.h"
#include "native/driver/error_sites.h"
#include "native/model/record.h"
#include "native/model/record_value.h"
#include "native/model/table_cache.h"
#include "native/sql/search.h"

namespace {

bool bStartsParse(eNA_PARSEDIRECTION eDirection)
{
    return eDirection == NADirection::kFirst || eDirection == NADirection::kLast;
}

bool bReadsForward(eNA_PARSEDIRECTION eDirection)
{
    return eDirection == NADirection::kFirst || eDirection == NADirection::kNext;
}

bool bSameName(const wchar_t* pszA, const wchar_t* pszB)
{
    return STR_nCompareW(pszA != nullptr ? pszA : L"", pszB != nullptr ? pszB : L"", 3) == 0;
}

constexpr NA_WRITEPARSEFLAGS kTableCacheRead = 0x2000;
constexpr NA_WRITEPARSEFLAGS kRepositioning = 0x40000;

}  // namespace

int CNADataAccess::bHLitxxx(const wchar_t* pszItem, eNA_PARSEDIRECTION eDirection, int nFetchOption,
                            eNA_LOCKTYPE eLock, eNA_LOCKTYPE* peLock, NA_WRITEPARSEFLAGS nFlags)
{
    pszItem = _pszReadItem(pszItem, &nFlags);
    CNAStatement* pclStatement = nullptr;
    if (m_bReuseLastStatement) {
        CNAStatement* pclLast = m_pclLastStatement;
        if (m_pclLatestFilter == nullptr && pclLast != nullptr && !pclLast->bExistRechercheObject()) {
            // The result of the query just run is read again through the
            // table cache it filled.
            if (bRequeteSansCorrection() || (nFlags & NAParseFlag::kQueryOrder) != 0 ||
                (bSameName(pszItem, pclLast->pszGetSearchItemName()) &&
                 (pclLast->nGetParseFlags() & NAParseFlag::kQueryOrder) == 0)) {
                nFlags |= kTableCacheRead;
                if ((nFlags & NAParseFlag::kForwardOnly) != 0) {
                    pclLast->EnableCache(0);
                    _FreeTableCache();
                }
            }
        }
        if ((nFlags & NAParseFlag::kContinueLastQuery) != 0 && pclLast != nullptr &&
            bSameName(pclLast->pszGetParseItemName(), pszItem)) {
            REF_AddRef(pclLast);
            pclStatement = pclLast;
            pclStatement->SetParseStarted();
        }
    }
    m_bReuseLastStatement = 0;
    // A result held whole is read once per run: every later read from its
    // first or last row, by an item or none, takes the rows held, in the
    // order the server gave them (a join without ORDER BY sent again may
    // come back in another order, under the positions a browse saved).
    // Read by no item, they are read again through the statement that read
    // them; by an item, through that item's index over them.
    bool bHeldRows = false;
    if (bStartsParse(eDirection) && (nFlags & kTableCacheRead) == 0 &&
        (nFlags & (NAParseFlag::kNoRecordCache | NAParseFlag::kForwardOnly)) == 0 && _bKeepsHeldRows()) {
        nFlags |= kTableCacheRead;
        bHeldRows = true;
        CNAStatement* pclHeld = m_pclTableCache->pclGetStatementNoRef();
        const bool bNoItem = (nFlags & NAParseFlag::kQueryOrder) != 0 || pszItem == nullptr || pszItem[0] == 0;
        if (pclStatement == nullptr && bNoItem && pclHeld != nullptr && !pclHeld->bExistRechercheObject() &&
            bSameName(pclHeld->pszGetParseItemName(), pszItem)) {
            REF_AddRef(pclHeld);
            pclStatement = pclHeld;
        }
    }
    if (pclStatement == nullptr)
        pclStatement = _pclGetNewItemStatement(pszItem, eDirection, nFlags);
    if (pclStatement == nullptr)
        return 0;

    // A filter on a result held whole is judged on the rows read into the
    // table cache: such a browse always fills one.
    if (_bResultHeldWhole() && pclStatement->bExistFilter())
        nFlags &= ~(NAParseFlag::kNoRecordCache | NAParseFlag::kForwardOnly);
    const bool bStart = bStartsParse(eDirection);
    int bRestart = 0;
    int bResult = 0;
    bool bFailed = false;
    if (!bStart) {
        if (pclStatement->bFilterChanged() && !pclStatement->bSetParseNeedUpdate(NA_PNU_REPOSITION))
            bFailed = true;
    } else {
        if ((nFlags & kTableCacheRead) != 0 && pclStatement->bParseStarted() &&
            (nFlags & NAParseFlag::kQueryOrder) != (pclStatement->nGetParseFlags() & NAParseFlag::kQueryOrder) &&
            m_pclTableCache == nullptr)
            nFlags &= ~kTableCacheRead;
        // Read by no item the rows come in the server's order of the query:
        // a cache another item's statement filled would be ordered by the
        // values the items hold (a letter an 8-bit item holds as '?' goes
        // elsewhere), so the query is read afresh.
        if ((nFlags & kTableCacheRead) != 0 && (nFlags & NAParseFlag::kQueryOrder) != 0 &&
            m_pclTableCache != nullptr && !m_pclTableCache->bIsStatementParse(pclStatement) && !_bResultHeldWhole())
            nFlags &= ~kTableCacheRead;
        bRestart = pclStatement->bFilterChanged();
        if ((nFlags & kTableCacheRead) != 0 && (nFlags & NAParseFlag::kContinueLastQuery) != 0 && !m_bQuery) {
            // Against the natural order the whole result must be there.
            const bool bAgainst = pclStatement->bInvertFetch() ? eDirection == NADirection::kFirst
                                                                : eDirection == NADirection::kLast;
            if (bAgainst && !(!pclStatement->bExistRechercheObject() && pclStatement->llGetBlockRowLimit() < 0 &&
                              pclStatement->bBlockStartsAtFirstRow() && pclStatement->bCacheCompleted()))
                bRestart = 1;
        }
        // A search before it ends with a read of the rows held too, which
        // stay.
        if (pclStatement->bExistRechercheObject() && bHeldRows && !bRestart) {
            pclStatement->DesactivateRechercheUserAndInternal();
        } else if (pclStatement->bExistRechercheObject() &&
                   !(m_pclTableCache != nullptr && !bRestart && (nFlags & kTableCacheRead) != 0)) {
            pclStatement->DesactivateRechercheUserAndInternal();
            bRestart = 1;
        }
        pclStatement->AnnuleRechercheUser();
        // From an end over the rows held nothing is found again: a place
        // the statement was to return to (the rows read afresh under it
        // since) would hold every read on it.
        if (bHeldRows) {
            pclStatement->SetRecordLost(0);
            (void)pclStatement->bSetParseNeedUpdate(NA_PNU_NONE, -1);
        }
        pclStatement->SetParseFlags(nFlags);
        const wchar_t* pszSearchItem =
            (nFlags & NAParseFlag::kQueryOrder) != 0 ? _pszGetDefaultParseItem() : (pszItem != nullptr ? pszItem : L"");
        if (wcscmp(pszSearchItem, pclStatement->pszGetSearchItemName()) != 0)
            pclStatement->SetSearchItemName(pszSearchItem);
        if (bRestart || (nFlags & kTableCacheRead) == 0)
            _FreeTableCache();

        // The table cache of a query source.
        if (m_bQuery &&
            ((nFlags & NAParseFlag::kContinueLastQuery) != 0 || bRequeteSansCorrection() || bQueryResultsetLimited()) &&
            (nFlags & (NAParseFlag::kNoRecordCache | NAParseFlag::kForwardOnly)) == 0) {
            if (bRestart || (nFlags & kTableCacheRead) == 0) {
                bFailed = !_bCreateNewTableCache(pclStatement);
                bRestart = 1;
            } else if (m_pclTableCache == nullptr) {
                bFailed = !_bCreateNewTableCache(pclStatement);
                // The open result already holds every row from the first:
                // the table cache takes them.
                if (!bFailed && pclStatement->bCacheEnabled() && !pclStatement->bFilterChanged() &&
                    !pclStatement->bExistRechercheObject() && pclStatement->eParseNeedUpdate() == NA_PNU_NONE &&
                    pclStatement->llGetBlockRowLimit() < 0 && pclStatement->bBlockStartsAtFirstRow())
                    bFailed = !m_pclTableCache->bSetStatementParse(pclStatement);
                else
                    bRestart = 1;
            } else {
                const bool bDefaultItem = (nFlags & NAParseFlag::kQueryOrder) != 0;
                const bool bIncomplete = !m_pclTableCache->bCacheCompleted();
                const bool bNormalFetch =
                    (bDefaultItem && _bResultHeldWhole()) ||
                    (bIncomplete && m_csTableCacheItemName.nTaille() > 0 &&
                     bSameName(m_csTableCacheItemName.pszGet(), pszItem)) ||
                    (bIncomplete && bDefaultItem) ||
                    (m_pclConnection != nullptr && m_pclConnection->bOpenedBySQLFunctions());
                // Read by no item, a result held whole gives its rows in the
                // order they came, whichever item's index the statement
                // browsed by since.
                if (bDefaultItem && _bResultHeldWhole())
                    bFailed = !pclStatement->bOpenInHeldOrder();
                else if (!bNormalFetch)
                    bFailed = !pclStatement->bOpenUsingTableCache();
            }
        } else if (m_pclConnection != nullptr && m_pclConnection->bOpenedBySQLFunctions() &&
                   (nFlags & NAParseFlag::kNoRecordCache) != 0 && (nFlags & kTableCacheRead) == 0) {
            pclStatement->EnableCache(0);
        }
    }

    if (!bFailed)
        bResult = _bFetch(pclStatement, pszItem, eDirection, 1, nFetchOption, eLock, peLock, nFlags, bRestart);
    if (!bResult) {
        bResult = _bRepriseErreurParcours(pclStatement, pszItem, eDirection, eLock, peLock, nFlags);
        if (!bResult && m_pclTableCache != nullptr &&
            (m_pclTableCache->bInitDone() || m_pclTableCache->bIsStatementParse(pclStatement)))
            _FreeTableCache();
    }
    REF_Release(pclStatement);

    if (bResult && bStart && m_bQuery && (nFlags & (NAParseFlag::kQueryOrder | kTableCacheRead)) == 0)
        return _bReadAgainThroughTableCache(pszItem, eDirection, nFetchOption, eLock, peLock, nFlags);
    return bResult;
}

int CNADataAccess::_bReadAgainThroughTableCache(const wchar_t* pszItem, eNA_PARSEDIRECTION eDirection,
                                                int nFetchOption, eNA_LOCKTYPE eLock, eNA_LOCKTYPE* peLock,
                                                NA_WRITEPARSEFLAGS nFlags)
{
    // A result held whole (a query sent as written, or bounded by its own
    // LIMIT) is read once more through the table cache that the first pass
    // built, in the item's order.
    // The first read succeeded: any other result answers it.
    if (!_bResultHeldWhole())
        return 1;
    return bHLitxxx(pszItem, eDirection, nFetchOption, eLock, peLock, nFlags | kTableCacheRead);
}

int CNADataAccess::_bFetch(CNAStatement* pclStatement, const wchar_t* pszItem, eNA_PARSEDIRECTION eDirection,
                           long llCount, int nFetchOption, eNA_LOCKTYPE eLock, eNA_LOCKTYPE* peLock,
                           NA_WRITEPARSEFLAGS nFlags, int bRestart)
{
    if (pclStatement == nullptr || !pclStatement->bSetLockType(eLock))
        return 0;
    eNA_ST_PREPARE ePrepare = NA_ST_PREPARE_UPDATE;
    const auto eRestartPrepare = [this] {
        return bHPrepareRequeteCalled() ? static_cast<eNA_ST_PREPARE>(3) : NA_ST_PREPARE_UPDATE;
    };
    if (!bRestart) {
        if (bStartsParse(eDirection)) {
            if ((nFlags & kTableCacheRead) == 0) {
                bRestart = 1;
                ePrepare = eRestartPrepare();
            } else if (m_pclTableCache != nullptr) {
                // A table cache another statement's parse filled (an
                // execution that read by another item), holding no full copy
                // of the result, cannot serve this read: it starts afresh,
                // never failing without a cause.
                if (!m_pclTableCache->bIsStatementParse(pclStatement) &&
                    m_pclTableCache->pclGetFullCacheNoRef() == nullptr) {
                    bRestart = 1;
                    ePrepare = eRestartPrepare();
                }
            } else {
                // The open result serves when it holds the end asked for.
                const int64_t llBlockLimit = pclStatement->llGetBlockRowLimit();
                bool bReuse = pclStatement->bParseStarted() && pclStatement->eParseNeedUpdate() == NA_PNU_NONE &&
                              (llBlockLimit < 0 || llBlockLimit >= llCount);
                if (bReuse) {
                    const bool bWantsFirstRow = (eDirection == NADirection::kFirst) != (pclStatement->bInvertFetch() != 0);
                    bReuse = bWantsFirstRow ? pclStatement->bBlockStartsAtFirstRow() != 0 : llBlockLimit < 0;
                }
                if (!bReuse) {
                    bRestart = 1;
                    ePrepare = eRestartPrepare();
                }
            }
        } else {
            if (pclStatement->bRecordLost())
                return 1;
            const bool bOpen = pclStatement->bParseStarted() && pclStatement->eParseNeedUpdate() == NA_PNU_NONE;
            if (bOpen && !pclStatement->bCanFetchBackward() && !pclStatement->bCacheEnabled() &&
                m_pclTableCache == nullptr) {
                const bool bAgainst = pclStatement->bInvertFetch() ? eDirection == NADirection::kNext
                                                                    : eDirection == NADirection::kPrevious;
                if (bAgainst) {
                    if (!pclStatement->bCanUpdateParse()) {
                        CNAError::g_RaiseSiteError(m_pclError, NASite::kBackwardNotPossible, m_pclConnection,
                                                   pszGetLogicalName(), pszItem, pszGetLogicalName(),
                                                   pszItem != nullptr ? pszItem : L"");
                        return 0;
                    }
                    if (!pclStatement->bSetParseNeedUpdate(NA_PNU_REPOSITION))
                        return 0;
                }
            }
            if ((pclStatement->eParseNeedUpdate() != NA_PNU_NONE || !pclStatement->bParseStarted()) &&
                m_pclTableCache == nullptr)
                return _bUpdateParse(0, pclStatement, nFetchOption, eDirection, llCount);
        }
    }
    if (bRestart) {
        pclStatement->SetRecordLost(0);
        (void)pclStatement->bSetParseNeedUpdate(NA_PNU_NONE, -1);
        if (bRequeteSansCorrection() && pclStatement->bExistFilter()) {
            CNAError::g_RaiseSiteError(m_pclError, NASite::kFilterOnQueryAsWritten, m_pclConnection,
                                       pszGetLogicalName(), pszItem);
            return 0;
        }
        const int bForward = bReadsForward(eDirection) ? 1 : bRequeteSansCorrection();
        if (!_bOpenStatement(pclStatement, pszItem, bForward, nFlags, &llCount, ePrepare))
            return 0;
    }
    if (nFetchOption == 0 && llCount == 0)
        return 1;

    // A read that locks keeps the place it left, to come back to when the
    // lock fails.
    CNAPosition* pclPosition = nullptr;
    if (eLock == static_cast<eNA_LOCKTYPE>(2) || eLock == static_cast<eNA_LOCKTYPE>(3)) {
        pclPosition = pclAllocPosition();
        if (pclPosition != nullptr) {
            REF_AddRef(pclPosition);
            if (!pclStatement->bGetPosition(pclPosition, static_cast<eNAPOSITION>(0))) {
                REF_Release(pclPosition);
                pclPosition = nullptr;
            }
        }
    }
    long llMoved = 0;
    int bResult = pclStatement->bFetch(eDirection, nFetchOption, llCount, &llMoved);
    int bOut = 1;
    if (bResult) {
        pclStatement->HEndehors(&bOut);
        if (!bOut && !bLockUnlockRecord(eLock) && pclPosition != nullptr)
            (void)pclStatement->bSetPosition(pclPosition, static_cast<eNAPOSITION>(0));
    }

    // A search that ran out of its rows goes on with its continuation
    // condition for the rows still to move. A re-positioning read does not
    // (it chose its own), except that the user's search it kept, once the
    // rows of both are read, goes on past the searched rows as it would
    // have without the re-positioning.
    if (bResult && bOut &&
        !(m_pclTableCache != nullptr && m_pclTableCache->pclGetFullCacheNoRef() != nullptr) &&
        pclStatement->bExistRechercheObject() && !pclStatement->bSearchOfNextBlock() && llCount - llMoved > 0) {
        const bool bRepositioning =
            (nFlags & kRepositioning) != 0 || (pclStatement->nGetParseFlags() & kRepositioning) != 0;
        const eNA_PARSEDIRECTION eContinue = bReadsForward(eDirection) ? NADirection::kFirst : NADirection::kLast;
        CNARecherche* pclSearch = pclStatement->pclGetRecherche();
        CNARecherche* pclGoOn = nullptr;
        if (pclSearch != nullptr && !pclSearch->bPeutContinuerParcours(eContinue)) {
            CNARecherche* pclKept = pclSearch->pclGetKeptSearchNoRef();
            if (pclKept != nullptr && pclKept->bPeutContinuerParcours(eContinue))
                pclGoOn = pclKept;
        } else if (pclSearch != nullptr && !bRepositioning) {
            pclGoOn = pclSearch;
        }
        if (pclGoOn != nullptr) {
            REF_AddRef(pclGoOn);
            // The user's search is the statement's search again.
            if (pclGoOn != pclSearch)
                pclStatement->_SetRecherche(pclGoOn);
            const int nNoted = pclGoOn->nGetDirection();
            (void)pclGoOn->bSetContinueParcours(static_cast<int>(eContinue));
            CNAStatement* pclNext = _pclGetNewItemStatement(pszItem, eContinue, nFlags);
            int bNext = 0;
            if (pclNext != nullptr) {
                if (pclNext != pclStatement)
                    pclNext->_SetRecherche(pclGoOn);
                bNext = _bFetch(pclNext, pszItem, eContinue, llCount - llMoved, nFetchOption,
                                static_cast<eNA_LOCKTYPE>(1), peLock, nFlags, 1);
                int bNextOut = 0;
                pclNext->HEndehors(&bNextOut);
                if (bNext && bNextOut)
                    (void)pclGoOn->bReviensParcoursPrecedent(nNoted);
                REF_Release(pclNext);
            }
            REF_Release(pclGoOn);
            bResult = bResult && bNext;
        }
        if (pclSearch != nullptr)
            REF_Release(pclSearch);
    }
    if (pclPosition != nullptr)
        REF_Release(pclPosition);
    return bResult;
}

int CNADataAccess::bSkipRecord(const wchar_t* pszItem, eNA_PARSEDIRECTION eDirection, long llCount,
                               int nFetchOption, eNA_LOCKTYPE eLock, eNA_LOCKTYPE* peLock, NA_WRITEPARSEFLAGS nFlags)
{
    pszItem = _pszReadItem(pszItem, &nFlags);
    CNAStatement* pclStatement = _pclGetNewItemStatement(pszItem, eDirection, nFlags);
    if (pclStatement == nullptr)
        return 0;
    int bResult = _bFetch(pclStatement, pszItem, eDirection, llCount, nFetchOption, eLock, peLock, nFlags, 0);
    if (!bResult)
        bResult = _bRepriseErreurParcours(pclStatement, pszItem, eDirection, eLock, peLock, nFlags);
    REF_Release(pclStatement);
    return bResult;
}

int CNADataAccess::bHLit(long llRecord, eNA_LOCKTYPE eLock, eNA_LOCKTYPE* peLock)
{
    const int nSave = m_nCurrentRecordSaveID;
    if (nSave == -1)
        return bMove(llRecord, 1, eLock, peLock);
    // The record save of the current record outlives the read, which lets
    // it go, and stays the current one. A read that finds no row leaves the
    // record as it was: the mark of the host's own delete stays with it, so
    // that a modify still puts the row back.
    CNARecordValue* pclCurrent =
        m_pclCurrentRecord != nullptr ? m_pclCurrentRecord->pclGetCurrentRecordValueNoRef() : nullptr;
    const eNA_RECORDSTATE eState =
        pclCurrent != nullptr ? pclCurrent->eGetRecordState() : static_cast<eNA_RECORDSTATE>(0);
    AddRefRecordSave(nSave);
    (void)bSetCurrentRecordRead(1);
    const int bResult = bMove(llRecord, 1, eLock, peLock);
    if (!bResult && pclCurrent != nullptr && pclCurrent == m_pclCurrentRecord->pclGetCurrentRecordValueNoRef())
        pclCurrent->SetRecordState(eState);
    if (m_nCurrentRecordSaveID == nSave) {
        (void)nReleaseRecordSave(nSave);
    } else {
        if (m_nCurrentRecordSaveID != -1)
            (void)nReleaseRecordSave(m_nCurrentRecordSaveID);
        m_nCurrentRecordSaveID = nSave;
    }
    // Read, the row is the server's as read, no more the one the add wrote:
    // the save holds it now, so that a write compares each item with what
    // the row holds and names it so (a value given back unchanged is sent
    // no more), and a position saved on it brings back that row.
    if (bResult) {
        const int nRead = nKeepOriginalRecordSave(nullptr);
        if (nRead != -1)
            AddRefRecordSave(nRead);
        (void)nReleaseRecordSave(m_nCurrentRecordSaveID);
        m_nCurrentRecordSaveID = nRead;
    }
    return bResult;
}

int CNADataAccess::bMove(long llRecord, int nOption, eNA_LOCKTYPE eLock, eNA_LOCKTYPE*)
{
    if (!_bIsValidRecordNumber(llRecord))
        return 0;
    CNAStatement* pclStatement = _pclGetQueryStatement();
    if (pclStatement == nullptr)
        return 0;
    const int bResult = bLockRecord(eLock) && _bMove(llRecord, nOption);
    if (pclStatement->eGetLockType() == static_cast<eNA_LOCKTYPE>(1))
        (void)pclStatement->ResetStatement();
    REF_Release(pclStatement);
    return bResult;
}

int CNADataAccess::_bMove(long llRecord, int nOption)
{
    CNAStatement* pclStatement = _pclGetQueryStatement();
    if (pclStatement == nullptr)
        return 0;
    // A read that finds no row fails and leaves the record as it was: only
    // the host's own delete marks it deleted, which lets a modify put the
    // row back.
    const int bResult = pclStatement->bMove(llRecord, nOption);
    (void)pclStatement->ResetStatement();
    REF_Release(pclStatement);
    return bResult;
}

int CNADataAccess::_bIsValidRecordNumber(long llRecord)
{
    if (llRecord == 0)
        return 1;
    CNAError::g_RaiseSiteError(m_pclError, NASite::kInvalidRecordNumber, m_pclConnection, pszGetLogicalName(),
                               nullptr);
    return 0;
}
