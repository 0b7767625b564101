// What the MySQL connection knows of its server: its version's numbers,
// which line it is, how it compares table and database names, whether its
// times keep fractions of a second, whether an INSERT returns the row it
// stored.
#include <cwchar>
#include <new>

#include "common/text/any.h"
#include "mysql/mysql_connection.h"
#include "native/driver/error_object.h"

namespace {

constexpr const wchar_t* kTableNamesQuestion = L"SELECT @@lower_case_table_names";
// What a MariaDB server from 10.0 on puts before its version in the
// handshake.
constexpr const wchar_t kHandshakePrefix[] = L"5.5.5-";
constexpr size_t kHandshakePrefixLength = sizeof kHandshakePrefix / sizeof kHandshakePrefix[0] - 1;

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

int CMySQLConnection::_bDecomposeServerVersion(CNAError* pclError)
{
    // A MySQL 5.5.5 names itself "5.5.5" or "5.5.5-m3", never with a digit
    // after the dash.
    const wchar_t* pszVersion = m_csServerVersion.pszGet();
    if (pszVersion == nullptr || std::wcsncmp(pszVersion, kHandshakePrefix, kHandshakePrefixLength) != 0 ||
        pszVersion[kHandshakePrefixLength] < L'0' || pszVersion[kHandshakePrefixLength] > L'9')
        return CNAConnectionDescription::_bDecomposeServerVersion(pclError);
    const CTString csVersion(pszVersion + kHandshakePrefixLength);
    return g_bDecomposeVersion(pclError, &csVersion, &m_nServerMajor, &m_nServerMinor, &m_nServerPatch);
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

bool CMySQLConnection::bServerCastsToFloatAndDouble() const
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
