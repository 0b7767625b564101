// The rows of the run of a held text whose sending is not repeatable (a
// user variable assigned, RAND()): kept from the run's first reading, so
// that a filter set later, and each read from an end under it, takes them
// from memory as the server first sent them. Sending the text again would
// assign the variable again, draw other numbers: other rows than the run's.
#include "native/access/data_access.h"
#include "native/access/statement.h"
#include "native/model/record_cache.h"
#include "native/sql/sql_parser_info.h"

void CNADataAccess::_KeepRunRows(CNAStatement* pclStatement)
{
    // Only the run's own rows, as the server sent them: none judged by a
    // filter, none written since.
    if (m_pclRunRows != nullptr || pclStatement == nullptr || !m_bQuery || m_pclSourceQuery == nullptr ||
        bRequeteSansCorrection() || !bQueryResultsetLimited() || m_pclSourceQuery->bSendingRepeats() ||
        pclStatement->bExistFilter() || m_bHeldRowsWritten)
        return;
    CNARecordCache* pclRows = pclStatement->pclGetRecordCacheNoRef();
    if (pclRows == nullptr || !pclRows->bFetchComplete())
        return;
    REF_AddRef(pclRows);
    m_pclRunRows = pclRows;
    m_pclRunRecord = m_pclCurrentRecord;
}

void CNADataAccess::_DropRunRows()
{
    CNARecordCache* pclRows = m_pclRunRows;
    m_pclRunRows = nullptr;
    m_pclRunRecord = nullptr;
    if (pclRows != nullptr)
        REF_Release(pclRows);
}

CNARecordCache* CNADataAccess::_pclRunRows() const
{
    // Read with another record (the result described anew), they would not
    // fit its buffer.
    return m_pclRunRows != nullptr && m_pclRunRecord == m_pclCurrentRecord && !m_bHeldRowsWritten ? m_pclRunRows
                                                                                                   : nullptr;
}
