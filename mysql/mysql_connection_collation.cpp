// The collation of a column, as the server's schema tables give it: what
// orders a query's texts held in memory (the result's own description names
// only the character set they were sent in).
#include <string>

#include "mysql/mysql_connection.h"

namespace {

// The text as a literal the server reads in utf8mb4, whatever it holds.
std::wstring Utf8Literal(const wchar_t* psz)
{
    static const wchar_t kDigits[] = L"0123456789ABCDEF";
    std::wstring sHex;
    const auto Byte = [&](uint32_t n) {
        sHex += kDigits[(n >> 4) & 15];
        sHex += kDigits[n & 15];
    };
    for (; *psz != 0; ++psz) {
        const auto c = static_cast<uint32_t>(*psz);
        if (c < 0x80) {
            Byte(c);
        } else if (c < 0x800) {
            Byte(0xC0 | c >> 6);
            Byte(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            Byte(0xE0 | c >> 12);
            Byte(0x80 | (c >> 6 & 0x3F));
            Byte(0x80 | (c & 0x3F));
        } else {
            Byte(0xF0 | c >> 18);
            Byte(0x80 | (c >> 12 & 0x3F));
            Byte(0x80 | (c >> 6 & 0x3F));
            Byte(0x80 | (c & 0x3F));
        }
    }
    return L"CONVERT(X'" + sHex + L"' USING utf8mb4)";
}

}  // namespace

int CMySQLConnection::bGetColumnCollation(CNAError* pclError, const wchar_t* pszDB, const wchar_t* pszTable,
                                          const wchar_t* pszColumn, CTString* pcsCollation)
{
    if (pszTable == nullptr || pszColumn == nullptr || pcsCollation == nullptr)
        return 0;
    pcsCollation->Vide();
    const std::wstring sSchema = pszDB != nullptr && pszDB[0] != 0 ? Utf8Literal(pszDB) : L"DATABASE()";
    const std::wstring sQuery = L"SELECT COLLATION_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = " +
                                sSchema + L" AND TABLE_NAME = " + Utf8Literal(pszTable) +
                                L" AND COLUMN_NAME = " + Utf8Literal(pszColumn);
    return bGetRequestedValueString(pclError, pcsCollation, 0, sQuery.c_str());
}
