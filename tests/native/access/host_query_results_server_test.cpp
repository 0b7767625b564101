// A host query's result read through the table object the driver hands out,
// on the run's private server, in the five ways a host may hold it: the
// query run by slot 16 (blocks of 2 rows and the default), by slot 33 with an
// execution object (both block sizes), and sent as written (mode 4, held in
// memory). In each way: a read without an item from either end, a browse by
// each output item both ways and searches (exact and generic, by values that
// differ from the rows by case, accent and trailing blanks), each compared
// with what the server's own ORDER BY and WHERE give on another connection.
// The rows outnumber the smaller block.
#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/text/utf8_convert.h"
#include "native/driver/wide_text_value.h"
#include "native/model/data_source_description.h"
#include "native/model/qf_record.h"
#include "tests/host/db/standin_parsed_query.h"
#include "tests/host/db/standin_query_execution.h"
#include "tests/mysql/mysql_connection_support.h"
#include "tests/native/access/table_server_fixture.h"
#include "tests/native/sql/key_value_bytes.h"

namespace {

using vxstandin::Span;
using vxtest::FromUtf8;

constexpr unsigned kAsWritten = 4;
constexpr eNA_PARSEDIRECTION kFirst = static_cast<eNA_PARSEDIRECTION>(0);
constexpr eNA_PARSEDIRECTION kNext = static_cast<eNA_PARSEDIRECTION>(2);

// Case, accents, trailing blanks, '' and NULL in s; NULL, 0 and negatives
// in the numbers; '' and zero bytes in vb.
constexpr const char* kCreate =
    "CREATE TABLE qr (id INT PRIMARY KEY, i INT NULL, d DECIMAL(10,2) NULL, r DOUBLE NULL, "
    "s VARCHAR(20) CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci NULL, dt DATETIME(3) NULL, vb VARBINARY(8) NULL, "
    "u VARCHAR(10) CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci NULL, "
    "l VARCHAR(10) CHARACTER SET latin1 COLLATE latin1_swedish_ci NULL, "
    "b VARCHAR(10) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin NULL)";
constexpr const char* kRows =
    "INSERT INTO qr VALUES "
    "(1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL), "
    "(2, 0, 0, 0, '', '2024-01-05 10:30:00.250', '', '\xC3\x9F', '\xC3\x84', 'abc'), "
    "(3, -5, -1.50, -2.5, 'abc', '2023-12-31 23:59:59.999', x'00', 'ss', 'ae', 'ABC'), "
    "(4, 7, 3.25, 1e10, 'ABC', '2024-01-05 10:30:00.000', x'0000', 'Stra\xC3\x9F" "e', 'AE', 'abc '), "
    "(5, 0, 0, -0.5, 'abc ', NULL, x'01', 'strasse', '\xC3\x86', 'ab'), "
    "(6, -1, NULL, 3, 'ab', '1999-01-01 00:00:00.000', x'ff', 's', 'z', 'a'), "
    "(7, 2, 10, NULL, 'a', '2024-01-05 10:30:00.250', NULL, '\xC3\x9F" "a', 'Z', 'b'), "
    "(8, NULL, -0.01, 0.25, 'b', '2000-02-29 12:00:00.000', x'0001', 'sz', '\xC3\xA5', 'B'), "
    "(9, 2, 99.99, -1e-3, 'B', NULL, x'00', 'sa', '\xC3\x85', ''), "
    "(10, 3, 1, 7, '\xC3\xA9" "bc', '2024-01-05 10:30:00.249', '', '', '', '\xC3\xA9'), "
    "(11, -5, 2, 8, 'Ebc', '1000-01-01 00:00:00.000', x'7f', 'a', 'a', 'e'), "
    "(12, 1, 3, 9, '\xC3\x89" "bc ', '2024-06-01 00:00:00.000', x'80', '\xC3\xA6', '\xC3\xBC', 'E'), "
    "(13, 0, 4, 10, 'e', '2024-06-01 00:00:00.001', x'00ff', 'ae', 'y', 'ab '), "
    "(14, NULL, 5, 11, NULL, '2024-06-01 00:00:00.001', NULL, 'ss ', 'Y', NULL), "
    "(15, 4, 6, 12, 'z', '2024-06-02 00:00:00.000', x'fe', 'S', 'o', 'z')";

// How the host holds the result.
struct Way
{
    const char* pszName;
    const wchar_t* pszKeys;  // of the connection
    bool bExecution;         // slot 33 with an execution object
    unsigned nMode;
};
const Way kWays[] = {
    {"slot 16, blocks of 2", L"VX Cache Size=2", false, 0},
    {"slot 16, default blocks", L"", false, 0},
    {"slot 33, blocks of 2", L"VX Cache Size=2", true, 0},
    {"slot 33, default blocks", L"", true, 0},
    {"sent as written", L"", false, kAsWritten},
};

struct Search
{
    const char* pszName;
    const wchar_t* pszItem;
    CAny value;
    int bExact;
    const char* pszWhere;  // the server's
};

CAny Wide(const wchar_t* psz)
{
    CAny value;
    EXPECT_TRUE(NA_bSetWideText(&value, ZLTYPE_DSTRW, psz));
    return value;
}
std::string Utf8(const wchar_t* psz)
{
    const size_t nLength = psz != nullptr ? std::wcslen(psz) : 0;
    std::string s(4 * nLength + 1, '\0');
    s.resize(static_cast<size_t>(WideToUTF8(s.data(), static_cast<int>(s.size()), psz != nullptr ? psz : L"")));
    return s;
}
CAny Int(int n)
{
    CAny value;
    value.SetI4(n);
    return value;
}

// The span of the nth whole word of the text (from 0).
SQLPosition Word(const std::wstring& text, const std::wstring& word, int nth)
{
    const auto bLetter = [](wchar_t c) { return std::iswalnum(static_cast<wint_t>(c)) != 0 || c == L'_'; };
    for (size_t at = text.find(word); at != std::wstring::npos; at = text.find(word, at + 1)) {
        const size_t end = at + word.size();
        if ((at > 0 && bLetter(text[at - 1])) || (end < text.size() && bLetter(text[end])))
            continue;
        if (nth-- == 0)
            return {static_cast<long>(at), static_cast<long>(end - 1)};
    }
    return {-1, -1};
}

// An ORDER BY read backwards: each element's direction turned.
std::string Descending(const std::string& sOrder)
{
    std::string sOut;
    size_t nFrom = 0;
    while (nFrom <= sOrder.size()) {
        size_t nComma = sOrder.find(',', nFrom);
        if (nComma == std::string::npos)
            nComma = sOrder.size();
        std::string sPart = sOrder.substr(nFrom, nComma - nFrom);
        sPart.erase(0, sPart.find_first_not_of(' '));
        const std::string kDesc = " DESC";
        if (sPart.size() > kDesc.size() && sPart.compare(sPart.size() - kDesc.size(), kDesc.size(), kDesc) == 0)
            sPart.erase(sPart.size() - kDesc.size());
        else
            sPart += kDesc;
        sOut += (sOut.empty() ? "" : ", ") + sPart;
        nFrom = nComma + 1;
    }
    return sOut;
}

class HostQueryResults : public vxtest::TableOnServer
{
protected:
    void SetUp() override
    {
        vxtest::TableOnServer::SetUp();
        ASSERT_TRUE(m_client.bExecute(kCreate)) << m_client.sError();
        ASSERT_TRUE(m_client.bExecute(kRows)) << m_client.sError();
        m_pclSource = dynamic_cast<CNADataSourceDescription*>(Describe("qr"));
        ASSERT_NE(nullptr, m_pclSource);
    }
    void TearDown() override
    {
        vxtest::TableOnServer::TearDown();
        m_parsed.clear();
    }
    // The query as the host's SQL module parses it: its output items, and
    // the items of its ORDER BY (a negative index: descending, from -1).
    StandinParsedQuery& Parsed(const std::wstring& text, const std::vector<std::wstring>& items,
                               const std::vector<int>& orderBy)
    {
        vxstandin::ParsedQuerySpec spec{.text = text};
        spec.from = {{.name = L"qr", .position = Span(text, L"qr"), .description = m_pclSource}};
        for (const std::wstring& item : items)
            spec.items.push_back({.item = item,
                                  .table = L"qr",
                                  .position = Word(text, item, 0),
                                  .description = m_pclSource->pclNAGetItemNoRef(item.c_str(), 0)});
        for (int n : orderBy) {
            const int nIndex = n < 0 ? -n - 1 : n;
            spec.orderBy.push_back(
                {.nIndex = nIndex, .position = Word(text, items[nIndex], 1), .nDirection = n < 0 ? 1 : 0});
        }
        if (!orderBy.empty())
            spec.orderByStart = static_cast<long>(text.find(L"ORDER BY"));
        m_parsed.push_back(std::make_unique<StandinParsedQuery>(spec));
        return *m_parsed.back();
    }
    // The host runs the query in a context of its own, by slot 16 or 33.
    INATable* Run(const Way& way, StandinContext& context, StandinParsedQuery& parse, long* pnSelects)
    {
        StandinConnectionDescription& host = Host(way);
        INATable* piTable = nullptr;
        StandinQueryExecution execution(0, L"");
        EXPECT_EQ(1, m_piDriver->bOpenConnection(&host)) << Utf8(DriverError()->pszGetError());
        *pnSelects = Counter(host, "Com_select");
        const int bDone = way.bExecution
                              ? m_piDriver->bHExecuteRequeteSQLEx(&piTable, &context, L"Q", &host, &parse, way.nMode,
                                                                  &execution)
                              : m_piDriver->bHExecuteRequeteSQL(&piTable, &context, L"Q", &host, &parse, way.nMode);
        EXPECT_EQ(1, bDone) << ErrorOf(piTable, context);
        if (piTable != nullptr)
            m_tables.push_back(piTable);
        return piTable;
    }
    // The host's loop, the search's value and kind given.
    std::vector<std::string> Loop(INATable* piTable, StandinContext& context, const wchar_t* pszItem, bool bForward,
                                  const Search* pSearch)
    {
        return HostLoop(piTable, context, pszItem, bForward, pSearch != nullptr ? &pSearch->value : nullptr,
                        pSearch != nullptr ? pSearch->bExact : 1);
    }
    // The host's connection of the way's keys.
    StandinConnectionDescription& Host(const Way& way)
    {
        std::unique_ptr<vxtest::ServerHost>& pHost = m_hosts[way.pszKeys];
        if (pHost == nullptr)
            pHost = std::make_unique<vxtest::ServerHost>(way.pszKeys, vxtest::MariadbRoute::Socket, nullptr,
                                                         m_db.Name());
        return pHost->Host();
    }
    // A counter of the driver's own session on the host's connection.
    long Counter(StandinConnectionDescription& host, const char* pszName)
    {
        return vxtest::SessionCounter(Driver(), &host, pszName);
    }
    std::vector<std::string> ServerIds(const std::string& sQuery)
    {
        std::vector<std::string> ids;
        auto rows = m_client.Query(sQuery);
        EXPECT_TRUE(rows.has_value()) << m_client.sError() << " in " << sQuery;
        for (const auto& row : rows.value_or(vxtest::RawRows{}))
            ids.push_back(row[0].value_or("(null)"));
        return ids;
    }

    CNADataSourceDescription* m_pclSource = nullptr;
    std::vector<std::unique_ptr<StandinParsedQuery>> m_parsed;
    std::map<std::wstring, std::unique_ptr<vxtest::ServerHost>> m_hosts;
};

TEST_F(HostQueryResults, EveryWayReadsBrowsesAndSearchesAsTheServer)
{
    const struct
    {
        const char* pszName;
        const wchar_t* pszText;
        std::vector<std::wstring> items;
        std::vector<int> orderBy;
        const char* pszOrder;  // the server's order of a read without an item
        bool bLimited;         // read in blocks
        bool bAsWritten;       // sent as written too: its text orders every row
        // An item the host's ORDER BY sorts descending: browsed that way
        // unless the query is sent as written (its text is not read then).
        const char* pszDescending = "";
    } queries[] = {
        {"no ORDER BY", L"SELECT id, i, d, r, s, dt, vb, u, l, b FROM qr",
         {L"id", L"i", L"d", L"r", L"s", L"dt", L"vb", L"u", L"l", L"b"}, {}, "id", true, true},
        {"ORDER BY s", L"SELECT id, s, i FROM qr ORDER BY s", {L"id", L"s", L"i"}, {1}, "s, id", false, false},
        {"ORDER BY i DESC, id", L"SELECT id, s, i FROM qr ORDER BY i DESC, id", {L"id", L"s", L"i"}, {-3, 0},
         "i DESC, id", false, true, "i"},
    };
    const Search searches[] = {
        {"s exact, case and blanks", L"s", Wide(L"ABC"), 1, "s = 'ABC'"},
        {"s exact, accent", L"s", Wide(L"ebc"), 1, "s = 'ebc'"},
        {"s exact, trailing blank", L"s", Wide(L"b "), 1, "s = 'b '"},
        {"s generic, case", L"s", Wide(L"AB"), 0, "s LIKE 'AB%'"},
        {"s generic, accent", L"s", Wide(L"\u00C9"), 0, "s LIKE '\xC3\x89%'"},
        {"s exact, empty", L"s", Wide(L""), 1, "s = ''"},
        {"i exact, zero", L"i", Int(0), 1, "i = 0"},
        {"i exact, negative", L"i", Int(-5), 1, "i = -5"},
        {"vb exact, zero byte", L"vb", vxtest::Key(std::string(1, '\0')), 1, "vb = x'00'"},
        {"vb generic, zero byte", L"vb", vxtest::Key(std::string(1, '\0')), 0, "vb = x'00'"},
        {"s generic, trailing blank", L"s", Wide(L"abc "), 0, "s LIKE 'abc %'"},
        {"u exact, expansion", L"u", Wide(L"SS"), 1, "u = 'SS'"},
        {"u generic, expansions between", L"u", Wide(L"s"), 0, "u LIKE 's%'"},
        {"l exact, swedish", L"l", Wide(L"\u00E4"), 1, "l = _utf8mb4 x'c3a4'"},
        {"l generic, case", L"l", Wide(L"A"), 0, "l LIKE 'A%'"},
        {"b exact, blanks only", L"b", Wide(L"abc"), 1, "b = 'abc'"},
        {"b generic, case", L"b", Wide(L"a"), 0, "b LIKE 'a%'"},
    };
    unsigned long dwContext = 0;
    for (const auto& query : queries) {
        for (const Way& way : kWays) {
            if (way.nMode == kAsWritten && !query.bAsWritten)
                continue;
            SCOPED_TRACE(std::string(query.pszName) + ", " + way.pszName);
            StandinContext& context = Context(1, ++dwContext);
            StandinParsedQuery& parse = Parsed(query.pszText, query.items, query.orderBy);
            long nSelects = 0;
            INATable* piTable = Run(way, context, parse, &nSelects);
            ASSERT_NE(nullptr, piTable);
            const std::string sText = Utf8(query.pszText);
            // Without an item: the host's ORDER BY, else the unique item's
            // order; as written, the order the server sends.
            const std::string sForward =
                way.nMode == kAsWritten ? sText : sText.substr(0, sText.find(" ORDER BY")) + " ORDER BY " + query.pszOrder;
            std::vector<std::string> forward = ServerIds(sForward);
            {
                // The host's first loop: the execution's SELECT serves its
                // first read, then one SELECT per block. Counted on the way
                // (a result held whole is counted where it is held), the
                // browse goes on from where it stood.
                SCOPED_TRACE("no item, forwards, counted on the way");
                std::vector<std::string> ids;
                long nCountSelects = 0;
                eNA_LOCKTYPE eLock = kLock;
                int bRead = piTable->bHLitxxx(&context, L"", kFirst, 1, kLock, &eLock, 0);
                for (int n = 0; bRead == 1 && n < 40 && !bOut(piTable, context, L""); ++n) {
                    ids.push_back(RecordItem(piTable, context, L"id"));
                    if (n == 2) {
                        const long nBefore = Counter(Host(way), "Com_select");
                        long llCount = -1;
                        EXPECT_EQ(1, piTable->bHNbEnr(&context, &llCount, 0x10, 0)) << ErrorOf(piTable, context);
                        EXPECT_EQ(static_cast<long>(forward.size()), llCount);
                        nCountSelects = Counter(Host(way), "Com_select") - nBefore;
                    }
                    bRead = piTable->bHLitxxx(&context, L"", kNext, 1, kLock, &eLock, 0);
                }
                EXPECT_EQ(1, bRead) << ErrorOf(piTable, context);
                EXPECT_EQ(forward, ids);
                const long nBlock = std::wstring(way.pszKeys).empty() ? 100 : 2;
                const long nBlocks = query.bLimited && way.nMode != kAsWritten
                                         ? (static_cast<long>(forward.size()) + nBlock - 1) / nBlock
                                         : 1;
                // The count's own SELECTs (a COUNT, or the blocks left, read
                // ahead into the cache) come on top, or in place of blocks.
                const long nSent = Counter(Host(way), "Com_select") - nSelects;
                EXPECT_GE(nSent, nBlocks);
                EXPECT_LE(nSent, nBlocks + nCountSelects);
            }
            for (const bool bForward : {true, false}) {
                SCOPED_TRACE(bForward ? "no item, forwards" : "no item, backwards");
                std::vector<std::string> expected = forward;
                if (!bForward)
                    expected.assign(forward.rbegin(), forward.rend());
                EXPECT_EQ(expected, Loop(piTable, context, L"", bForward, nullptr));
            }
            const std::string sFrom = "SELECT id FROM qr ";
            for (const std::wstring& item : query.items) {
                const std::string sItem = Utf8(item.c_str());
                // Equal values in the query's order.
                const std::string sOrder = sItem == "id" ? "id"
                                           : sItem == query.pszDescending && way.nMode != kAsWritten
                                               ? query.pszOrder
                                               : sItem + ", " + query.pszOrder;
                for (const bool bForward : {true, false}) {
                    SCOPED_TRACE("by " + sItem + (bForward ? ", forwards" : ", backwards"));
                    EXPECT_EQ(ServerIds(sFrom + "ORDER BY " + (bForward ? sOrder : Descending(sOrder))),
                              Loop(piTable, context, item.c_str(), bForward, nullptr));
                }
            }
            {
                // A read that fails says why, where the host reads it.
                SCOPED_TRACE("an item the result does not have");
                eNA_LOCKTYPE eLock = kLock;
                EXPECT_EQ(0, piTable->bHLitxxx(&context, L"zz", kFirst, 1, kLock, &eLock, 0));
                CNAError* pclError = static_cast<CNAError*>(piTable->piGetLastError(&context));
                ASSERT_NE(nullptr, pclError);
                EXPECT_NE(0u, pclError->nGetUserErrorCode());
                EXPECT_NE(std::string::npos, Utf8(pclError->pszGetError()).find("zz")) << ErrorOf(piTable, context);
            }
            for (const Search& search : searches) {
                bool bListed = false;
                for (const std::wstring& item : query.items)
                    bListed = bListed || item == search.pszItem;
                if (!bListed)
                    continue;
                const std::string sItem = Utf8(search.pszItem);
                const std::string sOrder = sItem + ", " + query.pszOrder;
                for (const bool bForward : {true, false}) {
                    SCOPED_TRACE(std::string(search.pszName) + (bForward ? ", forwards" : ", backwards"));
                    EXPECT_EQ(ServerIds(sFrom + "WHERE " + search.pszWhere + " ORDER BY " +
                                        (bForward ? sOrder : Descending(sOrder))),
                              Loop(piTable, context, search.pszItem, bForward, &search));
                }
            }
        }
    }
}

// A TIME no time of day holds (negative) is refused where a query's row
// holding it is read, in every way the host holds the result: user error 53
// naming the item, whatever item the read goes by, from the first row (the
// browse then goes on past it), from the last one backwards, going on by
// another item, and by a search; never read as another value, never
// answered 0 without an error. Sent as written, the execution reads every
// row, and is refused.
TEST_F(HostQueryResults, ANegativeTimeIsRefusedNamingItsItemInEveryWay)
{
    // The execution's own first row (by id) is the one a time of day holds.
    ASSERT_TRUE(m_client.bExecute("CREATE TABLE qt (id INT NOT NULL PRIMARY KEY, x TIME(6), w INT)"))
        << m_client.sError();
    ASSERT_TRUE(m_client.bExecute("INSERT INTO qt VALUES (1, '00:00:00', 2), (2, '-00:00:00.000001', 1)"))
        << m_client.sError();
    CNADataSourceDescription* pclSource = dynamic_cast<CNADataSourceDescription*>(Describe("qt"));
    ASSERT_NE(nullptr, pclSource);
    const std::wstring sText = L"SELECT id, x, w FROM qt";
    vxstandin::ParsedQuerySpec spec{.text = sText};
    spec.from = {{.name = L"qt", .position = Span(sText, L"qt"), .description = pclSource}};
    for (const wchar_t* pszItem : {L"id", L"x", L"w"})
        spec.items.push_back({.item = pszItem,
                              .table = L"qt",
                              .position = Word(sText, pszItem, 0),
                              .description = pclSource->pclNAGetItemNoRef(pszItem, 0)});
    unsigned long dwContext = 200;
    for (const Way& way : kWays) {
        for (const wchar_t* pszBy : {L"x", L"w"}) {
            SCOPED_TRACE(std::string(way.pszName) + ", by " + Utf8(pszBy));
            StandinContext& context = Context(3, ++dwContext);
            m_parsed.push_back(std::make_unique<StandinParsedQuery>(spec));
            INATable* piTable = nullptr;
            const auto refused = [&](int bDone, const char* pszRoad) {
                SCOPED_TRACE(pszRoad);
                EXPECT_EQ(0, bDone);
                CNAError* pclError = static_cast<CNAError*>(
                    piTable != nullptr ? piTable->piGetLastError(&context) : m_piDriver->piGetLastError());
                ASSERT_NE(nullptr, pclError);
                EXPECT_EQ(53u, pclError->nGetUserErrorCode()) << ErrorOf(piTable, context);
                const wchar_t* pszItem = pclError->pszGetItemName();
                EXPECT_EQ(std::wstring(L"x"), pszItem != nullptr ? pszItem : L"(none)") << ErrorOf(piTable, context);
                EXPECT_NE(std::string::npos, Utf8(pclError->pszGetError()).find("<x>")) << ErrorOf(piTable, context);
            };
            if (way.nMode == kAsWritten) {
                // Sent as written, every row is read at the execution: it is
                // refused there.
                StandinConnectionDescription& host = Host(way);
                ASSERT_EQ(1, m_piDriver->bOpenConnection(&host)) << Utf8(DriverError()->pszGetError());
                refused(m_piDriver->bHExecuteRequeteSQL(&piTable, &context, L"Q", &host, m_parsed.back().get(),
                                                        way.nMode),
                        "the execution");
                if (piTable != nullptr)
                    m_tables.push_back(piTable);
                continue;
            }
            long nSelects = 0;
            piTable = Run(way, context, *m_parsed.back(), &nSelects);
            ASSERT_NE(nullptr, piTable);
            eNA_LOCKTYPE eLock = kLock;
            refused(piTable->bHLitxxx(&context, pszBy, kFirst, 1, kLock, &eLock, 0), "first");
            ASSERT_EQ(1, piTable->bHLitxxx(&context, pszBy, kNext, 1, kLock, &eLock, 0)) << ErrorOf(piTable, context);
            EXPECT_EQ("2", RecordItem(piTable, context, L"w"));
            ASSERT_EQ(1, piTable->bHLitxxx(&context, pszBy, static_cast<eNA_PARSEDIRECTION>(1), 1, kLock, &eLock, 0))
                << ErrorOf(piTable, context);
            EXPECT_EQ("2", RecordItem(piTable, context, L"w"));
            refused(piTable->bHLitxxx(&context, pszBy, static_cast<eNA_PARSEDIRECTION>(3), 1, kLock, &eLock, 0),
                    "previous");
            ASSERT_EQ(1, piTable->bHLitxxx(&context, L"id", kFirst, 1, kLock, &eLock, 0)) << ErrorOf(piTable, context);
            refused(piTable->bHLitxxx(&context, L"id", kNext, 1, kLock, &eLock, 0), "next by id");
            const CAny one = Int(1);
            refused(piTable->bHRecherche(&context, L"w", &one, 1, 1, kLock, &eLock, 1, 0), "search");
        }
    }
}

// A table read without an item, in blocks of 2 rows: every row, in the
// order of its unique key, from either end.
TEST_F(HostQueryResults, ATableReadWithoutAnItemReadsEveryRow)
{
    const Way& way = kWays[0];
    INATable* piTable = Table(m_pclSource, &Host(way));
    ASSERT_NE(nullptr, piTable);
    StandinContext& context = Context(2, 1);
    ASSERT_EQ(1, piTable->bHOuvre(&context, kAccess, nullptr)) << ErrorOf(piTable, context);
    std::vector<std::string> ids = ServerIds("SELECT id FROM qr ORDER BY id");
    EXPECT_EQ(ids, Loop(piTable, context, L"", true, nullptr));
    std::reverse(ids.begin(), ids.end());
    EXPECT_EQ(ids, Loop(piTable, context, nullptr, false, nullptr));
}

}  // namespace

// A query's first read after its execution, from the last: each row once,
// in the server's order, whatever the block (the last one full, or not)
// and the way it was run.
TEST_F(HostQueryResults, AQueryReadFromTheLastAtOnceReadsEachRowOnce)
{
    const struct
    {
        const char* pszName;
        const char* pszTable;
        const char* pszCreate;
        const char* pszRows;
        const wchar_t* pszText;
        std::vector<std::wstring> items;
        const char* pszOrder;  // the server's, forwards
    } cases[] = {
        {"one row, a DATE key", "r1", "CREATE TABLE r1 (id INT NOT NULL, c1 DATE NOT NULL, PRIMARY KEY (c1))",
         "INSERT INTO r1 VALUES (4, '2020-01-01')", L"SELECT id, c1 FROM r1", {L"id", L"c1"}, "c1"},
        {"three rows, a VARCHAR key", "r3",
         "CREATE TABLE r3 (id INT NOT NULL, c2 VARCHAR(8) CHARACTER SET utf8mb3 COLLATE utf8mb3_bin NOT NULL, "
         "PRIMARY KEY (c2))",
         "INSERT INTO r3 VALUES (5, 'b'), (6, '\xC3\x84'), (7, '')", L"SELECT id, c2 FROM r3", {L"id", L"c2"}, "c2"},
    };
    unsigned long dwContext = 100;
    for (const auto& c : cases) {
        ASSERT_TRUE(m_client.bExecute(c.pszCreate)) << m_client.sError();
        ASSERT_TRUE(m_client.bExecute(c.pszRows)) << m_client.sError();
        CNADataSourceDescription* pclSource = dynamic_cast<CNADataSourceDescription*>(Describe(c.pszTable));
        ASSERT_NE(nullptr, pclSource);
        const std::string sTable = c.pszTable;
        std::vector<std::string> backward = ServerIds("SELECT id FROM " + sTable + " ORDER BY " + Descending(c.pszOrder));
        for (const wchar_t* pszKeys : {L"VX Cache Size=1", L"VX Cache Size=2", L"VX Cache Size=3"}) {
            for (const bool bExecution : {true, false}) {
                SCOPED_TRACE(std::string(c.pszName) + ", " + Utf8(pszKeys) + (bExecution ? ", slot 33" : ", slot 16"));
                vxstandin::ParsedQuerySpec spec{.text = c.pszText};
                spec.from = {{.name = FromUtf8(sTable), .position = Span(c.pszText, FromUtf8(sTable)), .description = pclSource}};
                for (const std::wstring& item : c.items)
                    spec.items.push_back({.item = item,
                                          .table = FromUtf8(sTable),
                                          .position = Word(c.pszText, item, 0),
                                          .description = pclSource->pclNAGetItemNoRef(item.c_str(), 0)});
                m_parsed.push_back(std::make_unique<StandinParsedQuery>(spec));
                const Way way{"", pszKeys, bExecution, 0};
                StandinContext& context = Context(1, ++dwContext);
                long nSelects = 0;
                INATable* piTable = Run(way, context, *m_parsed.back(), &nSelects);
                ASSERT_NE(nullptr, piTable);
                EXPECT_EQ(backward, Loop(piTable, context, L"", false, nullptr));
            }
        }
    }
}
