// What the current record names while a transaction holds its writes, and
// once the transaction rolls them back. A write inside a transaction leaves
// the record naming the row as written, a row deleted (which a modify puts
// back) or a row added; the server keeps none of that once it rolls the
// write back. The data access is listed with the level that holds its
// latest write (write_span.h), and told when that level's writes are
// undone: the record then names no row until the host reads it again, so
// that the next modify, delete or read by record number 0 is refused (user
// error 101) and nothing is sent, never a write named by values the server
// undid, never a row put back that the host did not delete.
#include "native/access/data_access.h"
#include "native/access/write_span.h"
#include "native/driver/connection_description.h"
#include "native/model/record.h"
#include "native/model/record_value.h"
#include "native/model/server_values.h"

void CNADataAccess::_NoteWrite()
{
    CNAWriteSpan* pclSpan = nullptr;
    if (m_pclConnection == nullptr)
        return;
    if (!m_pclConnection->bGetWriteSpan(&pclSpan)) {
        // No list can hold it: it is taken as undone at once rather than
        // kept past a roll-back.
        if (m_pclWriteSpan != nullptr)
            m_pclWriteSpan->Remove(this);
        OnWritesUndone();
        return;
    }
    if (pclSpan != nullptr)
        (void)pclSpan->bAdd(this);
    else if (m_pclWriteSpan != nullptr)
        m_pclWriteSpan->Remove(this);
}

void CNADataAccess::OnWritesUndone()
{
    if (m_pclWriteSpan != nullptr)
        m_pclWriteSpan->Remove(this);
    // The row as added is no row of the server's any more.
    DropAddedPositionSaves();
    if (m_nCurrentRecordSaveID != -1) {
        (void)nReleaseRecordSave(m_nCurrentRecordSaveID);
        m_nCurrentRecordSaveID = -1;
    }
    if (m_pclCurrentRecord == nullptr)
        return;
    CNARecordValue* pclCurrent = m_pclCurrentRecord->pclGetCurrentRecordValueNoRef();
    if (pclCurrent != nullptr && (pclCurrent->eGetRecordState() & NA_RS_DELETED) != 0)
        pclCurrent->SetRecordState(static_cast<eNA_RECORDSTATE>(pclCurrent->eGetRecordState() & ~NA_RS_DELETED));
    // Writes and reads by record number name the row by the row as read.
    CNARecordValue* pclRead = m_pclCurrentRecord->pclGetOriginalRecordValueNoRef();
    CNAServerValues* pclValues = pclRead != nullptr ? pclRead->pclMakeServerValues() : nullptr;
    if (pclValues != nullptr)
        (void)pclValues->bMarkNamesNoRow();
}
