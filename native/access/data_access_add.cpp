// Adding the current record: its values checked, the INSERT of the default
// statement, then the record marked read and kept as the current record
// save, so that a modification or a delete of record number 0 finds the row
// as it was added (with what the server stored, where it returned the row)
// even when the current row changes meanwhile.
#include "native/access/data_access.h"
#include "native/access/statement.h"
#include "native/model/column.h"
#include "native/model/record.h"
#include "native/model/record_cache_position.h"
#include "native/model/record_value.h"

namespace {

// The record written stays the record read: no record save.
constexpr NA_WRITEPARSEFLAGS kWriteKeepsRead = 0x40;
constexpr eNA_LOCKTYPE kStatementStartLock = static_cast<eNA_LOCKTYPE>(1);

}  // namespace

int CNADataAccess::_bCheckAndCorrectQFRecordValues(int bChangedOnly)
{
    if (m_pclCurrentRecord == nullptr)
        return 0;
    for (int i = 0; i < m_pclCurrentRecord->nGetNbColumn(); ++i) {
        CNAColumn* pclColumn = m_pclCurrentRecord->pclGetColumnNoRef(i);
        if (pclColumn == nullptr || pclColumn->bIsComposedKey())
            continue;
        // A modify leaves an item the host did not change as it was read:
        // made NULL here, a zero date would be written back as NULL.
        const bool bSent = !bChangedOnly || pclColumn->bValueModified();
        // Nor is any text sent otherwise than the host wrote it.
        if (!pclColumn->bTextReachesServer(bSent ? 1 : 0))
            return 0;
        if (!bSent)
            continue;
        if (!pclColumn->bCheckAndCorrectQFRecordValues(0))
            return 0;
    }
    return 1;
}

int CNADataAccess::bHAjoute(NA_WRITEPARSEFLAGS nFlags, eNA_LOCKTYPE eLock)
{
    if (!_bCheckAndCorrectQFRecordValues() || !_bHAjoute(nFlags, eLock))
        return 0;
    // The record is now the row added, not the row deleted before: a modify
    // that finds no row must not put that one back (an INSERT of another
    // row beside the added one).
    CNARecordValue* pclCurrent = m_pclCurrentRecord->pclGetCurrentRecordValueNoRef();
    if (pclCurrent != nullptr && (pclCurrent->eGetRecordState() & NA_RS_DELETED) != 0)
        pclCurrent->SetRecordState(static_cast<eNA_RECORDSTATE>(pclCurrent->eGetRecordState() & ~NA_RS_DELETED));
    if ((nFlags & kWriteKeepsRead) != 0)
        return bSetCurrentRecordRead(0);
    if (!m_pclCurrentRecord->bOriginalSet() && !bSetCurrentRecordRead(0))
        return 0;
    if (m_nCurrentRecordSaveID != -1)
        (void)nReleaseRecordSave(m_nCurrentRecordSaveID);
    m_nCurrentRecordSaveID = _nKeepAddedRecordSave();
    AddRefRecordSave(m_nCurrentRecordSaveID);
    return 1;
}

int CNADataAccess::_nKeepAddedRecordSave()
{
    // The added row is a row of its own, whatever its buffer: kept without
    // its identity, which by values would be that of the row read before it
    // when the host added it unchanged, and would find that row's save (its
    // values kept from the server naming the row read, not the one added).
    const CNARecordValue* pclCurrent =
        m_pclCurrentRecord != nullptr ? m_pclCurrentRecord->pclGetCurrentRecordValueNoRef() : nullptr;
    // No saved row has its identity: it is kept as it is.
    if (pclCurrent == nullptr || m_pclRecordSaves == nullptr || m_pclRecordSaves->nGetRecordIndice(pclCurrent) < 0)
        return nKeepCurrentRecordSave();
    CNARecordValue* pclAdded = pclCurrent != nullptr
                                   ? pclCurrent->pclGetClone(static_cast<CNARecordValue::eCOPYFLAGS>(
                                         CNARecordValue::COPY_RECORD | CNARecordValue::COPY_MEMO))
                                   : nullptr;
    if (pclAdded == nullptr)
        return -1;
    REF_AddRef(pclAdded);
    const int nId = _nKeepRecordSave(pclAdded);
    REF_Release(pclAdded);
    return nId;
}

int CNADataAccess::_bHAjoute(NA_WRITEPARSEFLAGS nFlags, eNA_LOCKTYPE eLock)
{
    if (m_pclCurrentRecord == nullptr)
        return 0;
    // A memo never read from the database is read now, so that the INSERT
    // writes its value; one that cannot be read is written NULL.
    const CNARecord::CColumnArray* pclMemos = m_pclCurrentRecord->pclGetTabColumnMemo();
    for (int n = 0; n < pclMemos->nGetNbElement(); ++n) {
        CNAColumn* pclMemo = (*pclMemos)[n];
        if (pclMemo == nullptr || !pclMemo->bValueIsUnreadYet())
            continue;
        CAny clValue;
        if (!bGetBLOB(static_cast<unsigned>(n), &clValue))
            (void)pclMemo->bSetValueNULL();
    }
    CNAStatement* pclStatement = _pclGetQueryStatement();
    if (pclStatement == nullptr)
        return 0;
    const int bLockSet = pclStatement->bSetLockType(eLock);
    int bResult = _bOperation(pclStatement, NA_QUERY_INSERT, nFlags, nullptr);
    bResult = bResult && bLockSet && bLockRecord(eLock);
    if (pclStatement->eGetLockType() == kStatementStartLock)
        (void)pclStatement->ResetStatement();
    REF_Release(pclStatement);
    return bResult;
}
