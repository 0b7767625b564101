// Moving through the result of a parse: the browse step the data access
// calls (directions mirrored for a reversed sort, the parse brought up to
// date first), moves of the execution statement over rows marked deleted,
// reading a row into the current record (a record save of a row this parse
// modified wins over the database's values), continuation blocks, and the
// re-read of the row last read.
//
// This is the host's main road: nothing here allocates or looks a column up
// by name per row.
#include "native/access/data_access.h"
#include "native/access/statement.h"
#include "native/access/statement_sites.h"
#include "native/access/statement_sql.h"
#include "native/driver/error_object.h"
#include "native/model/column.h"
#include "native/model/record.h"
#include "native/model/record_cache.h"
#include "native/model/record_value.h"
#include "native/model/table_cache.h"
#include "native/model/table_cache_index.h"
#include "native/sql/search.h"

namespace {

eNA_PARSEDIRECTION eMirrored(eNA_PARSEDIRECTION eDirection)
{
    switch (static_cast<int>(eDirection)) {
    case 0:
        return NADirection::kLast;
    case 1:
        return NADirection::kFirst;
    case 2:
        return NADirection::kPrevious;
    case 3:
        return NADirection::kNext;
    default:
        return eDirection;
    }
}

}  // namespace

int CNAStatement::bFetch(eNA_PARSEDIRECTION eDirection, int bUpdate, long nCount, long* pnRemaining)
{
    m_bFound = 0;
    if (pnRemaining != nullptr)
        *pnRemaining = 0;
    const bool bReRead = nCount == 0;
    const bool bEnd = eDirection == NADirection::kFirst || eDirection == NADirection::kLast;
    const bool bStep = eDirection == NADirection::kNext || eDirection == NADirection::kPrevious;
    const wchar_t* pszParseItem = m_csParseItemName.pszGet();
    if (pszParseItem != nullptr && *pszParseItem != 0 && !(m_bParseStarted && m_eParseNeedUpdate == NA_PNU_NONE)) {
        CNATableCache* pclTableCache = m_pclDataAccess != nullptr ? m_pclDataAccess->pclGetTableCacheNoRef() : nullptr;
        if (bEnd) {
            (void)bSetParseNeedUpdate(NA_PNU_NONE, -1);
            if (!m_bParseStarted && pclTableCache != nullptr && !pclTableCache->bIsStatementParse(this) &&
                !bOpenUsingTableCache())
                return 0;
        } else if (bStep && pclTableCache != nullptr) {
            if (!pclTableCache->bIsStatementParse(this)) {
                int bFound = 0;
                int bPastEnd = 0;
                if (!_bRefindInCacheIndex(&bFound, &bPastEnd))
                    return 0;
                // The lost row's neighbour is already under the index: the
                // row after it, or the last row when none follows.
                if (!bFound && nCount > 0 && eDirection == (bPastEnd ? NADirection::kPrevious : NADirection::kNext))
                    --nCount;
            } else if (!bUpdateParsePositionInRecordCache()) {
                return 0;
            }
        }
    }

    // A result the server sent in reverse is read the other way; the table
    // cache's index (opened just above, where a browse by another item reads
    // the rows the cache holds) keeps them in the item's order.
    if (m_pclTableCacheIndex == nullptr && bInvertFetch()) {
        eDirection = eMirrored(eDirection);
        if (bEnd)
            m_nEqualRank = 0;
    }

    m_eLastDirection = eDirection;
    m_bRestoredByPosition = 0;
    m_bRowAvailable = 0;
    m_bHEndehors = 1;
    m_bHTrouve = 0;
    m_bRowRefused = 0;

    int bOut = 1;
    int bDone = bCacheEnabled() ? _bFetchCacheEnabled(eDirection, bUpdate, nCount, pnRemaining, &bOut)
                                : _bFetchCacheDisabled(eDirection, bUpdate, nCount, pnRemaining, &bOut);
    if (bDone && !bOut) {
        m_bFound = bExistRechercheObject() ? m_pclRecherche->bHTrouve() : 1;
        // A count of 0 re-reads the row: its rank among equal rows stays.
        (void)bSetStmtOriginalRecord(bReRead ? NADirection::kCurrent : eDirection);
        if (m_pclTableCacheIndex != nullptr) {
            m_nEqualRank = m_nIndexDuplicate;
            if (m_pclCurrentRecord != nullptr)
                m_pclCurrentRecord->SetEqualRank(m_nEqualRank);
        }
        if (bUpdate && m_pclDataAccess != nullptr)
            bDone = m_pclDataAccess->bSetCurrentRecordRead(0);
    } else {
        // A row whose value its item cannot hold is refused, but the browse
        // goes on past it: the next block starts after the server's values
        // it kept. Without them it would start from no row at all.
        if (!bDone && m_bRowRefused)
            (void)bSetStmtOriginalRecord(eDirection);
        bOut = 1;
        m_bFound = 0;
    }
    m_bHEndehors = bOut;
    // Out of the result nothing is found: the user search would otherwise
    // answer for the record read before, which a browse that went on under
    // its own search (a row limit's next block) still holds.
    m_bHTrouve = bOut ? 0
             : m_bInternalSearch || m_pclTableCacheIndex != nullptr ? m_clUserSearch.bGetHTrouve(m_pclCurrentRecord)
                                                                    : m_bFound;
    // In memory the search's rows are those the server's WHERE gives: its
    // comparison of the column, not the values' bytes.
    if (!bOut && m_pclTableCacheIndex != nullptr && m_clUserSearch.piGetItemNoRef() != nullptr) {
        const int nFound = m_pclTableCacheIndex->nJudgeFound(
            m_clUserSearch.piGetItemNoRef(), *m_clUserSearch.pclGetValueNoRef(),
            (m_clUserSearch.nGetOptions() & CNAUserSearch::kGeneric) != 0, m_pclCurrentRecord);
        if (nFound >= 0)
            m_bHTrouve = nFound;
    }
    SetParseStarted();
    return bDone;
}

int CNAStatement::_bFetch(eNA_PARSEDIRECTION eDirection, int, int* pbOut, long nCount, long* pnRemaining)
{
    *pbOut = 1;
    if (pnRemaining != nullptr)
        *pnRemaining = 0;
    if (m_pclStatementSQL == nullptr)
        return 0;
    const int64_t llRows = m_pclStatementSQL->llGetRowCount();
    if (llRows < 1)
        return 1;
    const long nCurrent = m_pclStatementSQL->llGetCurrentRow();
    long nFrom = nCurrent;
    long nStep = nCount;
    if (nCount == 0) {
        eDirection = NADirection::kCurrent;
        if (nCurrent < 0)
            return 1;
    } else if (eDirection == NADirection::kFirst) {
        nFrom = -1;
    } else if (eDirection == NADirection::kLast) {
        nFrom = static_cast<long>(llRows);
        nStep = -nCount;
    } else if (eDirection == NADirection::kPrevious) {
        nStep = -nCount;
    }
    if (!_bMove(nFrom, nStep, pbOut, pnRemaining))
        return 0;
    m_llCurrentRecord = m_llBlockOffset + m_pclStatementSQL->llGetCurrentRow();
    m_bCurrentRecordDeleted = 0;
    if (*pbOut)
        return 1;
    return _bUpdateNARecord(eDirection);
}

long CNAStatement::_llUpdateStep(long nFrom, long nStep, int* pbOut, long* pnRemaining)
{
    *pbOut = 0;
    const int64_t llRows = m_pclStatementSQL != nullptr ? m_pclStatementSQL->llGetRowCount() : 0;
    const int64_t llWanted = nStep < 0 ? -static_cast<int64_t>(nStep) : nStep;
    if (m_nDeletedRows == 0 || m_tabRowStates == nullptr) {
        const int64_t llTarget = static_cast<int64_t>(nFrom) + nStep;
        int64_t llMoved = llWanted;
        if (llTarget < 0 || llTarget >= llRows) {
            *pbOut = 1;
            llMoved = nStep > 0 ? llRows - nFrom - 1 : nFrom;
            llMoved = llMoved < 0 ? 0 : (llMoved > llRows ? llRows : llMoved);
        }
        if (pnRemaining != nullptr)
            *pnRemaining = static_cast<long>(llMoved);
        return nStep;
    }
    // Rows deleted since they were read are walked over one by one: only
    // live rows count.
    const int64_t llDelta = nStep < 0 ? -1 : 1;
    int64_t llAt = nFrom;
    int64_t llPassed = 0;
    while (llPassed < llWanted) {
        llAt += llDelta;
        if (llAt < 0 || llAt >= llRows) {
            *pbOut = 1;
            break;
        }
        if (nGetRowState(static_cast<long>(llAt)) != -2)
            ++llPassed;
    }
    if (pnRemaining != nullptr)
        *pnRemaining = static_cast<long>(llPassed);
    return static_cast<long>(llAt - nFrom);
}

int CNAStatement::_bMove(long nFrom, long nStep, int* pbOut, long* pnRemaining)
{
    const long nRaw = _llUpdateStep(nFrom, nStep, pbOut, pnRemaining);
    if (*pbOut)
        return 1;
    const int64_t llTarget = static_cast<int64_t>(nFrom) + nRaw;
    const int64_t llCurrent = m_pclStatementSQL->llGetCurrentRow();
    if (llTarget == llCurrent && m_pclStatementSQL->bHasCurrentRow())
        return 1;
    if (llTarget != llCurrent + 1 && !m_pclStatementSQL->bDataSeek(static_cast<long>(llTarget))) {
        _CopyStatementSQLError();
        return 0;
    }
    if (!_bFetchSQL())
        return 0;
    *pbOut = m_pclStatementSQL->bNoCurrentRow() ? 1 : 0;
    return 1;
}

int CNAStatement::_bUpdateNARecord(eNA_PARSEDIRECTION)
{
    // A row this parse modified comes back with its new values. The
    // statement original record follows in the fetch, once per read.
    const int nState = m_tabRowStates != nullptr && m_pclStatementSQL != nullptr
                           ? nGetRowState(static_cast<long>(m_pclStatementSQL->llGetCurrentRow()))
                           : -1;
    if (nState >= 0) {
        return m_pclDataAccess != nullptr && m_pclDataAccess->bRestoreOriginalRecordSave(nState) &&
               m_pclDataAccess->bCopyOriginalRecordToCurrentRecord();
    }
    return _bUpdateNARecordFromDB();
}

int CNAStatement::_bUpdateNARecordFromDB()
{
    // Each column up to the first composed key reads its value from the
    // execution statement's current row; the first failure stops the walk.
    if (m_pclCurrentRecord == nullptr)
        return 0;
    // A row read from the server is there: the record may still be marked
    // as the row deleted through it before, and a cache that takes the row
    // from the record would hold it as deleted.
    CNARecordValue* pclRow = m_pclCurrentRecord->pclGetCurrentRecordValueNoRef();
    if (pclRow != nullptr)
        pclRow->SetRecordState(static_cast<eNA_RECORDSTATE>(0));
    const int nColumns = m_pclCurrentRecord->nGetNbColumn();
    for (int i = 0; i < nColumns; ++i) {
        CNAColumn* pclColumn = m_pclCurrentRecord->pclGetColumnNoRef(i);
        if (pclColumn->bIsComposedKey())
            break;
        if (!_bSetColumnValueFromDB(pclColumn)) {
            // A row refused keeps the server's values too, to go on after it.
            m_bRowRefused = 1;
            _KeepRowServerValues();
            return 0;
        }
    }
    _KeepRowServerValues();
    return 1;
}

void CNAStatement::_KeepRowServerValues()
{
    // Only a SELECT that keeps values, or a row that holds some, has work.
    const CNARecordValue* pclRow = m_pclCurrentRecord->pclGetCurrentRecordValueNoRef();
    if (m_tabServerCapture.nGetNbElement() > 0 || (pclRow != nullptr && pclRow->pclGetServerValuesNoRef() != nullptr))
        _KeepServerValues();
}

int CNAStatement::_bSetColumnValueFromDB(CNAColumn* pclColumn)
{
    return pclColumn->bSetValueFromDB(this, 0);
}

// --- Continuation blocks ----------------------------------------------------

int CNAStatement::_bContinuesInNextBlock(eNA_PARSEDIRECTION eDirection) const
{
    if (m_bFetchingNextBlock)
        return 0;
    if (m_llBlockRowLimit > 0 && !bCacheCompleted())
        return 1;
    return !m_bBlockStartsAtFirstRow && eDirection == NADirection::kPrevious;
}

int CNAStatement::_bFetchCacheDisabled(eNA_PARSEDIRECTION eDirection, int bUpdate, long nCount, long* pnRemaining,
                                       int* pbOut)
{
    int bDone = _bFetch(eDirection, bUpdate, pbOut, nCount, pnRemaining);
    if (bDone && *pbOut && _bContinuesInNextBlock(eDirection))
        bDone = _bGoOnInNextBlock(eDirection, bUpdate, nCount, pnRemaining, pbOut);
    m_bRowAvailable = bDone && !*pbOut;
    return bDone;
}

int CNAStatement::_bGoOnInNextBlock(eNA_PARSEDIRECTION eDirection, int bUpdate, long nCount, long* pnRemaining,
                                    int* pbOut)
{
    const auto bErrorRecorded = [this] { return m_pclError != nullptr && m_pclError->eGetErrorType() != NA_ERR_NONE; };
    const bool bErrorBefore = bErrorRecorded();
    if (_bFetchNextBloc(eDirection, bUpdate, nCount, pnRemaining, pbOut))
        return 1;
    // The continuation tells whether a row came, and the move's own result
    // stands; but a next block whose SELECT failed (the server lost, the
    // connection killed) says nothing of the rows after, and reported as
    // the end of the browse it would hide them.
    return bErrorBefore || !bErrorRecorded() ? 1 : 0;
}

int CNAStatement::_bFetchNextBloc(eNA_PARSEDIRECTION eDirection, int bUpdate, long nCount, long*, int* pbOut)
{
    m_bFetchingNextBlock = 1;
    if (eDirection == NADirection::kFirst)
        eDirection = NADirection::kNext;
    else if (eDirection == NADirection::kLast)
        eDirection = NADirection::kPrevious;
    // The data access's browse mirrors it back.
    if (m_pclTableCacheIndex == nullptr && bInvertFetch())
        eDirection = eMirrored(eDirection);
    int bDone = 0;
    if (m_pclDataAccess != nullptr) {
        if (bCacheEnabled() && m_pclRecordCache->nGetRowCount() > 0) {
            // The parse runs again after the last cached row; the row read
            // last comes back when nothing follows. A cache of the parse's
            // rows from its first holds every row before the new block.
            const bool bCacheFromFirst = !bExistRechercheObject() || m_bSearchOfNextBlock;
            CNARecordValue* pclOriginal = pclGetStmtOriginalRecord();
            CNARecordValue* pclKept =
                pclOriginal != nullptr ? pclOriginal->pclGetClone(CNARecordValue::COPY_ALL) : nullptr;
            if (pclKept != nullptr)
                REF_AddRef(pclKept);
            if (pclKept != nullptr &&
                m_pclRecordCache->bGetAt(pclOriginal, static_cast<unsigned>(m_pclRecordCache->nGetRowCount() - 1)))
                bDone = m_pclDataAccess->bGoToStmtOriginalRecord(0, this, bUpdate, eDirection, nCount);
            m_bSearchOfNextBlock = bDone && bCacheFromFirst && m_pclRecherche != nullptr &&
                                   m_pclRecherche->pclGetKeptSearchNoRef() == nullptr;
            if (pclKept != nullptr) {
                if (!bDone || m_bHEndehors)
                    (void)pclOriginal->bCopyRecordValue(pclKept, CNARecordValue::COPY_ALL);
                REF_Release(pclKept);
            }
        } else {
            bDone = m_pclDataAccess->bGoToStmtOriginalRecord(0, this, bUpdate, eDirection, nCount);
        }
    }
    *pbOut = m_bHEndehors;
    m_bFetchingNextBlock = 0;
    m_bBlockStartsAtFirstRow = 0;
    return bDone;
}

// --- Reads of the row last read ----------------------------------------------

int CNAStatement::bMove(long, int bUpdate)
{
    ResetQuery();
    EnableCache(0);
    if (m_pclDataAccess == nullptr)
        return 0;
    // A record written where the server may have changed what it names is
    // read again from an end or a search, never by values it may no longer
    // hold: those could meet another row.
    if (!_bRowAsReadNamesARow())
        return 0;
    CNACommand* pclWhere = m_pclDataAccess->pclAllocCommand(m_pclError);
    CNACommand* pclCommand = m_pclDataAccess->pclAllocCommand(m_pclError);
    if (pclWhere != nullptr)
        REF_AddRef(pclWhere);
    if (pclCommand != nullptr)
        REF_AddRef(pclCommand);
    m_bReadingRowByName = 1;
    CTString csInexact;
    int bBuilt = pclWhere != nullptr && pclCommand != nullptr &&
                 _bAddWHERELatestRead(pclWhere, 0, nullptr, &csInexact) &&
                 bBuildQuerySELECT(pclCommand, 0, nullptr, 1, pclWhere);
    m_bReadingRowByName = 0;
    // A value read without the exact form that names the row (a text the
    // connection sent with '?', under DISTINCT) would find a twin holding
    // what the item shows, which the next write would then change: nothing
    // is read, as a write of it is refused.
    if (bBuilt && csInexact.nTaille() > 0) {
        CNAError::g_RaiseSiteError(m_pclError, NAStatementSite::kRowNotNamedExactly, pclGetConnectionNoRef(),
                                   _pszLogicalName(), csInexact.pszGet(), _pszLogicalName(), csInexact.pszGet());
        bBuilt = 0;
    }
    int bDone = bBuilt && bExecute(0, bUpdate ? NA_ST_PREPARE_UPDATE : NA_ST_PREPARE_NONE) &&
                bFetch(NADirection::kFirst, bUpdate, 1, nullptr);
    // No row holds the values read: the row is gone, and the record keeps
    // what it holds.
    if (bDone && m_bHEndehors) {
        CNAError::g_RaiseSiteError(m_pclError, NAStatementSite::kReadRowGone, pclGetConnectionNoRef(),
                                   _pszLogicalName(), pszGetSearchItemName(), _pszLogicalName());
        bDone = 0;
    }
    if (pclCommand != nullptr)
        REF_Release(pclCommand);
    if (pclWhere != nullptr)
        REF_Release(pclWhere);
    return bDone;
}

int CNAStatement::bFetchData(eNA_PARSEDIRECTION eDirection, int* pbOut, CAny* pclValues, int nCount)
{
    int bDone = bFetch(eDirection, 1, 1, nullptr);
    if (bDone && m_bFound && m_pclCurrentRecord != nullptr) {
        const int nColumns = nCount < m_pclCurrentRecord->nGetNbColumn() ? nCount : m_pclCurrentRecord->nGetNbColumn();
        for (int i = 0; i < nColumns && bDone; ++i)
            bDone = m_pclCurrentRecord->pclGetColumnNoRef(i)->bGetCurrentValue(&pclValues[i], 0);
    }
    if (pbOut != nullptr)
        *pbOut = m_bHEndehors;
    return bDone;
}

// --- A row that cannot be found again -----------------------------------------

void CNAStatement::CurrentRecordNotFound(const wchar_t* pszItem, unsigned nFile, int nSite)
{
    m_bRecordLost = 1;
    m_bHEndehors = 1;
    m_bHTrouve = 0;
    constexpr unsigned kRecordNotFound = 13;
    const stNAErrorSite site{static_cast<eNA_ERRORSOURCE>(nFile), nSite, kRecordNotFound, NA_ERR_GENERAL};
    CNAError::g_RaiseSiteError(m_pclError, site, pclGetConnectionNoRef(), _pszLogicalName(), pszItem,
                               _pszLogicalName());
    // Written as the UPDATE check writes it: the row as text, as a debug
    // message of the error.
    if (m_pclError != nullptr && m_pclCurrentRecord != nullptr) {
        CXYStringConcat<wchar_t> clRecord;
        m_pclCurrentRecord->CurrentRecordToString(&clRecord);
        m_pclError->AddDebugMessageNoFormat(clRecord.pszGet());
    }
}
