// The parsed-query adapter's questions on the query's own ORDER BY and
// LIMIT, read from the host's text: where its own LIMIT clause begins (the
// command moves it behind an ORDER BY of its own), whether the driver has
// read every part of the text and may write into it at all, whether each
// of its ORDER BY elements is an output column and nothing more (only then
// can a block of rows go on after the values of the row read last), and
// what keeps a row of its result from being one row of its table.
//
// The text is read as the server reads it (sql_lexis.h): strings, quoted
// names and comments, and what lies between parentheses (a sub-query), are
// passed over.
#include <algorithm>
#include <cwchar>
#include <cwctype>

#include "native/sql/command.h"
#include "native/sql/command_text.h"
#include "native/sql/sql_lexis.h"
#include "native/sql/sql_parser_info.h"

namespace {

bool bSeparatorAt(const wchar_t* pszText, long n, long nAt)
{
    return nAt < 0 || nAt >= n || CNACommand::s_bSeparateur(pszText[nAt]);
}

bool bWordAt(const wchar_t* pszText, long n, long nAt, const wchar_t* pszWord)
{
    const long nWord = static_cast<long>(std::wcslen(pszWord));
    return NA_bMatchWord(pszText, n, nAt, pszWord, nWord) && bSeparatorAt(pszText, n, nAt - 1) &&
           bSeparatorAt(pszText, n, nAt + nWord);
}

// The words that begin a clause the server takes only behind the ORDER BY
// list (or where it would stand): LIMIT, OFFSET ... ROWS and FETCH, a
// locking FOR UPDATE, FOR SHARE or LOCK IN SHARE MODE, INTO, PROCEDURE.
constexpr const wchar_t* kTailKeywords[] = {L"LIMIT", L"OFFSET", L"FETCH", L"FOR", L"LOCK", L"INTO", L"PROCEDURE"};

// Words that, outside a sub-query, make a text one the driver cannot write
// into (as a user variable's assignment does, _nFindTail): at any depth a
// window (its values are the whole result's) or a set operation; outside
// parentheses a WITH (a common table, ROLLUP, TIES) and
// the clauses above that are no LIMIT of the text's own, wherever they
// stand (an INTO before the FROM).
constexpr const wchar_t* kWholeAtAnyDepth[] = {L"OVER", L"WINDOW", L"UNION", L"INTERSECT", L"EXCEPT"};
constexpr const wchar_t* kWholeOutside[] = {L"WITH", L"INTO", L"FOR", L"LOCK", L"FETCH", L"PROCEDURE"};

template <size_t N>
bool bAnyKeyword(const CNASqlLexis& lexis, const wchar_t* const (&words)[N])
{
    for (const wchar_t* pszWord : words) {
        if (lexis.bKeyword(pszWord))
            return true;
    }
    return false;
}

// The set operation (UNION, INTERSECT, EXCEPT) that joins the text's
// SELECTs, outside any sub-query; null where there is none. A row of its
// result does not say which SELECT gave it, nor which table. Parentheses
// are the text's own where they open it or open right inside its own
// (`((SELECT ...) UNION (SELECT ...))`); any other holds an expression or
// a sub-query (`IN (SELECT ... UNION ...)`, a derived table).
const wchar_t* pszSetOperation(const wchar_t* pszText, long n, unsigned nSqlMode)
{
    static constexpr const wchar_t* kSetOperations[] = {L"UNION", L"INTERSECT", L"EXCEPT"};
    static constexpr long kMaxDepth = 64;
    CNASqlLexis lexis(pszText, n, L"`", L"`", nSqlMode);
    bool abOwn[kMaxDepth];
    long nDepth = 0;
    // Whether nothing but the text's own parentheses came before.
    bool bOwnPlace = true;
    while (lexis.bNext()) {
        const CNASqlLexis::eKind eKind = lexis.eGetKind();
        if (eKind == CNASqlLexis::kBlank || eKind == CNASqlLexis::kComment)
            continue;
        const bool bOwnLevel = nDepth == 0 || abOwn[nDepth - 1];
        const wchar_t c = eKind == CNASqlLexis::kMark ? pszText[lexis.nGetStart()] : L'\0';
        if (c == L'(') {
            if (nDepth == kMaxDepth)
                return nullptr;
            abOwn[nDepth] = bOwnLevel && bOwnPlace;
            bOwnPlace = abOwn[nDepth++];
            continue;
        }
        bOwnPlace = false;
        if (c == L')') {
            nDepth = nDepth > 0 ? nDepth - 1 : 0;
            continue;
        }
        for (const wchar_t* pszWord : kSetOperations)
            if (bOwnLevel && lexis.bKeyword(pszWord))
                return pszWord;
    }
    return nullptr;
}

}  // namespace

long CSQLParserInfo::_nParsedEnd(bool bOrderBy) const
{
    long nLast = std::max({nGetWhereEnd(), nGetHavingEnd(), nGetGroupByEnd()});
    for (int i = 0; i < m_tabFrom.nGetNbElement(); ++i)
        nLast = std::max(nLast, m_tabFrom[i]->stGetPosition().nStop);
    if (!bOrderBy)
        return nLast;
    nLast = std::max(nLast, nGetOrderByStart());
    for (int i = 0; i < m_tabOrderBy.nGetNbElement(); ++i)
        nLast = std::max(nLast, m_tabOrderBy[i]->stGetPosition().nStop);
    return nLast;
}

long CSQLParserInfo::_nFindTail(const wchar_t* pszText, bool* pbPlain) const
{
    const long n = pszText != nullptr ? static_cast<long>(std::wcslen(pszText)) : 0;
    // Behind every clause the parse places: such a word before one of them
    // (an alias, a column named OFFSET) is none of these clauses.
    const long nLast = _nParsedEnd(true);
    CNASqlLexis lexis(pszText, n, L"`", L"`", m_nSqlMode);
    long nTail = -1;
    bool bPlain = true;
    bool bFirstWord = true;
    // The depth of the outermost sub-query the reading is in (-1: none),
    // and whether the last piece of code opened a parenthesis.
    long nSubQuery = -1;
    bool bOpened = false;
    while (lexis.bNext()) {
        const CNASqlLexis::eKind eKind = lexis.eGetKind();
        // A versioned comment the server may read otherwise, or a text that
        // ends inside a string or a quoted name (what the driver wrote behind
        // it would be part of it).
        if (lexis.bUnjudged() || (lexis.bOpen() && (eKind == CNASqlLexis::kString || eKind == CNASqlLexis::kName)))
            bPlain = false;
        if (eKind == CNASqlLexis::kBlank || eKind == CNASqlLexis::kComment)
            continue;
        const long nDepth = lexis.nGetDepth();
        if (nSubQuery >= 0 && nDepth < nSubQuery)
            nSubQuery = -1;
        if (bOpened && nSubQuery < 0 && (lexis.bKeyword(L"SELECT") || lexis.bKeyword(L"WITH")))
            nSubQuery = nDepth;
        bOpened = eKind == CNASqlLexis::kMark && pszText[lexis.nGetStart()] == L'(';
        // A SELECT first, not a WITH before it nor a query in parentheses.
        if (bFirstWord)
            bPlain = bPlain && lexis.bKeyword(L"SELECT");
        bFirstWord = false;
        if (nSubQuery < 0 && (bAnyKeyword(lexis, kWholeAtAnyDepth) || (nDepth == 0 && bAnyKeyword(lexis, kWholeOutside))))
            bPlain = false;
        // A user variable assigned (":="): each statement the driver sends
        // would assign it again, its values those of the block, not of the
        // result.
        if (nSubQuery < 0 && eKind == CNASqlLexis::kMark && pszText[lexis.nGetStart()] == L':' &&
            lexis.nGetStart() + 1 < n && pszText[lexis.nGetStart() + 1] == L'=')
            bPlain = false;
        // Never one that ends the text (no clause of one word).
        if (nTail >= 0 || lexis.nGetStart() <= nLast || lexis.nGetEnd() >= n || nDepth != 0)
            continue;
        if (bAnyKeyword(lexis, kTailKeywords))
            nTail = lexis.nGetStart();
        if (nTail >= 0 && pbPlain == nullptr)
            break;
    }
    if (pbPlain != nullptr)
        *pbPlain = bPlain && !bFirstWord;
    return nTail;
}

long CSQLParserInfo::nGetWindowStart() const
{
    if (m_nWindowStart != -2)
        return m_nWindowStart;
    m_nWindowStart = _nFindWindow();
    return m_nWindowStart;
}

long CSQLParserInfo::_nFindWindow() const
{
    const wchar_t* pszText = pszGetRequete();
    const long n = pszText != nullptr ? static_cast<long>(std::wcslen(pszText)) : 0;
    // Behind the FROM list and the clauses before it, before the ORDER BY.
    const long nLast = _nParsedEnd(false);
    const long nOrderBy = nGetOrderByStart() > 0 ? nGetOrderByStart() : n;
    CNASqlLexis lexis(pszText, n, L"`", L"`", m_nSqlMode);
    while (lexis.bNext() && lexis.nGetStart() < nOrderBy) {
        if (lexis.nGetStart() > nLast && lexis.nGetEnd() < n && lexis.nGetDepth() == 0 && lexis.bKeyword(L"WINDOW"))
            return lexis.nGetStart();
    }
    return -1;
}

long CSQLParserInfo::nGetTailStart()
{
    if (m_nLimitStart != -2)
        return m_nLimitStart;
    // A text the limit test found unlimited has none.
    m_nLimitStart = m_nLimited == 0 ? -1 : _nFindTail(pszGetRequete(), nullptr);
    return m_nLimitStart;
}

int CSQLParserInfo::bOrderByOutputItemsOnly()
{
    const wchar_t* pszText = pszGetRequete();
    const long n = pszText != nullptr ? static_cast<long>(std::wcslen(pszText)) : 0;
    const long nLimit = nGetTailStart();
    const long nEnd = nLimit > 0 ? nLimit : n;
    for (int i = 0; i < m_tabOrderBy.nGetNbElement(); ++i) {
        const IInfoRubrique* piItem = piGetRubriqueOUT(m_tabOrderBy[i]->nGetIndex());
        const long nStop = m_tabOrderBy[i]->stGetPosition().nStop;
        if (piItem == nullptr || piItem->eGetKind() != IInfoRubrique::KIND_ITEM || nStop < 0 || nStop >= n)
            return 0;
        // The item, a direction at most, then the next element or the end.
        long q = NA_nSkipBlanks(pszText, n, nStop + 1);
        if (bWordAt(pszText, n, q, L"ASC"))
            q = NA_nSkipBlanks(pszText, n, q + 3);
        else if (bWordAt(pszText, n, q, L"DESC"))
            q = NA_nSkipBlanks(pszText, n, q + 4);
        if (q < nEnd && pszText[q] != L',' && pszText[q] != L';')
            return 0;
    }
    return 1;
}

const wchar_t* CSQLParserInfo::pszWhyNoSourceRow() const
{
    if (m_nWhyNoSourceRow == -2)
        m_pszWhyNoSourceRow = _pszFindWhyNoSourceRow();
    m_nWhyNoSourceRow = 0;
    return m_pszWhyNoSourceRow;
}

const wchar_t* CSQLParserInfo::_pszFindWhyNoSourceRow() const
{
    for (int i = 0; m_bAggregate && i < m_tabRubriques.nGetNbElement(); ++i) {
        const IExpOpExpression* piRoot = m_tabRubriques[i]->piGetExpression();
        if (piRoot != nullptr && s_bIsGroupmentColumn(piRoot->eGetOperator()))
            return m_tabRubriques[i]->pszGetNom();
    }
    if (m_tabGroupe.nGetNbElement() > 0)
        return L"GROUP BY";
    // An aggregate deeper in an item (100 - MAX(w)), or one the parse gives
    // as a function (BIT_OR(w)): the one row stands for every row.
    for (int i = 0; bGroupsRows() && i < m_tabRubriques.nGetNbElement(); ++i) {
        if (_bHoldsAggregate(m_tabRubriques[i]->piGetExpression(), 0))
            return m_tabRubriques[i]->pszGetNom();
    }
    // A table the module does not know (a WITH's own name): its rows are
    // no database table's.
    for (int i = 0; bUndescribedItem() && i < m_tabRubriques.nGetNbElement(); ++i) {
        const IInfoRubrique* piItem = m_tabRubriques[i];
        if (!_bUndescribed(piItem))
            continue;
        const wchar_t* pszTable = piItem->pszGetNomTable();
        return pszTable != nullptr && pszTable[0] != L'\0' ? pszTable : piItem->pszGetNom();
    }
    // A set operation's row does not say which SELECT gave it; an INTO's
    // result fills variables, a PROCEDURE's is its analysis: no table row.
    if (const wchar_t* pszWhy = pszWhyNothingAppended())
        return pszWhy;
    return bSelectDistinct() ? L"DISTINCT" : nullptr;
}

int CSQLParserInfo::bSelectDistinct() const
{
    if (m_nDistinct >= 0)
        return m_nDistinct;
    m_nDistinct = 0;
    // The main SELECT's options lie between its keyword and its first item,
    // at that item's depth (behind a WITH, or inside the text's own
    // parentheses): a DISTINCT there, whatever options stand beside it.
    const wchar_t* pszText = pszGetRequete();
    const long n = pszText != nullptr ? static_cast<long>(std::wcslen(pszText)) : 0;
    const IInfoRubrique* piFirst = m_tabRubriques.nGetNbElement() > 0 ? m_tabRubriques[0] : nullptr;
    long nFirst = piFirst != nullptr ? piFirst->stGetPosition().nStart : -1;
    long nItemDepth = 0;
    if (nFirst > 0 && nFirst <= n) {
        CNASqlLexis depth(pszText, n, L"`", L"`", m_nSqlMode);
        while (depth.bNext() && depth.nGetStart() < nFirst) {
        }
        nItemDepth = depth.nGetDepth();
    } else {
        // Without the item's place, the text's own SELECTs.
        nFirst = n;
    }
    CNASqlLexis lexis(pszText, nFirst, L"`", L"`", m_nSqlMode);
    bool bAfterSelect = false;
    while (lexis.bNext()) {
        const CNASqlLexis::eKind eKind = lexis.eGetKind();
        if (eKind == CNASqlLexis::kBlank || eKind == CNASqlLexis::kComment || lexis.nGetDepth() != nItemDepth)
            continue;
        if (lexis.bKeyword(L"SELECT")) {
            bAfterSelect = true;
            m_nDistinct = 0;
        } else if (bAfterSelect && (lexis.bKeyword(L"DISTINCT") || lexis.bKeyword(L"DISTINCTROW"))) {
            m_nDistinct = 1;
        }
    }
    return m_nDistinct;
}

int CSQLParserInfo::bSendingRepeats() const
{
    if (m_nSendingRepeats >= 0)
        return m_nSendingRepeats;
    m_nSendingRepeats = 1;
    const wchar_t* pszText = pszGetRequete();
    const long n = pszText != nullptr ? static_cast<long>(std::wcslen(pszText)) : 0;
    // At any depth, a sub-query's too: a user variable assigned (":=")
    // counts again; RAND() (but with a number for its seed, whose values
    // repeat), UUID(), UUID_SHORT(), SYS_GUID() and a sequence's next value
    // give other values.
    static constexpr const wchar_t* kOtherEachTime[] = {L"UUID", L"UUID_SHORT", L"SYS_GUID", L"NEXTVAL"};
    CNASqlLexis lexis(pszText, n, L"`", L"`", m_nSqlMode);
    // The last two pieces of code: a word, and whether "(" followed it.
    const wchar_t* pszCalled = nullptr;
    bool bRand = false;
    bool bNext = false;
    long nRandArgument = -1;
    while (m_nSendingRepeats != 0 && lexis.bNext()) {
        const CNASqlLexis::eKind eKind = lexis.eGetKind();
        if (eKind == CNASqlLexis::kBlank || eKind == CNASqlLexis::kComment)
            continue;
        const long nAt = lexis.nGetStart();
        const wchar_t c = eKind == CNASqlLexis::kMark ? pszText[nAt] : L'\0';
        if (c == L':' && nAt + 1 < n && pszText[nAt + 1] == L'=') {
            m_nSendingRepeats = 0;
            continue;
        }
        // RAND's argument: none, or anything but one number.
        if (nRandArgument >= 0) {
            const bool bNumber = eKind == CNASqlLexis::kWord && std::iswdigit(pszText[nAt]);
            if (nRandArgument == 0 ? !bNumber : c != L')')
                m_nSendingRepeats = 0;
            nRandArgument = nRandArgument == 0 && bNumber ? 1 : -1;
            continue;
        }
        if (c == L'(' && pszCalled != nullptr) {
            if (bRand)
                nRandArgument = 0;
            else
                m_nSendingRepeats = 0;
        }
        if (bNext && lexis.bKeyword(L"VALUE"))
            m_nSendingRepeats = 0;
        bNext = lexis.bKeyword(L"NEXT");
        bRand = lexis.bKeyword(L"RAND");
        pszCalled = bRand ? L"RAND" : nullptr;
        for (const wchar_t* pszWord : kOtherEachTime)
            if (lexis.bKeyword(pszWord))
                pszCalled = pszWord;
    }
    return m_nSendingRepeats;
}

const wchar_t* CSQLParserInfo::pszWhyNothingAppended() const
{
    if (m_nNothingAppended == -2) {
        m_pszNothingAppended = nullptr;
        const wchar_t* pszText = pszGetRequete();
        const long n = pszText != nullptr ? static_cast<long>(std::wcslen(pszText)) : 0;
        m_pszNothingAppended = pszSetOperation(pszText, n, m_nSqlMode);
        // An INTO or a PROCEDURE outside any sub-query takes the select
        // list's columns, each: one more would change the variables it fills
        // (MySQL 1222), the file it writes or the analysis.
        CNASqlLexis lexis(pszText, n, L"`", L"`", m_nSqlMode);
        while (m_pszNothingAppended == nullptr && lexis.bNext()) {
            if (lexis.nGetDepth() != 0)
                continue;
            if (lexis.bKeyword(L"INTO"))
                m_pszNothingAppended = L"INTO";
            else if (lexis.bKeyword(L"PROCEDURE"))
                m_pszNothingAppended = L"PROCEDURE";
        }
        m_nNothingAppended = 0;
    }
    return m_pszNothingAppended;
}
