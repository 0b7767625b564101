// What the MySQL connection knows of its server beyond its version: which
// line it is, how it compares table and database names, whether its times
// keep fractions of a second, whether an INSERT returns the row it stored.
#include <new>

#include "common/text/any.h"
#include "mysql/mysql_connection.h"
#include "native/driver/error_object.h"

namespace {

constexpr const wchar_t* kTableNamesQuestion = L"SELECT @@lower_case_table_names";

}  // namespace

void CMySQLConnection::_AskTableNamesCase()
{
    if (bTableNamesCaseKnown() || !m_bOpen)
        return;
    // The question's failure is none of the caller's: it has an error object
    // of its own.
    auto* pclScratch = new (std::nothrow) CNAError;
    if (pclScratch == nullptr)
        return;
    pclScratch->AddRef();
    CAny clValue;
    int nAnswer = -1;
    if (bGetRequestedValue(pclScratch, &clValue, 0, kTableNamesQuestion) && clValue.nGetTypeCode() != ZLTYPE_VIDE &&
        !clValue.bIsNull() && clValue.__nCastTo(ZLTYPE_I4, nullptr, 0) <= 99)
        (void)clValue.nGetINT(&nAnswer);
    pclScratch->nRelease();
    if (nAnswer >= 0 && nAnswer <= 2)
        SetTableNamesIgnoreCase(nAnswer != 0);
}

bool CMySQLConnection::bServerIsMariaDB() const
{
    return csGetServerVersion().nPos(L"MariaDB", 0) >= 0;
}

bool CMySQLConnection::bServerKeepsFractions() const
{
    // MySQL from 5.6.4, MariaDB from 5.3.
    const int nMajor = nGetServerMajor(), nMinor = nGetServerMinor();
    if (nMajor != 5)
        return nMajor > 5;
    if (bServerIsMariaDB())
        return nMinor >= 3;
    return nMinor > 6 || (nMinor == 6 && nGetServerPatch() >= 4);
}

bool CMySQLConnection::bServerCastsToFloat() const
{
    const int nMajor = nGetServerMajor();
    const int nMinor = nGetServerMinor();
    if (bServerIsMariaDB())
        return nMajor > 10 || (nMajor == 10 && (nMinor > 4 || (nMinor == 4 && nGetServerPatch() >= 5)));
    return nMajor > 8 || (nMajor == 8 && (nMinor > 0 || nGetServerPatch() >= 17));
}

bool CMySQLConnection::bServerReturnsInsertedRows() const
{
    const int nMajor = nGetServerMajor();
    return bServerIsMariaDB() && (nMajor > 10 || (nMajor == 10 && nGetServerMinor() >= 5));
}
