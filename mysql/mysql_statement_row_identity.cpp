// How the server's text of a row's identifying column names its value
// exactly on a MySQL server, and that text as the client holds it.
//
// The server writes every value of the text protocol with all its digits,
// but for three: a FLOAT goes with 6 significant digits (its exact value is
// the DOUBLE the server computes from it, selected alongside); a TIMESTAMP
// goes in the session's time zone, whose local text a daylight-saving change
// gives twice (the instant, UNIX_TIMESTAMP, is selected alongside, and the
// column is bounded three hours either way of the instant, wider than any
// such change, so that an index serves: the bounds are written from the
// instant, FROM_UNIXTIME, so that they follow the session's time zone when
// the condition runs, never the one the row was read in); and a text the
// connection's character set cannot carry goes as '?' (on a connection
// without Unicode the bytes of a Unicode column, or of any other whose
// character set holds more than latin1, are selected alongside, CAST AS
// BINARY, and compared in the column's own character set). Texts are
// written back as hexadecimal literals with the connection's character set,
// so that no byte passes through a code page; a BIT's bytes as the number
// they make (0x...), since the server reads a quoted or X'' literal as a
// text, which it compares with a BIT as the number 0 (where the server sent
// the BIT as that number's text, the ORDER BY item of a DISTINCT, the
// number's bytes are kept); a TIME as its text,
// which the server compares with the column as a TIME. An ENUM or a SET
// arrives as its members' text, but the server orders it (and a next block
// must go on) by the member's number: the number (column+0) is selected
// alongside and compared. A CHAR is held without its trailing blanks, so a
// value written with them names its row without them; a text the host wrote
// names its row byte for byte by the column's bytes and the literal's in
// the column's character set, where the collation would take a case or a
// blank twin for it, and as the column stored it: converted to the column's
// character set and collation, cut to its length (outside strict mode the
// server stores a text so, with '?' for a character the set lacks). Integer
// columns need nothing: their items hold them.
#include <cwchar>
#include <cwctype>
#include <initializer_list>
#include <string>

#include "mysql/mysql_column_types.h"
#include "mysql/mysql_connection.h"
#include "mysql/mysql_statement.h"
#include "mysql/mysql_statement_sql.h"
#include "native/model/column.h"
#include "native/model/na_item_description.h"
#include "native/model/record.h"
#include "native/model/server_values.h"

namespace {

bool bIntegerItem(eNA_ITEMTYPE eType)
{
    switch (eType) {
    case NA_IT_I1: case NA_IT_I2: case NA_IT_I4: case NA_IT_I8: case NA_IT_UI1: case NA_IT_UI2: case NA_IT_UI4:
    case NA_IT_UI8: case NA_IT_IDAUTO: case NA_IT_IDAUTO4:
        return true;
    default:
        return false;
    }
}

bool bUnicodeItem(eNA_ITEMTYPE eType)
{
    return eType == NA_IT_UNICODE || eType == NA_IT_MEMOUNICODE;
}

// The type's first word in lower case ("varchar" of "varchar(8)").
std::wstring Keyword(const wchar_t* pszType)
{
    std::wstring s;
    for (; pszType != nullptr && std::iswalpha(*pszType) && s.size() < 24; ++pszType)
        s += static_cast<wchar_t>(std::towlower(*pszType));
    return s;
}

// The length a type declares ("varchar(3)": 3); 0 without one, or past
// any column's.
unsigned long nDeclaredLength(const wchar_t* pszType)
{
    const wchar_t* p = pszType != nullptr ? std::wcschr(pszType, L'(') : nullptr;
    if (p == nullptr)
        return 0;
    unsigned long n = 0;
    for (++p; *p >= L'0' && *p <= L'9'; ++p) {
        n = n * 10 + static_cast<unsigned long>(*p - L'0');
        if (n > 0xFFFFFFFFul)
            return 0;
    }
    return *p == L')' ? n : 0;
}

// What a type declares in parentheses, with them ("decimal(5,2)":
// "(5,2)"); empty without, or where it holds anything but digits and one
// comma.
std::wstring Declared(const wchar_t* pszType)
{
    const wchar_t* p = pszType != nullptr ? std::wcschr(pszType, L'(') : nullptr;
    if (p == nullptr)
        return L"";
    std::wstring s(1, L'(');
    for (++p; *p != L')'; ++p) {
        if (s.size() > 12 || !((*p >= L'0' && *p <= L'9') || (*p == L',' && s.find(L',') == std::wstring::npos)))
            return L"";
        s += *p;
    }
    return s.size() > 1 ? s + L')' : L"";
}

// The digits after the comma of a declaration ("(8,2)": "2"); empty without.
std::wstring Scale(const std::wstring& sDeclared)
{
    const size_t n = sDeclared.find(L',');
    return n == std::wstring::npos ? L"" : sDeclared.substr(n + 1, sDeclared.size() - n - 2);
}

bool bOneOf(const std::wstring& s, std::initializer_list<const wchar_t*> list)
{
    for (const wchar_t* psz : list)
        if (s == psz)
            return true;
    return false;
}

enum class Kind { None, Integer, Number, Float, Real, Temporal, Instant, Bits, Binary, Text, Ordinal };

Kind KindOfType(const std::wstring& sType)
{
    if (bOneOf(sType, {L"tinyint", L"smallint", L"mediumint", L"int", L"integer", L"bigint"}))
        return Kind::Integer;
    if (bOneOf(sType, {L"decimal", L"numeric", L"dec", L"fixed", L"year"}))
        return Kind::Number;
    if (sType == L"float")
        return Kind::Float;
    if (bOneOf(sType, {L"double", L"real"}))
        return Kind::Real;
    if (bOneOf(sType, {L"date", L"datetime", L"time"}))
        return Kind::Temporal;
    if (sType == L"timestamp")
        return Kind::Instant;
    if (sType == L"bit")
        return Kind::Bits;
    if (bOneOf(sType, {L"binary", L"varbinary", L"tinyblob", L"blob", L"mediumblob", L"longblob", L"geometry",
                       L"point", L"linestring", L"polygon", L"multipoint", L"multilinestring", L"multipolygon",
                       L"geometrycollection"}))
        return Kind::Binary;
    if (bOneOf(sType, {L"enum", L"set"}))
        return Kind::Ordinal;
    if (bOneOf(sType, {L"char", L"varchar", L"tinytext", L"text", L"mediumtext", L"longtext", L"json"}))
        return Kind::Text;
    return Kind::None;
}

// Without the server's type: the item's.
Kind KindOfItem(eNA_ITEMTYPE eType)
{
    if (bIntegerItem(eType))
        return Kind::Integer;
    switch (eType) {
    case NA_IT_R4: return Kind::Float;
    case NA_IT_R8: return Kind::Real;
    case NA_IT_DECIMAL: case NA_IT_MONETAIRE: return Kind::Number;
    case NA_IT_DATE8: case NA_IT_HEURE: case NA_IT_DATETIME: return Kind::Temporal;
    case NA_IT_BINAIRE: case NA_IT_MEMOBINAIRE: return Kind::Binary;
    case NA_IT_TEXTE: case NA_IT_MEMOTEXTE: case NA_IT_CHAR: case NA_IT_UNICODE: case NA_IT_MEMOUNICODE:
        return Kind::Text;
    default: return Kind::None;
    }
}

// A value the host wrote as the server stores it: what opens and closes
// around its literal.
void SetStored(CNAServerForm* pstForm, const wchar_t* pszOpen, const std::wstring& sClose)
{
    pstForm->csStoredOpen.Set(pszOpen);
    pstForm->csStoredClose.Set(sClose.c_str());
}

// A date-time or a time of fewer fraction digits than the item's
// milliseconds, as the server stored it: cut, or rounded where its sql_mode
// says so, as a CAST does (a TIMESTAMP compared as the date-time of the
// session's time zone, as it was written).
void SetStoredFraction(CNAServerForm* pstForm, const std::wstring& sDeclared, const wchar_t* pszAs)
{
    const std::wstring sDigits = sDeclared.size() == 3 ? sDeclared.substr(1, 1) : L"0";
    if (sDeclared.empty() || (sDigits[0] >= L'0' && sDigits[0] < L'3'))
        SetStored(pstForm, L"CAST(", pszAs + sDigits + L"))");
}

// Whether a date-time, a time or a decimal keeps more than its item holds:
// fraction digits past the millisecond, digits past the 38 of a decimal item.
bool bBeyondItem(Kind eKind, const std::wstring& sType, const std::wstring& sDeclared)
{
    const wchar_t* p = sDeclared.empty() ? nullptr : sDeclared.c_str() + 1;
    unsigned long n = 0;
    for (; p != nullptr && *p >= L'0' && *p <= L'9' && n < 1000; ++p)
        n = n * 10 + static_cast<unsigned long>(*p - L'0');
    if (eKind == Kind::Number)
        return sType != L"year" && n > 38;
    return (eKind == Kind::Temporal || eKind == Kind::Instant) && sType != L"date" && n > 3;
}

}  // namespace

int CMySQLStatement::_bGetServerForm(CNAColumn* pclColumn, CNAServerForm* pstForm)
{
    pstForm->eForm = NA_SF_NONE;
    const INAItemDescription* piItem = pclColumn != nullptr ? pclColumn->piGetItemNoRef() : nullptr;
    CMySQLConnection* pclConnection = _pclMySQLConnection();
    if (piItem == nullptr || pclConnection == nullptr)
        return 0;
    const eNA_ITEMTYPE eItem = pclColumn->eNAGetItemType();
    const std::wstring sType = Keyword(piItem->pszGetDBType());
    Kind eKind = KindOfType(sType);
    if (eKind == Kind::None)
        eKind = KindOfItem(eItem);
    // The column's own name: a query's item may carry an alias, which its
    // select list cannot name.
    const std::wstring sName =
        pclColumn->pszGetFormatedOriginalName() != nullptr ? pclColumn->pszGetFormatedOriginalName() : L"";
    const std::wstring sDeclared = Declared(piItem->pszGetDBType());
    const std::wstring sScale = Scale(sDeclared);
    pstForm->bItemInexact = bBeyondItem(eKind, sType, sDeclared);
    switch (eKind) {
    case Kind::Integer:
        // An integer item holds every value of its column.
        if (bIntegerItem(eItem))
            return 0;
        pstForm->eForm = NA_SF_NUMBER;
        return 1;
    case Kind::Number:
        pstForm->eForm = NA_SF_NUMBER;
        // A decimal the host wrote, rounded to the column's scale as the
        // server stored it.
        if (sType != L"year" && !sDeclared.empty())
            SetStored(pstForm, L"CAST(", L" AS DECIMAL" + sDeclared + L")");
        return 1;
    case Kind::Float:
        pstForm->eForm = NA_SF_COMPANION_REAL;
        pstForm->csCompanion.Set((sName + L"+0e0").c_str());
        // A FLOAT of declared digits stores the value rounded to them; the
        // server casts to a FLOAT from MariaDB 10.4.5 and MySQL 8.0.17 on.
        if (!sScale.empty() && pclConnection->bServerCastsToFloatAndDouble())
            SetStored(pstForm, L"CAST(ROUND(CAST(", L" AS DOUBLE), " + sScale + L") AS FLOAT)");
        return 1;
    case Kind::Real:
        pstForm->eForm = NA_SF_REAL;
        // A DOUBLE of declared digits stores the value rounded to them, as a
        // DOUBLE: a server that cannot cast to one (MySQL before 8.0.17
        // refuses it) adds a floating-point zero instead.
        if (!sScale.empty() && pclConnection->bServerCastsToFloatAndDouble())
            SetStored(pstForm, L"ROUND(CAST(", L" AS DOUBLE), " + sScale + L")");
        else if (!sScale.empty())
            SetStored(pstForm, L"ROUND(0e0 + ", L", " + sScale + L")");
        return 1;
    case Kind::Temporal:
        pstForm->eForm = NA_SF_QUOTED;
        if (sType == L"datetime" || sType == L"time")
            SetStoredFraction(pstForm, sDeclared, sType == L"datetime" ? L" AS DATETIME(" : L" AS TIME(");
        return 1;
    case Kind::Instant:
        pstForm->eForm = NA_SF_COMPANION_INSTANT;
        pstForm->csCompanion.Set((L"UNIX_TIMESTAMP(" + sName + L")").c_str());
        pstForm->csFromInstant.Set(L"FROM_UNIXTIME(");
        pstForm->csBelow.Set(L" - INTERVAL 3 HOUR");
        pstForm->csAbove.Set(L" + INTERVAL 3 HOUR");
        SetStoredFraction(pstForm, sDeclared, L" AS DATETIME(");
        return 1;
    case Kind::Bits: {
        pstForm->eForm = NA_SF_BITS;
        // A number beyond the column's bits, as the server stored it outside
        // strict mode: all its bits set.
        const unsigned long nBits = nDeclaredLength(piItem->pszGetDBType());
        if (nBits > 0 && nBits < 64)
            SetStored(pstForm, L"LEAST(", L", " + std::to_wstring((1ull << nBits) - 1) + L")");
        return 1;
    }
    case Kind::Binary: {
        pstForm->eForm = NA_SF_BINARY;
        // Bytes as the server stored them: a BINARY padded with zeros to
        // its length, both cut to it outside strict mode (a row written as
        // X'41' into a BINARY(3) holds X'410000').
        const unsigned long nLength = nDeclaredLength(piItem->pszGetDBType());
        if (nLength > 0 && sType == L"binary")
            SetStored(pstForm, L"CAST(", L" AS BINARY(" + std::to_wstring(nLength) + L"))");
        else if (nLength > 0 && sType == L"varbinary")
            SetStored(pstForm, L"LEFT(", L", " + std::to_wstring(nLength) + L")");
        return 1;
    }
    case Kind::Ordinal:
        pstForm->eForm = NA_SF_COMPANION_ORDINAL;
        pstForm->csCompanion.Set((sName + L"+0").c_str());
        return 1;
    case Kind::Text: {
        const std::wstring sCharset = pclConnection->pszGetTextCharset();
        pstForm->bBlanksCut = sType == L"char";
        pstForm->csWrittenSide.Set((L"CAST(" + sName + L" AS BINARY)").c_str());
        const std::wstring sCollation = pclColumn->pszGetCollation();
        const std::wstring sColumnCharset = MySQLCollationCharset(sCollation.c_str());
        if (!sColumnCharset.empty()) {
            // The literal as the write stored it: converted to the column's
            // character set, cut to its length, a CHAR without the blanks
            // that end it; in the column's collation, which a conversion
            // alone would not give it (MySQL 1267 against a collation other
            // than its set's default).
            const unsigned long nLength = nDeclaredLength(piItem->pszGetDBType());
            const bool bCut = nLength > 0 && (sType == L"char" || sType == L"varchar");
            std::wstring sOpen = bCut ? L"LEFT(CONVERT(" : L"CONVERT(";
            std::wstring sClose = L" USING " + sColumnCharset + L") COLLATE " + sCollation;
            if (bCut)
                sClose += L", " + std::to_wstring(nLength) + L")";
            if (pstForm->bBlanksCut) {
                sOpen = L"RTRIM(" + sOpen;
                sClose += L")";
            }
            pstForm->csStoredOpen.Set(sOpen.c_str());
            pstForm->csStoredClose.Set(sClose.c_str());
            pstForm->csWrittenOpen.Set((L"CAST(" + sOpen).c_str());
            pstForm->csWrittenClose.Set((sClose + L" AS BINARY)").c_str());
        } else {
            // The literal joins an empty part of the column, which converts
            // it to the column's character set as the write did.
            pstForm->csWrittenOpen.Set((L"CAST(CONCAT(LEFT(" + sName + L", 0), ").c_str());
            pstForm->csWrittenClose.Set(L") AS BINARY)");
        }
        if (sCharset == L"latin1" && (bUnicodeItem(eItem) || pclColumn->bTextBeyondLatin1())) {
            pstForm->eForm = NA_SF_COMPANION_BYTES;
            // Sent as '?' where latin1 lacks a character: the item too.
            pstForm->bItemInexact = true;
            pstForm->csCompanion.Set((L"CAST(" + sName + L" AS BINARY)").c_str());
            pstForm->csExactSide.Set(pstForm->csCompanion.pszGet());
            return 1;
        }
        pstForm->eForm = NA_SF_TEXT;
        pstForm->csIntroducer.Set((L"_" + sCharset + L" ").c_str());
        pstForm->csExactSide.Set((L"CAST(CONVERT(" + sName + L" USING " + sCharset + L") AS BINARY)").c_str());
        return 1;
    }
    default:
        return 0;
    }
}

int CMySQLStatement::_bGetServerText(unsigned nColumn, const unsigned char** ppbyText, unsigned long* pnLength)
{
    *ppbyText = nullptr;
    *pnLength = 0;
    CMySQLStatementSQL* pclStatementSQL = _pclMySQLStatementSQL();
    if (pclStatementSQL == nullptr)
        return 0;
    // A BIT's bytes, also where the server sent the number they make: its
    // text as bytes would be another number, which the next block would
    // go on after.
    const CNAServerForm* pstForm = m_pclCurrentRecord != nullptr
                                       ? m_pclCurrentRecord->pclGetServerForm(static_cast<int>(nColumn))
                                       : nullptr;
    const unsigned char* pbyValue = nullptr;
    unsigned nLength = 0;
    if (pstForm != nullptr && pstForm->eForm == NA_SF_BITS) {
        if (!pclStatementSQL->bGetBitValue(nColumn, &pbyValue, &nLength))
            return 0;
    } else {
        unsigned char* pbyRow = nullptr;
        if (!pclStatementSQL->bGetValue(&pbyRow, &nLength, nColumn))
            return 0;
        pbyValue = pbyRow;
    }
    *ppbyText = pbyValue;
    *pnLength = pbyValue != nullptr ? nLength : 0;
    return 1;
}

void CMySQLStatement::_SortWholeValues(INAItemDescription* const* ppItems, int nItems)
{
    if (CMySQLConnection* pclConnection = _pclMySQLConnection())
        pclConnection->SortWholeValues(ppItems, nItems);
}

void CMySQLStatement::_SortWholeColumn(CNAColumn* pclColumn)
{
    CMySQLConnection* pclConnection = pclColumn != nullptr ? _pclMySQLConnection() : nullptr;
    if (pclConnection != nullptr)
        pclConnection->SortWholeWeight(pclColumn->nGetSortWeightBytes(&nMySQLSortWeightBytes));
}
