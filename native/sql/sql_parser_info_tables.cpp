// The parsed-query adapter: tables, their descriptions and physical names,
// and the questions about output items and record columns.
#include <new>
#include <string>
#include <string_view>

#include "common/text/str_compare.h"
#include "native/model/column.h"
#include "native/model/item_rules.h"
#include "native/model/na_data_source_description.h"
#include "native/model/na_item_description.h"
#include "native/sql/sql_parser_info.h"

namespace {

// Names of tables, items and aliases compare without regard to case or
// accents.
constexpr unsigned kNameCompare = 3;

// Two names match only when STR_nCompareW returns zero under kNameCompare. Every table, alias and
// item comparison in this file goes through here, so changing the mode changes all of them
// together.
bool bSameName(const wchar_t* a, const wchar_t* b)
{
    return STR_nCompareW(a, b, kNameCompare) == 0;
}

// Null and the empty string are treated alike, so a missing alias or table name falls through to
// the next source of a name instead of being compared.
bool bEmpty(const wchar_t* psz)
{
    return psz == nullptr || *psz == L'\0';
}

// The one buffer the physical names are handed out in.
wchar_t g_szPhysicalName[CSQLParserInfo::PHYSICAL_NAME_CAPACITY];

// The host engine's types of memo items, as an item operand reports them.
bool bMemoQFType(int eQFType)
{
    return eQFType == 15 || eQFType == 16 || eQFType == 29 || eQFType == 30 || eQFType == 40;
}

// A host tree deeper than this is not walked further: the driver's stack is
// not the host's to exhaust.
constexpr int kMaxExpressionDepth = 256;

// Adds one reference when the pointer is not null and passes null through unchanged. The caller of
// a function that returns this result owns that reference and must release it.
INADataSourceDescription* piWithRef(INADataSourceDescription* piDescription)
{
    if (piDescription != nullptr)
        piDescription->ExternalAddRef();
    return piDescription;
}

}  // namespace

// Returns null when there is no parse, and also when the host's lookup throws, so the exception
// stops here. A non-null result carries its own reference.
INADataSourceDescription* CSQLParserInfo::piGetNADataSourceDescription(const wchar_t* pszTable) const
{
    if (m_piParse == nullptr)
        return nullptr;
    try {
        return piWithRef(m_piParse->piGetNADataSourceDescription(pszTable));
    } catch (...) {
        return nullptr;
    }
}

// Returns 1 only when pszName is the alias of a FROM entry whose alias differs from its table
// name, as with FROM customer c asked about c. For FROM customer customer the answer is 0, with
// that entry's description. Only the first entry whose alias matches is considered. A name that no
// entry aliases is looked up as a table through the parse.
int CSQLParserInfo::bIsTableAlias(const wchar_t* pszName, INADataSourceDescription** ppiDescription) const
{
    // Cleared first so that every return path leaves the out-parameter defined, null when no
    // description is found.
    if (ppiDescription != nullptr)
        *ppiDescription = nullptr;
    for (int i = 0; i < m_tabFrom.nGetNbElement(); ++i) {
        IInfoFrom* piTable = m_tabFrom[i];
        if (!bSameName(piTable->pszGetAlias(), pszName))
            continue;
        if (!bSameName(piTable->pszGetAlias(), piTable->pszGetNom()))
            return 1;
        if (ppiDescription != nullptr)
            *ppiDescription = piWithRef(piTable->piGetNADataSourceDescription());
        return 0;
    }
    if (ppiDescription != nullptr)
        *ppiDescription = piGetNADataSourceDescription(pszName);
    return 0;
}

// The result points into a single buffer shared by every call. The next call overwrites it, so a
// caller that keeps the name must copy it before asking again.
const wchar_t* CSQLParserInfo::pszGetPhysicalName(const wchar_t* pszTable) const
{
    // Emptied first so that a failed lookup cannot leave an earlier name behind.
    g_szPhysicalName[0] = L'\0';
    if (m_piParse == nullptr)
        return nullptr;
    int bFound;
    try {
        bFound = m_piParse->bGetPhysicalName(pszTable, g_szPhysicalName, PHYSICAL_NAME_CAPACITY);
    } catch (...) {
        bFound = 0;
    }
    // The host's writing is not trusted to end the text inside the buffer.
    g_szPhysicalName[PHYSICAL_NAME_CAPACITY - 1] = L'\0';
    // Null when the host found nothing or wrote an empty name, so callers can fall back to another
    // name.
    return bFound && g_szPhysicalName[0] != L'\0' ? g_szPhysicalName : nullptr;
}

// Uses the item's table alias, or its table name when the alias is empty. Returns that table's
// physical name, or the item's own table name when there is none; that last value may itself be
// null.
const wchar_t* CSQLParserInfo::pszGetPhysicalName(IInfoRubrique* piItem) const
{
    if (piItem == nullptr)
        return nullptr;
    const wchar_t* pszTable = piItem->pszGetAliasTable();
    if (bEmpty(pszTable))
        pszTable = piItem->pszGetNomTable();
    const wchar_t* pszPhysical = bEmpty(pszTable) ? nullptr : pszGetPhysicalName(pszTable);
    return pszPhysical != nullptr ? pszPhysical : piItem->pszGetNomTable();
}

// The database's name for the n-th FROM table, taken from three sources in order: the physical
// name the host writes, then the description's DB table name, then the FROM entry's name. Returns
// an empty string when piGetFichierFrom gives null.
CTString CSQLParserInfo::csGetFichierFrom_DBTableName(int n) const
{
    CTString csName;
    IInfoFrom* piTable = piGetFichierFrom(n);
    if (piTable == nullptr)
        return csName;
    wchar_t szPhysical[PHYSICAL_NAME_CAPACITY] = {};
    int bFound;
    try {
        bFound = piTable->bGetPhysicalName(szPhysical, PHYSICAL_NAME_CAPACITY);
    } catch (...) {
        bFound = 0;
    }
    // Terminated here whatever the host wrote, the same as the shared buffer.
    szPhysical[PHYSICAL_NAME_CAPACITY - 1] = L'\0';
    if (bFound && szPhysical[0] != L'\0') {
        csName.Set(szPhysical);
        return csName;
    }
    const INADataSourceDescription* piDescription = piTable->piGetNADataSourceDescription();
    if (piDescription != nullptr && !bEmpty(piDescription->pszGetDBTableName()))
        csName.Set(piDescription->pszGetDBTableName());
    else
        csName.Set(piTable->pszGetNom());
    return csName;
}

// Returns the first output item whose name matches, in m_tabRubriques order. When names are
// duplicated, the later items are never found.
IInfoRubrique* CSQLParserInfo::piEnumRubriqueOUT(const wchar_t* pszName) const
{
    for (int i = 0; i < m_tabRubriques.nGetNbElement(); ++i) {
        if (bSameName(m_tabRubriques[i]->pszGetNom(), pszName))
            return m_tabRubriques[i];
    }
    return nullptr;
}

// With no table alias, the first item of that name of any kind matches. With an alias, only a
// KIND_ITEM whose table alias matches. A throw from the host ends the walk with null.
IInfoRubrique* CSQLParserInfo::g_piGetInfoRubriqueFromAlias(ISQLParserInformation* piParse,
                                                            const wchar_t* pszTableAlias, const wchar_t* pszItem)
{
    if (piParse == nullptr)
        return nullptr;
    try {
        for (IInfoRubrique* pi = piParse->piEnumRubrique(1); pi != nullptr; pi = piParse->piEnumRubrique(0)) {
            if (!bSameName(pi->pszGetNom(), pszItem))
                continue;
            if (bEmpty(pszTableAlias))
                return pi;
            if (pi->eGetKind() == IInfoRubrique::KIND_ITEM && bSameName(pi->pszGetAliasTable(), pszTableAlias))
                return pi;
        }
    } catch (...) {
    }
    return nullptr;
}

IInfoRubrique* CSQLParserInfo::piGetInfoRubriqueFromAlias(const wchar_t* pszTableAlias, const wchar_t* pszItem) const
{
    return g_piGetInfoRubriqueFromAlias(m_piParse, pszTableAlias, pszItem);
}

// Three possible answers. 1 means a considered FROM table has column pszName. 0 means every
// considered table is described and none has it. -1 means a considered table lacks a description,
// no table was considered, or the host threw. Example: in FROM a, b, where a lacks x and b has no
// description, asking for x gives -1, because b might hold it.
int CSQLParserInfo::_nFromColumn(const wchar_t* pszTable, const wchar_t* pszName) const
{
    int nAnswer = 0;
    int nTables = 0;
    try {
        for (int i = 0; i < m_tabFrom.nGetNbElement() && nAnswer != 1; ++i) {
            IInfoFrom* piFrom = m_tabFrom[i];
            // With pszTable empty, every FROM entry is considered. Otherwise an entry is
            // considered when its alias matches, or when it has no alias and its name matches.
            if (!bEmpty(pszTable) && !bSameName(piFrom->pszGetAlias(), pszTable) &&
                !(bEmpty(piFrom->pszGetAlias()) && bSameName(piFrom->pszGetNom(), pszTable)))
                continue;
            ++nTables;
            INADataSourceDescription* piTable = piFrom->piGetNADataSourceDescription();
            INAItemDescription* piColumn = piTable != nullptr ? piTable->piNAGetItem(pszName) : nullptr;
            if (piColumn != nullptr) {
                piColumn->nExternalRelease();
                nAnswer = 1;
            } else if (piTable == nullptr) {
                nAnswer = -1;
            }
        }
    } catch (...) {
        return -1;
    }
    return nTables > 0 ? nAnswer : -1;
}

// Returns 1 when a GROUP BY element of that name is a column: either qualified by a table, or
// unqualified with a FROM table that holds it. Returns -1 when this cannot be decided, and 0
// otherwise.
int CSQLParserInfo::_nGroupedByColumn(const wchar_t* pszName) const
{
    int nAnswer = 0;
    for (int i = 0; i < m_tabGroupe.nGetNbElement() && nAnswer != 1; ++i) {
        const CInfoGroupe* piGroup = m_tabGroupe[i];
        if (!bSameName(piGroup->pszGetNomRubrique(), pszName))
            continue;
        if (piGroup->bIsAvecTable()) {
            nAnswer = 1;
            continue;
        }
        // Unqualified: a column first, as the server reads a GROUP BY; an
        // alias only where no FROM table has the column.
        const int nColumn = _nFromColumn(nullptr, pszName);
        if (nColumn != 0)
            nAnswer = nColumn;
    }
    return nAnswer;
}

// Decides which output item, if any, a name in a clause stands for; null means the name is read as
// a column. When m_bCondition is set, the lookup uses the table alias and item name alone. A name
// that already resolved to a column description never becomes an output item.
IInfoRubrique* CSQLParserInfo::piOutputNamed(const wchar_t* pszTable, const wchar_t* pszName,
                                             const INAItemDescription* piDescription, eNamePlace ePlace) const
{
    if (m_bCondition)
        return piGetInfoRubriqueFromAlias(pszTable, pszName);
    if (bEmpty(pszName) || piDescription != nullptr)
        return nullptr;
    // A qualified name no column of its table bears, where the server
    // finds none: an output item of that table under that name.
    if (!bEmpty(pszTable))
        return _nFromColumn(pszTable, pszName) == 0 ? piGetInfoRubriqueFromAlias(pszTable, pszName) : nullptr;
    if (ePlace == NAME_COLUMNS_ONLY)
        return nullptr;
    IInfoRubrique* piOutput = piEnumRubriqueOUT(pszName);
    if (piOutput == nullptr)
        return nullptr;
    // Example: in SELECT price*2 AS total ... GROUP BY total, no FROM table has total, so
    // _nFromColumn gives 0 and the output item is returned. An undecidable -1 also gives null.
    switch (ePlace) {
    case NAME_HAVING:
        // The alias first, but for a column the rows are grouped by.
        return _nGroupedByColumn(pszName) == 0 ? piOutput : nullptr;
    case NAME_GROUP_BY:
    case NAME_HAVING_AGGREGATE:
        // The FROM's columns first: an alias only where none has the name.
        return _nFromColumn(nullptr, pszName) == 0 ? piOutput : nullptr;
    default:
        return nullptr;
    }
}

// Returns the index of the first output item with that bare name, or the host's own index
// otherwise. An empty name keeps the host's index.
int CSQLParserInfo::nOrderByOutput(const std::wstring& sBareName, int nHostIndex) const
{
    if (sBareName.empty())
        return nHostIndex;
    for (int i = 0; i < m_tabRubriques.nGetNbElement(); ++i) {
        if (bSameName(m_tabRubriques[i]->pszGetNom(), sBareName.c_str()))
            return i;
    }
    return nHostIndex;
}

// Works only for items. The host's result gets its own reference, so each non-null result must be
// released once, as _bUndescribed and _bRubriqueKey do.
INAItemDescription* CSQLParserInfo::piGetItemDescription(const IInfoRubrique* piItem) const
{
    if (piItem == nullptr || !piItem->bIsItem())
        return nullptr;
    INAItemDescription* piDescription;
    try {
        piDescription = piItem->piGetItemDescription();
    } catch (...) {
        return nullptr;
    }
    if (piDescription != nullptr)
        piDescription->ExternalAddRef();
    return piDescription;
}

// The key item itself always passes, and any other item passes when its description meets pfnTest.
// With no key set, nothing passes, not even an item described as unique.
int CSQLParserInfo::_bRubriqueKey(const IInfoRubrique* piItem, const IInfoRubrique* piKey,
                                  int (*pfnTest)(const INAItemDescription*)) const
{
    if (piKey == nullptr || piItem == nullptr)
        return 0;
    if (piItem == piKey)
        return 1;
    INAItemDescription* piDescription = piGetItemDescription(piItem);
    if (piDescription == nullptr)
        return 0;
    const int bAnswer = pfnTest(piDescription) != 0;
    piDescription->nExternalRelease();
    return bAnswer;
}

int CSQLParserInfo::bRubriqueUnique(const IInfoRubrique* piItem) const
{
    return _bRubriqueKey(piItem, m_piUniqueKey, [](const INAItemDescription* pi) { return pi->bUnique(); });
}

int CSQLParserInfo::bRubriqueUniqueNotNull(const IInfoRubrique* piItem) const
{
    return _bRubriqueKey(piItem, m_piBestKey, &NA_bUniqueNotNull);
}

// Depth-first over the operands: returns true as soon as any item operand has a memo type.
// Literals and NULL end a branch. A branch deeper than kMaxExpressionDepth counts as not memo.
int CSQLParserInfo::_bExpressionIsMemo(const IExpOpExpression* piNode, int nDepth)
{
    if (piNode == nullptr || nDepth > kMaxExpressionDepth)
        return 0;
    switch (piNode->eGetOperator()) {
    case OPEXP_ITEM:
        return bMemoQFType(piNode->eGetQFType());
    case OPEXP_LITERAL:
    case OPEXP_NULL:
        return 0;
    default:
        break;
    }
    const int nOperands = piNode->nGetOperandNbr();
    for (int i = 0; i < nOperands; ++i) {
        if (_bExpressionIsMemo(piNode->piGetOperand(i), nDepth + 1))
            return 1;
    }
    return 0;
}

// For a plain item, or one with no expression tree, the column's own memo flag decides. For a
// computed output item, the answer is whether any item it is computed from is a memo.
int CSQLParserInfo::bRubriqueSourceIsMemo(const CNAColumn* pclColumn) const
{
    if (pclColumn == nullptr)
        return 0;
    const IInfoRubrique* piItem = piEnumRubriqueOUT(pclColumn->pszGetName());
    if (piItem == nullptr)
        return 0;
    const IExpOpExpression* piRoot = piItem->piGetExpression();
    if (piItem->eGetKind() == IInfoRubrique::KIND_ITEM || piRoot == nullptr)
        return pclColumn->bIsMemo();
    return _bExpressionIsMemo(piRoot, 0);
}

// Matches the group element's alias name against the column's name; the first match wins.
IInfoGroupe* CSQLParserInfo::piGetRubriqueClauseGroupe(const CNAColumn* pclColumn) const
{
    if (pclColumn == nullptr)
        return nullptr;
    for (int i = 0; i < m_tabGroupe.nGetNbElement(); ++i) {
        if (bSameName(m_tabGroupe[i]->pszGetNomRubriqueAlias(), pclColumn->pszGetName()))
            return m_tabGroupe[i];
    }
    return nullptr;
}

IInfoOrderBy* CSQLParserInfo::piGetRubriqueClauseOrder(const CNAColumn* pclColumn) const
{
    if (pclColumn == nullptr)
        return nullptr;
    // The answer depends on the three names only: the same names, compared
    // exactly, give the same element.
    const wchar_t* pszName = pclColumn->pszGetName();
    const wchar_t* pszOriginal = pclColumn->pszGetOriginalName();
    const wchar_t* pszAlias = pclColumn->pszGetAliasNomTable();
    const std::wstring_view sName = pszName != nullptr ? pszName : L"";
    const std::wstring_view sOriginal = pszOriginal != nullptr ? pszOriginal : L"";
    const std::wstring_view sAlias = pszAlias != nullptr ? pszAlias : L"";
    // Unlike bSameName, this comparison is exact, so names that differ only in case or accents get
    // separate memo entries.
    for (const OrderMatch& match : m_tabOrderMatch) {
        if (match.sName == sName && match.sOriginal == sOriginal && match.sAlias == sAlias)
            return match.piOrder;
    }
    // A null answer is remembered too, so a column with no ORDER BY element is not searched for
    // again.
    IInfoOrderBy* piOrder = _piFindRubriqueClauseOrder(pclColumn);
    // A record has a few dozen columns; a bound keeps a long-lived query's
    // memo from growing with the names it is asked about.
    constexpr size_t kMaxOrderMatches = 256;
    if (m_tabOrderMatch.size() < kMaxOrderMatches) {
        try {
            m_tabOrderMatch.push_back({std::wstring(sName), std::wstring(sOriginal), std::wstring(sAlias), piOrder});
        } catch (const std::bad_alloc&) {
            // Not remembered: the next question looks it up again.
        }
    }
    return piOrder;
}

// An ORDER BY element matches on the output item's name. Failing that, it matches when the item's
// underlying name equals the column's original name and the table also matches, through its
// physical name or its alias. Elements whose index gives no output item are skipped.
IInfoOrderBy* CSQLParserInfo::_piFindRubriqueClauseOrder(const CNAColumn* pclColumn) const
{
    for (int i = 0; i < m_tabOrderBy.nGetNbElement(); ++i) {
        IInfoRubrique* piItem = piGetRubriqueOUT(m_tabOrderBy[i]->nGetIndex());
        if (piItem == nullptr)
            continue;
        if (bSameName(piItem->pszGetNom(), pclColumn->pszGetName()))
            return m_tabOrderBy[i];
        if (!bEmpty(pclColumn->pszGetOriginalName()) &&
            bSameName(piItem->pszGetNomRubrique(), pclColumn->pszGetOriginalName()) &&
            (bSameName(pszGetPhysicalName(piItem), pclColumn->pszGetAliasNomTable()) ||
             bSameName(piItem->pszGetAliasTable(), pclColumn->pszGetAliasNomTable())))
            return m_tabOrderBy[i];
    }
    return nullptr;
}
