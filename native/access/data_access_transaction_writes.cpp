// What the current record names while a transaction holds writes, and once
// the transaction rolls them back. A write inside a transaction leaves the
// record naming the row as written, a row deleted (which a modify puts
// back) or a row added; a record that reads such a row after it names it
// too. The server keeps none of that once it rolls the write back. The
// data access that wrote is listed with the level that holds its latest
// write, with what the write left (write_span.h); when that level's writes
// are undone every data access of the connection weighs them: the writer's
// record, and any record whose row as read may hold what they gave
// (written_rows.h), then names no row until the host reads it again, so
// that the next modify, delete or read by record number 0 is refused (user
// error 101) and nothing is sent, never a write named by values the server
// undid, never a row put back that the host did not delete.
#include "native/access/data_access.h"
#include "native/access/write_span.h"
#include "native/access/written_rows.h"
#include "native/driver/connection_description.h"
#include "native/model/record.h"
#include "native/model/record_value.h"
#include "native/model/server_values.h"
#include "native/sql/sql_parser_info.h"

namespace {

// The row as read names no row until it is read again, for that cause.
void MarkNamesNoRow(CNARecord* pclRecord, eNA_NOROWCAUSE eCause)
{
    CNARecordValue* pclRead = pclRecord != nullptr ? pclRecord->pclGetOriginalRecordValueNoRef() : nullptr;
    CNAServerValues* pclValues = pclRead != nullptr ? pclRead->pclMakeServerValues() : nullptr;
    if (pclValues != nullptr)
        (void)pclValues->bMarkNamesNoRow(eCause);
}

}  // namespace

std::wstring CNADataAccess::_sTableOfRows() const
{
    if (!m_bQuery) {
        const wchar_t* pszName = pszGetFormattedDBTableName();
        return pszName != nullptr ? pszName : L"";
    }
    // A query's rows are its table's rows only where each is one row of its
    // one table, read as the driver rewrote it.
    const CSQLParserInfo* pclQuery = m_pclSourceQuery;
    if (pclQuery == nullptr || bRequeteSansCorrection() || pclQuery->nGetFichierFromNbr() != 1 ||
        pclQuery->pszWhyNoSourceRow() != nullptr)
        return L"";
    CTString csSource;
    if (!_GetDBSourceName(&csSource))
        return L"";
    return csSource.pszGet() != nullptr ? csSource.pszGet() : L"";
}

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
        OnWritesUndone(NA_NOROW_WRITE_UNFOLLOWED);
        return;
    }
    if (pclSpan == nullptr) {
        if (m_pclWriteSpan != nullptr)
            m_pclWriteSpan->Remove(this);
        return;
    }
    // What the write left: the row as the record holds it now (a delete
    // leaves none), told by its values where the record names it.
    stNAWrittenRow written;
    written.nClock = m_pclConnection->nNextWriteClock();
    try {
        written.sTable = _sTableOfRows();
        const CNARecordValue* pclCurrent =
            m_pclCurrentRecord != nullptr ? m_pclCurrentRecord->pclGetCurrentRecordValueNoRef() : nullptr;
        const CNAServerValues* pclValues = pclCurrent != nullptr ? pclCurrent->pclGetServerValuesNoRef() : nullptr;
        if (pclCurrent == nullptr) {
            written.eRow = stNAWrittenRow::eLeft::Unknown;
        } else if ((pclCurrent->eGetRecordState() & NA_RS_DELETED) != 0) {
            written.eRow = stNAWrittenRow::eLeft::Nothing;
        } else if ((pclValues != nullptr && pclValues->bNamesNoRow()) ||
                   !written.row.bRead(m_pclCurrentRecord, pclCurrent, m_bQuery != 0)) {
            written.eRow = stNAWrittenRow::eLeft::Unknown;
        } else {
            written.eRow = stNAWrittenRow::eLeft::Row;
        }
    } catch (const std::bad_alloc&) {
        written.sTable.clear();
        written.eRow = stNAWrittenRow::eLeft::Unknown;
    }
    (void)pclSpan->bAdd(this, std::move(written));
}

void CNADataAccess::OnWritesUndone(eNA_NOROWCAUSE eCause)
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
    MarkNamesNoRow(m_pclCurrentRecord, eCause);
}

void CNADataAccess::_WeighUndoneWrites(const stNAUndoneWrites& undone, bool bListed)
{
    const bool bRead = m_pclCurrentRecord != nullptr && m_pclCurrentRecord->bOriginalSet() != 0;
    const uint64_t nReadClock = bRead ? m_pclCurrentRecord->nGetReadClock() : 0;
    const bool bReadSince = bRead && undone.nFirstClock != 0 && nReadClock >= undone.nFirstClock;
    if (bListed) {
        OnWritesUndone(NA_NOROW_WRITE_UNDONE);
    } else if (bReadSince) {
        std::wstring sTable;
        try {
            sTable = _sTableOfRows();
        } catch (const std::bad_alloc&) {
            sTable.clear();
        }
        if (undone.bMayHoldUndone(sTable, nReadClock, m_pclCurrentRecord,
                                  m_pclCurrentRecord->pclGetOriginalRecordValueNoRef(), m_bQuery != 0))
            MarkNamesNoRow(m_pclCurrentRecord, NA_NOROW_READ_UNDONE);
    }
    // The rows its browses hold were read no earlier than its record: held
    // since the first undone write, or written by it, they may hold what
    // was undone, and are read again from the server. Not now: the undo may
    // be found inside one of its own statements (a deadlock, a lost
    // session); before the host's next operation on it.
    if (bListed || bReadSince)
        m_bBrowsesUndone = 1;
}

void CNADataAccess::_ReadAgainAfterUndo()
{
    m_bBrowsesUndone = 0;
    _FreeTableCache();
    SetTransactionTermined();
}
