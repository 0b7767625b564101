// Searches and filters on the run's private server: each condition is
// written into a command on a MySQL connection, taken as formatted text and
// run as "SELECT ID FROM t WHERE ..." through a raw client; the ids must be
// those the test computes directly from the rows it wrote. The table has an
// integer key that may be NULL, an unsigned byte, a text key in a binary
// collation (so that the server orders by code point, as the test does) and
// the composite keys (A, N), (A, N, C) unique and (N, C) descending; the
// record is built on a description made to match it.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "common/text/xy_string.h"
#include "native/model/item_description.h"
#include "native/model/variant_any.h"
#include "native/sql/command.h"
#include "native/sql/filter.h"
#include "native/sql/search.h"
#include "tests/mysql/mysql_server_connection.h"
#include "tests/native/sql/key_search_fixture.h"
#include "tests/support/scratch_database.h"

namespace vxtest {
namespace {

// One row exactly as the test inserts it into t. K, T and D are optional because their columns
// accept NULL. Expected computes its ids from these rows, never from the server.
struct stRow
{
    int id;
    std::optional<int> k;
    int u;
    std::optional<std::string> t;
    std::string a;
    int n;
    int c;
    // Fixed-width digits compare as text in date order, so the tests compare dates as strings.
    std::optional<std::string> d;  // YYYYMMDD
};

// Converts the formatted wide WHERE text to UTF-8 bytes for the raw client (65001 is the UTF-8
// code page). The length comes from nGetLongueur rather than from a terminator.
std::string Utf8Of(const std::wstring& s)
{
    CXYString<char> clText;
    clText.__nConversion(s.data(), static_cast<int>(s.size()), 0, 65001, 0, nullptr);
    return std::string(clText.pszGet(), static_cast<size_t>(clText.nGetLongueur()));
}

// The record's items as the table's columns; the record is built on a
// description of a MySQL connection to the server.
class SearchRows : public SearchesOf<RecordTest>
{
protected:
    // The base SetUp runs first; after a fatal failure there, nothing else is set up. The base's
    // description and connection are then replaced by ones on a MySQL connection.
    void SetUp() override
    {
        SearchesOf<RecordTest>::SetUp();
        if (HasFatalFailure())
            return;
        // The connection below opens this database by name, so the name must not be empty.
        ASSERT_FALSE(m_db.Name().empty());
        m_client = ConnectAsTestUser(m_db.Name());
        ASSERT_TRUE(m_client.bConnected());
        // The record on a MySQL connection in the scratch database.
        m_source->nRelease();
        m_source = nullptr;
        // The base's connection is kept so that TearDown can restore it after the MySQL connection
        // is closed.
        m_pclTestConnection = m_pclConnection;
        const MariadbServer& server = Mariadb();
        m_sUser = FromUtf8(server.user.sUser);
        m_sPassword = FromUtf8(server.user.sPassword);
        m_sDatabase = FromUtf8(m_db.Name());
        // The connection reaches the server through its Unix socket, passed as extended
        // information.
        m_sExtended = L"Unix Socket=" + FromUtf8(server.sSocket);
        m_host.SetDataBase(L"localhost");
        m_host.SetUserName(m_sUser.c_str());
        m_host.SetPassword(m_sPassword.c_str());
        m_host.SetDefaultDataBase(m_sDatabase.c_str());
        m_host.SetExtendedInfo(m_sExtended.c_str());
        m_pclMySQL = new CInspectedConnection(L"search rows", &m_host);
        // This reference is the one TearDown expects to find alone before its final nRelease.
        REF_AddRef(m_pclMySQL);
        m_pclConnection = m_pclMySQL;
        // bOpen returns 1 on success; on failure the error text is printed.
        ASSERT_EQ(1, m_pclMySQL->bOpen(m_pclError)) << m_pclError->pszGetError();
        m_source = NewDescription(L"t");
        // The items follow t's columns. ANC is unique, like the table's UNIQUE KEY (A, N, C); ND
        // is a descending key over N and C.
        Add(L"ID", NA_IT_I4, 4, NA_KEY_PRIMARY | NA_KEY_UNIQUE);
        Add(L"K", NA_IT_I4, 4, NA_KEY_DUPLICATES);
        Add(L"U", NA_IT_UI1, 1, NA_KEY_DUPLICATES);
        Add(L"T", NA_IT_TEXTE, 11, NA_KEY_DUPLICATES);
        Add(L"A", NA_IT_TEXTE, 6);
        Add(L"N", NA_IT_I4, 4);
        Add(L"C", NA_IT_I2, 2);
        Add(L"D", NA_IT_DATE8, 8, NA_KEY_DUPLICATES);
        AddComposite(L"AN", NA_KEY_DUPLICATES, {L"A", L"N"});
        AddComposite(L"ANC", NA_KEY_UNIQUE, {L"A", L"N", L"C"});
        AddComposite(L"ND", NA_KEY_DUPLICATES | NA_KEY_DESCENDING, {L"N", L"C"});
        ASSERT_EQ(1, Build());
        // The command comes from the driver on the MySQL connection; a null connection leaves it
        // null and fails the next assertion.
        m_pclCommand = m_pclConnection != nullptr ? Driver()->pclAllocCommand(m_pclError, m_pclConnection) : nullptr;
        ASSERT_NE(nullptr, m_pclCommand);
        REF_AddRef(m_pclCommand);
        MakeRows();
    }

    // Teardown runs in reverse order: searches before the command, the command before the record,
    // and the connection is closed last. The base's connection and a fresh description are
    // restored before the base TearDown.
    void TearDown() override
    {
        ReleaseSearches();
        if (m_pclCommand != nullptr)
            REF_Release(m_pclCommand);
        DropRecord();
        if (m_pclMySQL != nullptr) {
            if (m_source != nullptr)
                m_source->nRelease();
            m_source = nullptr;
            CNAError error;
            m_pclMySQL->bClose(&error);
            // Only the fixture's own reference may remain; any other means a search, command or
            // record still holds the connection.
            EXPECT_EQ(1u, m_pclMySQL->m_dwRefCount) << "connection references left";
            m_pclMySQL->nRelease();
            m_pclConnection = m_pclTestConnection;
            // This description is made after m_pclConnection is back on the test connection.
            m_source = NewDescription();
        }
        SearchesOf<RecordTest>::TearDown();
    }

    // The fixed seed gives the same 80 rows on every run, so a failure can be reproduced.
    void MakeRows()
    {
        // The binary utf8mb4 collation makes the server order T and A by code point, the same
        // order std::string gives these ASCII texts. The unique key is why rows are redrawn below.
        ASSERT_TRUE(m_client.bExecute("CREATE TABLE t (ID INT PRIMARY KEY, K INT NULL, U TINYINT UNSIGNED NOT NULL, "
                                      "T VARCHAR(10) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin NULL, "
                                      "A VARCHAR(5) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin NOT NULL, "
                                      "N INT NOT NULL, C SMALLINT NOT NULL, D DATE NULL, UNIQUE KEY (A, N, C))"))
            << m_client.sError();
        std::mt19937 random(20261210);
        // The alphabet has the LIKE wildcards % and _, a quote and a backslash, so prefix searches
        // meet every character that needs escaping.
        const std::string alphabet = "ab%_'\\";
        const std::string as[] = {"", "a", "ab", "abc", "b", "b%", "ba"};
        std::set<std::tuple<std::string, int, int>> keys;
        for (int id = 1; id <= 80; ++id) {
            stRow row;
            row.id = id;
            // K is NULL when the draw is a multiple of 5, about one row in five; otherwise it lies
            // in -4..4.
            if (random() % 5 != 0)
                row.k = static_cast<int>(random() % 9) - 4;
            const int us[] = {0, 1, 128, 254, 255};
            // 0 and 255 are the ends of the unsigned byte, the bounds FiltersAtTheTypesBounds
            // tries.
            row.u = us[random() % 5];
            // About one row in six has a NULL T. Otherwise T has 0 to 3 characters, so an empty
            // text, which is not NULL, can occur.
            if (random() % 6 != 0) {
                std::string t;
                for (size_t n = random() % 4; n > 0; --n)
                    t += alphabet[random() % alphabet.size()];
                row.t = t;
            }
            // The draw repeats until (A, N, C) is new, since the table's unique key would reject a
            // duplicate insert. There are 7 × 5 × 3 = 105 combinations for 80 rows, so the loop
            // ends.
            do {
                row.a = as[random() % std::size(as)];
                row.n = static_cast<int>(random() % 5) - 2;
                row.c = static_cast<int>(random() % 3);
            } while (!keys.insert({row.a, row.n, row.c}).second);
            // About one row in seven has a NULL D. Days stop at 28, so every drawn date is valid
            // in any month of 2023 to 2025.
            if (random() % 7 != 0) {
                char sz[16];
                std::snprintf(sz, sizeof sz, "%04d%02d%02d", 2023 + static_cast<int>(random() % 3),
                              1 + static_cast<int>(random() % 12), 1 + static_cast<int>(random() % 28));
                row.d = sz;
            }
            m_rows.push_back(row);
            // T and A go in through HexLiteral; D holds only digits and is quoted as written.
            std::string sql = "INSERT INTO t VALUES (" + std::to_string(id) + "," +
                              (row.k ? std::to_string(*row.k) : "NULL") + "," + std::to_string(row.u) + "," +
                              (row.t ? HexLiteral(*row.t) : "NULL") + "," + HexLiteral(row.a) + "," +
                              std::to_string(row.n) + "," + std::to_string(row.c) + "," +
                              (row.d ? "'" + *row.d + "'" : "NULL") + ")";
            ASSERT_TRUE(m_client.bExecute(sql)) << sql << ": " << m_client.sError();
        }
    }

    // The ids the server selects with the search's current condition (and
    // the filter); every statement is counted.
    std::vector<int> Selected(CNARecherche* pclSearch, CNAFilter* pclFilter = nullptr)
    {
        ++m_nStatements;
        // bGetSQL writes the search's condition, and the filter's if one is given, into the shared
        // command. The formatted text with PARAMTYPE_NONE has every value written in as a literal.
        EXPECT_EQ(1, pclSearch->bGetSQL(m_pclCommand, pclFilter, m_record));
        // A null or empty condition selects every row.
        const wchar_t* pszWhere = m_pclCommand->pszGetFormatedSQLW(CNACommand::PARAMTYPE_NONE);
        std::string sql = "SELECT ID FROM t";
        if (pszWhere != nullptr && pszWhere[0] != L'\0')
            sql += " WHERE " + Utf8Of(pszWhere);
        sql += " ORDER BY ID";
        // Kept so every check can print the statement that produced its ids.
        m_sLastSql = sql;
        std::vector<int> ids;
        const std::optional<RawRows> rows = m_client.Query(sql);
        EXPECT_TRUE(rows.has_value()) << sql << ": " << m_client.sError();
        if (rows)
            for (const RawRow& row : *rows)
                ids.push_back(std::stoi(row.at(0).value()));
        return ids;
    }
    // Collects the ids of the rows the predicate accepts, in ascending id like Selected.
    template <class Pred>
    std::vector<int> Expected(Pred pred) const
    {
        std::vector<int> ids;
        for (const stRow& row : m_rows)
            if (pred(row))
                ids.push_back(row.id);
        return ids;
    }

    static CAny Int(int n)
    {
        CAny v;
        v.SetI4(n);
        return v;
    }
    static CAny Byte(int n)
    {
        CAny v;
        v.SetUI1(static_cast<unsigned char>(n));
        return v;
    }
    // Date and Text both set a type and then fill the value with the ANSI bytes of s. Date gives a
    // YYYYMMDD string the date type.
    static CAny Date(const std::string& s)
    {
        CAny v;
        v.__SetType(ZLTYPE_DATEA, 0);
        NA_nSetAnyAnsi(v, s.data(), s.size());
        return v;
    }
    static CAny Text(const std::string& s)
    {
        CAny v;
        v.__SetType(ZLTYPE_DSTRA, 0);
        NA_nSetAnyAnsi(v, s.data(), s.size());
        return v;
    }

    ScratchDatabase m_db;
    RawClient m_client;
    StandinConnectionDescription m_host;
    std::wstring m_sUser, m_sPassword, m_sDatabase, m_sExtended;
    // While the MySQL connection is in m_pclConnection, this holds the base's connection for
    // TearDown.
    CNAConnectionDescription* m_pclTestConnection = nullptr;
    CInspectedConnection* m_pclMySQL = nullptr;
    CNACommand* m_pclCommand = nullptr;
    std::vector<stRow> m_rows;
    std::string m_sLastSql;
    // Incremented by every call to Selected.
    int m_nStatements = 0;
};

// NULL sorts first on the server: a forward continuation leaves the NULL
// rows behind, a backward one keeps them, behind a 0 too (a value on the
// server, not NULL).
TEST_F(SearchRows, AnIntegerKeyAndItsContinuations)
{
    // v runs from -5 to 5, beyond the stored -4..4, so keys with no row are tried too.
    for (int v = -5; v <= 5; ++v) {
        SCOPED_TRACE(v);
        CNARecherche* pclSearch = Search(L"K", Int(v));
        EXPECT_EQ(Expected([v](const stRow& r) { return r.k && *r.k == v; }), Selected(pclSearch)) << m_sLastSql;
        // After 0 the expectation is the rows with K above v. After the two calls with 1, it is
        // the rows below v together with the NULL rows.
        pclSearch->bSetContinueParcours(0);
        EXPECT_EQ(Expected([v](const stRow& r) { return r.k && *r.k > v; }), Selected(pclSearch)) << m_sLastSql;
        pclSearch->bSetContinueParcours(1);
        pclSearch->bSetContinueParcours(1);
        EXPECT_EQ(Expected([v](const stRow& r) { return !r.k || *r.k < v; }), Selected(pclSearch))
            << m_sLastSql;
    }
}

TEST_F(SearchRows, CompositeKeysInAscendingAndDescendingOrder)
{
    // "abd" and "c" are never stored, and n and c range one step past the stored values, so absent
    // keys are searched as well.
    std::mt19937 random(7);
    const std::string as[] = {"", "a", "ab", "abc", "abd", "b", "b%", "ba", "c"};
    for (int nCase = 0; nCase < 40; ++nCase) {
        const std::string a = as[random() % std::size(as)];
        const int n = static_cast<int>(random() % 7) - 3;
        const short c = static_cast<short>(random() % 4 - 1);
        SCOPED_TRACE(a + " " + std::to_string(n) + " " + std::to_string(c));
        const auto key = [](const stRow& r) { return std::make_tuple(r.a, r.n, r.c); };
        // Tuple comparison orders A as std::string does, which agrees with the binary collation
        // for these texts.
        const auto given = std::make_tuple(a, n, static_cast<int>(c));
        // The key is A padded to 5, then N, then C. C is kept as a short because its item is two
        // bytes.
        CNARecherche* pclSearch = Search(L"ANC", Key(Padded(a, 5) + Bytes(n) + Bytes(c)));
        EXPECT_EQ(Expected([&](const stRow& r) { return key(r) == given; }), Selected(pclSearch)) << m_sLastSql;
        pclSearch->bSetContinueParcours(0);
        EXPECT_EQ(Expected([&](const stRow& r) { return key(r) > given; }), Selected(pclSearch)) << m_sLastSql;
        pclSearch->bSetContinueParcours(1);
        pclSearch->bSetContinueParcours(1);
        EXPECT_EQ(Expected([&](const stRow& r) { return key(r) < given; }), Selected(pclSearch)) << m_sLastSql;

        // (N, C) descending: forward goes to smaller keys.
        const auto nd = [](const stRow& r) { return std::make_pair(r.n, r.c); };
        const auto givenNd = std::make_pair(n, static_cast<int>(c));
        CNARecherche* pclDescending = Search(L"ND", Key(Bytes(n) + Bytes(c)));
        EXPECT_EQ(Expected([&](const stRow& r) { return nd(r) == givenNd; }), Selected(pclDescending));
        pclDescending->bSetContinueParcours(0);
        // Forward on the descending key means smaller (N, C) pairs; backward means larger ones.
        EXPECT_EQ(Expected([&](const stRow& r) { return nd(r) < givenNd; }), Selected(pclDescending)) << m_sLastSql;
        pclDescending->bSetContinueParcours(1);
        pclDescending->bSetContinueParcours(1);
        EXPECT_EQ(Expected([&](const stRow& r) { return nd(r) > givenNd; }), Selected(pclDescending)) << m_sLastSql;
    }
}

// Prefixes holding the LIKE wildcards, a quote and a backslash select
// exactly the texts that start with them; the forward continuation the
// texts past the prefix's group.
TEST_F(SearchRows, TheLikeChainOfGenericPrefixes)
{
    const std::string prefixes[] = {"a", "%", "_", "'", "\\", "a%", "%_", "\\%", "'\\", "\\\\", "b'", "_a"};
    for (const std::string& p : prefixes) {
        SCOPED_TRACE(p);
        // A NULL T never starts with a prefix.
        const auto starts = [&p](const stRow& r) { return r.t && r.t->compare(0, p.size(), p) == 0; };
        // The third argument makes the search generic, so it selects texts that start with the
        // prefix.
        CNARecherche* pclSearch = Search(L"T", Text(p), true);
        EXPECT_EQ(Expected(starts), Selected(pclSearch)) << m_sLastSql;
        pclSearch->bSetContinueParcours(0);
        // The forward continuation skips the prefix's whole group. For p = "a", "ab" is greater
        // than "a" but starts with it, so it is left out.
        EXPECT_EQ(Expected([&](const stRow& r) { return r.t && *r.t > p && !starts(r); }), Selected(pclSearch))
            << m_sLastSql;
        pclSearch->bSetContinueParcours(1);
        pclSearch->bSetContinueParcours(1);
        // Backward: texts below the prefix, and the NULL texts.
        EXPECT_EQ(Expected([&](const stRow& r) { return !r.t || *r.t < p; }), Selected(pclSearch)) << m_sLastSql;
    }
}

TEST_F(SearchRows, FiltersBetweenBounds)
{
    std::mt19937 random(11);
    // A search with no condition, so only the filter selects rows.
    CNARecherche* pclAll = NewSearch();
    for (int nCase = 0; nCase < 60; ++nCase) {
        const int lo = static_cast<int>(random() % 11) - 5;
        // In every fourth case the bounds are equal. Elsewhere lo may exceed hi, which selects
        // nothing.
        const int hi = nCase % 4 == 0 ? lo : static_cast<int>(random() % 11) - 5;
        const int bLoIn = static_cast<int>(random() % 2);
        const int bHiIn = static_cast<int>(random() % 2);
        SCOPED_TRACE(testing::Message() << (bLoIn ? "[" : "]") << lo << "," << hi << (bHiIn ? "]" : "["));
        CNAFilter* pclFilter = NewFilter();
        const CAny clLo = Int(lo);
        const CAny clHi = Int(hi);
        // The arguments are the low bound and whether it is included, then the high bound and
        // whether it is included. Rows with a NULL K never fall between bounds.
        ASSERT_EQ(1, pclFilter->bSetFilter(m_record, Item(L"K"), &clLo, bLoIn, &clHi, bHiIn, nullptr, 0));
        pclFilter->ActivateFilter(1);
        EXPECT_EQ(Expected([&](const stRow& r) {
                      return r.k && (bLoIn ? *r.k >= lo : *r.k > lo) && (bHiIn ? *r.k <= hi : *r.k < hi);
                  }),
                  Selected(pclAll, pclFilter))
            << m_sLastSql;
        // Joined to a search.
        CNARecherche* pclSearch = Search(L"U", Byte(255));
        EXPECT_EQ(Expected([&](const stRow& r) {
                      return r.u == 255 && r.k && (bLoIn ? *r.k >= lo : *r.k > lo) && (bHiIn ? *r.k <= hi : *r.k < hi);
                  }),
                  Selected(pclSearch, pclFilter))
            << m_sLastSql;
    }
}

// Bounds at the type's minimum and maximum, on an unsigned byte.
TEST_F(SearchRows, FiltersAtTheTypesBounds)
{
    CNARecherche* pclAll = NewSearch();
    for (int v : {0, 255}) {
        for (int bLower : {0, 1}) {
            for (int bIncluded : {0, 1}) {
                SCOPED_TRACE(testing::Message() << v << (bLower ? " lower" : " upper") << (bIncluded ? " in" : " out"));
                CNAFilter* pclFilter = NewFilter();
                const CAny clValue = Byte(v);
                // Only one side is bounded; the other is passed as null. For example, an excluded
                // lower bound of 0 selects U > 0, and an included upper bound of 255 selects all
                // 80 rows.
                ASSERT_EQ(1, pclFilter->bSetFilter(m_record, Item(L"U"), bLower ? &clValue : nullptr, bIncluded,
                                                   bLower ? nullptr : &clValue, bIncluded, nullptr, 0));
                pclFilter->ActivateFilter(1);
                EXPECT_EQ(Expected([&](const stRow& r) {
                              return bLower ? (bIncluded ? r.u >= v : r.u > v) : (bIncluded ? r.u <= v : r.u < v);
                          }),
                          Selected(pclAll, pclFilter))
                    << m_sLastSql;
            }
        }
    }
}

// A descending composite key's bounds come in its browse order.
TEST_F(SearchRows, FiltersOnADescendingCompositeKey)
{
    std::mt19937 random(5);
    CNARecherche* pclAll = NewSearch();
    for (int nCase = 0; nCase < 30; ++nCase) {
        // Pairs lie in N -3..3 and C -1..2, one step past the stored ranges.
        auto pick = [&] { return std::make_pair(static_cast<int>(random() % 7) - 3, static_cast<int>(random() % 4) - 1); };
        auto first = pick();
        auto second = pick();
        // The larger pair goes first, because on the descending key the browse order starts there.
        if (first < second)
            std::swap(first, second);
        const int bFirstIn = static_cast<int>(random() % 2);
        const int bSecondIn = static_cast<int>(random() % 2);
        SCOPED_TRACE(testing::Message() << first.first << "/" << first.second << " " << bFirstIn << " .. "
                                        << second.first << "/" << second.second << " " << bSecondIn);
        CNAFilter* pclFilter = NewFilter();
        const CAny clFirst = Key(Bytes(first.first) + Bytes(static_cast<short>(first.second)));
        const CAny clSecond = Key(Bytes(second.first) + Bytes(static_cast<short>(second.second)));
        ASSERT_EQ(1, pclFilter->bSetFilter(m_record, Item(L"ND"), &clFirst, bFirstIn, &clSecond, bSecondIn, nullptr,
                                           0));
        pclFilter->ActivateFilter(1);
        EXPECT_EQ(Expected([&](const stRow& r) {
                      const auto v = std::make_pair(r.n, r.c);
                      // With equal bounds, rows are selected only when both bounds are included,
                      // and then only that pair.
                      if (first == second)
                          return bFirstIn && bSecondIn && v == first;
                      return (bFirstIn ? v <= first : v < first) && (bSecondIn ? v >= second : v > second);
                  }),
                  Selected(pclAll, pclFilter))
            << m_sLastSql;
    }
}

// Dates: a partial date given generically selects its year or month; full
// dates bound a filter.
TEST_F(SearchRows, PartialDatesAndDateBounds)
{
    // Year, month and longer prefixes. For example, on the test side "2024031" matches 20240310 to
    // 20240319, and "20240315" matches only that day.
    for (const std::string p : {"2023", "2024", "202402", "202511", "2024031", "20240315"}) {
        SCOPED_TRACE(p);
        // The host gives a partial date as text.
        CNARecherche* pclSearch = Search(L"D", Text(p), true);
        EXPECT_EQ(Expected([&](const stRow& r) { return r.d && r.d->compare(0, p.size(), p) == 0; }),
                  Selected(pclSearch))
            << m_sLastSql;
    }
    CNARecherche* pclAll = NewSearch();
    std::mt19937 random(3);
    for (int nCase = 0; nCase < 20; ++nCase) {
        char szLo[16];
        char szHi[16];
        // lo falls in January to June and hi in June to December of 2024, so lo can exceed hi only
        // within June.
        std::snprintf(szLo, sizeof szLo, "2024%02d%02d", 1 + static_cast<int>(random() % 6), 1 + static_cast<int>(random() % 28));
        std::snprintf(szHi, sizeof szHi, "2024%02d%02d", 6 + static_cast<int>(random() % 6), 1 + static_cast<int>(random() % 28));
        const std::string lo = szLo;
        const std::string hi = szHi;
        // nCase % 2 and nCase / 2 % 2 cycle through the four inclusion combinations every four
        // cases.
        const int bLoIn = nCase % 2;
        const int bHiIn = nCase / 2 % 2;
        SCOPED_TRACE(lo + ".." + hi);
        CNAFilter* pclFilter = NewFilter();
        const CAny clLo = Date(lo);
        const CAny clHi = Date(hi);
        ASSERT_EQ(1, pclFilter->bSetFilter(m_record, Item(L"D"), &clLo, bLoIn, &clHi, bHiIn, nullptr, 0));
        pclFilter->ActivateFilter(1);
        EXPECT_EQ(Expected([&](const stRow& r) {
                      // Fixed-width YYYYMMDD strings compare in date order, so text comparison
                      // stands for date comparison.
                      return r.d && (bLoIn ? *r.d >= lo : *r.d > lo) && (bHiIn ? *r.d <= hi : *r.d < hi);
                  }),
                  Selected(pclAll, pclFilter))
            << m_sLastSql;
    }
}

}  // namespace
}  // namespace vxtest
