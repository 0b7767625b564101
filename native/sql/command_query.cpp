// The command and its parsed query: the query attached with its kind, the
// user parameters refreshed from the host's bind variables, and the
// command's end.
#include "native/driver/connection_description.h"
#include "native/driver/error_object.h"
#include "native/driver/host_query_parameters.h"
#include "native/model/column_null_exclusions.h"
#include "native/model/convert_variant.h"
#include "native/sql/command.h"
#include "native/model/zl_type_groups.h"
#include "native/sql/sql_parser_info.h"

// Empties the define and parameter tables, deletes the column-null object, then drops the query,
// error and connection references this command held. The error object is released through its own
// nRelease rather than REF_Release.
CNACommand::~CNACommand()
{
    m_tabDefines.SupprimeTout();
    m_tabParameters.SupprimeTout();
    delete m_pclColumnNull;
    m_pclColumnNull = nullptr;
    if (m_pclQuery != nullptr)
        REF_Release(m_pclQuery);
    if (m_pclError != nullptr)
        m_pclError->nRelease();
    if (m_pclConnection != nullptr)
        REF_Release(m_pclConnection);
}

// The new query gets its reference before the old one is released, so passing the query already
// held never drops its last reference. Null detaches the query and leaves the query kind as it
// was. A kind that is already set stays, unless the command runs as written and its text is a SET
// statement.
void CNACommand::_SetSQLParserInfo(CSQLParserInfo* pclQuery)
{
    if (pclQuery != nullptr)
        REF_AddRef(pclQuery);
    if (m_pclQuery != nullptr)
        REF_Release(m_pclQuery);
    m_pclQuery = pclQuery;
    if (pclQuery == nullptr)
        return;
    if (m_bAsWritten && s_bIsQuerySet(pclQuery->pszGetRequete()))
        m_eQueryType = NA_QUERY_SET;
    else if (m_eQueryType == NA_QUERY_NONE)
        m_eQueryType = eConvertTypeQuery(pclQuery->eGetTypeRequete());
}

// Without a query the sql_mode is 0.
unsigned CNACommand::nGetSqlMode() const
{
    return m_pclQuery != nullptr ? m_pclQuery->nGetSqlMode() : 0;
}

// Returns 1 when there is nothing to refresh. The loop stops at the first user parameter that
// fails. The host's bind variables, once obtained, are released after the loop whatever it
// returns.
int CNACommand::bUpdateParametersValues()
{
    if (m_tabParameters.nGetNbElement() == 0 || m_pclQuery == nullptr)
        return 1;
    INAQueryParametersValue* piValues = m_pclQuery->piGetUserBindVariable();
    if (piValues == nullptr)
        return 1;
    int bDone = 1;
    for (int i = 0; i < m_tabParameters.nGetNbElement() && bDone; ++i) {
        CNAParameter* pclParameter = m_tabParameters[i];
        if (pclParameter->bIsUser())
            bDone = _bUpdateParameterValue(piValues, pclParameter);
    }
    piValues->nExternalRelease();
    return bDone;
}

// A null parameter fails (0). Reserved parameters, cursor parameters, an unknown host value and a
// host value of type code 0 are all skipped with success (1). An unnamed parameter is looked up
// under the empty name.
int CNACommand::_bUpdateParameterValue(INAQueryParametersValue* piValues, CNAParameter* pclParameter)
{
    if (pclParameter == nullptr)
        return 0;
    // A parameter marked in its reserved word keeps its value; no
    // parameter made today is marked, so every user parameter is refreshed.
    if (pclParameter->nGetReserved() != 0 || pclParameter->bIsCursor() || piValues == nullptr)
        return 1;
    CNAConvertVariant* pclValue = pclParameter->pclGetValueNoRef();
    const wchar_t* pszName = pclParameter->pszGetName();
    const CAny* pclHost = piValues->pclGetValue(pszName != nullptr ? pszName : L"", 0);
    if (pclValue == nullptr || pclHost == nullptr)
        return 1;
    const unsigned short t = pclHost->nGetTypeCode();
    if (t == 0)
        return 1;
    // The parameter is retyped to the host's type only when the codes differ and are not both ANSI
    // strings or both wide strings. Two different ANSI string codes therefore keep the parameter's
    // own type, and the host value is then converted by bSetValue.
    const unsigned short v = pclValue->pclGetValue()->nGetTypeCode();
    const bool bSameWidth =
        (NA_bAnsiStringCode(t) && NA_bAnsiStringCode(v)) || (NA_bWideStringCode(t) && NA_bWideStringCode(v));
    if (t != v && !bSameWidth)
        pclValue->InitTypeVariantAny(t, 0);
    return pclValue->bSetValue(pclHost);
}

// The same refresh for one parameter, fetching and releasing the host's bind variables around it.
// Without a query or bind variables the result is 1.
int CNACommand::_bUpdateParameterValue(CNAParameter* pclParameter)
{
    if (m_pclQuery == nullptr)
        return 1;
    INAQueryParametersValue* piValues = m_pclQuery->piGetUserBindVariable();
    if (piValues == nullptr)
        return 1;
    const int bDone = _bUpdateParameterValue(piValues, pclParameter);
    piValues->nExternalRelease();
    return bDone;
}
