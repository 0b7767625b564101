// The schema lists of the SQL-functions object: tables, databases and the
// tables of each, and columns, read from the server's catalogue through
// the object's own statements.
//
// The table-type condition always stands between parentheses before the
// schema test: its parts are joined by OR, and without the parentheses the
// schema test would bind to the last part only, listing the tables of the
// other types from every schema the user can see.
#include <cwchar>

#include "common/system/x_error.h"
#include "common/text/string_array.h"
#include "common/text/string_concat_aw.h"
#include "native/access/statement_sql.h"
#include "native/driver/connection_description.h"
#include "native/driver/driver.h"
#include "native/driver/driver_entry_guard.h"
#include "native/driver/driver_sql.h"
#include "native/driver/error_object.h"
#include "native/driver/wide_text_value.h"
#include "native/model/data_source_description.h"
#include "native/model/item_description.h"

namespace {

// The three table-type flags. bGetTableList answers an empty text without querying when none of
// them is set, and _bGetDatabaseListWork then stops at the database names.
constexpr unsigned kTypeFlags = CNADriverSQL::NA_LIST_BASE_TABLES | CNADriverSQL::NA_LIST_VIEWS |
                                CNADriverSQL::NA_LIST_SYSTEM_TABLES;

// The list as the value's text; 0 with the no-memory error when the text
// could not be built or stored.
int bStoreList(CAny* pclValue, const CXYStringConcat<wchar_t>& clList, CNAError* pclError)
{
    // The text is stored only when no append to the list failed. bEchec covers every Add made on
    // the list, so one failed append anywhere turns the whole result into the no-memory error.
    if (!clList.bEchec() && NA_bSetWideText(pclValue, ZLTYPE_DSTRW, clList.pszGet(), clList.nGetLongueur()))
        return 1;
    if (pclError != nullptr)
        pclError->SetOutOfMemory(NA_SRC_DRIVERSQL, 0);
    return 0;
}

// The lines sorted without regard to case.
void SortLines(CXYStringConcat<wchar_t>* pclList)
{
    // The lines are split on CR-LF, sorted ascending without regard to case into csSorted, and the
    // list is then emptied and refilled. Text without CR-LF stays a single line.
    CTString csSorted;
    CTStringArray::g_bTrieCroissantI(&csSorted, pclList->pszGet(), L"\r\n");
    pclList->Vide();
    pclList->Add(csSorted.pszGet());
}

// " WHERE " and the condition between parentheses, " AND " after it;
// nothing for an empty condition.
void AddCondition(CTStringConcatAW* pclQuery, const wchar_t* pszCondition)
{
    // " WHERE " is always written because each caller follows the condition with its schema test.
    // For the types base table and view the query reads WHERE (TABLE_TYPE='BASE TABLE' OR
    // TABLE_TYPE='VIEW') AND TABLE_SCHEMA = …
    pclQuery->AddStrCte(L" WHERE ", -1);
    if (pszCondition != nullptr && pszCondition[0] != 0) {
        pclQuery->AddStrCte(L"(", -1);
        pclQuery->AddStrCte(pszCondition, -1);
        pclQuery->AddStrCte(L") AND ", -1);
    }
}

}  // namespace

// --- Handle forms.

int CNADriverSQL::bGetTableList(CAny* pclList, int nConnection, const wchar_t* pszFilter, unsigned nFlags)
{
    CNAEntryGuard guard(m_pclError);
    // The number is resolved to its connection by _WithConnection, and the work is done by the
    // connection form of bGetTableList.
    return _WithConnection(nConnection, 0, [&](CNAConnectionDescription* pclConnection) {
        return bGetTableList(pclList, pclConnection, pszFilter, nFlags);
    });
}

int CNADriverSQL::bGetColumnList(CAny* pclList, int nConnection, const wchar_t* pszTable, unsigned nFlags)
{
    CNAEntryGuard guard(m_pclError);
    return _WithConnection(nConnection, 0, [&](CNAConnectionDescription* pclConnection) {
        return bGetColumnList(pclList, pclConnection, pszTable, nFlags);
    });
}

int CNADriverSQL::bGetColumnTypeList(CAny* pclList, int, unsigned)
{
    CNAEntryGuard guard(m_pclError);
    // Column types are not listed: the answer is always an empty text and success, whatever the
    // connection number.
    return NA_bSetWideText(pclList, ZLTYPE_PSTRW, L"");
}

// --- Runner.

int CNADriverSQL::_bGetList(CXYStringConcat<wchar_t>* pclList, CNAConnectionDescription* pclConnection,
                            const wchar_t* pszSQL, unsigned nColumns, unsigned nFlags, const wchar_t* pszRowSeparator)
{
    CNAStatementSQL* pclStatement = nullptr;
    // The statement is executed without parameter values and with flags 0. The row flags apply
    // only to fetching and reading.
    const int bExecuted = bExecute(m_pclError, &pclStatement, pclConnection, pszSQL, nullptr, 0);
    // A failed execution returns 0. A success without a statement, meaning no result columns,
    // returns 1 and leaves the list as it was.
    if (!bExecuted || pclStatement == nullptr)
        return bExecuted;
    int bDone = 1;
    bool bFirst = true;
    CXYStringConcat<wchar_t> clRow;
    // A row that cannot be read fails the list: a part of it is no list.
    while ((bDone = pclStatement->bFetch(nFlags)) && pclStatement->bHasCurrentRow()) {
        // The columns of the row are joined by a tab. The row is then appended in full with its
        // length.
        bDone = pclStatement->bGetRow(&clRow, L"\t", static_cast<int>(nColumns), nFlags);
        if (!bDone)
            break;
        // The separator goes only between rows. For example, the names a and b with "\t" give
        // "a\tb", and with CR-LF they give "a\r\nb".
        if (!bFirst)
            pclList->Add(pszRowSeparator);
        bFirst = false;
        pclList->Add(clRow.pszGet(), clRow.nGetLongueur());
    }
    // The execution's reference to the statement is dropped on every path out of the loop, whether
    // the loop ended at the end of the data or on a failed fetch or read.
    pclStatement->nRelease();
    return bDone;
}

int CNADriverSQL::_bGetList(CAny* pclList, CNAConnectionDescription* pclConnection, const wchar_t* pszSQL,
                            unsigned nColumns, unsigned nFlags)
{
    CXYStringConcat<wchar_t> clList;
    // Rows are joined by CR-LF. A failed query or read stores nothing in pclList.
    if (!_bGetList(&clList, pclConnection, pszSQL, nColumns, nFlags, L"\r\n"))
        return 0;
    return bStoreList(pclList, clList, m_pclError);
}

// --- Tables.

void CNADriverSQL::_GetTableList_GetFilter(CXYStringConcat<wchar_t>* pclFilter, const wchar_t* pszFilter,
                                           unsigned nFlags)
{
    const struct
    {
        unsigned nFlag;
        const wchar_t* pszCondition;
    } kTypes[] = {
        {NA_LIST_BASE_TABLES, L"TABLE_TYPE='BASE TABLE'"},
        {NA_LIST_SYSTEM_TABLES, L"TABLE_TYPE='SYSTEM TABLE'"},
        {NA_LIST_VIEWS, L"TABLE_TYPE='VIEW'"},
    };
    bool bFirst = true;
    // The order of the parts follows kTypes and not the order of the flag bits. Base tables and
    // views give "TABLE_TYPE='BASE TABLE' OR TABLE_TYPE='VIEW'".
    for (const auto& type : kTypes) {
        if (!(nFlags & type.nFlag))
            continue;
        if (!bFirst)
            pclFilter->Add(L" OR ");
        bFirst = false;
        pclFilter->Add(type.pszCondition);
    }
    // The caller's filter is appended raw after a space. It therefore ends up inside the
    // parentheses that AddCondition writes, together with the type parts.
    if (pszFilter != nullptr && pszFilter[0] != 0) {
        pclFilter->Add(L" ");
        pclFilter->Add(pszFilter);
    }
}

int CNADriverSQL::bGetTableList(CAny* pclList, CNAConnectionDescription* pclConnection, const wchar_t* pszFilter,
                                unsigned nFlags)
{
    // With no type asked for, the result is an empty list and success, and no query reaches the
    // server.
    if (!(nFlags & kTypeFlags))
        return NA_bSetWideText(pclList, ZLTYPE_DSTRW, L"");
    CXYStringConcat<wchar_t> clCondition;
    _GetTableList_GetFilter(&clCondition, pszFilter, nFlags);
    const int bDone = _bGetTableList(pclList, pclConnection, clCondition.pszGet(), nFlags);
    if (!bDone || !(nFlags & NA_LIST_SORTED))
        return bDone;
    // The sort runs on the text just stored in pclList. The lines, each one starting with the
    // table name, are re-sorted without regard to case, overriding the server's ORDER BY.
    CTString csSorted;
    CTStringArray::g_bTrieCroissantI(&csSorted, NA_pszWideTextOf(pclList), L"\r\n");
    return NA_bSetWideText(pclList, ZLTYPE_DSTRW, csSorted.pszGet());
}

int CNADriverSQL::_bGetTableList(CAny* pclList, CNAConnectionDescription* pclConnection,
                                 const wchar_t* pszCondition, unsigned nFlags)
{
    CTStringConcatAW clQuery(CTStringConcatAW::kMaitreLarge);
    // Only tables of the connection's current schema (SCHEMA()) are listed. The schema and type
    // columns are read only for the detailed form.
    clQuery.AddStrCte(L"SELECT TABLE_NAME, TABLE_SCHEMA, TABLE_TYPE FROM INFORMATION_SCHEMA.TABLES", -1);
    AddCondition(&clQuery, pszCondition);
    clQuery.AddStrCte(L"TABLE_SCHEMA = SCHEMA() ORDER BY TABLE_SCHEMA, TABLE_NAME", -1);

    CNAStatementSQL* pclStatement = nullptr;
    const int bExecuted = bExecute(m_pclError, &pclStatement, pclConnection, clQuery.pszGetW(), nullptr, 0);
    // When the execution fails, the function returns before bStoreList, so pclList keeps its
    // previous value.
    if (!bExecuted)
        return 0;
    CXYStringConcat<wchar_t> clList;
    int bDone = 1;
    // A success without a statement stores an empty list and returns 1.
    if (pclStatement != nullptr) {
        const bool bDetailed = (nFlags & NA_LIST_DETAILED) != 0;
        CAny value;
        // Once a fetch or read has failed, every later read returns null without asking the
        // statement again, and the loop leaves after the current line.
        const auto read = [&](unsigned nColumn) -> const wchar_t* {
            if (!bDone || !(bDone = pclStatement->bGetValue(&value, nColumn, 0)))
                return nullptr;
            const wchar_t* psz = NA_pszWideTextOf(&value);
            return psz != nullptr ? psz : L"";
        };
        while ((bDone = pclStatement->bFetch(0)) && pclStatement->bHasCurrentRow()) {
            if (clList.nGetLongueur() > 0)
                clList.Add(L"\r\n");
            clList.Add(read(0));
            if (bDetailed) {
                clList.Add(L"\t");
                clList.Add(read(1));
                clList.Add(L"\t\t");
                const wchar_t* pszType = read(2);
                // A detailed line is name, tab, schema, two tabs, then type, with "BASE TABLE" in
                // any case shown as TABLE. For example: "orders\tshop\t\tTABLE".
                clList.Add(pszType != nullptr && CTString(pszType).bEstEgalI(L"BASE TABLE") ? L"TABLE" : pszType);
            }
            if (!bDone)
                break;
        }
        pclStatement->nRelease();
    }
    // The list is stored even when a read failed. The call still returns that failure afterwards.
    if (!bStoreList(pclList, clList, m_pclError))
        return 0;
    return bDone;
}

int CNADriverSQL::bGetColumnList(CAny* pclList, CNAConnectionDescription* pclConnection, const wchar_t* pszTable,
                                 unsigned)
{
    // Without a driver or a description of the table, the value is set to null and 0 is returned.
    CNADataSourceDescription* pclSource =
        m_pclDriver != nullptr ? m_pclDriver->_pclGetTableDesc(pszTable, pclConnection) : nullptr;
    if (pclSource == nullptr) {
        if (pclList != nullptr)
            pclList->SetNull();
        return 0;
    }
    CXYStringConcat<wchar_t> clList;
    // The names are joined by CR-LF in the description's item order. The loop stops at the first
    // null item or the first composite key.
    for (unsigned i = 0; i < pclSource->nGetNumItems(); ++i) {
        const CNAItemDescription* pclItem = pclSource->pclGetItemNoRef(i);
        // The composite keys come after the columns.
        if (pclItem == nullptr || pclItem->bIsComposedKey())
            break;
        if (i > 0)
            clList.Add(L"\r\n");
        clList.Add(pclItem->pszGetName());
    }
    // The description's reference is dropped before the names are stored. By then they have been
    // appended into clList.
    pclSource->nRelease();
    return bStoreList(pclList, clList, m_pclError);
}

// --- Databases.

int CNADriverSQL::_bGetDatabaseListQuery(CTStringConcatAW* pclQuery, CNAConnectionDescription*, unsigned)
{
    // The connection and flags are not used. SetStrCte replaces whatever the query held, and the
    // function always returns 1.
    pclQuery->SetStrCte(L"SELECT SCHEMA_NAME FROM INFORMATION_SCHEMA.SCHEMATA ORDER BY SCHEMA_NAME", -1);
    return 1;
}

int CNADriverSQL::_bGetDatabaseTableListQuery(CTStringConcatAW* pclQuery, const wchar_t* pszDatabase,
                                              CNAConnectionDescription* pclConnection, unsigned nFlags)
{
    CXYStringConcat<wchar_t> clCondition;
    _GetTableList_GetFilter(&clCondition, nullptr, nFlags);
    // SetStrCte replaces the previous database's query, so _bGetDatabaseListWork can reuse one
    // query object for every database.
    pclQuery->SetStrCte(L"SELECT TABLE_NAME FROM INFORMATION_SCHEMA.TABLES", -1);
    AddCondition(pclQuery, clCondition.pszGet());
    pclQuery->AddStrCte(L"TABLE_SCHEMA = ", -1);
    const wchar_t* pszName = pszDatabase != nullptr ? pszDatabase : L"";
    // The name reaches the escape as the bytes of the wide string, with length = characters ×
    // sizeof(wchar_t). A null name is escaped as an empty one.
    if (!pclConnection->_bEscapeString(m_pclError, pclQuery, ZLTYPE_PSTRW,
                                       reinterpret_cast<unsigned char*>(const_cast<wchar_t*>(pszName)),
                                       std::wcslen(pszName) * sizeof(wchar_t)))
        return 0;
    pclQuery->AddStrCte(L" ORDER BY TABLE_NAME", -1);
    return 1;
}

int CNADriverSQL::_bGetDatabaseList(CXYStringConcat<wchar_t>* pclList, CNAConnectionDescription* pclConnection,
                                    unsigned nFlags)
{
    const int bDone = _bGetDatabaseListWork(pclList, pclConnection, nFlags);
    // The sort runs on whatever the work built, whether it succeeded or not, and the work's result
    // is returned unchanged.
    if (nFlags & NA_LIST_SORTED)
        SortLines(pclList);
    return bDone;
}

int CNADriverSQL::_bGetDatabaseListWork(CXYStringConcat<wchar_t>* pclList, CNAConnectionDescription* pclConnection,
                                        unsigned nFlags)
{
    CTStringConcatAW clQuery(CTStringConcatAW::kMaitreLarge);
    if (!_bGetDatabaseListQuery(&clQuery, pclConnection, nFlags) ||
        !_bGetList(pclList, pclConnection, clQuery.pszGetW(), 0, nFlags, L"\t"))
        return 0;
    // With no type flag, the result is only the tab-separated database names.
    if (!(nFlags & kTypeFlags))
        return 1;

    CTStringArray tabDatabases;
    tabDatabases.Decoupe(pclList->pszGet(), L"\t");
    if (nFlags & NA_LIST_SORTED)
        tabDatabases.TrieCroisssantI();
    // The list is emptied so that it can be rebuilt as database-and-table lines from tabDatabases.
    pclList->Vide();
    CXYStringConcat<wchar_t> clTables;
    CTStringArray tabTables;
    for (int i = 0; i < tabDatabases.nGetNbElement(); ++i) {
        const wchar_t* pszDatabase = tabDatabases[i]->pszGet();
        clTables.Vide();
        // A failure on any database returns 0 at once. The lines already written for the earlier
        // databases stay in the list.
        if (!_bGetDatabaseTableListQuery(&clQuery, pszDatabase, pclConnection, nFlags) ||
            !_bGetList(&clTables, pclConnection, clQuery.pszGetW(), 0, nFlags, L"\r\n"))
            return 0;
        // Only a database without tables of the asked types is left out; a
        // table of a one-character name is a table all the same.
        if (clTables.nGetLongueur() == 0)
            continue;
        // The array is emptied before each split, so that it holds only the current database's
        // tables.
        tabTables.SupprimeTout();
        tabTables.Decoupe(clTables.pszGet(), L"\r\n");
        // Each table gives one line of the form database, tab, table. For example, shop with
        // tables a and b gives "shop\ta\r\nshop\tb".
        for (int j = 0; j < tabTables.nGetNbElement(); ++j) {
            if (pclList->nGetLongueur() > 0)
                pclList->Add(L"\r\n");
            pclList->Add(pszDatabase);
            pclList->Add(L"\t");
            pclList->Add(tabTables[j]->pszGet());
        }
    }
    return 1;
}

int CNADriverSQL::bGetDatabaseList(CXYString<wchar_t>* pclList, CNAConnectionDescription* pclConnection,
                                   unsigned nFlags)
{
    CXYStringConcat<wchar_t> clList;
    const int bDone = _bGetDatabaseList(&clList, pclConnection, nFlags);
    // The text is copied to the caller even when the listing failed, and the result of the copy is
    // not checked.
    if (pclList != nullptr)
        (void)pclList->nAffecte(clList.pszGet(), static_cast<int>(clList.nGetLongueur()));
    return bDone;
}

// --- Links: the line form (the link list itself is driver_sql_links.cpp).

const wchar_t* CNADriverSQL::s_pszRuleCode(eSQLForeignKeysRules eRule)
{
    // CASCADE maps to "2022", SET NULL and SET DEFAULT share "2023", and NO ACTION maps to "2020".
    // RESTRICT, unknown and every other value fall to "2021".
    switch (eRule) {
    case NA_FK_CASCADE: return L"2022";
    case NA_FK_SET_NULL:
    case NA_FK_SET_DEFAULT: return L"2023";
    case NA_FK_NO_ACTION: return L"2020";
    default: return L"2021";
    }
}

int CNADriverSQL::_bTextToeSQLForeignKeysRules(const wchar_t* pszText, eSQLForeignKeysRules* peRule)
{
    const struct
    {
        const wchar_t* pszText;
        eSQLForeignKeysRules eRule;
    } kRules[] = {
        {L"CASCADE", NA_FK_CASCADE},     {L"RESTRICT", NA_FK_RESTRICT},       {L"SET NULL", NA_FK_SET_NULL},
        {L"NO ACTION", NA_FK_NO_ACTION}, {L"SET DEFAULT", NA_FK_SET_DEFAULT},
    };
    CTString csText;
    csText.Set(pszText);
    // The text is upper-cased first, so "set null" and "Set Null" both match. A null or unmatched
    // text leaves NA_FK_UNKNOWN.
    csText.Majuscule();
    eSQLForeignKeysRules eRule = NA_FK_UNKNOWN;
    for (const auto& rule : kRules) {
        if (csText.bEstEgal(rule.pszText))
            eRule = rule.eRule;
    }
    if (peRule != nullptr)
        *peRule = eRule;
    // The answer is 1 for every input, so an unknown rule is reported only through NA_FK_UNKNOWN.
    return 1;
}

int CNADriverSQL::s_bConcatConstraint(CXYStringConcat<wchar_t>* pclList, unsigned nFlags, const wchar_t* pszOwner1,
                                      const wchar_t* pszTable1, const wchar_t* pszColumns1, const wchar_t* pszOwner2,
                                      const wchar_t* pszTable2, const wchar_t* pszColumns2,
                                      eSQLForeignKeysRules eRule1, eSQLForeignKeysRules eRule2)
{
    // A table is written as owner.table when an owner is given, and as the bare table otherwise.
    const auto addTable = [pclList](const wchar_t* pszOwner, const wchar_t* pszTable) {
        if (pszOwner != nullptr && pszOwner[0] != 0) {
            pclList->Add(pszOwner);
            pclList->Add(L".");
        }
        pclList->Add(pszTable);
    };
    if (pclList->nGetLongueur() > 0)
        pclList->Add(L"\r\n");
    // A line reads name, table 1, columns 1, "0,N", table 2, columns 2, "0,1", separated by tabs.
    // For db.a(id) and b(aid) it gives "db.a_b\tdb.a\tid\t0,N\tb\taid\t0,1".
    addTable(pszOwner1, pszTable1);
    pclList->Add(L"_");
    addTable(pszOwner2, pszTable2);
    pclList->Add(L"\t");
    addTable(pszOwner1, pszTable1);
    pclList->Add(L"\t");
    pclList->Add(pszColumns1);
    pclList->Add(L"\t0,N\t");
    addTable(pszOwner2, pszTable2);
    pclList->Add(L"\t");
    pclList->Add(pszColumns2);
    pclList->Add(L"\t0,1");
    // The detailed form adds the codes of the two rules, from s_pszRuleCode, in the order eRule1
    // and then eRule2.
    if (nFlags & NA_LIST_DETAILED) {
        pclList->Add(L"\t");
        pclList->Add(s_pszRuleCode(eRule1));
        pclList->Add(L"\t");
        pclList->Add(s_pszRuleCode(eRule2));
    }
    // bEchec reports a failed append anywhere in the list, including on earlier lines.
    return pclList->bEchec() ? 0 : 1;
}
