// The execution error of a MySQL statement, the refusal of a query larger
// than the packets the server accepts before it is sent, and the diagnosis
// of one that the server dropped all the same.
//
// A query longer than the smallest max_allowed_packet a server takes (1024
// bytes) has the session's limit asked once (SHOW VARIABLES, a question that
// counts as no SELECT), and one over it is refused unsent: the server would
// answer with 1153 and drop the session, and the client report that or "gone
// away" (2006) at this call or the next.
//
// A server that receives a query above its max_allowed_packet closes the
// connection, and the client reports only that the server went away (2006).
// The diagnosis asks the server for its limit on a private error object
// whose quiet flag is set: its own failures never reach the statement's
// error, and a diagnosis query that loses the server in its turn starts no
// second diagnosis. The dropped handle cannot run the question, so closing
// and reopening the connection is its normal path, bounded as every session
// the driver opens on its own; the query that failed is not sent again.
// Never inside a transaction, the driver's or one the host began in SQL:
// the server rolled it back with the session, and statements on a new
// session would run outside it, up to a commit reported done; they are
// refused instead, and the commit with them.
#include <algorithm>
#include <cwchar>
#include <limits>

#include "common/text/any.h"
#include "common/text/ct_string.h"
#include "mysql/code_page_converters.h"
#include "mysql/mysql_connection.h"
#include "mysql/mysql_error_sites.h"
#include "mysql/mysql_statement_sql.h"
#include "native/driver/connection_description.h"
#include "native/driver/driver.h"
#include "native/driver/error_object.h"

namespace {

constexpr unsigned kServerGoneAway = 2006;
constexpr const wchar_t* kPacketQuestion = L"show variables like 'max_allowed_packet'";
// The query's beginning that the message quotes, in characters.
constexpr long kQuotedCharacters = 20;

constexpr unsigned kPacketTooLarge = 1153;
// The smallest max_allowed_packet a server takes.
constexpr unsigned long kSmallestPacket = 1024;

// The server's max_allowed_packet, read on a diagnosis error object; 0 when
// it cannot be had. bReopen: a session the server dropped is opened again
// for the question.
int nReadPacketLimit(CMySQLConnection* pclConnection, CNAError* pclDiagnosis, bool bReopen = true)
{
    CAny clValue;
    // The second column of the variable's row is its value.
    int bRead = pclConnection->bGetRequestedValue(pclDiagnosis, &clValue, 1, kPacketQuestion);
    if (!bRead && bReopen && !pclConnection->bHostInTransaction() && pclConnection->_bReopenSession(pclDiagnosis))
        bRead = pclConnection->bGetRequestedValue(pclDiagnosis, &clValue, 1, kPacketQuestion);
    if (!bRead || clValue.nGetTypeCode() == ZLTYPE_VIDE || clValue.bIsNull())
        return 0;
    if (clValue.__nCastTo(ZLTYPE_I4, nullptr, 0) > 99)
        return 0;
    const unsigned short nType = clValue.nGetTypeCode();
    if (nType != ZLTYPE_BOOL && nType != ZLTYPE_UI4 && nType != ZLTYPE_I4)
        return 0;
    int nLimit = 0;
    if (clValue.nGetINT(&nLimit) > 99)
        return 0;
    return nLimit;
}

}  // namespace

void CMySQLStatementSQL::_InitExecuteError(unsigned nFile, unsigned nSite, const wchar_t* pszSQL, long nLength,
                                           unsigned nFlags)
{
    CNAStatementSQL::_InitExecuteError(nFile, nSite, pszSQL, nLength, nFlags);
    if (m_pclError == nullptr || m_pclError->bGetNoDetail() || m_pclError->dwGetDataBaseErrorCode() != kServerGoneAway)
        return;
    _DiagnosePacketSize(pszSQL, std::max<int64_t>(nLength, m_nSentBytes));
}

int CMySQLStatementSQL::_bFitsPacket(const char* pszText, unsigned long nLength)
{
    CMySQLConnection* pclConnection = m_pclConnection != nullptr ? _pclMySQLConnection() : nullptr;
    // The packet holds the command's byte, then the text.
    if (pclConnection == nullptr || nLength + 1 <= kSmallestPacket)
        return 1;
    if (pclConnection->nGetPacketLimit() == 0) {
        CNADriver* pclDriver = CNADriver::s_pclDriver;
        CNAError* pclDiagnosis = pclDriver != nullptr ? pclDriver->pclAllocError() : nullptr;
        if (pclDiagnosis == nullptr)
            return 1;
        pclDiagnosis->AddRef();
        pclDiagnosis->SetNoDetail(1);
        const int nAsked = nReadPacketLimit(pclConnection, pclDiagnosis, false);
        pclDiagnosis->nRelease();
        pclConnection->SetPacketLimit(nAsked > 0 ? nAsked : -1);
    }
    const int nLimit = pclConnection->nGetPacketLimit();
    if (nLimit <= 0 || nLength + 1 <= static_cast<unsigned long>(nLimit))
        return 1;
    // The characters of the text, and its beginning, as the message gives
    // them.
    const bool bUtf8 = pclConnection->nGetCodePage() == 65001;
    int64_t nCharacters = 0;
    for (unsigned long i = 0; i < nLength; ++i)
        nCharacters += !bUtf8 || (static_cast<unsigned char>(pszText[i]) & 0xC0) != 0x80;
    const CNACodePageCnvOUT start(pclConnection->nGetCodePage(), pszText,
                                  static_cast<int64_t>(std::min<unsigned long>(nLength, 4 * kQuotedCharacters)));
    _AddPacketError(kPacketTooLarge, nLimit, nCharacters, start.pszGet());
    return 0;
}

void CMySQLStatementSQL::_DiagnosePacketSize(const wchar_t* pszSQL, int64_t nLength)
{
    CNADriver* pclDriver = CNADriver::s_pclDriver;
    CNAError* pclDiagnosis = pclDriver != nullptr ? pclDriver->pclAllocError() : nullptr;
    if (pclDiagnosis == nullptr)
        return;
    pclDiagnosis->AddRef();
    pclDiagnosis->SetNoDetail(1);
    const int nLimit = nReadPacketLimit(_pclMySQLConnection(), pclDiagnosis);
    pclDiagnosis->nRelease();
    if (nLimit <= 0 || nLimit >= nLength)
        return;
    _AddPacketError(kServerGoneAway, nLimit, nLength, pszSQL);
}

void CMySQLStatementSQL::_AddPacketError(unsigned nCode, int nLimit, int64_t nCharacters, const wchar_t* pszSQL)
{
    CTString csStart;
    if (pszSQL != nullptr)
        csStart.Set(pszSQL, static_cast<unsigned long>(wcsnlen(pszSQL, kQuotedCharacters)));
    const wchar_t* pszDatabase = m_pclConnection->pszGetDataBase();
    m_pclError->AddErrorFirst(MySQLSite::kStmtPacketTooLarge.eType, MySQLSite::kStmtPacketTooLarge.nSource,
                              MySQLSite::kStmtPacketTooLarge.nSite, m_pclConnection,
                              MySQLSite::kStmtPacketTooLarge.nUserCode, pszDatabase != nullptr ? pszDatabase : L"",
                              nCode, nLimit,
                              static_cast<int>(std::min<int64_t>(nCharacters, std::numeric_limits<int>::max())),
                              csStart.pszGet());
    m_pclError->SetDataBaseErrorCode(nCode);
}
