// The fetch through the statement's record cache: rows read once from the
// result are kept in fetch order and read back from memory when the browse
// returns to them; a last read reads every row first. Also the reading of
// the parse's remaining rows through the data access's browse, and the
// search for the saved row among the cached rows.
#include "common/text/str_copy.h"
#include "common/system/x_error.h"
#include "native/access/data_access.h"
#include "native/access/statement.h"
#include "native/access/statement_sql.h"
#include "native/driver/error_object.h"
#include "native/model/record.h"
#include "native/model/record_cache.h"
#include "native/model/record_value.h"
#include "native/model/table_cache_index.h"

namespace {

// Room for an item name, as a return to a position writes it back.
constexpr size_t kItemNameRoom = 256;

}  // namespace

int CNAStatement::_bFetchCacheEnabled(eNA_PARSEDIRECTION eDirection, int bUpdate, long nCount, long* pnRemaining,
                                      int* pbOut)
{
    *pbOut = 1;
    if (pnRemaining != nullptr)
        *pnRemaining = 0;
    CNARecordCache* pclCache = m_pclRecordCache;
    if (m_bFetchingNextBlock) {
        // A continuation block goes on after the rows already cached.
        if (eDirection == NADirection::kFirst)
            eDirection = NADirection::kNext;
        else if (eDirection == NADirection::kLast)
            eDirection = NADirection::kPrevious;
        m_llBlockOffset = pclCache->nGetRowCount();
    }
    const bool bToEnd = eDirection == NADirection::kLast && !pclCache->bFetchComplete();
    long nToFetch = 0;
    if (!bToEnd) {
        int nTarget = -1;
        if (m_pclTableCacheIndex != nullptr) {
            unsigned nDuplicate = 0;
            if (!m_pclTableCacheIndex->bGetRecordPosition(eDirection, static_cast<int>(nCount), &nTarget,
                                                          &nDuplicate))
                return 0;
            m_nIndexDuplicate = static_cast<int32_t>(nDuplicate);
        } else {
            nTarget = pclCache->nGetPosition(static_cast<long>(m_llCurrentRecord), eDirection, nCount);
        }
        if (!pclCache->bMustFetch(nTarget)) {
            if (pclCache->bEndehors(nTarget))
                return 1;
            if (!_RestaureRecordFromCache(nTarget))
                return 0;
            *pbOut = 0;
            if (pnRemaining != nullptr)
                *pnRemaining = nCount;
            return 1;
        }
        nToFetch = static_cast<long>(nTarget) + 1 - pclCache->nGetRowCount();
    }
    // The rows up to the target (every row for a last read) are read from
    // the result one by one, each appended to the cache.
    long nFetched = 0;
    while (bToEnd || nFetched < nToFetch) {
        if (!_bFetchAndCache(NADirection::kNext, bUpdate, 1, nullptr, pbOut)) {
            m_bRowAvailable = 0;
            return 0;
        }
        if (*pbOut)
            break;
        ++nFetched;
    }
    if (*pbOut)
        pclCache->SetFetchComplete();
    if (bToEnd) {
        const int nRows = pclCache->nGetRowCount();
        if (nRows < 1)
            return 1;
        if (!_RestaureRecordFromCache(nRows - 1))
            return 0;
        *pbOut = 0;
        m_bRowAvailable = 1;
        if (pnRemaining != nullptr)
            *pnRemaining = nCount;
        return 1;
    }
    m_bRowAvailable = !*pbOut;
    if (pnRemaining != nullptr)
        *pnRemaining = *pbOut ? nFetched : nCount;
    return 1;
}

int CNAStatement::_bFetchAndCache(eNA_PARSEDIRECTION eDirection, int bUpdate, long nCount, long* pnRemaining,
                                  int* pbOut)
{
    if (!_bFetch(eDirection, bUpdate, pbOut, nCount, pnRemaining))
        return 0;
    if (*pbOut)
        return _bContinuesInNextBlock(eDirection) ? _bGoOnInNextBlock(eDirection, bUpdate, nCount, pnRemaining, pbOut)
                                                  : 1;
    if (bUpdate && m_pclCurrentRecord != nullptr) {
        const int64_t llAt = static_cast<int64_t>(m_pclRecordCache->nGetRowCount()) + nCount - 1;
        const int nIndex = llAt >= 0 && llAt <= INT32_MAX
                               ? m_pclRecordCache->Insere(m_pclCurrentRecord->pclGetCurrentRecordValueNoRef(),
                                                          static_cast<unsigned>(llAt))
                               : -1;
        if (nIndex < 0) {
            if (m_pclError != nullptr)
                m_pclError->SetOutOfMemory(NA_SRC_STATEMENT, 0);
            return 0;
        }
        m_llCurrentRecord = nIndex;
    }
    SetParseStarted();
    return 1;
}

int CNAStatement::_RestaureRecordFromCache(long nRow)
{
    if (m_pclRecordCache == nullptr || m_pclCurrentRecord == nullptr || nRow < 0 || nRow > INT32_MAX)
        return 0;
    CNARecordValue* pclOriginal = m_pclCurrentRecord->pclGetOriginalRecordValueNoRef();
    if (pclOriginal == nullptr || !m_pclRecordCache->bGetAt(pclOriginal, static_cast<unsigned>(nRow)))
        return 0;
    m_pclCurrentRecord->MemosAsRead();
    if (!m_pclCurrentRecord->bCopyOriginalRecordToCurrentRecord())
        return 0;
    m_bRestoredByPosition = 1;
    m_bRowAvailable = 0;
    m_bCurrentRecordDeleted = 0;
    m_llCurrentRecord = nRow;
    return 1;
}

int CNAStatement::_bCompleteCache()
{
    if (m_pclRecordCache == nullptr || m_pclDataAccess == nullptr)
        return 0;
    const eNA_PARSEDIRECTION eDirection =
        m_pclTableCacheIndex == nullptr && bInvertFetch() ? NADirection::kPrevious : NADirection::kNext;
    if (m_pclStatementSQL != nullptr && m_pclStatementSQL->llGetRowCount() < 0 && !bExecutePreparedQuery(0, 0))
        return 0;
    const wchar_t* pszItem = pszGetParseItemName();
    // The record as the host holds it, and the row it names for the next
    // write: the reads and the return to the position move the record, and
    // a return to a row written through the query since it was read (by a
    // save of the row as read, for the browse's order) would put the row's
    // former values back. What the host stands on stays as it was.
    CNARecordValue* const pclHeld[2] = {
        m_pclCurrentRecord != nullptr ? m_pclCurrentRecord->pclGetCurrentRecordValueNoRef() : nullptr,
        m_pclCurrentRecord != nullptr ? m_pclCurrentRecord->pclGetOriginalRecordValueNoRef() : nullptr};
    CNARecordValue* pclKept[2] = {nullptr, nullptr};
    for (int n = 0; n < 2; ++n) {
        if (pclHeld[n] == nullptr)
            continue;
        if ((pclKept[n] = pclHeld[n]->pclGetClone(CNARecordValue::COPY_ALL)) == nullptr) {
            if (pclKept[0] != nullptr)
                REF_Release(pclKept[0]);
            return 0;
        }
        REF_AddRef(pclKept[n]);
    }
    // The row as written, where a write moved the row, stays beside the
    // save of the row as read for the browse's next read (set aside below);
    // the driver's own position is the browse's.
    CNARecordValue* pclWritten = m_pclWrittenRow;
    if (pclWritten != nullptr)
        REF_AddRef(pclWritten);
    _SetWrittenRow(nullptr);
    int nPosition = -1;
    const int bSaved = m_pclDataAccess->bHSauvePosition(&nPosition, pszItem, static_cast<eNAPOSITION>(0));
    const int nRows = m_pclRecordCache->nGetRowCount();
    m_llCurrentRecord = m_llBlockRowLimit > 0 && nRows > 0 ? nRows - 2 : nRows - 1;
    // The reads below must neither re-position the parse nor give its save
    // back: both are set aside, with the save's reference.
    const int nSaveID = m_nRecordSaveID;
    const ePARSENEEDUPDATECAUSE eCause = m_eParseNeedUpdate;
    m_nRecordSaveID = -1;
    m_eParseNeedUpdate = NA_PNU_NONE;
    int bDone = 1;
    for (;;) {
        eNA_LOCKTYPE eLock = static_cast<eNA_LOCKTYPE>(1);
        if (!m_pclDataAccess->bHLitxxx(pszItem, eDirection, 1, static_cast<eNA_LOCKTYPE>(1), &eLock,
                                       m_nParseFlags)) {
            bDone = 0;
            break;
        }
        // The browse read this statement, the parse item's: its out flag is
        // the data access's answer for the item.
        if (m_bHEndehors)
            break;
    }
    if (bSaved) {
        wchar_t szItem[kItemNameRoom];
        (void)STR_nCopy(szItem, kItemNameRoom, pszItem, -1);
        if (!m_pclDataAccess->bReturnAfterOwnReads(nPosition, szItem))
            (void)m_pclDataAccess->bHLiberePosition(nPosition);
    }
    _SwapRecordSave(-1);
    m_nRecordSaveID = nSaveID;
    m_eParseNeedUpdate = eCause;
    _SetWrittenRow(eCause != NA_PNU_NONE ? pclWritten : nullptr);
    if (pclWritten != nullptr)
        REF_Release(pclWritten);
    for (int n = 0; n < 2; ++n) {
        if (pclKept[n] == nullptr)
            continue;
        if (!pclHeld[n]->bCopyRecordValue(pclKept[n], CNARecordValue::COPY_ALL))
            bDone = 0;
        REF_Release(pclKept[n]);
    }
    return bDone;
}

CNARecordCache* CNAStatement::pclGetFullRecordCache()
{
    if (bCacheCompleted())
        return m_pclRecordCache;
    // A whole result the client library holds (the execution object's) is
    // read into the cache from its first row now, and let go: the browse
    // goes on from the row it stands on, in the cache.
    if (!bCacheEnabled() && m_pclStatementSQL != nullptr && m_pclStatementSQL->llGetRowCount() >= 0 &&
        m_llBlockRowLimit < 0 && m_llBlockOffset == 0 && m_bBlockStartsAtFirstRow) {
        const long nAt = static_cast<long>(m_llCurrentRecord);
        const bool bOnRow = m_bParseStarted && !m_bHEndehors && nAt >= 0;
        EnableCache(1);
        if (!bCacheEnabled() || !m_pclStatementSQL->bDataSeek(0) || !bReadResultIntoCache())
            return nullptr;
        m_llCurrentRecord = nAt;
        if (bOnRow && !_RestaureRecordFromCache(nAt))
            return nullptr;
        return m_pclRecordCache;
    }
    if (!bCacheEnabled() || !_bCompleteCache())
        return nullptr;
    return bCacheCompleted() ? m_pclRecordCache : nullptr;
}

int CNAStatement::bUpdateParsePositionInRecordCache()
{
    while (m_nRecordSaveID != -1) {
        if (m_pclRecordCache == nullptr || m_pclDataAccess == nullptr || m_pclCurrentRecord == nullptr ||
            !m_pclDataAccess->bRestoreOriginalRecordSave(m_nRecordSaveID))
            return 0;
        const CNARecordValue* pclSaved = m_pclCurrentRecord->pclGetOriginalRecordValueNoRef();
        int nRow = pclSaved != nullptr ? m_pclRecordCache->nGetRecordIndice(pclSaved->pclGetRecordIDNoRef()) : -1;
        // A row written since it was read holds its new values in the cache,
        // in its place among the rows held: the browse stands on it there.
        if (nRow < 0 && bCacheCompleted() && m_pclWrittenRow != nullptr)
            nRow = m_pclRecordCache->nGetRecordIndice(m_pclWrittenRow->pclGetRecordIDNoRef());
        if (nRow >= 0) {
            m_llCurrentRecord = nRow;
            break;
        }
        // A read that ends without completing the cache would search for
        // ever: the row is then lost too.
        if (bCacheCompleted() || !_bCompleteCache() || !bCacheCompleted()) {
            if (bCacheCompleted())
                CurrentRecordNotFound(pszGetSearchItemName(), 4, 8);
            return 0;
        }
    }
    return bSetParseNeedUpdate(NA_PNU_NONE, -1);
}

int CNAStatement::bSetResultStreamed(int bStreamed)
{
    if (m_pclStatementSQL == nullptr && (!bStreamed || !_bAllocStatementSQL()))
        return 0;
    m_pclStatementSQL->SetStreamResult(bStreamed);
    return 1;
}

int CNAStatement::bReadResultIntoCache()
{
    if (m_pclRecordCache == nullptr || m_pclStatementSQL == nullptr || m_pclCurrentRecord == nullptr)
        return 0;
    // Read as the browse reads its rows, one after the other into the cache,
    // but all at once: a streamed result holds the connection until its last
    // row is read.
    for (;;) {
        if (m_pclStatementSQL->llGetRowCount() == 0)
            break;
        if (!m_pclStatementSQL->bFetch(0)) {
            _CopyStatementSQLError();
            return _bDropPartialResult(false);
        }
        if (m_pclStatementSQL->bNoCurrentRow())
            break;
        // The client's rows are the server's as first sent: a row written
        // since comes in as written, a row deleted since as deleted, or the
        // next write would name the row by its former values and a count
        // would count the deleted row.
        const int nState = nGetRowState(static_cast<long>(m_pclStatementSQL->llGetCurrentRow()));
        if (!_bUpdateNARecord(NADirection::kCurrent))
            return _bDropPartialResult(false);
        const int nRow = m_pclRecordCache->nAjoute(m_pclCurrentRecord->pclGetCurrentRecordValueNoRef());
        if (nRow < 0)
            return _bDropPartialResult(true);
        if (nState == -2)
            m_pclRecordCache->SetRecordState(nRow, NA_RS_DELETED);
    }
    m_pclRecordCache->SetFetchComplete();
    m_llCurrentRecord = -1;
    // The rows are the cache's now: the client's copy goes.
    const int bClosed = bCloseClientResult();
    (void)bSetResultStreamed(0);
    return bClosed;
}

int CNAStatement::bReadRowsHeld(CNARecordCache* pclRows)
{
    if (pclRows == nullptr || m_pclRecordCache == nullptr || m_pclRecordCache == pclRows ||
        m_pclCurrentRecord == nullptr)
        return 0;
    m_pclRecordCache->SupprimeTout();
    const int nRows = pclRows->nGetRowCount();
    CNARecordValue* pclTemplate = pclRows->pclGetTemplateNoRef();
    CNARecordValue* pclRow =
        nRows > 0 && pclTemplate != nullptr ? pclTemplate->pclGetClone(CNARecordValue::COPY_ALL) : nullptr;
    if (nRows > 0 && pclRow == nullptr)
        return _bDropPartialResult(true);
    if (pclRow != nullptr)
        REF_AddRef(pclRow);
    int bDone = 1;
    for (int n = 0; bDone && n < nRows; ++n) {
        // A row as the cache holds it: its buffer, its server values, its
        // memos, its state (deleted through the query, or by another
        // connection before the run read it).
        const int nRow = pclRows->bGetAt(pclRow, static_cast<unsigned>(n)) ? m_pclRecordCache->nAjoute(pclRow) : -1;
        if (nRow < 0)
            bDone = 0;
        else if (pclRows->eGetRecordState(n) != NA_RS_PRESENT)
            m_pclRecordCache->SetRecordState(nRow, pclRows->eGetRecordState(n));
    }
    if (pclRow != nullptr)
        REF_Release(pclRow);
    if (!bDone)
        return _bDropPartialResult(true);
    m_pclRecordCache->SetFetchComplete();
    m_llCurrentRecord = -1;
    return 1;
}

int CNAStatement::_bDropPartialResult(bool bOutOfMemory)
{
    // The rows read so far are not the result: they go first, and with them
    // the memory the read may have run out of. The rest of a streamed
    // result is read to its end, or the connection could run nothing else.
    m_pclRecordCache->SupprimeTout();
    m_llCurrentRecord = -1;
    (void)bCloseClientResult();
    (void)bSetResultStreamed(0);
    if (bOutOfMemory && m_pclError != nullptr)
        m_pclError->SetOutOfMemory(NA_SRC_STATEMENT, 0, pclGetConnectionNoRef());
    return 0;
}

int CNAStatement::bCloseClientResult()
{
    // A streamed text's later statements answer only as their results are
    // taken: one that failed fails the query, as it does where the result
    // is held whole, rather than leaving a success over a statement that
    // did not run.
    if (m_pclStatementSQL == nullptr || m_pclStatementSQL->_bCloseParse())
        return 1;
    _CopyStatementSQLError();
    return 0;
}
