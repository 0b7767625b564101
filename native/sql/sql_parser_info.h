#pragma once

// The driver's copy of a query that the host's SQL module parsed: the
// parse's FROM tables, output items, GROUP BY and ORDER BY elements, UPDATE
// assignments and INSERT columns are taken once into arrays of its own, the
// item to browse the result by is chosen, and the questions of the data
// access, the statement, the command and the conditions are answered from
// them: which tables and columns, whether a column is unique, memo, grouped
// or ordered, a table's physical name, whether the query may be written
// back, whether it already limits its row count.
//
// Holds the parse and its WHERE and HAVING trees, every listed FROM table,
// output item and ORDER BY element (CVXUnknown counts), its GROUP BY copies,
// the host's bind variables (external reference), the error object and the
// attached record. The best parse item and the keys point into the output
// items without references of their own.
//
// Host calls that may throw (item descriptions, physical names, the alias
// look-up) are caught: the question then answers null or false. The
// physical-name buffer is one for the process, valid until the next call;
// every caller runs under the driver-wide lock.
//
// Counted through CInterf, plainly, under the driver-wide lock.
#include <cstdint>
#include <string>
#include <vector>

#include "common/text/ct_string.h"
#include "common/text/ref_array.h"
#include "common/text/tableau.h"
#include "native/driver/na_forward.h"
#include "native/model/host_info_rubrique.h"
#include "native/model/interf.h"
#include "native/sql/host_expression.h"
#include "native/sql/host_info_affectation.h"
#include "native/sql/host_info_from.h"
#include "native/sql/host_info_groupe.h"
#include "native/sql/host_info_insertion.h"
#include "native/sql/host_info_order_by.h"
#include "native/sql/host_sql_parser_information.h"
#include "native/sql/host_sql_types.h"
#include "native/sql/info_groupe.h"

class CNARecord;

class CSQLParserInfo : public CInterf
{
public:
    // Capacity of the process-wide physical-name buffer, terminator included.
    static constexpr unsigned PHYSICAL_NAME_CAPACITY = 261;

    // Empty arrays, then Set. One reference on the error object.
    CSQLParserInfo(CNAError* pclError, ISQLParserInformation* piParse, INAQueryParametersValue* piValues,
                   int bWithoutClauses);
    // Slots 0-1: every array element, the parse and its two trees, the bind
    // variables, the record and the error object released.
    ~CSQLParserInfo() override;

    // Takes the parse's lists again (previous ones released). With
    // bWithoutClauses set, GROUP BY, ORDER BY and the HAVING tree are left
    // out.
    void Set(ISQLParserInformation* piParse, INAQueryParametersValue* piValues, int bWithoutClauses);
    // The record whose columns the query reads (former released, new one
    // referenced).
    void SetRecord(CNARecord* pclRecord);

    // --- Enumerations: a non-zero argument restarts at the first element;
    // null after the last. No reference for the caller.
    IInfoFrom* piEnumFichierFrom(int bRestart);
    IInfoRubrique* piEnumRubriqueOUT(int bRestart);
    IInfoGroupe* piEnumRubriqueClauseGroupe(int bRestart);
    IInfoOrderBy* piEnumRubriqueClauseOrder(int bRestart);
    IInfoAffectation* piEnumRubriqueUpdate(int bRestart);
    IInfoInsertion* piEnumRubriqueInsert(int bRestart);
    int nGetFichierFromNbr() const { return m_tabFrom.nGetNbElement(); }
    int nGetRubriqueOUTNbr() const { return m_tabRubriques.nGetNbElement(); }
    int nGetRubriqueClauseGroupeNbr() const { return m_tabGroupe.nGetNbElement(); }
    int nGetRubriqueClauseOrderNbr() const { return m_tabOrderBy.nGetNbElement(); }
    // Null outside the lists.
    IInfoFrom* piGetFichierFrom(int n) const;
    IInfoRubrique* piGetRubriqueOUT(int n) const;
    IInfoOrderBy* piGetRubriqueClauseOrder(int n) const;

    // --- The query.
    ISQLParserInformation* piGetSQLParserInformationNoRef() const { return m_piParse; }
    // The query text; null without a parse. A final ';' (with the blanks
    // and comments behind it) is left out: it ends the one statement, and
    // what the driver writes goes before it.
    const wchar_t* pszGetRequete() const;
    // The host's kind of the query; 0 without a parse.
    eTYPEREQUETE eGetTypeRequete() const { return static_cast<eTYPEREQUETE>(m_eTypeRequete); }
    IExpOpExpression* piGetWhereExpressionNoRef() const { return m_piWhere; }
    IExpOpExpression* piGetHavingExpressionNoRef() const { return m_piFurther; }
    // The clauses' positions as the parse gives them: starts 0 and ends -1
    // when absent or without a parse.
    long nGetWhereStart() const;
    long nGetWhereEnd() const;
    long nGetOrderByStart() const;
    long nGetHavingStart() const;
    long nGetHavingEnd() const;
    long nGetGroupByEnd() const;
    long nGetQueryEnd() const;
    // The host-parsed clause list; null without one.
    CTabValParser* pclGetClauseList() const;

    IInfoRubrique* piGetBestParseItem() const { return m_piBestParseItem; }
    IInfoRubrique* piGetOrderByItem() const { return m_piOrderByItem; }
    IInfoRubrique* piGetBestKey() const { return m_piBestKey; }
    IInfoRubrique* piGetUniqueKey() const { return m_piUniqueKey; }
    IInfoRubrique* piGetKey() const { return m_piKey; }
    // Their names; null without one (the ORDER BY item: without ORDER BY).
    const wchar_t* pszGetBestParseItem() const;
    const wchar_t* pszGetOrderByItem() const;

    // How the session the query runs on reads its text (NASqlMode: its
    // sql_mode's NO_BACKSLASH_ESCAPES and ANSI_QUOTES), as the connection
    // said when the query was set; 0, the server's default, until then.
    // Every reading of the text below follows it (what was found by another
    // is found again).
    void SetSqlMode(unsigned nSqlMode);
    unsigned nGetSqlMode() const { return m_nSqlMode; }
    // Whether the query text already limits its row count (a LIMIT clause
    // or SELECT TOP), or is held whole as such a text is (a text the driver
    // writes nothing into, _nFindTail), asked once of the command's text
    // test and kept: a later call answers the same whatever the connection.
    int bQueryResultsetLimited(CNAConnectionDescription* pclConnection);
    // Whether the driver may write into the text at all: a plain SELECT
    // whose every part it has read (_nFindTail), with its own LIMIT or not.
    // Found with bQueryResultsetLimited.
    int bTextWrittenInto(CNAConnectionDescription* pclConnection);
    // Whether an output item is a column the module does not describe (of
    // a table it does not know: a WITH's own name, a derived table): its
    // type is the result's alone, and such a SELECT is held whole, as one
    // limited (bQueryResultsetLimited). Found once and kept.
    int bUndescribedItem() const;
    // Whether the query groups its rows: a GROUP BY, or an aggregate
    // anywhere in an output item (SUM(w), 100 - MAX(w), GROUP_CONCAT(s)).
    // Found once and kept.
    int bGroupsRows() const;
    // Whether a condition of the driver's on the column (a search's, a
    // filter's, a block's) is the HAVING's: on a query that groups its rows,
    // any but a column the rows are grouped by, whose value is the same in
    // every row of a group (sql_parser_info_groups.cpp).
    int bConditionOnGroups(const CNAColumn* pclColumn) const;
    // Whether, on a query that groups its rows, the HAVING would read a name
    // the driver writes there without its table otherwise than the select
    // list does: a name outside an aggregate in a computed item, or a
    // column's, that is the alias of another output item (and no column
    // the rows are grouped by). Such a text is held whole, its conditions
    // judged in memory. Found once and kept.
    int bHavingMisreadsItems() const;
    // False with an aggregate, a GROUP BY, a computed output item, or
    // " DISTINCT " / " distinct " in the text.
    int bHOperationAllowed() const;
    // Where the clauses behind the query's ORDER BY list begin in its text:
    // its own LIMIT, or another the server takes only there (OFFSET ... ROWS,
    // FETCH, FOR UPDATE, FOR SHARE, LOCK IN SHARE MODE, INTO, PROCEDURE);
    // outside quotes and parentheses, behind every clause the parse places;
    // -1 without one. Found once and kept. A SELECT with one is limited
    // (bQueryResultsetLimited), and so is every text the driver cannot
    // write into.
    long nGetTailStart();
    // Where a WINDOW clause begins (behind the FROM list, the WHERE, GROUP
    // BY and HAVING clauses the parse places, before the ORDER BY): a
    // missing WHERE goes before it. -1 without one. Found once and kept.
    long nGetWindowStart() const;
    // Whether every ORDER BY element is a plain output item with at most a
    // direction behind it (no expression, no COLLATE); true without ORDER BY.
    int bOrderByOutputItemsOnly();
    // What keeps a row of the result from being one row of its table: the
    // name of an aggregate item, "GROUP BY" or "DISTINCT", or the table of
    // an item the module does not describe (bUndescribedItem: a WITH's own
    // name; the item's name when it names no table); null when each row is
    // one row of its table.
    const wchar_t* pszWhyNoSourceRow() const;
    // Whether each sending of the text gives the rows of the first: false
    // where it assigns a user variable (":=") or calls RAND() (but with a
    // number for its seed), UUID(), UUID_SHORT(), SYS_GUID() or a
    // sequence's next value, at any depth. Found once and kept.
    int bSendingRepeats() const;
    // Whether the main SELECT (behind a WITH, inside the text's own
    // parentheses) is a DISTINCT or DISTINCTROW one. Found once and kept.
    int bSelectDistinct() const;
    // What makes the text's result its select list's columns and no other:
    // a set operation (each SELECT must give as many), an INTO (one
    // variable each) or a PROCEDURE outside any sub-query; its word, or
    // null where a column the driver selects behind the list changes
    // nothing of the rows. Found once and kept.
    const wchar_t* pszWhyNothingAppended() const;
    // With exactly one FROM table: whether one of its elements is of the
    // host's auto-identifier kinds 38 or 24.
    int bQueryContainIdAuto() const { return g_bQueryContainIdAuto(m_piParse); }
    static int g_bQueryContainIdAuto(ISQLParserInformation* piParse);
    // Whether the host prepared the query beforehand; 0 without bind
    // variables.
    int bHPrepareRequeteCalled() const;
    // The bind variables with an external reference for the caller; null
    // without.
    INAQueryParametersValue* piGetUserBindVariable() const;
    // The source query of the attached record; null without one.
    CSQLParserInfo* pclGetQueryParserInfoNoRef() const;
    CNARecord* pclGetRecordNoRef() const { return m_pclRecord; }

    // --- Tables and columns (names compared without regard to case or
    // accents).
    // The module's description of a table, with an external reference for
    // the caller; null when it has none or fails.
    INADataSourceDescription* piGetNADataSourceDescription(const wchar_t* pszTable) const;
    // True when the name is the alias of a FROM table other than its own
    // name. Else false, and *ppiDescription (when asked for) receives, with
    // an external reference, the description of the FROM table of that name
    // or, when none is listed, the module's description of such a table.
    int bIsTableAlias(const wchar_t* pszName, INADataSourceDescription** ppiDescription) const;
    // The table's physical name in the process-wide buffer; null when the
    // module gives none or fails. Copy it before the next call.
    const wchar_t* pszGetPhysicalName(const wchar_t* pszTable) const;
    // The physical name of the item's table, or the item's table name.
    const wchar_t* pszGetPhysicalName(IInfoRubrique* piItem) const;
    // The database table name of FROM table n: its physical name, else the
    // database name of its description, else its name; empty outside.
    CTString csGetFichierFrom_DBTableName(int n) const;
    // The first output item of that name; null when none.
    IInfoRubrique* piEnumRubriqueOUT(const wchar_t* pszName) const;
    // Walks the parse's output items: with a table alias, the first plain
    // item whose table alias and name match; without, the first item of
    // that name. Null on none or when the module fails.
    static IInfoRubrique* g_piGetInfoRubriqueFromAlias(ISQLParserInformation* piParse, const wchar_t* pszTableAlias,
                                                       const wchar_t* pszItem);
    IInfoRubrique* piGetInfoRubriqueFromAlias(const wchar_t* pszTableAlias, const wchar_t* pszItem) const;
    // Where a name of the host's text stands, as the server reads names
    // there: the select list, the WHERE, a join's condition and an output
    // item's own expression see the FROM's columns only; a GROUP BY element
    // and an aggregate's argument in the HAVING see them first, then the
    // output items' aliases; the HAVING elsewhere sees an alias first,
    // unless the GROUP BY groups by a column of that name.
    enum eNamePlace
    {
        NAME_COLUMNS_ONLY,
        NAME_GROUP_BY,
        NAME_HAVING,
        NAME_HAVING_AGGREGATE,
    };
    // The output item a name of the host's text stands for in that place,
    // as the server reads the name there; a name the node's description
    // names as a column never is one. Null where it is a column, and where
    // the driver cannot tell (a FROM table the module does not describe):
    // the name is written as it stands, for the server to read. A qualified
    // name its (described) table has no column of is the output item of
    // that table under that name, wherever it stands. A condition's parse
    // (taken without clauses, over a result) names output items wherever
    // its names stand.
    IInfoRubrique* piOutputNamed(const wchar_t* pszTable, const wchar_t* pszName,
                                 const INAItemDescription* piDescription, eNamePlace ePlace) const;
    // The table item's description behind a plain output item, with an
    // external reference for the caller; null for a computed item or when
    // the module fails.
    INAItemDescription* piGetItemDescription(const IInfoRubrique* piItem) const;
    int bRubriqueUnique(const IInfoRubrique* piItem) const;
    int bRubriqueUniqueNotNull(const IInfoRubrique* piItem) const;
    // Whether the output item of the column's name reads a memo.
    int bRubriqueSourceIsMemo(const CNAColumn* pclColumn) const;
    // The GROUP BY element whose item alias is the column's name.
    IInfoGroupe* piGetRubriqueClauseGroupe(const CNAColumn* pclColumn) const;
    // The ORDER BY element of the column (by its name, or by its original
    // name and its table's physical name); null when none.
    IInfoOrderBy* piGetRubriqueClauseOrder(const CNAColumn* pclColumn) const;

    // Aggregates: the host's operator codes 27 to 31.
    static int s_bIsGroupmentColumn(eOPEXPRESSION eOperator);
    // The host's operator codes of functions.
    static int s_bIsFunction(eOPEXPRESSION eOperator);

private:
    // piGetRubriqueClauseOrder(column) without its memo.
    IInfoOrderBy* _piFindRubriqueClauseOrder(const CNAColumn* pclColumn) const;
    template <class T>
    static T* _pEnum(const CTTableau<T*>& tab, int32_t& nCursor, int bRestart);
    void _Clear();
    const wchar_t* _pszFindWhyNoSourceRow() const;
    // nGetTailStart's search in the text given (the parse's own); with
    // pbPlain, whether the driver has read every part of it and may write
    // into it: a SELECT (no WITH before it, not in parentheses) with no
    // window function, set operation nor assignment of a user variable
    // (":=") outside a sub-query, no WITH,
    // INTO, locking, FETCH or PROCEDURE clause, no versioned comment the
    // reading cannot judge, that does not end inside a string or a quoted
    // name.
    long _nFindTail(const wchar_t* pszText, bool* pbPlain) const;
    long _nFindWindow() const;
    // The last place the parse gives: its FROM tables, the ends of its
    // WHERE, GROUP BY and HAVING clauses, and with bOrderBy its ORDER BY.
    long _nParsedEnd(bool bOrderBy) const;
    // Everything the object holds, given back (the destructor's work).
    void _ReleaseAll();
    void _ChooseKeys(IInfoRubrique* piItem);
    // Without that key false; the key itself true; another item by the
    // test on its description (false for a computed item).
    int _bRubriqueKey(const IInfoRubrique* piItem, const IInfoRubrique* piKey,
                      int (*pfnTest)(const INAItemDescription*)) const;
    // Whether the expression reads a memo item.
    static int _bExpressionIsMemo(const IExpOpExpression* piNode, int nDepth);
    // Whether a FROM table (the one of that alias or name, with one) has a
    // column of that name: 1 one has, 0 none of them (each described), -1
    // not known (one the module does not describe, none of the alias, or a
    // failing host).
    int _nFromColumn(const wchar_t* pszTable, const wchar_t* pszName) const;
    // Whether a GROUP BY element of that name groups by a column: 1 it
    // does, 0 none does, -1 not known.
    int _nGroupedByColumn(const wchar_t* pszName) const;
    // Whether the output item is a column the module does not describe.
    int _bUndescribed(const IInfoRubrique* piItem) const;
    // Forgets what was found by reading the text's words, which the SQL
    // mode reads otherwise (a quote, a comment).
    void _ForgetTextReadings();
    // Whether the node is a call of an aggregate the parse gives as a
    // function of its own name (GROUP_CONCAT, STD).
    int _bAggregateCall(const IExpOpExpression* piNode) const;
    // Whether the node sums a group: an aggregate's operator or call, not a
    // window function's (OVER behind it).
    int _bGroupingCall(const IExpOpExpression* piNode) const;
    // Whether the expression holds an aggregate at any depth.
    int _bHoldsAggregate(const IExpOpExpression* piNode, int nDepth) const;
    // Whether the rows are grouped by the (plain) column.
    int _bColumnGroupedBy(const CNAColumn* pclColumn) const;
    // Whether the HAVING reads the name, outside an aggregate and without a
    // table, as another output item than the select list does.
    int _bHavingReadsOtherwise(const wchar_t* pszName) const;
    int _bNamesReadOtherwise(const IExpOpExpression* piNode, int nDepth) const;

    CNAError* m_pclError;
    ISQLParserInformation* m_piParse = nullptr;
    // A condition's parse, taken without clauses: its names are the
    // result's items.
    int32_t m_bCondition = 0;
    int32_t m_eTypeRequete = 0;
    INAQueryParametersValue* m_piValues = nullptr;
    IInfoRubrique* m_piBestParseItem = nullptr;
    IInfoRubrique* m_piBestKey = nullptr;
    IInfoRubrique* m_piUniqueKey = nullptr;
    IInfoRubrique* m_piKey = nullptr;
    IInfoRubrique* m_piOrderByItem = nullptr;
    CRefArray<IInfoFrom> m_tabFrom{30};
    int32_t m_nFromCursor = -1;
    CRefArray<IInfoRubrique> m_tabRubriques{30};
    int32_t m_nRubriqueCursor = -1;
    int32_t m_bCalculated = 0;
    int32_t m_bAggregate = 0;
    CRefArray<CInfoGroupe> m_tabGroupe{30};
    int32_t m_nGroupeCursor = -1;
    CRefArray<IInfoOrderBy> m_tabOrderBy{30};
    int32_t m_nOrderByCursor = -1;
    // The answers of piGetRubriqueClauseOrder(column) by the column's
    // names: every next block of a query asks it for each column again,
    // and each name compared is a call into the host's locale. Emptied with
    // the ORDER BY elements.
    struct OrderMatch
    {
        std::wstring sName;
        std::wstring sOriginal;
        std::wstring sAlias;
        IInfoOrderBy* piOrder;
    };
    mutable std::vector<OrderMatch> m_tabOrderMatch;
    CTTableau<IInfoAffectation*> m_tabUpdate{30};
    int32_t m_nUpdateCursor = -1;
    CTTableau<IInfoInsertion*> m_tabInsert{30};
    int32_t m_nInsertCursor = -1;
    IExpOpExpression* m_piWhere = nullptr;
    IExpOpExpression* m_piFurther = nullptr;
    CNARecord* m_pclRecord = nullptr;
    uint32_t m_nSqlMode = 0;
    // The text without its final ';' (-2: not looked for yet, -1: it has
    // none, the host's text is the query's).
    mutable long m_nStatementEnd = -2;
    mutable std::wstring m_sStatement;
    int32_t m_nLimited = -1;
    int32_t m_bPlain = 0;
    long m_nLimitStart = -2;
    mutable long m_nWindowStart = -2;
    // bUndescribedItem's answer (-1: not yet).
    mutable int32_t m_nUndescribed = -1;
    // bSelectDistinct's answer (-1: not yet), pszWhyNothingAppended's (-2:
    // not yet).
    mutable int32_t m_nDistinct = -1;
    mutable int32_t m_nSendingRepeats = -1;
    mutable int32_t m_nNothingAppended = -2;
    mutable const wchar_t* m_pszNothingAppended = nullptr;
    // bGroupsRows's and bHavingMisreadsItems's answers (-1: not yet).
    mutable int32_t m_nGroupsRows = -1;
    mutable int32_t m_nHavingMisreads = -1;
    // pszWhyNoSourceRow's answer, found once (-2: not yet).
    mutable int32_t m_nWhyNoSourceRow = -2;
    mutable const wchar_t* m_pszWhyNoSourceRow = nullptr;
};

inline void REF_AddRef(CSQLParserInfo* p)
{
    ++p->m_dwRefCount;
}
inline void REF_Release(CSQLParserInfo* p)
{
    p->nRelease();
}
