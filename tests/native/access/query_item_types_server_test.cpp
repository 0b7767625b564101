// One column, one item: a row of each MySQL column type read through the
// four roads a host has to it on the run's private server (the table object,
// a query run by slot 16, by the execution object, and sent as written), on
// a connection with "VX Unicode Support" and on one without. On every road
// the host's item of a column has the type, size, decimal part and memo
// index of the table's own item, and the host reads the same value (a memo
// by its memo index), which is the one the type table of docs/behaviour.md
// documents for the item (a character an 8-bit item cannot hold read as
// '?'). A second row holds NULL in every column.
#include <gtest/gtest.h>

#include <cwctype>
#include <memory>
#include <string>
#include <vector>

#include "common/text/any.h"
#include "native/model/data_source_description.h"
#include "native/model/item_type.h"
#include "native/model/qf_record.h"
#include "tests/host/db/standin_parsed_query.h"
#include "tests/host/db/standin_query_execution.h"
#include "tests/native/access/table_server_fixture.h"

namespace {

using vxstandin::Span;

constexpr unsigned kAsWritten = 4;
constexpr eNA_PARSEDIRECTION kFirst = static_cast<eNA_PARSEDIRECTION>(0);
constexpr eNA_PARSEDIRECTION kNext = static_cast<eNA_PARSEDIRECTION>(2);

// A column of the table and the value of its first row, with the item the
// type table gives it and the value the host reads, on a Unicode connection
// and on one without (the same when not given).
struct Column
{
    const char* pszType;
    const char* pszValue;  // an SQL expression
    eNA_ITEMTYPE eType;
    const char* pszRead;   // UTF-8; binary items in hexadecimal
    const char* pszReadWithoutUnicode = nullptr;
};

const Column kColumns[] = {
    {"TINYINT", "-128", NA_IT_I1, "-128"},
    {"TINYINT UNSIGNED", "200", NA_IT_UI1, "200"},
    {"SMALLINT", "-300", NA_IT_I2, "-300"},
    {"MEDIUMINT UNSIGNED", "16777215", NA_IT_UI4, "16777215"},
    {"INT", "-2147483648", NA_IT_I4, "-2147483648"},
    {"BIGINT", "-9223372036854775808", NA_IT_I8, "-9223372036854775808"},
    {"BIGINT UNSIGNED", "18446744073709551615", NA_IT_UI8, "18446744073709551615"},
    {"FLOAT", "1.5", NA_IT_R4, "1.5"},
    {"DOUBLE", "-2.25", NA_IT_R8, "-2.25"},
    {"DECIMAL(4,0)", "-9999", NA_IT_I2, "-9999"},
    {"DECIMAL(12,4)", "-12345678.1234", NA_IT_MONETAIRE, "-12345678.1234"},
    {"DECIMAL(30,10)", "12345678901234567890.0123456789", NA_IT_DECIMAL, "12345678901234567890.0123456789"},
    {"DECIMAL(65,30)", "0.5", NA_IT_R8, "0.5"},
    {"DATE", "'2024-01-05'", NA_IT_DATE8, "20240105"},
    {"DATETIME", "'1969-07-20 20:17:40'", NA_IT_DATETIME, "19690720201740000"},
    {"DATETIME(3)", "'2024-01-05 10:30:00.250'", NA_IT_DATETIME, "20240105103000250"},
    {"TIMESTAMP(6) NULL", "'2024-01-05 10:30:00.123456'", NA_IT_DATETIME, "20240105103000123"},
    // The zero date-time is no value, whatever fraction digits the server
    // writes after it (a TIMESTAMP's 0 too); the zero date is a date.
    {"DATETIME", "'0000-00-00 00:00:00'", NA_IT_DATETIME, "NULL"},
    {"DATETIME(1)", "'0000-00-00 00:00:00.0'", NA_IT_DATETIME, "NULL"},
    {"DATETIME(4)", "'0000-00-00 00:00:00'", NA_IT_DATETIME, "NULL"},
    {"DATETIME(6)", "'0000-00-00 00:00:00.000000'", NA_IT_DATETIME, "NULL"},
    {"TIMESTAMP(2) NULL", "0", NA_IT_DATETIME, "NULL"},
    {"TIMESTAMP(5) NULL", "'0000-00-00 00:00:00'", NA_IT_DATETIME, "NULL"},
    {"DATETIME(3)", "'0000-00-00 00:00:00.001'", NA_IT_DATETIME, "00000000000000001"},
    {"DATE", "'0000-00-00'", NA_IT_DATE8, "00000000"},
    {"TIME", "'10:00:00'", NA_IT_HEURE, "100000000"},
    {"TIME(3)", "'23:59:59.999'", NA_IT_HEURE, "235959999"},
    {"YEAR", "2009", NA_IT_DATE8, "20090101"},
    {"BIT(12)", "b'101010101010'", NA_IT_BINAIRE, "0AAA"},
    {"BINARY(4)", "x'6100'", NA_IT_BINAIRE, "61000000"},
    {"VARBINARY(8)", "x'00ff'", NA_IT_BINAIRE, "00FF"},
    {"BLOB", "x'0001ff'", NA_IT_MEMOBINAIRE, "0001FF"},
    {"CHAR(4) CHARACTER SET latin1", "_utf8mb4 'ä'", NA_IT_TEXTE, "ä"},
    // Sent as U+0081 on a Unicode connection, a byte code page 1252 lacks.
    {"VARCHAR(6) CHARACTER SET latin1 COLLATE latin1_bin", "x'6181'", NA_IT_TEXTE, "a?", "a\xC2\x81"},
    {"VARCHAR(6) CHARACTER SET latin1 COLLATE latin1_swedish_nopad_ci", "_utf8mb4 'é'", NA_IT_TEXTE, "é"},
    {"TEXT CHARACTER SET latin1", "_utf8mb4 'ß'", NA_IT_MEMOTEXTE, "ß"},
    {"CHAR(4) CHARACTER SET cp1251", "_utf8mb4 'Ёж'", NA_IT_TEXTE, "??"},
    {"VARCHAR(6) CHARACTER SET cp1251 COLLATE cp1251_bin", "_utf8mb4 'aё'", NA_IT_TEXTE, "a?"},
    {"TEXT CHARACTER SET cp1251", "_utf8mb4 'Ё'", NA_IT_MEMOTEXTE, "?"},
    {"VARCHAR(6) CHARACTER SET ascii", "'a_b'", NA_IT_TEXTE, "a_b"},
    {"CHAR(4) CHARACTER SET utf8mb3", "_utf8mb4 'ä€'", NA_IT_UNICODE, "ä€"},
    {"VARCHAR(6) CHARACTER SET utf8mb4", "_utf8mb4 'a😀漢'", NA_IT_UNICODE, "a😀漢", "a??"},
    {"TEXT CHARACTER SET utf8mb4", "_utf8mb4 'Ё😀'", NA_IT_MEMOUNICODE, "Ё😀", "??"},
    {"VARCHAR(6) CHARACTER SET ucs2", "_utf8mb4 '漢'", NA_IT_UNICODE, "漢", "?"},
    {"VARCHAR(6) CHARACTER SET utf16", "_utf8mb4 'a😀'", NA_IT_UNICODE, "a😀", "a?"},
    {"CHAR(4) CHARACTER SET utf32", "_utf8mb4 '😀Ё'", NA_IT_UNICODE, "😀Ё", "??"},
    {"TEXT CHARACTER SET utf16", "_utf8mb4 'Ё'", NA_IT_MEMOUNICODE, "Ё", "?"},
    {"ENUM('x','yy') CHARACTER SET utf8mb4", "'yy'", NA_IT_MEMOUNICODE, "yy"},
    {"SET('a','b','c') CHARACTER SET latin1", "'a,c'", NA_IT_MEMOTEXTE, "a,c"},
    {"JSON", "'{\"a\": \"Ё\"}'", NA_IT_MEMOUNICODE, "{\"a\": \"Ё\"}", "{\"a\": \"?\"}"},
};
constexpr size_t kColumnCount = sizeof kColumns / sizeof kColumns[0];

std::wstring Name(size_t n)
{
    return L"c" + std::to_wstring(n);
}

// The span of the first whole word of the text.
SQLPosition Word(const std::wstring& text, const std::wstring& word)
{
    const auto bLetter = [](wchar_t c) { return std::iswalnum(static_cast<wint_t>(c)) != 0 || c == L'_'; };
    for (size_t at = text.find(word); at != std::wstring::npos; at = text.find(word, at + 1)) {
        const size_t end = at + word.size();
        if ((at == 0 || !bLetter(text[at - 1])) && (end == text.size() || !bLetter(text[end])))
            return {static_cast<long>(at), static_cast<long>(end - 1)};
    }
    return {-1, -1};
}

// What the host sees of one item: its type, size and decimal part, and the
// record's value as text (binary values in hexadecimal).
struct Seen
{
    int nType = -1;
    long nSize = -1;
    int nDecimals = -1;
    int nMemo = -1;  // the memo index the host reads it by
    std::string sValue;

    bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Seen& seen)
{
    const wchar_t* pszType = g_pszGetNAItemTypeName(static_cast<eNA_ITEMTYPE>(seen.nType));
    return out << "type " << seen.nType << " (" << vxtest::ToUtf8(pszType) << "), size " << seen.nSize << ", decimals " << seen.nDecimals << ", memo " << seen.nMemo
               << ", value " << seen.sValue;
}

std::string ValueText(CAny& value)
{
    if (value.bIsNull())
        return "NULL";
    const unsigned short nCode = value.nGetTypeCode();
    if (nCode == ZLTYPE_BIN || nCode == ZLTYPE_BUFFER) {
        unsigned long nSize = 0;
        void* pv = nullptr;
        if (value.Objet().nGetDataSize(&nSize) > 99 || value.Objet().nGetDataAdr(&pv) > 99)
            return "(no bytes)";
        static constexpr char kDigits[] = "0123456789ABCDEF";
        std::string s;
        for (unsigned long i = 0; i < nSize; ++i) {
            const unsigned char c = static_cast<const unsigned char*>(pv)[i];
            s += kDigits[c >> 4];
            s += kDigits[c & 15];
        }
        return s;
    }
    const wchar_t* psz = NA_pszWideTextOf(&value);
    return psz != nullptr ? vxtest::ToUtf8(psz) : "(no text)";
}

class QueryItemTypes : public vxtest::TableOnServer
{
protected:
    void SetUp() override
    {
        vxtest::TableOnServer::SetUp();
        std::string sCreate = "CREATE TABLE qt (id INT PRIMARY KEY";
        std::string sValues = "INSERT INTO qt VALUES (1";
        for (size_t n = 0; n < kColumnCount; ++n) {
            sCreate += ", c" + std::to_string(n) + " " + kColumns[n].pszType;
            sValues += std::string(", ") + kColumns[n].pszValue;
        }
        sValues += "), (2";
        for (size_t n = 0; n < kColumnCount; ++n)
            sValues += ", NULL";
        ASSERT_TRUE(m_client.bExecute(sCreate + ")")) << m_client.sError();
        ASSERT_TRUE(m_client.bExecute(sValues + ")")) << m_client.sError();
        m_pclSource = dynamic_cast<CNADataSourceDescription*>(Describe("qt"));
        ASSERT_NE(nullptr, m_pclSource);
    }
    void TearDown() override
    {
        vxtest::TableOnServer::TearDown();
        m_parsed.clear();
    }
    StandinConnectionDescription& Host(const wchar_t* pszKeys)
    {
        m_hosts.push_back(std::make_unique<vxtest::ServerHost>(pszKeys, vxtest::MariadbRoute::Socket, nullptr,
                                                               m_db.Name()));
        return m_hosts.back()->Host();
    }
    // SELECT id, c0, c1, ... FROM qt, as the host's SQL module parses it.
    StandinParsedQuery& Parsed()
    {
        std::wstring text = L"SELECT id";
        for (size_t n = 0; n < kColumnCount; ++n)
            text += L", " + Name(n);
        text += L" FROM qt";
        vxstandin::ParsedQuerySpec spec{.text = text};
        spec.from = {{.name = L"qt", .position = Span(text, L"qt"), .description = m_pclSource}};
        const auto add = [&](const std::wstring& item) {
            spec.items.push_back({.item = item,
                                  .table = L"qt",
                                  .position = Word(text, item),
                                  .description = m_pclSource->pclNAGetItemNoRef(item.c_str(), 0)});
        };
        add(L"id");
        for (size_t n = 0; n < kColumnCount; ++n)
            add(Name(n));
        m_parsed.push_back(std::make_unique<StandinParsedQuery>(spec));
        return *m_parsed.back();
    }
    // The memo index of the item, -1 when it is none.
    static int nMemoIndex(INADataSourceDescription* piSource, const std::wstring& sItem)
    {
        int nFound = -1;
        for (unsigned n = 0; n < piSource->nGetNumMemos() && nFound < 0; ++n) {
            INAItemDescription* piMemo = piSource->piNAGetMemo(n);
            if (piMemo != nullptr && sItem == piMemo->pszGetName())
                nFound = static_cast<int>(n);
            if (piMemo != nullptr)
                piMemo->nExternalRelease();
        }
        return nFound;
    }
    // What the host sees of every column in the rows, in id order.
    std::vector<std::vector<Seen>> Rows(INATable* piTable, StandinContext& context)
    {
        std::vector<std::vector<Seen>> rows;
        INADataSourceDescription* piSource = piTable->piGetDataSourceDescription();
        EXPECT_NE(nullptr, piSource);
        if (piSource == nullptr)
            return rows;
        eNA_LOCKTYPE eLock = kLock;
        int bRead = piTable->bHLitxxx(&context, L"id", kFirst, 1, kLock, &eLock, 0);
        EXPECT_EQ(1, bRead) << ErrorOf(piTable, context);
        while (bRead == 1 && rows.size() < 3 && !bOut(piTable, context, L"id")) {
            std::vector<Seen> row;
            CNAQFRecord* pclRecord = nullptr;
            EXPECT_EQ(1, piTable->bGetRecord(&context, &pclRecord));
            for (size_t n = 0; n < kColumnCount && pclRecord != nullptr; ++n) {
                INAItemDescription* piItem = piSource->piNAGetItem(Name(n).c_str());
                Seen seen;
                if (piItem != nullptr) {
                    seen.nType = piItem->eNAGetItemType();
                    seen.nSize = static_cast<long>(piItem->nGetItemSize());
                    seen.nDecimals = piItem->nGetDecimalPart();
                    CAny value;
                    seen.nMemo = piItem->bMemo() ? nMemoIndex(piSource, Name(n)) : -1;
                    if (seen.nMemo >= 0) {
                        // The host reads a memo by its memo index.
                        EXPECT_EQ(1, piTable->bGetBLOB(&context, static_cast<unsigned>(seen.nMemo), &value))
                            << ErrorOf(piTable, context);
                        seen.sValue = ValueText(value);
                    } else if (pclRecord->vbItemValueDefined(piItem, 0)) {
                        static_cast<const CNAQFRecord*>(pclRecord)->vGetItemValue(&value, piItem, 0);
                        seen.sValue = ValueText(value);
                    } else {
                        seen.sValue = "NULL";
                    }
                    piItem->nExternalRelease();
                }
                row.push_back(seen);
            }
            if (pclRecord != nullptr)
                EXPECT_EQ(1, piTable->bSetRecord(&context, pclRecord));
            rows.push_back(row);
            bRead = piTable->bHLitxxx(&context, L"id", kNext, 1, kLock, &eLock, 0);
            EXPECT_EQ(1, bRead) << ErrorOf(piTable, context);
        }
        piSource->nExternalRelease();
        return rows;
    }

    CNADataSourceDescription* m_pclSource = nullptr;
    std::vector<std::unique_ptr<StandinParsedQuery>> m_parsed;
    std::vector<std::unique_ptr<vxtest::ServerHost>> m_hosts;
};

TEST_F(QueryItemTypes, EveryRoadGivesAColumnTheTablesItemAndValue)
{
    struct Road
    {
        const char* pszName;
        bool bQuery;
        bool bExecution;
        unsigned nMode;
    };
    const Road roads[] = {
        {"the table", false, false, 0},
        {"slot 16", true, false, 0},
        {"the execution object", true, true, 0},
        {"sent as written", true, false, kAsWritten},
    };
    unsigned long dwContext = 0;
    for (const bool bUnicode : {true, false}) {
        StandinConnectionDescription& host = Host(bUnicode ? L"" : L"VX Unicode Support=0");
        ASSERT_EQ(1, m_piDriver->bOpenConnection(&host)) << vxtest::ToUtf8(DriverError()->pszGetError());
        std::vector<std::vector<Seen>> table;
        for (const Road& road : roads) {
            SCOPED_TRACE(std::string(road.pszName) + (bUnicode ? ", Unicode" : ", without Unicode"));
            StandinContext& context = Context(1, ++dwContext);
            INATable* piTable = nullptr;
            if (!road.bQuery) {
                piTable = Table(m_pclSource, &host);
                ASSERT_NE(nullptr, piTable);
                ASSERT_EQ(1, piTable->bHOuvre(&context, kAccess, nullptr)) << ErrorOf(piTable, context);
            } else {
                StandinQueryExecution execution(0, L"");
                StandinParsedQuery& parse = Parsed();
                const int bDone = road.bExecution
                                      ? m_piDriver->bHExecuteRequeteSQLEx(&piTable, &context, L"Q", &host, &parse,
                                                                          road.nMode, &execution)
                                      : m_piDriver->bHExecuteRequeteSQL(&piTable, &context, L"Q", &host, &parse,
                                                                        road.nMode);
                ASSERT_EQ(1, bDone) << ErrorOf(piTable, context);
                ASSERT_NE(nullptr, piTable);
                m_tables.push_back(piTable);
            }
            const std::vector<std::vector<Seen>> rows = Rows(piTable, context);
            ASSERT_EQ(2u, rows.size());
            if (!road.bQuery)
                table = rows;
            for (size_t n = 0; n < kColumnCount; ++n) {
                const Column& column = kColumns[n];
                SCOPED_TRACE(std::string(column.pszType) + " (c" + std::to_string(n) + ")");
                const char* pszRead =
                    !bUnicode && column.pszReadWithoutUnicode != nullptr ? column.pszReadWithoutUnicode : column.pszRead;
                EXPECT_EQ(column.eType, rows[0][n].nType);
                EXPECT_EQ(pszRead, rows[0][n].sValue);
                EXPECT_EQ("NULL", rows[1][n].sValue);
                EXPECT_EQ(table[0][n], rows[0][n]) << "the table's item and value";
                EXPECT_EQ(table[1][n], rows[1][n]) << "the table's item and NULL";
            }
        }
    }
}

}  // namespace
