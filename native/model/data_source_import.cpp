// A data-source description filled from the database (the schema queries
// of the database's own subclass) or from an executed statement's result
// columns.
#include "common/system/x_error.h"
#include "common/text/xy_string_concat.h"
#include "native/access/statement_sql.h"
#include "native/driver/driver.h"
#include "native/driver/driver_sql.h"
#include "native/driver/error_object.h"
#include "native/driver/error_sites.h"
#include "native/model/column_sql.h"
#include "native/model/data_source_description.h"

// Writes nothing into the buffer and returns 0, so in this class _bRunSchemaQuery stops before any
// statement runs and _bImportItems fails.
int CNADataSourceDescription::_bGetQueryShowColumns(CXYStringConcat<wchar_t>*)
{
    return 0;
}

// Reads nothing from the result and returns 0, so even a columns query that executed counts as
// failed.
int CNADataSourceDescription::_bInitItemFromQueryShowColumns(CNAStatementSQL*)
{
    return 0;
}

int CNADataSourceDescription::_bGetQueryShowIndex(CXYStringConcat<wchar_t>*)
{
    return 0;
}

int CNADataSourceDescription::_bInitKeysFromQueryShowIndex(CNAStatementSQL*)
{
    return 0;
}

// The given name becomes both the description's name and the table name used with the database.
// The kind is set before the import, so it holds even when the import fails. nContext is only
// passed down, and the import steps shown ignore it.
int CNADataSourceDescription::bInitDataSourceDescriptionFromDB(const wchar_t* pszName, int nContext)
{
    m_csName.Set(pszName);
    m_csDBTableName.Set(pszName);
    m_eKind = KIND_FROM_DATABASE;
    return _bGetDataSourceInfo(nContext);
}

int CNADataSourceDescription::_bGetDataSourceInfo(int nContext)
{
    // The && short-circuits: if the columns import fails, the index query never runs and bDone is
    // 0.
    const int bDone = _bImportItems(nContext) && _bImportIndex(nContext);
    // Without it no item would have an offset.
    UpdateRecordSize();
    return bDone;
}

// Builds a query with the first member, runs it on the description's connection through the
// driver's SQL layer, then hands the result statement to the second member. Returns 0 when the
// builder fails, when there is no driver or SQL driver (reported as out of memory if an error
// object is set), when execution fails, or when the reader fails.
int CNADataSourceDescription::_bRunSchemaQuery(int (CNADataSourceDescription::*pfnQuery)(CXYStringConcat<wchar_t>*),
                                               int (CNADataSourceDescription::*pfnRead)(CNAStatementSQL*))
{
    CXYStringConcat<wchar_t> clQuery(1024);
    if (!(this->*pfnQuery)(&clQuery))
        return 0;
    CNADriver* pclDriver = CNADriver::s_pclDriver;
    CNADriverSQL* pclDriverSQL = pclDriver != nullptr ? pclDriver->pclGetDriverSQL() : nullptr;
    if (pclDriverSQL == nullptr) {
        if (m_pclError != nullptr)
            m_pclError->SetOutOfMemory(NA_SRC_DATASOURCE, 0);
        return 0;
    }
    CNAStatementSQL* pclResult = nullptr;
    int bDone = pclDriverSQL->bExecute(m_pclError, &pclResult, m_pclConnection, clQuery.pszGet(), nullptr, 0);
    // An execute that succeeds but yields no result statement leaves bDone at 1, so the reader is
    // skipped and the run counts as a success.
    if (bDone && pclResult != nullptr)
        bDone = (this->*pfnRead)(pclResult);
    // Released on every path after execution, whether or not the reader succeeded.
    if (pclResult != nullptr)
        pclResult->nRelease();
    return bDone;
}

int CNADataSourceDescription::_bImportItems(int)
{
    if (!_bRunSchemaQuery(&CNADataSourceDescription::_bGetQueryShowColumns,
                          &CNADataSourceDescription::_bInitItemFromQueryShowColumns))
        return 0;
    // An empty column list is a failure even though the query ran. The site error names the
    // description, and the index import does not run.
    if (nGetNumItems() == 0) {
        CNAError::g_RaiseSiteError(m_pclError, NASite::kNoItemFromDatabase, m_pclConnection, m_csName.pszGet(),
                                   nullptr, m_csName.pszGet());
        return 0;
    }
    return 1;
}

int CNADataSourceDescription::_bImportIndex(int)
{
    return _bRunSchemaQuery(&CNADataSourceDescription::_bGetQueryShowIndex,
                            &CNADataSourceDescription::_bInitKeysFromQueryShowIndex);
}

// A null statement returns 0 without changing the kind. A name already set is kept. Otherwise the
// statement's ID becomes both names: statement 42 gives "42".
int CNADataSourceDescription::bInitDataSourceDescriptionFromStatement(CNAStatementSQL* pclStatement)
{
    if (pclStatement == nullptr)
        return 0;
    m_eKind = KIND_FROM_QUERY;
    if (m_csName.nTaille() == 0) {
        // The statement's number: unique among the statements alive.
        m_csName.printf(L"%u", pclStatement->nGetStatementID());
        m_csDBTableName = m_csName;
    }
    // The record size is updated even when the item import stopped partway, so items added before
    // the failure still get offsets.
    const int bDone = _bInitItems(pclStatement);
    UpdateRecordSize();
    return bDone;
}

// Adds one item per result column, in column order, with the column's position as its physical
// index. Any failure (column count, a missing column, allocation, the add) returns 0 at once and
// leaves the items already added in place.
int CNADataSourceDescription::_bInitItems(CNAStatementSQL* pclStatement)
{
    int nColumns = 0;
    if (!pclStatement->bGetColumnNbr(&nColumns, 0))
        return 0;
    CNADriver* pclDriver = CNADriver::s_pclDriver;
    int nKeyColumns = 0;
    for (int i = 0; i < nColumns; ++i) {
        const CNAColumnSQL* pclColumn = pclStatement->pclGetNAColumnSQL(i);
        if (pclColumn == nullptr)
            return 0;
        CNAItemDescription* pclItem = pclDriver != nullptr ? pclDriver->pclAllocItemDescription() : nullptr;
        if (pclItem == nullptr) {
            if (m_pclError != nullptr)
                m_pclError->SetOutOfMemory(NA_SRC_DATASOURCE, 0);
            return 0;
        }
        // A column with no table name falls back to the description's name. A column with no name
        // in its table uses its result name.
        const wchar_t* pszSource =
            pclColumn->m_csTableName.nTaille() > 0 ? pclColumn->m_csTableName.pszGet() : m_csName.pszGet();
        const wchar_t* pszNameInSource =
            pclColumn->m_csNameInTable.nTaille() > 0 ? pclColumn->m_csNameInTable.pszGet() : pclColumn->m_csName.pszGet();
        // Key columns get consecutive key indexes in column order, starting at 0. For example, if
        // only columns 0 and 3 have key flags, they get 0 and 1 and the others get -1.
        const int nKeyIndice = pclColumn->m_wKeyFlags != 0 ? nKeyColumns++ : -1;
        pclItem->bInit(pclColumn->m_csName.pszGet(), pszSource, pszNameInSource, 1, pclColumn->m_nSize,
                       pclColumn->m_eItemType, static_cast<unsigned>(i), nKeyIndice, pclColumn->m_wKeyFlags,
                       pclColumn->m_nIntegerDigits, static_cast<int>(pclColumn->m_nDecimals));
        pclItem->SetDBType(pclColumn->m_csDBType.pszGet(), pclColumn->m_nDBTypeCode);
        // A result's column that never holds NULL is a column of the
        // database that takes none: the server's IS NULL finds its zero
        // dates, as on the table.
        if (pclColumn->m_bNotNull)
            pclItem->SetNullable(0);
        // The reference taken here is dropped right after _AddItem, whether or not the add
        // succeeded, so the pair leaves no lasting count.
        pclItem->AddRef();
        const int bAdded = _AddItem(pclItem);
        pclItem->nRelease();
        if (!bAdded)
            return 0;
    }
    return 1;
}
