// The statement's execution: the command set, prepared and run on the
// execution statement, the first row's values read back, and the state a
// run leaves (block row limit, first-row flag, the imported description of
// a first SELECT).
#include <cstdarg>

#include "native/access/data_access.h"
#include "native/access/statement.h"
#include "native/access/statement_sites.h"
#include "native/access/statement_sql.h"
#include "native/driver/error_object.h"
#include "native/model/data_source_description.h"
#include "native/model/record.h"
#include "native/model/record_value.h"


// Closes the execution and clears the row flags. The member is set to null before the release, so
// the statement never keeps a pointer to a command whose reference it has already given up.
void CNAStatement::ResetQuery()
{
    Close();
    m_bRowAvailable = 0;
    m_bWriteOnRowAsRead = 0;
    m_bServerReturning = 0;
    CNACommand* pclCommand = m_pclCommand;
    m_pclCommand = nullptr;
    if (pclCommand != nullptr)
        REF_Release(pclCommand);
}

void CNAStatement::_SetQuery(CNACommand* pclCommand)
{
    // A null command simply empties the statement: the former command is released and none
    // replaces it.
    if (pclCommand == nullptr) {
        ResetQuery();
        return;
    }
    // The new command may be the one held: it keeps a reference through the
    // reset that lets the former one go.
    REF_AddRef(pclCommand);
    ResetQuery();
    m_pclCommand = pclCommand;
}

int CNAStatement::bPrepare(CNACommand* pclCommand, NA_WRITEPARSEFLAGS nFlags)
{
    _SetQuery(pclCommand);
    // With bit 0x2 of the flags set, the command is only held; nothing is sent to the execution
    // statement.
    if ((nFlags & 0x2) != 0)
        return 1;
    return _bPrepare(nFlags);
}

int CNAStatement::_bResetStatementSQL()
{
    _FreeRecordSaveTab();
    return m_pclStatementSQL != nullptr ? m_pclStatementSQL->bReset() : 1;
}

int CNAStatement::_bPrepare(NA_WRITEPARSEFLAGS)
{
    if (m_pclCommand == nullptr)
        return 0;
    // An existing execution statement is reset, which also frees the record save table; otherwise
    // one is allocated. Either failing leaves the statement unprepared.
    if (m_pclStatementSQL != nullptr ? !_bResetStatementSQL() : !_bAllocStatementSQL())
        return 0;
    CTStringConcatAW* pclText = m_pclCommand->pclGetFormatedSQL(CNACommand::PARAMTYPE_NONE);
    if (pclText == nullptr)
        return 0;
    return m_pclStatementSQL->bPrepareSQL(pclText);
}

int CNAStatement::_bExecutePreparedQuery(NA_WRITEPARSEFLAGS nFlags)
{
    return m_pclStatementSQL != nullptr ? m_pclStatementSQL->bExecutePreparedQuery(nFlags) : 0;
}

int CNAStatement::bExecutePreparedQuery(NA_WRITEPARSEFLAGS nFlags, int bRefreshParameters)
{
    // Parameter values are refreshed into the command before the run. A refresh that fails stops
    // the execution.
    if (bRefreshParameters && m_pclCommand != nullptr && !m_pclCommand->bUpdateParametersValues())
        return 0;
    // Without a table cache index, the prepared text must carry a known query kind.
    // bGetQueryStructure sets that kind after a prepare.
    if (m_pclTableCacheIndex == nullptr && (m_pclCommand == nullptr || m_pclCommand->eGetQueryType() == NA_QUERY_NONE)) {
        CNAError::g_RaiseSiteError(m_pclError, NAStatementSite::kPreparedWithoutKind, pclGetConnectionNoRef(),
                                   _pszLogicalName(), pszGetSearchItemName(), _pszLogicalName(),
                                   pszGetSearchItemName());
        return 0;
    }
    // Any result left open from the previous run is closed before the prepared statement runs
    // again.
    Close();
    return _bExecutePreparedQuery(nFlags);
}

int CNAStatement::bExecute(NA_WRITEPARSEFLAGS nFlags, eNA_ST_PREPARE ePrepare)
{
    return _bExecute(nFlags, ePrepare);
}

void CNAStatement::CloseForNewRows()
{
    if (m_bParseStarted)
        Close();
    // While a continuation block is being fetched, the original record is kept, because
    // _bFetchNextBloc positions the next block from it. Otherwise it is released and the rank
    // among equal rows restarts at 0.
    if (m_pclStmtOriginalRecord != nullptr && !m_bFetchingNextBlock) {
        CNARecordValue* pclOriginal = m_pclStmtOriginalRecord;
        m_pclStmtOriginalRecord = nullptr;
        REF_Release(pclOriginal);
        m_nEqualRank = 0;
    }
    // These defaults stand for a result that is not a block; bExecuteDirect sets both again from
    // the command after each run.
    m_llBlockRowLimit = -1;
    m_bBlockStartsAtFirstRow = 1;
}

int CNAStatement::_bExecute(NA_WRITEPARSEFLAGS nFlags, eNA_ST_PREPARE)
{
    CloseForNewRows();
    // An UPDATE with nothing to write leaves an empty command: nothing is
    // sent.
    if (m_pclCommand == nullptr || m_pclCommand->bIsEmpty())
        return 1;
    if (!bExecuteDirect(nFlags))
        return 0;
    // The first SELECT run through this data access, or a command with a second result, gives the
    // data access its imported description. A failure there fails the whole execution.
    if (m_pclDataAccess != nullptr && m_pclDataAccess->pclGetImportedDataSourceDescNoRef() == nullptr &&
        (m_pclCommand->eGetQueryType() == NA_QUERY_SELECT || m_pclCommand->nGetSecondResultMarker() != 0))
        return m_pclDataAccess->bInitImportedDataSourceDesc(this);
    return 1;
}

int CNAStatement::bExecuteDirectNewCommand(CNACommand* pclCommand, NA_WRITEPARSEFLAGS nFlags)
{
    _SetQuery(pclCommand);
    return bExecuteDirect(nFlags);
}

int CNAStatement::bExecuteDirect(NA_WRITEPARSEFLAGS)
{
    if (m_pclCommand == nullptr)
        return 0;
    const char* pszText = m_pclCommand->pszGetFormatedSQLA(CNACommand::PARAMTYPE_NONE);
    if (pszText == nullptr)
        return 0;
    // An empty text sends nothing to the server, yet the block state below is still set from the
    // command.
    if (*pszText != '\0') {
        if (m_pclStatementSQL != nullptr ? !_bResetStatementSQL() : !_bAllocStatementSQL())
            return 0;
        if (!m_pclStatementSQL->bExecuteDirect(pszText, 0))
            return 0;
        unsigned long nAffected = 0;
        const eNAQUERYTYPE eKind = m_pclCommand->eGetQueryType();
        // A DELETE of the row as read is checked as an UPDATE is; a DELETE
        // of every row may find none.
        const bool bChecked = (eKind == NA_QUERY_UPDATE || (eKind == NA_QUERY_DELETE && m_bWriteOnRowAsRead)) &&
                              m_pclCurrentRecord != nullptr;
        // Only a checked write that the server says touched no row is refused. If the affected
        // count cannot be read, the write stands.
        if (bChecked && m_pclStatementSQL->bGetAffected_rows(&nAffected) && nAffected == 0) {
            // The row as read is no longer there as it was (the server counts
            // the rows its condition matched): another user changed or
            // deleted it.
            CNAError::g_RaiseSiteError(m_pclError, NAStatementSite::kUpdateChangedNoRow, pclGetConnectionNoRef(),
                                       _pszLogicalName(), pszGetSearchItemName(), _pszLogicalName());
            if (m_pclError != nullptr) {
                CXYStringConcat<wchar_t> clRecord;
                m_pclCurrentRecord->CurrentRecordToString(&clRecord);
                m_pclError->AddDebugMessageNoFormat(clRecord.pszGet());
            }
            return 0;
        }
        // After an UPDATE or INSERT, the server values kept for the written row are dropped.
        if (eKind == NA_QUERY_UPDATE || eKind == NA_QUERY_INSERT)
            _DropWrittenServerValues(eKind);
    }
    const int64_t llLimit = m_pclCommand->llGetLimit();
    const int64_t llRows = m_pclStatementSQL != nullptr ? m_pclStatementSQL->llGetRowCount() : 0;
    // A limit the result fills exactly marks a block that may go on, as _bContinuesInNextBlock
    // reads it. For example, LIMIT 50 with 50 rows keeps 50, while 30 rows gives -1: the result
    // ended inside the block.
    m_llBlockRowLimit = llLimit > 0 && llLimit == llRows ? llLimit : -1;
    // An offset of 0 or less means the block holds the parse from its first row.
    m_bBlockStartsAtFirstRow = m_pclCommand->llGetOffset() < 1 ? 1 : 0;
    return 1;
}

int CNAStatement::bExecuteAndFetch(CAny* pclValues, int nCount, eNA_ST_PREPARE ePrepare)
{
    // The values are those of the result's first row: the read of the
    // values is the only fetch.
    int bDone = bExecute(0, ePrepare);
    // The run and the read share one flag, and the result is closed whether or not the read
    // succeeded.
    if (bDone)
        bDone = _vbGetQueryResult(pclValues, nCount);
    Close();
    return bDone;
}

int CNAStatement::bGetRequestedValue(CAny* pclValue)
{
    // Runs without the record cache; the value is column 0 of the first row.
    if (!bExecute(NAParseFlag::kNoRecordCache, NA_ST_PREPARE_UPDATE))
        return 0;
    return bGetResultValue(pclValue, 0);
}

int CNAStatement::bGetResultValue(CAny* pclValue, unsigned nColumn)
{
    if (!_bFetchSQL())
        return 0;
    return bGetSQLColumnValue(pclValue, nColumn);
}

int CNAStatement::_vbGetQueryResult(CAny* pclValues, int nCount)
{
    if (!_bFetchSQL())
        return 0;
    // pclValues must hold at least nCount values; column i goes into pclValues[i], and the first
    // failed read ends the loop.
    for (int i = 0; i < nCount; ++i)
        if (!bGetSQLColumnValue(&pclValues[i], static_cast<unsigned>(i)))
            return 0;
    return 1;
}

void CNAStatement::_CopyStatementSQLError()
{
    CNAError* pclSource = m_pclStatementSQL != nullptr ? m_pclStatementSQL->pclGetErrorNoRef() : nullptr;
    // The copy is skipped when both sides are the same error object, so it never copies an object
    // onto itself.
    if (m_pclError != nullptr && pclSource != nullptr && pclSource != m_pclError)
        m_pclError->Copy(pclSource);
}

namespace {

// Column n of the execution statement's current row into a value of either
// form.
template <class Value>
int bReadColumn(CNAStatementSQL* pclStatementSQL, Value* pclValue, unsigned nColumn)
{
    // A null execution statement fails the read without a call; the callers then copy the
    // statement's error, if it has one.
    return pclStatementSQL != nullptr && pclStatementSQL->bGetValue(pclValue, nColumn, 0);
}

}  // namespace

int CNAStatement::_bFetchSQL()
{
    if (m_pclStatementSQL == nullptr)
        return 0;
    const int bFetched = m_pclStatementSQL->bFetch(0);
    // Only a failed fetch is an error. Running past the last row still succeeds, and callers check
    // bNoCurrentRow for it.
    if (!bFetched)
        _CopyStatementSQLError();
    return bFetched;
}

int CNAStatement::bGetSQLColumnValue(CNAConvertVariant* pclValue, unsigned nColumn)
{
    const int bRead = bReadColumn(m_pclStatementSQL, pclValue, nColumn);
    if (!bRead)
        _CopyStatementSQLError();
    return bRead;
}

int CNAStatement::bGetSQLColumnValue(CAny* pclValue, unsigned nColumn)
{
    const int bRead = bReadColumn(m_pclStatementSQL, pclValue, nColumn);
    if (!bRead)
        _CopyStatementSQLError();
    return bRead;
}

int CNAStatement::_bGetQueryStructure(CNADataSourceDescription* pclDescription, int bAlreadyDone)
{
    // A description already filled counts as done, without reading the execution statement.
    if (bAlreadyDone)
        return 1;
    if (pclDescription == nullptr || m_pclStatementSQL == nullptr)
        return 0;
    return pclDescription->bInitDataSourceDescriptionFromStatement(m_pclStatementSQL);
}

int CNAStatement::bGetQueryStructure(CNADataSourceDescription* pclDescription)
{
    if (!_bGetQueryStructure(pclDescription, 0))
        return 0;
    // A command of unknown kind takes it from the result's shape: a description with items makes
    // it a SELECT, and one with none makes it OTHER.
    if (m_pclCommand != nullptr && m_pclCommand->eGetQueryType() == NA_QUERY_NONE)
        m_pclCommand->SetQueryKind(pclDescription->nGetNumItems() != 0 ? NA_QUERY_SELECT : NA_QUERY_OTHER);
    return 1;
}

void CNAStatement::_DumpQuery(CNACommand* pclCommand)
{
    // The command dump goes in as the first debug message, ahead of those already on the error.
    if (m_pclError != nullptr && pclCommand != nullptr)
        m_pclError->AddDebugMessageNoFormatFirst(pclCommand->pszGetCommandDump());
}
