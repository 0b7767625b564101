// The parsed-query adapter: whether the query may be written back, its
// auto-identifier, the host's bind variables, and the operator classes.
#include <cwchar>

#include "native/driver/host_query_parameters.h"
#include "native/model/na_item_description.h"
#include "native/model/record.h"
#include "native/sql/command.h"
#include "native/sql/sql_parser_info.h"

namespace {

// The host's element kinds of an auto-identifier.
constexpr int kElementIdAuto = 38;
constexpr int kElementIdAuto4 = 24;

}  // namespace

int CSQLParserInfo::bHOperationAllowed() const
{
    if (m_bAggregate || m_tabGroupe.nGetNbElement() > 0 || m_bCalculated)
        return 0;
    const wchar_t* pszText = pszGetRequete();
    if (pszText != nullptr && (std::wcsstr(pszText, L" DISTINCT ") != nullptr ||
                               std::wcsstr(pszText, L" distinct ") != nullptr))
        return 0;
    return 1;
}

void CSQLParserInfo::SetSqlMode(unsigned nSqlMode)
{
    if (nSqlMode == m_nSqlMode)
        return;
    m_nSqlMode = nSqlMode;
    _ForgetTextReadings();
}

void CSQLParserInfo::_ForgetTextReadings()
{
    m_nLimited = -1;
    m_nLimitStart = -2;
    m_nWindowStart = -2;
    m_nStatementEnd = -2;
    m_nDistinct = -1;
    m_nNothingAppended = -2;
    m_pszNothingAppended = nullptr;
    m_nSendingRepeats = -1;
}

int CSQLParserInfo::bQueryResultsetLimited(CNAConnectionDescription* pclConnection)
{
    // Asked once: the text does not change while the parse is held. The
    // driver writes into a SELECT only where it has read every part of it
    // (_nFindTail); any other, and one with a clause behind its ORDER BY
    // list, is held whole as one with its own LIMIT: the server gives its
    // rows for the text as written (or refuses it).
    if (m_nLimited < 0) {
        const wchar_t* pszText = pszGetRequete();
        m_nLimited = CNACommand::s_bQueryResultsetLimited(pclConnection, pszText, m_nSqlMode) ? 1 : 0;
        bool bPlain = false;
        const long nTail = _nFindTail(pszText, &bPlain);
        m_bPlain = bPlain ? 1 : 0;
        if (m_nLimitStart == -2)
            m_nLimitStart = nTail;
        if ((nTail > 0 || !bPlain || bUndescribedItem() || bHavingMisreadsItems()) &&
            (m_eTypeRequete == TYPEREQUETE_SELECT || m_eTypeRequete == TYPEREQUETE_SELECT_2))
            m_nLimited = 1;
    }
    return m_nLimited;
}

int CSQLParserInfo::_bUndescribed(const IInfoRubrique* piItem) const
{
    // The host's value of an item it computes.
    constexpr unsigned kCalculatedItem = 1;
    if (piItem->eGetKind() != IInfoRubrique::KIND_ITEM || !piItem->bIsItem() ||
        piItem->dwGetCalculValue() == kCalculatedItem)
        return 0;
    INAItemDescription* piDescription = piGetItemDescription(piItem);
    if (piDescription == nullptr)
        return 1;
    piDescription->nExternalRelease();
    return 0;
}

int CSQLParserInfo::bUndescribedItem() const
{
    if (m_nUndescribed >= 0)
        return m_nUndescribed;
    m_nUndescribed = 0;
    for (int i = 0; i < m_tabRubriques.nGetNbElement() && m_nUndescribed == 0; ++i)
        m_nUndescribed = _bUndescribed(m_tabRubriques[i]);
    return m_nUndescribed;
}

int CSQLParserInfo::bTextWrittenInto(CNAConnectionDescription* pclConnection)
{
    (void)bQueryResultsetLimited(pclConnection);
    return m_bPlain;
}

int CSQLParserInfo::g_bQueryContainIdAuto(ISQLParserInformation* piParse)
{
    if (piParse == nullptr)
        return 0;
    IInfoFrom* piTable = piParse->piEnumFrom(1);
    if (piTable == nullptr || piParse->piEnumFrom(0) != nullptr)
        return 0;
    for (int nKind = piTable->nEnumElementKind(1); nKind != -1; nKind = piTable->nEnumElementKind(0)) {
        if (nKind == kElementIdAuto || nKind == kElementIdAuto4)
            return 1;
    }
    return 0;
}

int CSQLParserInfo::bHPrepareRequeteCalled() const
{
    return m_piValues != nullptr ? m_piValues->bPrepareCalled() : 0;
}

INAQueryParametersValue* CSQLParserInfo::piGetUserBindVariable() const
{
    if (m_piValues != nullptr)
        m_piValues->ExternalAddRef();
    return m_piValues;
}

CSQLParserInfo* CSQLParserInfo::pclGetQueryParserInfoNoRef() const
{
    return m_pclRecord != nullptr ? m_pclRecord->pclGetSourceQueryNoRef() : nullptr;
}

int CSQLParserInfo::s_bIsGroupmentColumn(eOPEXPRESSION eOperator)
{
    return eOperator >= OPEXP_AGGREGATE_FIRST && eOperator <= OPEXP_AGGREGATE_LAST;
}

int CSQLParserInfo::s_bIsFunction(eOPEXPRESSION eOperator)
{
    static constexpr struct
    {
        int nFirst;
        int nLast;
    } kRanges[] = {{6, 8},     {27, 31},   {34, 39},   {42, 46}, {50, 57}, {59, 66},
                   {68, 72},   {74, 95},   {97, 103},  {108, 108}, {136, 148}, {150, 151},
                   {155, 155}};
    for (const auto& range : kRanges) {
        if (eOperator >= range.nFirst && eOperator <= range.nLast)
            return 1;
    }
    return 0;
}
