// The data access's write path (one write through the default statement,
// the classification of its failure, the CREATE TABLE retry with shorter
// text columns, the notification of the statements) and its record saves:
// numbered, counted copies of rows that statements and positions refer to.
#include <new>

#include "native/access/data_access.h"
#include "native/access/statement.h"
#include "native/driver/connection_description.h"
#include "native/driver/error_object.h"
#include "native/driver/error_sites.h"
#include "native/model/column.h"
#include "native/model/record.h"
#include "native/model/record_cache_position.h"
#include "native/model/record_value.h"
#include "native/model/table_cache.h"
#include "native/sql/command.h"

// Returns 0 with no statement, and refuses any update, insert or delete while
// bRequeteSansCorrection holds by raising the site error. Otherwise it builds and runs the query,
// and its result is _bBuildAndExecuteQuery's. On success, every kind but SELECT notifies the
// caches and statements, and an insert or update marks the memos unchanged.
int CNADataAccess::_bOperation(CNAStatement* pclStatement, eNAQUERYTYPE eKind, NA_WRITEPARSEFLAGS nFlags,
                               CNARecordValue* pclRow)
{
    if (pclStatement == nullptr)
        return 0;
    // Only the three write kinds are refused here: SELECT and CREATE still pass while
    // bRequeteSansCorrection holds.
    if (bRequeteSansCorrection() &&
        (eKind == NA_QUERY_UPDATE || eKind == NA_QUERY_INSERT || eKind == NA_QUERY_DELETE)) {
        CNAError::g_RaiseSiteError(m_pclError, NASite::kWriteOnQueryAsWritten, m_pclConnection,
                                   pszGetLogicalName(), nullptr);
        return 0;
    }
    const int bResult = _bBuildAndExecuteQuery(pclStatement, eKind, nFlags);
    // The notification comes after _bBuildAndExecuteQuery, so an insert or update has already been
    // refreshed in the record, server-filled values included.
    if (bResult && eKind != NA_QUERY_SELECT)
        _NotifyOperation(eKind, pclStatement, nFlags, pclRow);
    // A failed write leaves the memo flags set, so the next write of the same row sends the memos
    // again.
    if (bResult && (eKind == NA_QUERY_INSERT || eKind == NA_QUERY_UPDATE))
        _MemosWritten();
    return bResult;
}

// With no current record or no memo array the loop does not run; null entries in the array are
// passed over.
void CNADataAccess::_MemosWritten()
{
    // A memo's change is told by its flag, not by the row as read: once
    // the row holds the value written, a write of that value again is no
    // change, right after an add as after a read, and sends nothing.
    CNARecord::CColumnArray* pclMemos =
        m_pclCurrentRecord != nullptr ? m_pclCurrentRecord->pclGetTabColumnMemo() : nullptr;
    for (int n = 0; pclMemos != nullptr && n < pclMemos->nGetNbElement(); ++n) {
        CNAColumn* pclMemo = (*pclMemos)[n];
        if (pclMemo != nullptr)
            pclMemo->SetNotModified();
    }
}

// Returns 0 when the command cannot be allocated or the query cannot be built. A failed execution
// takes the result of _bProcessError, which can still be 1 after a retry that ran. A successful
// insert or update takes the result of the record refresh.
int CNADataAccess::_bBuildAndExecuteQuery(CNAStatement* pclStatement, eNAQUERYTYPE eKind, NA_WRITEPARSEFLAGS nFlags)
{
    pclStatement->ResetQuery();
    CNACommand* pclCommand = pclAllocCommand(m_pclError);
    if (pclCommand == nullptr)
        return 0;
    // The reference pair bounds the command to this call: no path returns between this line and
    // the release below.
    REF_AddRef(pclCommand);
    int bResult = pclStatement->bBuildQuery(eKind, pclCommand, nFlags);
    if (bResult) {
        if (!pclStatement->bExecute(nFlags, NA_ST_PREPARE_UPDATE))
            bResult = _bProcessError(pclCommand, pclStatement, eKind, nFlags);
        else if (eKind == NA_QUERY_UPDATE || eKind == NA_QUERY_INSERT)
            bResult = _bUpdateRecordAfterInsert(pclStatement, eKind, nFlags);
    }
    REF_Release(pclCommand);
    return bResult;
}

// Called only for an update or an insert. Server-filled values are read only when the refresh of
// that kind succeeded, through the && chain; any other kind returns 1 untouched.
int CNADataAccess::_bUpdateRecordAfterInsert(CNAStatement* pclStatement, eNAQUERYTYPE eKind,
                                             NA_WRITEPARSEFLAGS nFlags)
{
    if (eKind == NA_QUERY_UPDATE)
        return pclStatement->bUpdateRecordAfterUpdate(eKind, nFlags) && pclStatement->bReadServerFilledValues(eKind);
    if (eKind == NA_QUERY_INSERT)
        return pclStatement->bUpdateRecordAfterInsert(eKind, nFlags) && pclStatement->bReadServerFilledValues(eKind);
    return 1;
}

// The error object's own type wins unless it is general or none. In that case the connection maps
// the database error code: for example, own type NA_ERR_NONE with a connection gives whatever the
// connection makes of dwGetDataBaseErrorCode. With no error object or no connection the result is
// NA_ERR_GENERAL.
eNA_ERRORTYPE CNADataAccess::eGetNAErrorType()
{
    if (m_pclError == nullptr)
        return NA_ERR_GENERAL;
    const eNA_ERRORTYPE eOwn = m_pclError->eGetErrorType();
    if (eOwn != NA_ERR_GENERAL && eOwn != NA_ERR_NONE)
        return eOwn;
    if (m_pclConnection == nullptr)
        return NA_ERR_GENERAL;
    return m_pclConnection->eGetNAErrorType(m_pclError->dwGetDataBaseErrorCode());
}

// Returns 1 only when the CREATE retry ran, and every other path returns 0. Types 3 and 8 first
// try their own error initializers and set the type only if those fail. Types 1, 2, 4 and 7 only
// set the type, and any other type leaves the error as it is.
int CNADataAccess::_bProcessError(CNACommand* pclCommand, CNAStatement* pclStatement, eNAQUERYTYPE eKind,
                                  NA_WRITEPARSEFLAGS nFlags)
{
    const int eType = eGetNAErrorType();
    switch (eType) {
    case 0: {
        // Only a CREATE with a connection can be retried.
        if (eKind != NA_QUERY_CREATE || m_pclConnection == nullptr)
            return 0;
        // A CREATE TABLE refused for its text lengths: once more with the
        // columns above the connection's maxima turned into long texts.
        const int nVarCharMax = m_pclConnection->nGetVarCharMaxLen();
        const int nNVarCharMax = m_pclConnection->nGetNVarCharMaxLen();
        // A maximum of -1 skips its text kind, so with both at -1 there is nothing to rewrite.
        if (nVarCharMax == -1 && nNVarCharMax == -1)
            return 0;
        const wchar_t* pszFormatted = pclCommand->pszGetFormatedSQL(static_cast<CNACommand::ePARAMTYPECONV>(0x7F));
        // A null formatted text is taken as an empty one.
        CTString csText(pszFormatted != nullptr ? pszFormatted : L"");
        bool bRewritten = false;
        if (nVarCharMax != -1) {
            CTString csOut;
            if (CNAStatement::bQueryCREATE_AutoCorrectVarcharMax(&csOut, csText.pszGet(),
                                                                 m_pclConnection->pszGetVarCharType(), nVarCharMax,
                                                                 m_pclConnection->pszGetCLOBType())) {
                csText.Set(csOut.pszGet());
                bRewritten = true;
            }
        }
        // This pass reads the text the first pass may already have rewritten, so both corrections
        // end up in one statement.
        if (nNVarCharMax != -1) {
            CTString csOut;
            if (CNAStatement::bQueryCREATE_AutoCorrectVarcharMax(&csOut, csText.pszGet(),
                                                                 m_pclConnection->pszGetNVarCharType(), nNVarCharMax,
                                                                 m_pclConnection->pszGetNCLOBType())) {
                csText.Set(csOut.pszGet());
                bRewritten = true;
            }
        }
        // With no rewrite the first failure stands and its error is kept.
        if (!bRewritten)
            return 0;
        CNACommand* pclRetry = pclAllocCommand(m_pclError);
        if (pclRetry == nullptr)
            return 0;
        REF_AddRef(pclRetry);
        // The kind is set even when completion failed; the && chain below then skips the
        // execution.
        int bResult = pclRetry->bComplete(csText.pszGet(), static_cast<unsigned long>(-1));
        pclRetry->SetQueryKind(NA_QUERY_CREATE);
        bResult = bResult && pclStatement->bExecuteDirectNewCommand(pclRetry, 0);
        REF_Release(pclRetry);
        if (!bResult)
            return 0;
        // The error from the first attempt is cleared only after the retry succeeded, so the
        // caller sees the write as done.
        m_pclError->Reset();
        return 1;
    }
    case 3:
        // When _bInitErrorDuplicateItemName returns 0 the error is given type 3; either way the
        // write fails.
        if (!_bInitErrorDuplicateItemName(pclStatement, eKind, nFlags))
            m_pclError->SetErrorType(static_cast<eNA_ERRORTYPE>(eType));
        return 0;
    case 8:
        // When _bInitErrorNeedItemValueItemName returns 0 the error is given type 8; the write
        // fails either way.
        if (!_bInitErrorNeedItemValueItemName(pclStatement, eKind, nFlags))
            m_pclError->SetErrorType(static_cast<eNA_ERRORTYPE>(eType));
        return 0;
    case 1:
    case 2:
    case 4:
    case 7:
        m_pclError->SetErrorType(static_cast<eNA_ERRORTYPE>(eType));
        return 0;
    default:
        return 0;
    }
}

// When m_nNotificationOptions has its bit of value 2 set, nothing at all is done. Otherwise it
// marks the held rows written, drops the run rows and brings the record saves and the complete
// table cache in line with the write. It then tells each registered statement, passing the row
// index found in the complete cache. Last, it frees a table cache that is still filling if its
// parse must run again.
void CNADataAccess::_NotifyOperation(eNAQUERYTYPE eKind, CNAStatement* pclStatement, NA_WRITEPARSEFLAGS nFlags,
                                     CNARecordValue* pclRow)
{
    if ((m_nNotificationOptions & 2) != 0)
        return;
    // The mark depends only on a table cache existing, whatever the kind of write.
    if (m_pclTableCache != nullptr)
        m_bHeldRowsWritten = 1;
    // The run's rows are no longer the server's: later reads send the text.
    _DropRunRows();
    // The table cache's rows follow the write, in the full cache or in the
    // cache of the statement that read them all and holds them still: the
    // statements sharing it leave that to this.
    int nIndex = -1;
    CNARecordValue* pclCurrent =
        m_pclCurrentRecord != nullptr ? m_pclCurrentRecord->pclGetCurrentRecordValueNoRef() : nullptr;
    CNARecordValue* pclOriginal =
        m_pclCurrentRecord != nullptr ? m_pclCurrentRecord->pclGetOriginalRecordValueNoRef() : nullptr;
    switch (eKind) {
    case NA_QUERY_INSERT:
        // An insert touches only the full cache; the record saves are left as they are.
        if (m_pclTableCache != nullptr && pclCurrent != nullptr)
            nIndex = _nAddToFullCache(pclCurrent);
        break;
    case NA_QUERY_DELETE:
        if (pclOriginal != nullptr) {
            (void)_nSetRecordDeletedInCache(m_pclRecordSaves, pclOriginal);
            if (m_pclTableCache != nullptr && m_pclTableCache->bCacheCompleted())
                nIndex = _nSetRecordDeletedInCache(m_pclTableCache->pclGetCompleteCacheNoRef(), pclOriginal);
        }
        break;
    case NA_QUERY_UPDATE:
        (void)nUpdateRecordInCache(nFlags, m_pclRecordSaves);
        _vUpdateRecordInCacheLock(nFlags);
        // Only a completed cache gives the index passed to the statements; the record saves were
        // updated first whatever its state.
        if (m_pclTableCache != nullptr && m_pclTableCache->bCacheCompleted())
            nIndex = nUpdateRecordInCache(nFlags, m_pclTableCache->pclGetCompleteCacheNoRef());
        break;
    default:
        break;
    }
    // The statements are told only when a table cache exists or the options' bit of value 1 is
    // clear.
    if (m_pclTableCache == nullptr && (m_nNotificationOptions & 1) == 0)
        return;
    // Each statement is held for its call: a statement told of the write
    // may close and leave the registry.
    unsigned dwCursor = 0;
    CNAStatement* pclEach = nullptr;
    while (m_tabStatement.bParseTable(&dwCursor, 0, &pclEach, nullptr)) {
        REF_AddRef(pclEach);
        pclEach->OnNotifyOperation(eKind, nIndex, pclStatement, nFlags, pclRow);
        REF_Release(pclEach);
    }
    // A table cache still to be filled from a parse that must now run again
    // can no longer follow its result: it goes, and the browse re-positions
    // on the server as one without it does.
    CNAStatement* pclParse =
        m_pclTableCache != nullptr && !m_pclTableCache->bCacheCompleted() ? m_pclTableCache->pclGetStatementNoRef()
                                                                           : nullptr;
    // This check runs only after every statement has been told. The cache is freed only while it
    // is incomplete and its parse statement reports NA_PNU_REEXECUTE.
    if (pclParse != nullptr && pclParse->eParseNeedUpdate() == NA_PNU_REEXECUTE)
        _FreeTableCache();
}

// Returns the added row's index in the full cache, or -1 when the clone, the full cache or the
// copy back into the record fails.
int CNADataAccess::_nAddToFullCache(const CNARecordValue* pclAdded)
{
    // A cache still to be filled reads the rest of its rows now, through
    // the record: the added row, which the host stands on, is kept aside
    // and given back, or a modify that follows would name the row read
    // before the add.
    CNARecordValue* pclKept = pclAdded->pclGetClone(CNARecordValue::COPY_ALL);
    if (pclKept == nullptr)
        return -1;
    REF_AddRef(pclKept);
    CNARecordCache* pclFull = m_pclTableCache->pclGetFullCache();
    const int bRestored = m_pclCurrentRecord->bCopyToCurrentRecord(pclKept);
    REF_Release(pclKept);
    // The row added is the current record value after the copy back, not pclAdded.
    return pclFull != nullptr && bRestored ? pclFull->nAjoute(m_pclCurrentRecord->pclGetCurrentRecordValueNoRef())
                                           : -1;
}

// Returns the row's index, or -1 for a null cache or row or a row not found. Only a row that is
// found is marked NA_RS_DELETED.
int CNADataAccess::_nSetRecordDeletedInCache(CNARecordCache* pclCache, const CNARecordValue* pclRow)
{
    if (pclCache == nullptr || pclRow == nullptr)
        return -1;
    const int n = pclCache->nGetRecordIndice(pclRow);
    if (n >= 0)
        pclCache->SetRecordState(n, NA_RS_DELETED);
    return n;
}

// The current value's state is set to 0 before it is copied over the original. Unless
// bKeepRecordSave is set, the current save is released and its number set to -1 so it cannot be
// released twice. The result is the copy's alone.
int CNADataAccess::bSetCurrentRecordRead(int bKeepRecordSave)
{
    if (m_pclCurrentRecord == nullptr)
        return 0;
    CNARecordValue* pclCurrent = m_pclCurrentRecord->pclGetCurrentRecordValueNoRef();
    if (pclCurrent != nullptr)
        pclCurrent->SetRecordState(static_cast<eNA_RECORDSTATE>(0));
    const int bResult = m_pclCurrentRecord->bCopyCurrentRecordToOriginalRecord();
    if (!bKeepRecordSave && m_nCurrentRecordSaveID != -1) {
        (void)nReleaseRecordSave(m_nCurrentRecordSaveID);
        m_nCurrentRecordSaveID = -1;
    }
    return bResult;
}

// --- Record saves.

int CNADataAccess::_nKeepRecordSave(const CNARecordValue* pclRow)
{
    // A row without its NAQF record is not saved and gives -1, as does a missing save store.
    if (m_pclRecordSaves == nullptr || pclRow == nullptr || pclRow->pclGetNAQFRecordNoRef() == nullptr)
        return -1;
    return m_pclRecordSaves->nKeepRecordSave(pclRow);
}

int CNADataAccess::nKeepCurrentRecordSave()
{
    return m_pclCurrentRecord != nullptr ? _nKeepRecordSave(m_pclCurrentRecord->pclGetCurrentRecordValueNoRef())
                                         : -1;
}

int CNADataAccess::nKeepOriginalRecordSave(CNAStatement* pclStatement)
{
    // A given statement's own original record is saved in place of the data access's.
    if (pclStatement != nullptr)
        return _nKeepRecordSave(pclStatement->pclGetStmtOriginalRecord());
    return m_pclCurrentRecord != nullptr ? _nKeepRecordSave(m_pclCurrentRecord->pclGetOriginalRecordValueNoRef())
                                         : -1;
}

void CNADataAccess::AddRefRecordSave(int nId)
{
    // Negative numbers, -1 among them, are ignored here, and nReleaseRecordSave returns 0 for
    // them.
    if (m_pclRecordSaves != nullptr && nId >= 0)
        m_pclRecordSaves->AddRefRecordSave(nId);
}

unsigned CNADataAccess::nReleaseRecordSave(int nId)
{
    return m_pclRecordSaves != nullptr && nId >= 0 ? m_pclRecordSaves->nReleaseRecordSave(nId) : 0;
}

int CNADataAccess::bCopySaveToRecord(int nId, CNARecordValue* pclRow)
{
    if (m_pclRecordSaves == nullptr || pclRow == nullptr || nId < 0)
        return 0;
    // Copies the save numbered nId into pclRow; a negative number, a null row or no store gives 0.
    return m_pclRecordSaves->bGetAt(pclRow, static_cast<unsigned>(nId));
}

int CNADataAccess::bRestoreOriginalRecordSave(int nId)
{
    // Restores into the original record value, not the current one.
    return m_pclCurrentRecord != nullptr &&
           bCopySaveToRecord(nId, m_pclCurrentRecord->pclGetOriginalRecordValueNoRef());
}

int CNADataAccess::bRecordDeleted(int nId)
{
    return m_pclRecordSaves != nullptr && nId >= 0 && m_pclRecordSaves->_bRecordDeleted(nId);
}

int CNADataAccess::_bGetItemValueInRecordSave(CAny* pclValue, int nId, INAItemDescription* piItem)
{
    // The value is read from a temporary copy, which is released right after the read.
    CNARecordValue* pclRow = _pclGetRecordSaveCopy(nId);
    if (pclRow == nullptr)
        return 0;
    const int bDone = pclRow->bGetItemValue(pclValue, piItem);
    REF_Release(pclRow);
    return bDone;
}

// Returns a row holding one reference that the caller must release, or null. A failed allocation
// sets out-of-memory when there is an error object; a failed copy releases the row before
// returning null.
CNARecordValue* CNADataAccess::_pclGetRecordSaveCopy(int nId)
{
    auto* pclRow = new (std::nothrow) CNARecordValue(m_pclError);
    if (pclRow == nullptr) {
        if (m_pclError != nullptr)
            m_pclError->SetOutOfMemory(NA_SRC_DATAACCESS, 0);
        return nullptr;
    }
    REF_AddRef(pclRow);
    if (!bCopySaveToRecord(nId, pclRow)) {
        REF_Release(pclRow);
        return nullptr;
    }
    return pclRow;
}

// Hands the cache the current and original values as an update. Returns -1 when the cache, the
// current record or its current value is missing; the original value may be passed as null.
int CNADataAccess::nUpdateRecordInCache(NA_WRITEPARSEFLAGS nFlags, CNARecordCache* pclCache)
{
    if (pclCache == nullptr || m_pclCurrentRecord == nullptr)
        return -1;
    const CNARecordValue* pclCurrent = m_pclCurrentRecord->pclGetCurrentRecordValueNoRef();
    if (pclCurrent == nullptr)
        return -1;
    return pclCache->nOnNotifyOperation(NA_QUERY_UPDATE, pclCurrent,
                                        m_pclCurrentRecord->pclGetOriginalRecordValueNoRef(), nFlags, 0);
}

int CNADataAccess::bCopyOriginalRecordToCurrentRecord()
{
    if (m_pclCurrentRecord == nullptr)
        return 0;
    CNARecordValue* pclCurrent = m_pclCurrentRecord->pclGetCurrentRecordValueNoRef();
    if (pclCurrent != nullptr)
        pclCurrent->SetRecordState(static_cast<eNA_RECORDSTATE>(0));
    // The memos are set as read before the original is copied over the current value.
    m_pclCurrentRecord->MemosAsRead();
    return m_pclCurrentRecord->bCopyOriginalRecordToCurrentRecord();
}
