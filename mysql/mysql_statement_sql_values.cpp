// The values of a MySQL result's current row, handed to a conversion value
// in the form it reads: most as the server's text in the connection's code
// page; dates and times brought to the forms the date converter reads by
// length (a text without an item, the SQL handle's, keeps the server's
// text), a TIME that is no time of day refused by a date or time item;
// binary data as its bytes (a BIT the server sent as the number it makes
// as that number's bytes); text kept in binary columns by the item that
// reads it.
//
// This is the path of every value the driver reads: nothing here allocates
// for an ordinary value, and a column's description is found by its index.
#include <cstdint>
#include <cstring>
#include <vector>

#include "mysql/client_field_types.h"
#include "mysql/mysql_connection.h"
#include "mysql/mysql_error_sites.h"
#include "mysql/mysql_statement_sql.h"
#include "native/model/column_sql.h"
#include "native/model/convert_variant.h"

namespace {

using namespace MySQLField;

// A temporal text is at most "-838:59:59.000000" or a date-time with six
// fraction digits (26 characters); longer texts pass as they come.
constexpr long kLongestTemporal = 32;
// The runtime keeps milliseconds.
constexpr long kFractionDigits = 3;

bool bTemporal(uint32_t nType)
{
    return nType == kTimestamp || nType == kDate || nType == kTime || nType == kDateTime;
}

bool bBlob(uint32_t nType)
{
    return nType >= static_cast<uint32_t>(kTinyBlob) && nType <= static_cast<uint32_t>(kBlob);
}

bool bBinaryItem(eNA_ITEMTYPE eType)
{
    return eType == NA_IT_MEMOBINAIRE || eType == NA_IT_BINAIRE;
}

bool bDateItem(eNA_ITEMTYPE eType)
{
    return eType == NA_IT_DATE6 || eType == NA_IT_DATE8 || eType == NA_IT_HEURE || eType == NA_IT_DATETIME;
}

bool bIntegerType(uint32_t nType)
{
    // One test for the five: every value read asks it.
    constexpr uint32_t kIntegers = 1u << kTiny | 1u << kShort | 1u << kLong | 1u << kInt24 | 1u << kLongLong;
    return nType < 32 && ((kIntegers >> nType) & 1u) != 0;
}

bool bTextCode(unsigned short nCode)
{
    return (nCode >= 16 && nCode <= 23) || nCode == 81 || nCode == 110 || nCode == 134;
}

// Whether a TIME text is a time of day (00:00:00 to 23:59:59.fff), the only
// TIME a host date, time or date-time holds; beyond it a TIME runs from
// -838:59:59 to 838:59:59.
bool bTimeOfDay(const char* p, long n)
{
    const auto digit = [&](long i) { return i < n && p[i] >= '0' && p[i] <= '9'; };
    return n >= 8 && digit(0) && digit(1) && p[2] == ':' && (p[0] - '0') * 10 + (p[1] - '0') < 24;
}

}  // namespace

long CMySQLStatementSQL::s_nPrepareTemporalText(uint32_t nType, const char* p, long n, char* acOut, long nRoom)
{
    if (n > nRoom)
        return -1;
    const bool bDateColumn = nType == kDate || nType == kDateTime;
    long nDashes = 0;
    long nPoint = -1;
    // One pass: the dashes counted, the first point found and the text
    // written without its dashes, the form of a date column's value without
    // fraction (within the room: no more than the text's length).
    long nUndashed = 0;
    for (long i = 0; i < n; ++i) {
        if (p[i] == '-') {
            ++nDashes;
            continue;
        }
        if (p[i] == '.' && nPoint < 0)
            nPoint = i;
        acOut[nUndashed++] = p[i];
    }
    if (bDateColumn && nDashes == n)
        return 0;
    if (nPoint >= 0) {
        // The fraction's digits are written behind the point, wherever a
        // broken server or a proxy puts it: the whole form must fit.
        if (nPoint + 1 + kFractionDigits > nRoom)
            return -1;
        std::memcpy(acOut, p, static_cast<size_t>(nPoint) + 1);
        long nOut = nPoint + 1;
        for (long i = 0; i < kFractionDigits; ++i) {
            const long nFrom = nPoint + 1 + i;
            acOut[nOut++] = nFrom < n ? p[nFrom] : '0';
        }
        return nOut;
    }
    if (!bDateColumn || (n != 10 && n != 19))
        return -1;
    return nUndashed;
}

long CMySQLStatementSQL::s_nBitBytesOfNumber(uint32_t nType, const char* p, long n, int64_t llBits,
                                             unsigned char* abyOut)
{
    if (!bIntegerType(nType) || p == nullptr || n <= 0 || n > 20)
        return -1;
    uint64_t llValue = 0;
    for (long i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return -1;
        const uint64_t nDigit = static_cast<uint64_t>(p[i] - '0');
        if (llValue > (UINT64_MAX - nDigit) / 10)
            return -1;
        llValue = llValue * 10 + nDigit;
    }
    const long nBytes = llBits >= 1 && llBits <= 64 ? static_cast<long>((llBits + 7) / 8) : 8;
    if (nBytes < 8 && (llValue >> (8 * nBytes)) != 0)
        return -1;
    for (long i = nBytes - 1; i >= 0; --i) {
        abyOut[i] = static_cast<unsigned char>(llValue & 0xFF);
        llValue >>= 8;
    }
    return nBytes;
}

int CMySQLStatementSQL::bGetBitValue(unsigned nColumn, const unsigned char** ppbyValue, unsigned* pnLength)
{
    unsigned char* pbyValue = nullptr;
    unsigned nLength = 0;
    if (!bGetValue(&pbyValue, &nLength, nColumn))
        return 0;
    *ppbyValue = pbyValue;
    *pnLength = nLength;
    const CNAColumnSQL* pclColumn =
        pbyValue != nullptr && m_tabColumns != nullptr && nColumn < m_nColumnCount ? &m_tabColumns[nColumn] : nullptr;
    const long nBytes = pclColumn != nullptr
                            ? s_nBitBytesOfNumber(pclColumn->m_nNativeType, reinterpret_cast<const char*>(pbyValue),
                                                  static_cast<long>(nLength), pclColumn->m_llLength, m_abyBits)
                            : -1;
    if (nBytes > 0) {
        *ppbyValue = m_abyBits;
        *pnLength = static_cast<unsigned>(nBytes);
    }
    return 1;
}

int CMySQLStatementSQL::bGetValue(CNAConvertVariant* pclValue, unsigned nColumn, unsigned)
{
    if (m_pRow == nullptr || m_pLengths == nullptr || pclValue == nullptr || m_tabColumns == nullptr)
        return 0;
    if (nColumn >= m_nColumnCount) {
        // A reader that expects more columns than the result has (a SHOW
        // result of another form) must fail with the reason, not silently.
        (void)pclGetNAColumnSQL(static_cast<int>(nColumn));
        return 0;
    }
    const char* p = m_pRow[nColumn];
    if (p == nullptr) {
        pclValue->SetNull();
        return 1;
    }
    const long n = static_cast<long>(m_pLengths[nColumn]);
    const CNAColumnSQL& column = m_tabColumns[nColumn];
    const int nCodePage = m_pclConnection->nGetClientTextCodePage();
    const uint32_t nType = column.m_nNativeType;

    if (bTemporal(nType)) {
        const eNA_ITEMTYPE eAnalyse = pclValue->eNAGetItemTypeAnalyse();
        const unsigned short nCode = pclValue->pclGetValue()->nGetTypeCode();
        // A text with no item to fit (the SQL handle's values) is the
        // server's text: the forms below are the date converter's.
        if (eAnalyse == NA_IT_EMPTY && bTextCode(nCode))
            return pclValue->bSetValueDB(p, n, nCodePage);
        if (nType == kTime && (bDateItem(eAnalyse) || !bTextCode(nCode)) && !bTimeOfDay(p, n)) {
            // Read as a time of day it would be another value, or none.
            wchar_t awcText[kLongestTemporal + 1];
            const long nShown = n < kLongestTemporal ? n : kLongestTemporal;
            for (long i = 0; i < nShown; ++i)
                awcText[i] = static_cast<wchar_t>(static_cast<unsigned char>(p[i]));
            awcText[nShown] = 0;
            pclValue->_SetErrorConversionFailed(ZLTYPE_TIMEA, awcText, MySQLSite::kStmtTimeBeyondDay.nSource,
                                                MySQLSite::kStmtTimeBeyondDay.nSite, column.m_csName.pszGet());
            return 0;
        }
        char acText[kLongestTemporal];
        const long nPrepared = s_nPrepareTemporalText(nType, p, n, acText, static_cast<long>(sizeof acText));
        if (nPrepared >= 0)
            return pclValue->bSetValueDB(acText, nPrepared, nCodePage);
        return pclValue->bSetValueDB(p, n, nCodePage);
    }
    if (nType == kYear) {
        // A year read into a date is the first of January of that year (the
        // zero date for 0000); read as a bare time it would be 20:09.
        const eNA_ITEMTYPE eAnalyse = pclValue->eNAGetItemTypeAnalyse();
        if ((eAnalyse == NA_IT_DATE8 || eAnalyse == NA_IT_DATETIME) && n == 4) {
            const bool bZero = std::memcmp(p, "0000", 4) == 0;
            char acDate[8];
            std::memcpy(acDate, p, 4);
            std::memcpy(acDate + 4, bZero ? "0000" : "0101", 4);
            return pclValue->bSetValueDB(acDate, 8, nCodePage);
        }
        return pclValue->bSetValueDB(p, n, nCodePage);
    }
    // The column's type first: it is at hand, the item's is asked for.
    if (bIntegerType(nType) && pclValue->eNAGetItemTypeAnalyse() == NA_IT_BINAIRE) {
        // A BIT's item (binary) fed by an integer column: the server sent
        // the BIT as the number it makes, whose text is none of its bytes.
        unsigned char abyBits[8];
        const long nBytes = s_nBitBytesOfNumber(nType, p, n, column.m_llLength, abyBits);
        if (nBytes > 0)
            return pclValue->bSetValueDB(reinterpret_cast<const char*>(abyBits), nBytes, nCodePage);
    }
    if (bBlob(nType)) {
        const eNA_ITEMTYPE eAnalyse = pclValue->eNAGetItemTypeAnalyse();
        if (bBinaryItem(eAnalyse))
            return pclValue->bSetValue(reinterpret_cast<const unsigned char*>(p), static_cast<unsigned long>(n));
        const eNA_ITEMTYPE eDatabase = pclValue->eNAGetItemTypeDatabase();
        if (bBinaryItem(eDatabase) || (eDatabase == NA_IT_EMPTY && column.m_nCharsetNumber == kBinaryCharset)) {
            if (eAnalyse == NA_IT_UNICODE || eAnalyse == NA_IT_MEMOUNICODE) {
                // The bytes are wide characters; a row's values lie at any
                // byte, so they are read from an aligned copy when needed.
                const long nChars = n / static_cast<long>(sizeof(wchar_t));
                if (reinterpret_cast<uintptr_t>(p) % alignof(wchar_t) == 0)
                    return pclValue->bSetValueDB(reinterpret_cast<const wchar_t*>(p), nChars);
                std::vector<wchar_t> aligned(static_cast<size_t>(nChars) + 1);
                std::memcpy(aligned.data(), p, static_cast<size_t>(nChars) * sizeof(wchar_t));
                return pclValue->bSetValueDB(aligned.data(), nChars);
            }
            return pclValue->bSetValueDB(p, n, m_pclConnection->nGetRuntimeCodePage());
        }
    }
    // NEWDECIMAL values, as the server writes them (an optional '-',
    // digits, an optional '.'), need no preparing either.
    return pclValue->bSetValueDB(p, n, nCodePage);
}

int CMySQLStatementSQL::bGetValue(unsigned char** ppbyValue, unsigned* pnLength, unsigned nColumn) const
{
    if (m_pRow == nullptr || m_pLengths == nullptr || nColumn >= m_nColumnCount)
        return 0;
    *ppbyValue = reinterpret_cast<unsigned char*>(m_pRow[nColumn]);
    *pnLength = static_cast<unsigned>(m_pLengths[nColumn]);
    return 1;
}
