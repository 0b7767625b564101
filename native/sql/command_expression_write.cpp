// Writing a parsed query into a command: the clauses collected as elements
// (select list, FROM tables, joins, WHERE, GROUP BY, HAVING, ORDER BY, a
// host clause list, INSERT and UPDATE lists), sorted and written in text
// order, the text between them copied as written; a further condition
// joined to the WHERE clause; calculated items expanded.
#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <cwctype>
#include <string_view>
#include <vector>

#include "common/text/ct_string.h"
#include "common/text/str_compare.h"
#include "native/driver/connection_description.h"
#include "native/driver/driver.h"
#include "native/driver/error_object.h"
#include "native/driver/error_sites.h"
#include "native/driver/host_tab_val_parser.h"
#include "native/model/host_info_rubrique.h"
#include "native/model/na_data_source_description.h"
#include "native/model/na_item_description.h"
#include "native/sql/command_query_writer.h"
#include "native/sql/host_expression.h"
#include "native/sql/host_info_affectation.h"
#include "native/sql/host_info_from.h"
#include "native/sql/host_info_groupe.h"
#include "native/sql/host_info_insertion.h"
#include "native/sql/host_info_jointure.h"
#include "native/sql/host_sql_parser_information.h"
#include "native/sql/sql_lexis.h"
#include "native/sql/sql_parser_info.h"

namespace {

using eSQLELT = CNASqlElt::eSQLELT;

// One element of the statement: its kind, its span (end exclusive) and
// what it writes.
struct stElement
{
    // Each element holds a reference taken when it is added and released after the write loop,
    // whether or not the write succeeded.
    CNASqlElt* pclElt;
    // Depends on the kind: the IInfoFrom of a FROM element, the IInfoJointure of a join, the
    // host's clause list for a clause element. For a SELECT element, a non-null value marks the
    // star form; the address stored there serves only as that marker. Null for all other elements.
    const void* pvWhat;
};

// A host span's first character and the one behind its last; {-1, -1}
// without a start.
struct stSpan
{
    long nStart;
    // Equals nStart when the stop lies before the start, which gives an empty span.
    long nEnd;
};

// Example: start 4 and stop 9 give {4, 10}; start 4 and stop 2 give {4, 4}; a start of -1 gives
// {-1, -1} whatever the stop is.
stSpan Span(const SQLPosition& st)
{
    if (st.nStart < 0)
        return {-1, -1};
    return {st.nStart, st.nStop >= st.nStart ? st.nStop + 1 : st.nStart};
}

// Only these four characters count as blanks; other white space does not.
bool bBlank(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n';
}

// The word at the position, without regard to case, followed by no name
// character.
bool bWordAt(const wchar_t* psz, unsigned long n, unsigned long nAt, const wchar_t* pszWord)
{
    // Cases are compared through towupper, so "as" matches "AS".
    const unsigned long nWord = static_cast<unsigned long>(std::wcslen(pszWord));
    // Guards the reads below against running past the text's end.
    if (nAt + nWord > n)
        return false;
    for (unsigned long i = 0; i < nWord; ++i)
        if (std::towupper(psz[nAt + i]) != std::towupper(pszWord[i]))
            return false;
    // The word must end the text, or be followed by a blank, or by a character where no name
    // starts (a separator, comma or semicolon). So "ASC" does not match "AS", and neither does
    // "AS[x]", because the bracket starts a quoted name.
    return nAt + nWord == n || NA_nNameLengthAt(psz, n, nAt + nWord) == 0 || bBlank(psz[nAt + nWord]);
}

// The earliest "ORDER BY" or "order by" (those spellings only) that the
// server reads as code outside parentheses, not inside a string, a quoted
// name or a comment (under the session's sql_mode); -1.
long nFindOrderBy(const wchar_t* psz, long n, unsigned nSqlMode)
{
    // The backtick is given as both the opening and the closing quote of names.
    CNASqlLexis lexis(psz, n, L"`", L"`", nSqlMode);
    // The spelling of the ORDER just read ("ORDER BY" or "order by") and how
    // far it has matched: 1 behind the word, 2 behind its blank.
    const wchar_t* pszSpelling = nullptr;
    // 0 means no ORDER is pending. Any piece that does not continue the match resets it.
    int nMatched = 0;
    // The start of the pending ORDER, which is returned when its BY follows.
    long nOrder = -1;
    while (lexis.bNext()) {
        const long nAt = lexis.nGetStart();
        const long nLength = lexis.nGetEnd() - nAt;
        const std::wstring_view sPiece(psz + nAt, static_cast<size_t>(nLength));
        // Only a single space counts. "ORDER  BY", or a line break between the two words, resets
        // the match, so it is not found.
        if (nMatched == 1 && lexis.eGetKind() == CNASqlLexis::kBlank && sPiece == L" ") {
            nMatched = 2;
            continue;
        }
        // pszSpelling + 6 is the "BY" or "by" behind the six characters of "ORDER ". The case must
        // match the ORDER's, so "ORDER by" is not found.
        if (nMatched == 2 && lexis.eGetKind() == CNASqlLexis::kWord && sPiece == pszSpelling + 6)
            return nOrder;
        nMatched = 0;
        // Only words at parenthesis depth 0 start a match, and only when they are spelled all
        // upper or all lower case.
        if (lexis.eGetKind() == CNASqlLexis::kWord && lexis.nGetDepth() == 0 && (sPiece == L"ORDER" || sPiece == L"order")) {
            pszSpelling = sPiece == L"ORDER" ? L"ORDER BY" : L"order by";
            nMatched = 1;
            nOrder = nAt;
        }
    }
    // The lexer ran out of pieces without a complete match.
    return -1;
}

// Where an alias's name would start behind a position: blanks and an
// optional "AS" skipped.
unsigned long nAliasStart(const wchar_t* psz, unsigned long n, unsigned long q)
{
    // Example: in " AS  t" from 0, the blank is skipped, AS matches at 1, q becomes 3, and the
    // blanks lead to 5, where t starts. Without an AS, the result is the first non-blank
    // character.
    while (q < n && bBlank(psz[q]))
        ++q;
    if (bWordAt(psz, n, q, L"AS")) {
        q += 2;
        while (q < n && bBlank(psz[q]))
            ++q;
    }
    return q;
}

// The alias part behind an item written (blanks, an optional "AS", the
// alias's name): the name formatted by the connection, the rest copied.
void FormatAlias(CNACommand& clCommand, CNAQueryWriter& clWriter, const wchar_t* pszAlias, unsigned long nLimit)
{
    // With no alias, the text is left for the caller's copy.
    if (pszAlias == nullptr || pszAlias[0] == L'\0')
        return;
    const wchar_t* psz = clWriter.pszText();
    // The limit never runs past the text's length.
    const unsigned long n = std::min(nLimit, clWriter.nLength());
    const unsigned long q = nAliasStart(psz, n, clWriter.nPosition());
    const unsigned long nName = NA_nNameLengthAt(psz, n, q);
    // Nothing is written when no name stands at q, or when q is the current position, that is when
    // neither blanks nor an AS separate the alias from the item.
    if (q >= n || nName == 0 || q == clWriter.nPosition())
        return;
    // The blanks and the AS are copied as written.
    clWriter.CopyTo(q);
    CTString csName;
    CNAConnectionDescription* pclConnection = clCommand.pclGetConnectionNoRef();
    // The alias is written as stored when there is no connection or the connection does not format
    // it.
    if (pclConnection == nullptr || !pclConnection->bFormatItemName(clCommand.pclGetErrorNoRef(), pszAlias, &csName))
        csName.Set(pszAlias);
    (void)clCommand.bComplete(csName.pszGet(), static_cast<unsigned long>(-1));
    // The alias in the text is skipped, because its formatted form was written in its place.
    clWriter.SkipTo(q + nName);
}

// Output items are written in order. Each one is preceded by the text since the previous item
// (commas, blanks) and followed by its alias. An item without a start is passed over and writes
// nothing.
int bFormatSELECTList(CNACommand& clCommand, CNAQueryWriter& clWriter, CSQLParserInfo* pclQuery, unsigned long nEnd)
{
    const int nItems = pclQuery->nGetRubriqueOUTNbr();
    for (int i = 0; i < nItems; ++i) {
        IInfoRubrique* piItem = pclQuery->piGetRubriqueOUT(i);
        const stSpan st = Span(piItem->stGetPosition());
        if (st.nStart < 0)
            continue;
        clWriter.CopyTo(clWriter.nBound(st.nStart));
        if (piItem->eGetKind() == IInfoRubrique::KIND_ITEM) {
            // A plain column is written from its item description by the command's own routine,
            // not from the text.
            clCommand._FormatRubriqueAlias(piItem, CNASqlElt::SQLELT_SELECT, 1);
        } else if (piItem->piGetExpression() != nullptr) {
            // Cleared so that a literal in this expression is not typed by a column carried over
            // from an earlier item.
            clWriter.m_piCarried = nullptr;
            if (!clWriter.bTree(nullptr, piItem->piGetExpression(), CNASqlElt::SQLELT_SELECT))
                return 0;
        }
        // A plain item is written from its item, an expression as far as
        // its tree reaches; the rest of its span as written.
        if (piItem->eGetKind() == IInfoRubrique::KIND_ITEM)
            clWriter.SkipTo(clWriter.nBound(st.nEnd));
        else
            clWriter.CopyTo(clWriter.nBound(st.nEnd));
        // The alias lies before the next item, or the end of the list.
        unsigned long nLimit = nEnd;
        // The next positioned item's start bounds the search for this item's alias.
        for (int j = i + 1; j < nItems; ++j) {
            const long nNext = pclQuery->piGetRubriqueOUT(j)->stGetPosition().nStart;
            if (nNext >= 0) {
                nLimit = clWriter.nBound(nNext);
                break;
            }
        }
        // For the last item, or when no later item has a start, the alias may be searched up to
        // the text's end rather than the list's end.
        if (i + 1 == nItems || nLimit == nEnd)
            nLimit = clWriter.nLength();
        FormatAlias(clCommand, clWriter, piItem->pszGetAlias(), nLimit);
    }
    // The command's additional select text follows the last item, behind a comma.
    const CTStringConcatAW& clAdditional = clCommand.clGetAdditionalSelect();
    if (!CNACommand::bBuilderEmpty(clAdditional)) {
        (void)clCommand.bComplete(L",", 1);
        (void)clCommand.bComplete(clAdditional.pszGetW(), static_cast<unsigned long>(-1));
    }
    return 1;
}

// The output items are written in place of the star, separated by commas. The write loop has
// already copied the text up to the star.
int bFormatStarList(CNACommand& clCommand, CNAQueryWriter& clWriter, CSQLParserInfo* pclQuery)
{
    for (int i = 0; i < pclQuery->nGetRubriqueOUTNbr(); ++i) {
        if (i > 0)
            (void)clCommand.bComplete(L",", 1);
        clCommand._FormatRubriqueAlias(pclQuery->piGetRubriqueOUT(i), CNASqlElt::SQLELT_SELECT, 1);
    }
    // The position stands on the star, so one more character skips exactly the star.
    clWriter.SkipTo(clWriter.nPosition() + 1);
    const CTStringConcatAW& clAdditional = clCommand.clGetAdditionalSelect();
    if (!CNACommand::bBuilderEmpty(clAdditional)) {
        (void)clCommand.bComplete(L",", 1);
        (void)clCommand.bComplete(clAdditional.pszGetW(), static_cast<unsigned long>(-1));
    }
    return 1;
}

// Same fallback as for aliases: the name is written as given when the connection does not format
// it.
void FormatItemName(CNACommand& clCommand, const wchar_t* pszItem)
{
    CTString csName;
    CNAConnectionDescription* pclConnection = clCommand.pclGetConnectionNoRef();
    if (pclConnection == nullptr || !pclConnection->bFormatItemName(clCommand.pclGetErrorNoRef(), pszItem, &csName))
        csName.Set(pszItem);
    (void)clCommand.bComplete(csName.pszGet(), static_cast<unsigned long>(-1));
}

// Each positioned column name is replaced by its formatted name; the text between the names is
// copied as written.
int bFormatINSERTColumns(CNACommand& clCommand, CNAQueryWriter& clWriter, CSQLParserInfo* pclQuery)
{
    // The enumeration is called with 1 for the first entry and with 0 for each next one, until it
    // gives null.
    for (IInfoInsertion* pi = pclQuery->piEnumRubriqueInsert(1); pi != nullptr; pi = pclQuery->piEnumRubriqueInsert(0)) {
        const stSpan st = Span(pi->stGetPosition());
        if (st.nStart < 0)
            continue;
        clWriter.CopyTo(clWriter.nBound(st.nStart));
        FormatItemName(clCommand, pi->pszGetNomRubrique());
        clWriter.SkipTo(clWriter.nBound(st.nEnd));
    }
    return 1;
}

// The item description of a column of the query's (first) table: it types
// the value written into it.
INAItemDescription* piColumnDescription(CSQLParserInfo* pclQuery, const wchar_t* pszItem)
{
    // Only the query's first FROM table is consulted. No table, or no name, gives null.
    if (pclQuery->nGetFichierFromNbr() < 1 || pszItem == nullptr)
        return nullptr;
    INADataSourceDescription* piTable = pclQuery->piGetFichierFrom(0)->piGetNADataSourceDescription();
    return piTable != nullptr ? piTable->piNAGetItem(pszItem) : nullptr;
}

int bFormatINSERTUPDATEList(CNACommand& clCommand, CNAQueryWriter& clWriter, CSQLParserInfo* pclQuery)
{
    int bDone = 1;
    if (pclQuery->eGetTypeRequete() == TYPEREQUETE_INSERT) {
        for (IInfoInsertion* pi = pclQuery->piEnumRubriqueInsert(1); pi != nullptr;
             pi = pclQuery->piEnumRubriqueInsert(0)) {
            // Set before each value tree so that a literal value is typed by the column it goes
            // into. The walker copies the text between the values itself.
            clWriter.m_piCarried = piColumnDescription(pclQuery, pi->pszGetNomRubrique());
            // The tree is written before the && is tested, so every value is still written after a
            // failure, and the result keeps any failure.
            bDone = clWriter.bTree(nullptr, pi->piGetValue(), CNASqlElt::SQLELT_VALUES) && bDone;
        }
        return bDone;
    }
    // Kind 0 when there is no connection.
    const int nKind = clCommand.pclGetConnectionNoRef() != nullptr ? clCommand.pclGetConnectionNoRef()->nGetDBKind() : 0;
    for (IInfoAffectation* pi = pclQuery->piEnumRubriqueUpdate(1); pi != nullptr; pi = pclQuery->piEnumRubriqueUpdate(0)) {
        IExpOpExpression* piColumn = pi->piGetColumn();
        if (piColumn != nullptr) {
            const stSpan st = Span(piColumn->stGetPosition());
            if (st.nStart >= 0)
                clWriter.CopyTo(clWriter.nBound(st.nStart));
            // The table's physical name when the query knows it; some kinds
            // take no table in an UPDATE's column names.
            const wchar_t* pszTable = nullptr;
            // Connection kinds 6, 8 and 13 get no table here. For the others, the column's own
            // table is used, else the first FROM table, replaced by its physical name when the
            // query maps one.
            if (nKind != 6 && nKind != 8 && nKind != 13) {
                pszTable = piColumn->pszGetNomTable();
                if (pszTable == nullptr || pszTable[0] == L'\0')
                    pszTable = pclQuery->nGetFichierFromNbr() > 0 ? pclQuery->piGetFichierFrom(0)->pszGetNom() : nullptr;
                const wchar_t* pszPhysical = pszTable != nullptr ? pclQuery->pszGetPhysicalName(pszTable) : nullptr;
                if (pszPhysical != nullptr && pszPhysical[0] != L'\0')
                    pszTable = pszPhysical;
            }
            clCommand._FormatTableAndItemName(pszTable, piColumn->pszGetNomRubrique());
            if (piColumn->bIsOuterJoin())
                (void)clCommand.bComplete(L"(+)", 3);
            if (st.nStart >= 0)
                clWriter.SkipTo(clWriter.nBound(st.nEnd));
            // The column's own description, or else the one looked up in the first table. It types
            // the value written after it.
            clWriter.m_piCarried = piColumn->piGetItemDescription() != nullptr
                                       ? piColumn->piGetItemDescription()
                                       : piColumnDescription(pclQuery, piColumn->pszGetNomRubrique());
        }
        bDone = clWriter.bTree(nullptr, pi->piGetValue(), CNASqlElt::SQLELT_VALUES) && bDone;
    }
    return bDone;
}

// Unlike the value lists, the loop stops at the first entry that fails.
int bFormatGROUPBY(CNACommand& clCommand, CNAQueryWriter& clWriter, CSQLParserInfo* pclQuery)
{
    int bDone = 1;
    for (IInfoGroupe* pi = pclQuery->piEnumRubriqueClauseGroupe(1); pi != nullptr && bDone;
         pi = pclQuery->piEnumRubriqueClauseGroupe(0)) {
        const stSpan st = Span(pi->stGetPosition());
        if (st.nStart < 0)
            continue;
        clWriter.CopyTo(clWriter.nBound(st.nStart));
        // A table is passed only when the entry was written with one, and then the entry's alias
        // stands for it.
        const wchar_t* pszTable = pi->bIsAvecTable() ? pi->pszGetAlias() : nullptr;
        // An output item where the server reads its alias there: no FROM
        // column of the name.
        IInfoRubrique* piOutput =
            pclQuery->piOutputNamed(pszTable, pi->pszGetNomRubrique(), nullptr, CSQLParserInfo::NAME_GROUP_BY);
        // This fallback runs only for names written without a table. It takes an output item that
        // is a plain column of the same name.
        if (piOutput == nullptr && pszTable == nullptr) {
            // A column the select list names as its own item: under that
            // item's table.
            IInfoRubrique* piSame = pclQuery->piEnumRubriqueOUT(pi->pszGetNomRubrique());
            if (piSame != nullptr && piSame->eGetKind() == IInfoRubrique::KIND_ITEM &&
                STR_nCompareW(piSame->pszGetNomRubrique(), pi->pszGetNomRubrique(), 3) == 0)
                piOutput = piSame;
        }
        // A calculated output item is written as its expression, a plain output item under its own
        // formatted name, and anything else as the table and column given.
        if (piOutput != nullptr && piOutput->eGetKind() != IInfoRubrique::KIND_ITEM)
            bDone = clCommand.bFormatExpressionColonneCalculee(pclQuery, piOutput, CNASqlElt::SQLELT_GROUPBY);
        else if (piOutput != nullptr)
            clCommand._FormatRubriqueAlias(piOutput, CNASqlElt::SQLELT_GROUPBY, 1);
        else
            clCommand._FormatTableAndItemName(pszTable, pi->pszGetNomRubrique());
        // The entry's text is skipped, because it was written from the parse.
        clWriter.SkipTo(clWriter.nBound(st.nEnd));
    }
    return bDone;
}

// A FROM table: its name by slot 32, the text up to its alias copied, the
// alias by slot 33 when the text holds one; the record-lock hint behind it
// in a select.
int bAddFromClause(CNACommand& clCommand, CNAQueryWriter& clWriter, CSQLParserInfo* pclQuery, IInfoFrom* piFrom)
{
    const stSpan st = Span(piFrom->stGetPosition());
    const unsigned long nEnd = clWriter.nBound(st.nEnd);
    const wchar_t* psz = clWriter.pszText();
    // The write loop has put the position at the element's start. The table name's length is
    // measured there, within the element.
    const unsigned long nName = NA_nNameLengthAt(psz, nEnd, clWriter.nPosition());
    clCommand._FormatTableClauseFROM(piFrom->pszGetNom());
    // When no name is measured (the position stands at a separator), the whole rest of the element
    // is skipped.
    clWriter.SkipTo(clWriter.nPosition() + (nName > 0 ? nName : nEnd - clWriter.nPosition()));
    const unsigned long q = nAliasStart(psz, nEnd, clWriter.nPosition());
    const unsigned long nAlias = NA_nNameLengthAt(psz, nEnd, q);
    // An alias is rewritten only when it is set apart from the name by blanks or an AS and a name
    // stands there.
    if (q < nEnd && nAlias > 0 && q > clWriter.nPosition()) {
        clWriter.CopyTo(q);
        const wchar_t* pszAlias = piFrom->pszGetAlias();
        CTString csWritten;
        // Without an alias in the parse, the alias in the text is reused.
        if (pszAlias == nullptr || pszAlias[0] == L'\0') {
            csWritten.Set(psz + q, nAlias);
            pszAlias = csWritten.pszGet();
        }
        clCommand._FormatTableAliasClauseFROM(pszAlias);
        clWriter.SkipTo(q + nAlias);
    }
    // Whatever else the element holds is copied as written.
    clWriter.CopyTo(nEnd);
    // The result of adding the lock hint becomes the function's result.
    if (pclQuery->eGetTypeRequete() == TYPEREQUETE_SELECT)
        return clCommand.bAddRecordLock();
    return 1;
}

}  // namespace

// --- The whole query ---------------------------------------------------------------

int CNACommand::bFormatCondition(CSQLParserInfo* pclQuery, CNACommand* pclCondition, int bKeepOrderBy, int nMode)
{
    if (pclQuery == nullptr)
        return 0;
    // Example: nMode 1, 4 or 5 writes as written; nMode 2 or 3 does not.
    const bool bAsWritten = nMode == 1 || (nMode & 4) != 0;
    m_bAsWritten = bAsWritten ? 1 : 0;
    m_nColumnSelectionMode = 3;
    _SetSQLParserInfo(pclQuery);
    m_bHostText = 1;
    const wchar_t* pszText = pclQuery->pszGetRequete();
    if (pszText == nullptr)
        pszText = L"";
    // Counted in wchar_t units; positions below index the same text.
    const long n = static_cast<long>(std::wcslen(pszText));
    // An ORDER BY of the statement layer's own takes the place of a dropped
    // one: the query's LIMIT, which applies after it, is held back for
    // bFormatEndOfQuery. The text is read up to there only.
    m_bQueryWritten = bAsWritten ? 0 : 1;
    m_nHeldLimit = -1;
    m_nDroppedOrderBy = -1;
    long nEnd = n;
    // Applies only when the ORDER BY is neither kept nor written as written. The bound on n keeps
    // the held positions within the 32-bit fields.
    if (!bAsWritten && !bKeepOrderBy && n <= INT32_MAX) {
        const long nLimit = pclQuery->nGetTailStart();
        // The tail must start strictly inside the text. Example: a 50-character text whose tail
        // starts at 40 gives nEnd 40 and m_nHeldLimit 40.
        if (nLimit > 0 && nLimit < n)
            m_nHeldLimit = static_cast<int32_t>(nEnd = nLimit);
        // The ORDER BY start is recorded as dropped.
        if (pclQuery->nGetOrderByStart() > 0 && pclQuery->nGetOrderByStart() < n)
            m_nDroppedOrderBy = static_cast<int32_t>(pclQuery->nGetOrderByStart());
    }

    std::vector<stElement> elements;
    // Each element takes a reference. A negative start is clamped to 0, and an end below the start
    // is clamped to the start: add(kind, 8, 3) gives the empty span [8, 8).
    const auto add = [&](eSQLELT eKind, long nStart, long nEnd, const void* pvWhat) {
        auto* pclElt = new CNASqlElt(eKind, static_cast<uint64_t>(nStart < 0 ? 0 : nStart),
                                     static_cast<uint64_t>(nEnd < nStart ? nStart : nEnd));
        REF_AddRef(pclElt);
        elements.push_back({pclElt, pvWhat});
    };
    const eTYPEREQUETE eType = pclQuery->eGetTypeRequete();
    // The driver's condition joins the WHERE, or the HAVING where it judges
    // a grouped query's rows as its result shows them.
    const bool bCondition = pclCondition != nullptr && !pclCondition->bIsEmpty();
    // A condition on groups goes to the HAVING; any other goes to the WHERE.
    const bool bOnGroups = bCondition && pclCondition->bConditionOnGroups() != 0;
    // As written, only the ORDER BY and clause-list elements are collected, and everything else is
    // copied.
    if (!bAsWritten) {
        if (eType == TYPEREQUETE_INSERT || eType == TYPEREQUETE_UPDATE) {
            stSpan stColumns{-1, -1};
            stSpan stValues{-1, -1};
            // The union of the positioned spans. Example: {4, 9} widened by {2, 6} gives {2, 9}; a
            // span without a start leaves it unchanged.
            const auto widen = [](stSpan& st, const stSpan& add) {
                if (add.nStart < 0)
                    return;
                if (st.nStart < 0 || add.nStart < st.nStart)
                    st.nStart = add.nStart;
                st.nEnd = std::max(st.nEnd, add.nEnd);
            };
            // The INSERT's column list becomes a SELECT-kind element, which the loop writes
            // through bFormatINSERTColumns; its values become a VALUES element.
            if (eType == TYPEREQUETE_INSERT) {
                for (IInfoInsertion* pi = pclQuery->piEnumRubriqueInsert(1); pi != nullptr;
                     pi = pclQuery->piEnumRubriqueInsert(0)) {
                    widen(stColumns, Span(pi->stGetPosition()));
                    if (pi->piGetValue() != nullptr)
                        widen(stValues, Span(pi->piGetValue()->stGetPosition()));
                }
                if (stColumns.nStart >= 0)
                    add(CNASqlElt::SQLELT_SELECT, stColumns.nStart, stColumns.nEnd, nullptr);
            } else {
                // For an UPDATE, the whole assignments make up the VALUES span.
                for (IInfoAffectation* pi = pclQuery->piEnumRubriqueUpdate(1); pi != nullptr;
                     pi = pclQuery->piEnumRubriqueUpdate(0))
                    widen(stValues, Span(pi->stGetPosition()));
            }
            if (stValues.nStart >= 0)
                add(CNASqlElt::SQLELT_VALUES, stValues.nStart, stValues.nEnd, nullptr);
        } else {
            // The list starts at the first positioned item in list order and ends at the farthest
            // end.
            stSpan stList{-1, -1};
            for (int i = 0; i < pclQuery->nGetRubriqueOUTNbr(); ++i) {
                const stSpan st = Span(pclQuery->piGetRubriqueOUT(i)->stGetPosition());
                if (st.nStart < 0)
                    continue;
                if (stList.nStart < 0)
                    stList.nStart = st.nStart;
                stList.nEnd = std::max(stList.nEnd, st.nEnd);
            }
            // With no positioned item, a star is replaced only in text that starts with SELECT in
            // any case, then blanks, then a lone star followed by a blank or the end. "SELECT *"
            // gives q = 7; "SELECT*" and "SELECT *," are left alone.
            if (stList.nStart >= 0) {
                add(CNASqlElt::SQLELT_SELECT, stList.nStart, stList.nEnd, nullptr);
            } else if (bNeedToReplaceStar() && pclQuery->nGetRubriqueOUTNbr() > 0 &&
                       bWordAt(pszText, static_cast<unsigned long>(n), 0, L"SELECT")) {
                // SELECT *: the star becomes the output items.
                unsigned long q = 6;
                while (q < static_cast<unsigned long>(n) && bBlank(pszText[q]))
                    ++q;
                if (q > 6 && q < static_cast<unsigned long>(n) && pszText[q] == L'*' &&
                    (q + 1 == static_cast<unsigned long>(n) || bBlank(pszText[q + 1])))
                    add(CNASqlElt::SQLELT_SELECT, static_cast<long>(q), static_cast<long>(q + 1), &elements);
            }
        }
        // Each positioned FROM table is its own element.
        for (int i = 0; i < pclQuery->nGetFichierFromNbr(); ++i) {
            IInfoFrom* piFrom = pclQuery->piGetFichierFrom(i);
            const stSpan st = Span(piFrom->stGetPosition());
            if (st.nStart >= 0)
                add(CNASqlElt::SQLELT_FROM, st.nStart, st.nEnd, piFrom);
        }
        ISQLParserInformation* piParse = pclQuery->piGetSQLParserInformationNoRef();
        if (piParse != nullptr) {
            for (IInfoJointure* pi = piParse->piEnumJointure(1); pi != nullptr; pi = piParse->piEnumJointure(0)) {
                const stSpan st = Span(pi->stGetPosition());
                if (st.nStart >= 0)
                    add(CNASqlElt::SQLELT_JOIN, st.nStart, st.nEnd, pi);
            }
        }
        // An existing WHERE spans to one past its end, and never less than its start. Without one,
        // a row condition gets an empty element where the command places a WHERE.
        if (pclQuery->nGetWhereStart() > 0) {
            add(CNASqlElt::SQLELT_WHERE, pclQuery->nGetWhereStart(),
                std::max(pclQuery->nGetWhereEnd() + 1, pclQuery->nGetWhereStart()), nullptr);
        } else if (bCondition && !bOnGroups) {
            const long nAt = static_cast<long>(_nGetClauseStart(pclQuery, CNASqlElt::SQLELT_WHERE));
            add(CNASqlElt::SQLELT_WHERE, nAt, nAt, nullptr);
        }
        if (pclQuery->nGetRubriqueClauseGroupeNbr() > 0) {
            stSpan stList{-1, -1};
            for (IInfoGroupe* pi = pclQuery->piEnumRubriqueClauseGroupe(1); pi != nullptr;
                 pi = pclQuery->piEnumRubriqueClauseGroupe(0)) {
                const stSpan st = Span(pi->stGetPosition());
                if (st.nStart < 0)
                    continue;
                if (stList.nStart < 0)
                    stList.nStart = st.nStart;
                stList.nEnd = std::max(stList.nEnd, st.nEnd);
            }
            if (stList.nStart > 0)
                add(CNASqlElt::SQLELT_GROUPBY, stList.nStart, stList.nEnd, nullptr);
        }
        if (pclQuery->nGetHavingStart() > 0) {
            add(CNASqlElt::SQLELT_HAVING, pclQuery->nGetHavingStart(),
                std::max(pclQuery->nGetHavingEnd() + 1, pclQuery->nGetHavingStart()), nullptr);
        } else if (bCondition && bOnGroups) {
            const long nAt = static_cast<long>(_nGetClauseStart(pclQuery, CNASqlElt::SQLELT_HAVING));
            add(CNASqlElt::SQLELT_HAVING, nAt, nAt, nullptr);
        }
    }
    // Added in every mode. It runs to nEnd, which is the held LIMIT's start when one is held and
    // the text's end otherwise.
    if (pclQuery->nGetOrderByStart() > 0)
        add(CNASqlElt::SQLELT_ORDERBY, pclQuery->nGetOrderByStart(), nEnd, nullptr);
    CTabValParser* pclList = pclQuery->pclGetClauseList();
    // The host's list is written up to the ORDER BY, which is written next,
    // and again behind it where the ORDER BY is kept: a list written out to
    // the text's end would leave the ORDER BY behind the read position.
    const long nOrderBy =
        pclQuery->nGetOrderByStart() > 0 && pclQuery->nGetOrderByStart() < n ? pclQuery->nGetOrderByStart() : n;
    // Index 0 holds the earliest list entry before the ORDER BY and index 1 the earliest one at or
    // after it; n means none. When none comes before, index 0 takes index 1's value.
    long anFirst[2] = {n, n};
    if (pclList != nullptr && (pclList->nNbParam > 0 || pclList->nNbItem > 0)) {
        const auto first = [&anFirst, nOrderBy](long nStart) {
            long& nFirst = anFirst[nStart < nOrderBy ? 0 : 1];
            nFirst = std::min(nFirst, nStart);
        };
        for (uint32_t i = 0; i < pclList->nNbParam; ++i)
            first(pclList->ppEntries[i]->nStart);
        for (uint32_t i = 0; i < pclList->nNbItem; ++i)
            first(pclList->ppItems[i]->nStart);
        if (anFirst[0] == n)
            anFirst[0] = anFirst[1];
    }
    // Example: n = 100, an ORDER BY at 60 and entries at 30 and 80 give {30, 80}, so the list
    // splits into [30, 60) and, only when the ORDER BY is kept, [80, 100).
    const bool bSplit = anFirst[0] < nOrderBy && anFirst[1] >= nOrderBy && nOrderBy < n;
    if (pclList != nullptr && (pclList->nNbParam > 0 || pclList->nNbItem > 0))
        add(CNASqlElt::SQLELT_CLAUSE, anFirst[0], bSplit ? nOrderBy : n, pclList);
    if (bSplit && anFirst[1] < n && bKeepOrderBy)
        add(CNASqlElt::SQLELT_CLAUSE, anFirst[1], n, pclList);

    // Stable, so elements that compare equal keep the order in which they were added.
    std::stable_sort(elements.begin(), elements.end(), [](const stElement& a, const stElement& b) {
        return CNASqlElt::pfnCmpELT(&a.pclElt, &b.pclElt) < 0;
    });

    // The shared read position: the writer, bAddTreeExpression, _bFormatORDERBY and
    // NA_bAddClauseFrom all advance it through its address.
    unsigned long nPosition = 0;
    CNAQueryWriter clWriter(*this, pclQuery, pszText, &nPosition);
    int bDone = 1;
    for (const stElement& element : elements) {
        const CNASqlElt& elt = *element.pclElt;
        // An element that starts behind the read position (overlapping one already written) or
        // ends past the text stops the write with a position error.
        if (elt.m_nStart < nPosition || elt.m_nEnd > static_cast<uint64_t>(n)) {
            bDone = clWriter.bPositionError();
            break;
        }
        // The text from the read position up to the element is copied as written.
        clWriter.CopyTo(static_cast<unsigned long>(elt.m_nStart));
        const unsigned long nEnd = static_cast<unsigned long>(elt.m_nEnd);
        switch (elt.m_eKind) {
        case CNASqlElt::SQLELT_SELECT:
            bDone = element.pvWhat != nullptr    ? bFormatStarList(*this, clWriter, pclQuery)
                    : eType == TYPEREQUETE_INSERT ? bFormatINSERTColumns(*this, clWriter, pclQuery)
                                                  : bFormatSELECTList(*this, clWriter, pclQuery, nEnd);
            break;
        case CNASqlElt::SQLELT_FROM:
            bDone = bAddFromClause(*this, clWriter, pclQuery,
                                   static_cast<IInfoFrom*>(const_cast<void*>(element.pvWhat)));
            break;
        case CNASqlElt::SQLELT_JOIN:
            bDone = clWriter.bTree(nullptr,
                                   static_cast<const IInfoJointure*>(element.pvWhat)->piGetCondition(),
                                   CNASqlElt::SQLELT_JOIN);
            break;
        case CNASqlElt::SQLELT_VALUES:
            bDone = bFormatINSERTUPDATEList(*this, clWriter, pclQuery);
            break;
        case CNASqlElt::SQLELT_GROUPBY:
            bDone = bFormatGROUPBY(*this, clWriter, pclQuery);
            break;
        case CNASqlElt::SQLELT_WHERE:
            // The driver's condition is passed here only when it is a row condition.
            bDone = bAddTreeExpression(pclQuery, pclQuery, pszText, nullptr, pclQuery->piGetWhereExpressionNoRef(),
                                       CNASqlElt::SQLELT_WHERE, &nPosition, bOnGroups ? nullptr : pclCondition);
            break;
        case CNASqlElt::SQLELT_HAVING:
            bDone = bAddTreeExpression(pclQuery, pclQuery, pszText, nullptr, pclQuery->piGetHavingExpressionNoRef(),
                                       CNASqlElt::SQLELT_HAVING, &nPosition, bOnGroups ? pclCondition : nullptr);
            break;
        case CNASqlElt::SQLELT_ORDERBY:
            // A dropped ORDER BY writes nothing here, and its span is skipped below.
            if (bKeepOrderBy)
                bDone = _bFormatORDERBY(&nPosition, pszText, 1, 1, 0, nullptr);
            break;
        case CNASqlElt::SQLELT_CLAUSE:
            // An unsplit list is written by NA_bAddClauseFrom without bounds, and the position is
            // then moved to the text's end.
            if (!bSplit) {
                bDone = NA_bAddClauseFrom(*this, pclList, pszText, 0, &nPosition);
                clWriter.SkipTo(static_cast<unsigned long>(n));
            } else {
                // A split list is written only within this element's span.
                bDone = NA_bAddClauseFrom(*this, pclList, pszText, 0, &nPosition, static_cast<long>(elt.m_nStart),
                                          static_cast<long>(nEnd));
            }
            break;
        default:
            break;
        }
        // The first failure ends the loop; the references are still released below.
        if (!bDone)
            break;
        // The rest of the element as written; a dropped ORDER BY is skipped,
        // one kept item-wise stops behind its last item (what follows is
        // copied as written at the end).
        if (elt.m_eKind != CNASqlElt::SQLELT_ORDERBY)
            clWriter.CopyTo(nEnd);
        else if (!bKeepOrderBy)
            clWriter.SkipTo(nEnd);
    }
    // Releases the reference that each element took when it was added.
    for (const stElement& element : elements)
        REF_Release(element.pclElt);
    if (!bDone)
        return 0;
    // Text left before nEnd is copied as written. As written, without keeping the ORDER BY, the
    // copy stops at the first ORDER BY the lexer finds outside parentheses. Text from a held LIMIT
    // onward is not copied here.
    if (nPosition < static_cast<unsigned long>(nEnd)) {
        long nCut = nEnd;
        if (!bKeepOrderBy && bAsWritten) {
            const long nAt = nFindOrderBy(pszText, n, pclQuery->nGetSqlMode());
            if (nAt >= 0)
                nCut = nAt;
        }
        clWriter.CopyTo(static_cast<unsigned long>(nCut));
    }
    return 1;
}
