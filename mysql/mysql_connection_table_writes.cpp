// The connection's question to its catalog of what the server stores in a
// table's rows by itself (mysql_table_writes.h), and its answers kept by
// table until the connection is closed. One query: the table's triggers that
// run before a write, its view definition, whether it keeps its rows'
// versions, its columns where asked, and,
// on a server that may hide triggers, whether the account holds the TRIGGER
// privilege on it, at any level the catalog lists (global, the database or
// a pattern of databases, the table). Every row names the table it speaks
// of, and counts only where that name is the table's as the server compares
// table names: the catalog's own collation takes 'T' for 't'.
#include <cwchar>
#include <new>
#include <string>

#include "common/text/xy_string_concat.h"
#include "mysql/mysql_catalog_query.h"
#include "mysql/mysql_column_defaults.h"
#include "mysql/mysql_connection.h"

namespace {

// The account as the privilege tables name their grantee: 'user'@'host'.
constexpr const wchar_t* kGrantee =
    L"CONCAT('''', SUBSTRING_INDEX(CURRENT_USER(), '@', 1), '''@''', SUBSTRING_INDEX(CURRENT_USER(), '@', -1), "
    L"'''')";

// The question's text: rows of (kind, database, table, value, extra).
void WriteQuestion(CXYStringConcat<wchar_t>* pclQuery, const wchar_t* pszSchema, const wchar_t* pszTable,
                   bool bColumns, bool bPrivileges)
{
    CXYStringConcat<wchar_t> clSchema(64), clTable(64);
    if (pszSchema != nullptr)
        AddMySQLCatalogName(&clSchema, pszSchema);
    else
        clSchema.Add(L"DATABASE()");
    AddMySQLCatalogName(&clTable, pszTable);
    const auto where = [&](const wchar_t* pszSchemaColumn, const wchar_t* pszTableColumn) {
        pclQuery->Add(L" WHERE ");
        pclQuery->Add(pszSchemaColumn);
        pclQuery->Add(L" = ");
        pclQuery->Add(clSchema.pszGet());
        pclQuery->Add(L" AND ");
        pclQuery->Add(pszTableColumn);
        pclQuery->Add(L" = ");
        pclQuery->Add(clTable.pszGet());
    };
    pclQuery->Add(L"SELECT 'T', EVENT_OBJECT_SCHEMA, EVENT_OBJECT_TABLE, EVENT_MANIPULATION, '' FROM "
                  L"information_schema.TRIGGERS");
    where(L"EVENT_OBJECT_SCHEMA", L"EVENT_OBJECT_TABLE");
    pclQuery->Add(L" AND ACTION_TIMING = 'BEFORE' UNION ALL SELECT 'V', TABLE_SCHEMA, TABLE_NAME, VIEW_DEFINITION, "
                  L"'' FROM information_schema.VIEWS");
    where(L"TABLE_SCHEMA", L"TABLE_NAME");
    pclQuery->Add(L" UNION ALL SELECT 'S', TABLE_SCHEMA, TABLE_NAME, TABLE_TYPE, '' FROM information_schema.TABLES");
    where(L"TABLE_SCHEMA", L"TABLE_NAME");
    pclQuery->Add(L" AND TABLE_TYPE = 'SYSTEM VERSIONED'");
    if (bColumns) {
        pclQuery->Add(L" UNION ALL SELECT 'C', TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME, EXTRA FROM "
                      L"information_schema.COLUMNS");
        where(L"TABLE_SCHEMA", L"TABLE_NAME");
    }
    if (!bPrivileges)
        return;
    // The privilege's rows name the table asked of: a global or a
    // database's privilege holds for it. A database's pattern is compared
    // as the server matches it, byte for byte.
    const auto privilege = [&](const wchar_t* pszFrom) {
        pclQuery->Add(L" UNION ALL SELECT 'P', ");
        pclQuery->Add(clSchema.pszGet());
        pclQuery->Add(L", ");
        pclQuery->Add(clTable.pszGet());
        pclQuery->Add(L", PRIVILEGE_TYPE, '' FROM information_schema.");
        pclQuery->Add(pszFrom);
        pclQuery->Add(L" WHERE PRIVILEGE_TYPE = 'TRIGGER' AND GRANTEE = ");
        pclQuery->Add(kGrantee);
    };
    privilege(L"USER_PRIVILEGES");
    privilege(L"SCHEMA_PRIVILEGES");
    pclQuery->Add(L" AND CAST(");
    pclQuery->Add(clSchema.pszGet());
    pclQuery->Add(L" AS BINARY) LIKE CAST(TABLE_SCHEMA AS BINARY) UNION ALL SELECT 'P', TABLE_SCHEMA, TABLE_NAME, "
                  L"PRIVILEGE_TYPE, '' FROM information_schema.TABLE_PRIVILEGES WHERE PRIVILEGE_TYPE = 'TRIGGER' AND "
                  L"GRANTEE = ");
    pclQuery->Add(kGrantee);
    pclQuery->Add(L" AND TABLE_SCHEMA = ");
    pclQuery->Add(clSchema.pszGet());
    pclQuery->Add(L" AND TABLE_NAME = ");
    pclQuery->Add(clTable.pszGet());
}

}  // namespace

bool CMySQLConnection::bServerListsShownTablesTriggers() const
{
    // Seen on MariaDB 10.11: an account with any privilege on a table reads
    // its triggers' rows (their statements NULL without the TRIGGER
    // privilege). Older MariaDB was not tried.
    const int nMajor = nGetServerMajor();
    return bServerIsMariaDB() && (nMajor > 10 || (nMajor == 10 && nGetServerMinor() >= 11));
}

bool CMySQLConnection::bGetTableWrites(const wchar_t* pszSchema, const wchar_t* pszTable, bool bColumns,
                                       stMySQLTableWrites* pWrites)
{
    if (pszTable == nullptr || !m_bOpen)
        return false;
    const auto bSameSchema = [&](const std::wstring& sSchema) {
        return pszSchema == nullptr ? sSchema.empty() : !sSchema.empty() && bSameTableName(sSchema.c_str(), pszSchema);
    };
    for (const stTABLEWRITES& stKept : m_tableWrites) {
        if ((stKept.bColumns || !bColumns) && bSameSchema(stKept.sSchema) &&
            bSameTableName(stKept.sTable.c_str(), pszTable)) {
            *pWrites = stKept.stWrites;
            return true;
        }
    }
    const bool bPrivileges = !bServerListsShownTablesTriggers();
    CXYStringConcat<wchar_t> clQuery(1024);
    WriteQuestion(&clQuery, pszSchema, pszTable, bColumns, bPrivileges);
    if (clQuery.bEchec())
        return false;
    stMySQLTableWrites stWrites;
    bool bPrivilege = false;
    CTString csKind, csSchema, csTable, csValue, csExtra;
    try {
        const bool bRead = bForEachMySQLCatalogRow(this, clQuery.pszGet(), [&](CShowResultReader& reader) {
            if (!reader.bRead(0, &csKind) || !reader.bRead(1, &csSchema) || !reader.bRead(2, &csTable) ||
                !reader.bRead(3, &csValue) || !reader.bRead(4, &csExtra))
                return false;
            if (!bSameTableName(csTable.pszGet(), pszTable) ||
                (pszSchema != nullptr && !bSameTableName(csSchema.pszGet(), pszSchema)))
                return true;
            const wchar_t* pszValue = csValue.pszGet() != nullptr ? csValue.pszGet() : L"";
            switch (csKind.nTaille() == 1 ? csKind.pszGet()[0] : L'?') {
            case L'T':
                stWrites.bBeforeInsert = stWrites.bBeforeInsert || csValue.bEstEgal(L"INSERT");
                stWrites.bBeforeUpdate = stWrites.bBeforeUpdate || csValue.bEstEgal(L"UPDATE");
                break;
            case L'S':
                stWrites.bRowVersioned = true;
                break;
            case L'V':
                stWrites.bView = true;
                stWrites.sViewDefinition = pszValue;
                break;
            case L'C': {
                stWrites.bVisible = true;
                const wchar_t* pszExtra = csExtra.pszGet() != nullptr ? csExtra.pszGet() : L"";
                stWrites.columns.push_back({pszValue, bMySQLAutoIncrement(pszExtra),
                                            bMySQLSetAtUpdate(pszExtra), bMySQLGeneratedColumn(pszExtra)});
                break;
            }
            case L'P':
                bPrivilege = true;
                break;
            default:
                break;
            }
            return true;
        });
        if (!bRead)
            return false;
        // The table a description reads is one the catalog shows; the table
        // under a view, where its columns are listed.
        if (!bColumns)
            stWrites.bVisible = true;
        stWrites.bTriggersShown = stWrites.bVisible && (!bPrivileges || bPrivilege);
        m_tableWrites.push_back({pszSchema != nullptr ? pszSchema : L"", pszTable, bColumns, stWrites});
    } catch (const std::bad_alloc&) {
        return false;
    }
    *pWrites = stWrites;
    return true;
}
