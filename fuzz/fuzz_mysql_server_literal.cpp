// A row's values as a server (or a proxy) could send them, of every form the
// driver keeps them in to name the row (numbers, reals, date texts, texts
// and bytes, bits, the companions of reals, instants, members and bytes),
// NULL or of any bytes, through the literal the driver writes into a
// write's or a block's condition, over the MySQL driver's record. A value
// of another form than the record's names nothing. A literal, when one is
// written, stands for exactly the value sent: a number is one number by the
// server's grammar (written here as a pattern of its own) and its text,
// a date text one closed string of it, bytes a hex literal that decodes to
// them (or, long, their length and digest); and nothing written is a
// comment, an open string or unbalanced parentheses as the server reads it.
#include <cstdint>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "fuzz/fuzz_mysql_fake.h"
#include "native/model/column.h"
#include "native/model/data_source_description.h"
#include "native/model/record.h"
#include "native/model/record_value.h"
#include "native/model/server_values.h"
#include "native/model/sha256_digest.h"
#include "native/sql/server_literal.h"
#include "native/sql/sql_lexis.h"

namespace {

using vxfuzz::Check;
using vxfuzz::Input;
using vxfuzz::MySQLOverFake;

// Characters of numbers and dates, and what could turn them into another
// expression.
constexpr char kAlphabet[] = "0123456789+-.eE :'\\\"`#/*()x_";

std::string Value(Input& in)
{
    std::string s;
    const size_t n = in.Byte() % 24;
    for (size_t i = 0; i < n; ++i) {
        const uint8_t b = in.Byte();
        s += b < 0xE0 ? kAlphabet[b % (sizeof kAlphabet - 1)] : static_cast<char>(b);
    }
    // Now and then a long one, past the length compared by its digest.
    if (in.Byte() == 0xA5)
        s.append(600, 'z');
    return s;
}

bool bNumber(const std::string& s)
{
    static const std::regex number("[-+]?([0-9]+[.]?[0-9]*|[.][0-9]+)([eE][-+]?[0-9]+)?");
    return std::regex_match(s, number);
}

bool bDate(const std::string& s)
{
    static const std::regex date("[-0-9:. ]+");
    return std::regex_match(s, date);
}

std::wstring Wide(const std::string& s)
{
    std::wstring w;
    for (unsigned char c : s)
        w += static_cast<wchar_t>(c);
    return w;
}

std::wstring Hex(const std::string& s, bool bUpper)
{
    const wchar_t* digits = bUpper ? L"0123456789ABCDEF" : L"0123456789abcdef";
    std::wstring w;
    for (unsigned char c : s) {
        w += digits[c >> 4];
        w += digits[c & 15];
    }
    return w;
}

std::wstring Digest(const std::string& s)
{
    unsigned char digest[CNASha256::kDigestSize];
    CNASha256::Digest(reinterpret_cast<const unsigned char*>(s.data()), s.size(), digest);
    return Hex(std::string(reinterpret_cast<const char*>(digest), sizeof digest), false);
}

// No comment, no open piece, balanced parentheses.
void CheckCode(const wchar_t* psz)
{
    if (psz == nullptr)
        return;
    CNASqlLexis lexis(psz, static_cast<long>(std::wcslen(psz)), L"`", L"`");
    long depth = 0;
    while (lexis.bNext()) {
        Check(lexis.eGetKind() != CNASqlLexis::kComment && !lexis.bOpen());
        if (lexis.eGetKind() == CNASqlLexis::kMark && psz[lexis.nGetStart()] == L'(')
            ++depth;
        if (lexis.eGetKind() == CNASqlLexis::kMark && psz[lexis.nGetStart()] == L')')
            Check(--depth >= 0);
    }
    Check(depth == 0);
}

// A text of bytes: its hex literal; where it is compared byte for byte,
// again as hex, or, long, by its length and digest.
void CheckBytes(const CNAServerLiteral& literal, const std::string& bytes, const wchar_t* pszValue, bool bExact)
{
    const std::wstring hex = std::wstring(L"X'") + Hex(bytes, true) + L"'";
    Check(pszValue == hex);
    if (literal.pszDigest() != nullptr) {
        Check(bytes.size() > CNAServerLiteral::kLongValue && literal.pszDigest() == Digest(bytes));
        Check(literal.llGetLength() == bytes.size());
    } else if (bExact) {
        Check(literal.pszExactValue() == hex);
    }
}

struct Fixture
{
    CNADataSourceDescription* pclSource;
    CNARecord* pclRecord;
};

Fixture& Record(CMySQLConnection* pclConnection, CNAError* pclError)
{
    static Fixture* p = [&] {
        CNADataSourceDescription* pclSource =
            MySQLOverFake::Get().Driver()->pclAllocDataSourceDescription(pclConnection, pclError);
        Check(pclSource != nullptr);
        pclSource->AddRef();
        Check(pclSource->bAddItem(L"c", L"t", L"c", 1, 8, NA_IT_I8, static_cast<unsigned>(-1), -1, 0, 0, 0) == 1);
        pclSource->UpdateRecordSize();
        auto* pclRecord = new CNARecord(pclError, nullptr);
        REF_AddRef(pclRecord);
        Check(pclRecord->bInitRecord(pclSource, nullptr, pclConnection) == 1);
        return new Fixture{pclSource, pclRecord};
    }();
    return *p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MySQLOverFake& fake = MySQLOverFake::Get();
    Input in(data, size);
    CMySQLConnection* pclConnection = fake.Connection(3, true);
    CNAError* pclError = fake.Error();
    Fixture& fixture = Record(pclConnection, pclError);
    CNARecord* pclRecord = fixture.pclRecord;
    CNAColumn* pclColumn = pclRecord->pclGetColumnNoRef(0);
    Check(pclColumn != nullptr);

    const uint8_t control = in.Byte();
    const auto eForm = static_cast<eNA_SERVERFORM>(1 + control % 10);
    auto* pForms = new CNAServerForm[1];
    pForms[0].eForm = eForm;
    pForms[0].csIntroducer.Set(L"_utf8mb4 ");
    pForms[0].csCompanion.Set(eForm == NA_SF_COMPANION_INSTANT ? L"UNIX_TIMESTAMP(`c`)" : L"`c`+0");
    pForms[0].csExactSide.Set((control & 0x40) ? L"`c`" : L"");
    pForms[0].csFromInstant.Set(L"FROM_UNIXTIME(");
    pForms[0].csBelow.Set(L" - INTERVAL 3 HOUR");
    pForms[0].csAbove.Set(L" + INTERVAL 3 HOUR");
    pclRecord->SetServerForms(pForms, 1);

    // Now and then the value was kept in another form than the record's.
    const uint8_t eKept = (control & 0x80) ? static_cast<uint8_t>(1 + in.Byte() % 10) : static_cast<uint8_t>(eForm);
    const bool bNull = (control & 0x20) != 0;
    const std::string text = Value(in);
    const std::string companion = Value(in);
    CNARecordValue* pclRow = pclRecord->pclGetCurrentRecordValueNoRef();
    CNAServerValues* pclValues = pclRow->pclMakeServerValues();
    Check(pclValues != nullptr);
    pclValues->Reset();
    Check(pclValues->bAdd(pclColumn->nGetPhysicalIndice(), eKept, bNull, nullptr, 0,
                          reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                          reinterpret_cast<const unsigned char*>(companion.data()), companion.size()) == 1);

    bool bInexact = false;
    CNAServerLiteral* pclLiteral = CNAServerLiteral::pclMake(pclColumn, pclRow, &bInexact);
    if (eKept != eForm) {
        Check(pclLiteral == nullptr && bInexact);
        return 0;
    }
    if (pclLiteral == nullptr) {
        Check(bInexact);
        return 0;
    }
    REF_AddRef(pclLiteral);
    Check(!bInexact && pclLiteral->bNull() == bNull);
    const std::wstring value = pclLiteral->pszValue();
    if (!bNull) {
        switch (eForm) {
        case NA_SF_NUMBER:
            Check(bNumber(text) && value == Wide(text));
            break;
        case NA_SF_REAL:
        case NA_SF_COMPANION_REAL: {
            const std::string& number = eForm == NA_SF_REAL ? text : companion;
            const bool bExponent = number.find_first_of("eE") != std::string::npos;
            Check(bNumber(number) && value == Wide(number) + (bExponent ? L"" : L"e0"));
            break;
        }
        case NA_SF_QUOTED:
            Check(bDate(text) && value == L"'" + Wide(text) + L"'");
            break;
        case NA_SF_TEXT:
            Check(value.rfind(L"_utf8mb4 ", 0) == 0);
            CheckBytes(*pclLiteral, text, value.c_str() + 9, true);
            break;
        case NA_SF_BINARY:
            CheckBytes(*pclLiteral, text, value.c_str(), false);
            break;
        case NA_SF_BITS:
            Check(value == (text.empty() ? L"0" : L"0x" + Hex(text, true)));
            break;
        case NA_SF_COMPANION_INSTANT:
            Check(bNumber(companion) && bDate(text) && value == Wide(companion));
            Check(std::wstring(pclLiteral->pszCompared()) == L"UNIX_TIMESTAMP(`c`)");
            break;
        case NA_SF_COMPANION_ORDINAL:
            Check(bNumber(companion) && value == Wide(companion));
            break;
        case NA_SF_COMPANION_BYTES:
            CheckBytes(*pclLiteral, companion, value.c_str(), true);
            break;
        default:
            Check(false);
        }
    }
    for (const wchar_t* psz : {pclLiteral->pszValue(), pclLiteral->pszExactValue(), pclLiteral->pszLow(),
                               pclLiteral->pszHigh()})
        CheckCode(psz);
    REF_Release(pclLiteral);
    return 0;
}
