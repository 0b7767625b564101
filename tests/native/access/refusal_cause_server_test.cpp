// What a refused write or read by record number 0 tells the host: the user
// error, and in its message the cause on the road that led to it, with a
// remedy that works there. Through the table object, on tables the admin
// client makes; what the table holds afterwards is read back by it, and a
// refusal sends nothing (the host session's count of statements).
// - User error 101, a record that names no row: after a modify a trigger
//   before updates may have changed (the server may have stored the row
//   otherwise), after a roll-back of the record's own write, and for a
//   second record that read a row the rolled-back write gave; each message
//   names its own cause and no other, and the record read again by a
//   search is written.
// - User error 96, after a browse with DISTINCT on a connection without
//   "VX Unicode Support", whose text the connection sends with '?' names
//   a row of a table without a key: a write and a read by record number 0
//   are refused naming the text's item (the read would have taken the
//   twin that holds '?'); read again by a browse without DISTINCT, the
//   row is read by its number and written. A read by record number 0 of a
//   query's SELECT DISTINCT is refused alike.
#include "tests/common/system/resource_test_support.h"
#include "tests/native/access/record_steps_fixture.h"
#include "tests/native/driver/host_error_read.h"

namespace {

using vxtest::FromUtf8;
using vxtest::ToUtf8;

// The causes user error 101 names.
constexpr unsigned kStoredOtherwise = 25903;
constexpr unsigned kWriteUndone = 25904;
constexpr unsigned kReadUndone = 25905;
// A browse's flag: SELECT DISTINCT.
constexpr NA_WRITEPARSEFLAGS kDistinct = 0x800;

class RefusalCause : public vxtest::RecordSteps
{
protected:
    // The table <t> made with its rows (and trigger), opened in a context.
    INATable* Table(const std::string& sTable, const std::string& sCreate, const std::string& sRows,
                    StandinContext& context, const wchar_t* pszKeys = nullptr, const char* pszTrigger = nullptr)
    {
        EXPECT_TRUE(m_client.bExecute("CREATE TABLE " + sTable + " " + sCreate)) << m_client.sError();
        EXPECT_TRUE(m_client.bExecute("INSERT INTO " + sTable + " VALUES " + sRows)) << m_client.sError();
        if (pszTrigger != nullptr)
            EXPECT_TRUE(m_client.bExecute("CREATE TRIGGER " + sTable + "_u " + vxtest::RecordReplaced(pszTrigger, sTable)))
                << m_client.sError();
        return Open(sTable, nullptr, vxtest::RecordRoad{0}, context, pszKeys);
    }
    // The record stands on the row whose item holds the text, browsed from
    // the first without an item (with the browse's flags).
    void Pick(INATable* piTable, StandinContext& context, const wchar_t* pszItem, const wchar_t* pszValue,
              NA_WRITEPARSEFLAGS nFlags = 0)
    {
        eNA_LOCKTYPE eLock = kLock;
        ASSERT_EQ(1, piTable->bHLitxxx(&context, L"", NADirection::kFirst, 1, kLock, &eLock, nFlags))
            << ErrorOf(piTable, context);
        while (!bOut(piTable, context, L"") && Item(piTable, context, pszItem) != pszValue)
            ASSERT_EQ(1, piTable->bHLitxxx(&context, L"", NADirection::kNext, 1, kLock, &eLock, nFlags))
                << ErrorOf(piTable, context);
        ASSERT_FALSE(bOut(piTable, context, L"")) << "the row where " << ToUtf8(pszItem) << " holds "
                                                  << ToUtf8(pszValue);
    }
    // The call answers 0 with the user error the host then reads, whose
    // message holds every text given and none of those refused, and
    // nothing is sent.
    void ExpectRefused(INATable* piTable, StandinContext& context, const wchar_t* pszKeys,
                       const std::function<int()>& call, unsigned nError, const std::vector<std::wstring>& held,
                       const std::vector<std::wstring>& refused = {})
    {
        const long nBefore = Sent(pszKeys);
        EXPECT_EQ(0, call());
        const vxtest::HostErrorRead error = vxtest::ReadHostError(piTable->piGetLastError(&context));
        EXPECT_EQ(nError, error.nId) << ToUtf8(error.sText.c_str());
        for (const std::wstring& sText : held) {
            ASSERT_FALSE(sText.empty());
            EXPECT_NE(std::wstring::npos, error.sText.find(sText))
                << ToUtf8(error.sText.c_str()) << "\nwithout: " << ToUtf8(sText.c_str());
        }
        for (const std::wstring& sText : refused)
            EXPECT_EQ(std::wstring::npos, error.sText.find(sText)) << ToUtf8(error.sText.c_str());
        EXPECT_EQ(0, Sent(pszKeys) - nBefore - 1) << "nothing sent";
    }
    int Modify(INATable* piTable, StandinContext& context) { return piTable->bHModifie(&context, 0, 0, kLock); }
    int ReadZero(INATable* piTable, StandinContext& context)
    {
        eNA_LOCKTYPE eLock = kLock;
        return piTable->bHLit(&context, 0, kLock, &eLock);
    }
    void ExpectRows(const std::string& sTable, const std::string& sCheck, const std::vector<std::string>& rows)
    {
        auto after = m_client.Query("SELECT " + sCheck + " FROM " + sTable + " ORDER BY 1, 2");
        ASSERT_TRUE(after.has_value()) << m_client.sError();
        std::vector<std::string> read;
        for (const vxtest::RawRow& row : *after) {
            std::string s;
            for (const auto& value : row)
                s += (s.empty() ? "" : "|") + value.value_or("NULL");
            read.push_back(s);
        }
        EXPECT_EQ(rows, read);
    }
    // The texts of the causes of user error 101 but one.
    static std::vector<std::wstring> OtherCauses(unsigned nCause)
    {
        std::vector<std::wstring> others;
        for (const unsigned n : {kStoredOtherwise, kWriteUndone, kReadUndone})
            if (n != nCause)
                others.push_back(vxtest::CatalogText(n));
        return others;
    }
};

// Each road to user error 101 names its own cause; the remedy the message
// gives, a read by a search or a browse, lets the record be written.
TEST_F(RefusalCause, ARecordThatNamesNoRowSaysWhy)
{
    const std::wstring sStored = vxtest::CatalogText(kStoredOtherwise);
    const std::wstring sWriteUndone = vxtest::CatalogText(kWriteUndone);
    const std::wstring sReadUndone = vxtest::CatalogText(kReadUndone);
    StandinConnectionDescription& host = Connection(nullptr);

    {
        SCOPED_TRACE("a modify a trigger before updates may have changed");
        StandinContext& context = Context(7, 1);
        INATable* piTable = Table("ct", "(id INT NOT NULL PRIMARY KEY, w INT)", "(5, 0), (6, 0)", context, nullptr,
                                  "BEFORE UPDATE ON <t> FOR EACH ROW SET NEW.id = NEW.id + 100");
        ASSERT_NE(nullptr, piTable);
        Pick(piTable, context, L"id", L"5");
        SetItem(piTable, context, L"w", L"7", false);
        ASSERT_EQ(1, Modify(piTable, context)) << ErrorOf(piTable, context);
        ExpectRefused(piTable, context, nullptr, [&] { return ReadZero(piTable, context); }, kNamesNoRow, {sStored},
                      OtherCauses(kStoredOtherwise));
        SetItem(piTable, context, L"w", L"8", false);
        ExpectRefused(piTable, context, nullptr, [&] { return Modify(piTable, context); }, kNamesNoRow, {sStored},
                      OtherCauses(kStoredOtherwise));
        ExpectRows("ct", "id, w", {"6|0", "105|7"});
    }
    {
        SCOPED_TRACE("the record's own modify rolled back");
        StandinContext& context = Context(7, 2);
        INATable* piTable = Table("cr", "(id INT NOT NULL PRIMARY KEY, w INT)", "(5, 0), (6, 0)", context);
        ASSERT_NE(nullptr, piTable);
        Pick(piTable, context, L"id", L"5");
        ASSERT_EQ(1, m_piDriver->bTransactionBegin(&host, L"")) << ToUtf8(DriverError()->pszGetError());
        SetItem(piTable, context, L"id", L"9", false);
        ASSERT_EQ(1, Modify(piTable, context)) << ErrorOf(piTable, context);
        ASSERT_EQ(1, m_piDriver->bTransactionRollBack(&host, L"")) << ToUtf8(DriverError()->pszGetError());
        SetItem(piTable, context, L"w", L"8", false);
        ExpectRefused(piTable, context, nullptr, [&] { return Modify(piTable, context); }, kNamesNoRow,
                      {sWriteUndone}, OtherCauses(kWriteUndone));
        ExpectRefused(piTable, context, nullptr, [&] { return ReadZero(piTable, context); }, kNamesNoRow,
                      {sWriteUndone}, OtherCauses(kWriteUndone));
        // The remedy: read again by a search, then written.
        eNA_LOCKTYPE eLock = kLock;
        CAny key;
        key.SetI4(5);
        ASSERT_EQ(1, piTable->bHRecherche(&context, L"id", &key, 1, 1, kLock, &eLock, 1, 0)) << ErrorOf(piTable, context);
        SetItem(piTable, context, L"w", L"8", false);
        EXPECT_EQ(1, Modify(piTable, context)) << ErrorOf(piTable, context);
        ExpectRows("cr", "id, w", {"5|8", "6|0"});
    }
    {
        SCOPED_TRACE("a second record that read a row a rolled-back write moved there");
        StandinContext& context = Context(7, 3);
        INATable* piTable = Table("cs", "(id INT NOT NULL PRIMARY KEY, w INT)", "(5, 1), (7, 2)", context);
        ASSERT_NE(nullptr, piTable);
        ASSERT_EQ(1, m_piDriver->bTransactionBegin(&host, L"")) << ToUtf8(DriverError()->pszGetError());
        Pick(piTable, context, L"id", L"7");
        SetItem(piTable, context, L"id", L"9", false);
        ASSERT_EQ(1, Modify(piTable, context)) << ErrorOf(piTable, context);
        Pick(piTable, context, L"id", L"5");
        SetItem(piTable, context, L"id", L"7", false);
        ASSERT_EQ(1, Modify(piTable, context)) << ErrorOf(piTable, context);
        StandinContext& second = Context(9, 3);
        INATable* piSecond = Open("cs", nullptr, vxtest::RecordRoad{0}, second, nullptr);
        ASSERT_NE(nullptr, piSecond);
        Pick(piSecond, second, L"id", L"7");
        ASSERT_EQ(1, m_piDriver->bTransactionRollBack(&host, L"")) << ToUtf8(DriverError()->pszGetError());
        SetItem(piSecond, second, L"w", L"8", false);
        ExpectRefused(piSecond, second, nullptr, [&] { return Modify(piSecond, second); }, kNamesNoRow,
                      {sReadUndone}, OtherCauses(kReadUndone));
        ExpectRows("cs", "id, w", {"5|1", "7|2"});
    }
}

// After a browse with DISTINCT, a text the connection sends with '?' holds
// no exact form of the row's value: a write, and a read by record number 0
// (which would read the twin holding '?', and the next write change it),
// are refused naming the item; read again by a browse without DISTINCT,
// the row is read again by its number and written.
TEST_F(RefusalCause, AfterABrowseWithDistinctTheRowIsNeitherReadByItsNumberNorWritten)
{
    const wchar_t* pszKeys = L"VX Unicode Support=0";
    StandinContext& context = Context(7, 4);
    // The second row is what the connection makes of the first one's text;
    // the first comes last by s.
    INATable* piTable = Table("cd", "(s VARCHAR(8) CHARACTER SET utf8mb4 NULL, tag INT, w INT)",
                              "(_utf8mb4 X'E6BCA2', 1, 0), ('?', 1, 0)", context, pszKeys);
    ASSERT_NE(nullptr, piTable);
    eNA_LOCKTYPE eLock = kLock;
    ASSERT_EQ(1, piTable->bHLitxxx(&context, L"s", NADirection::kLast, 1, kLock, &eLock, kDistinct))
        << ErrorOf(piTable, context);
    ASSERT_EQ(L"?", Item(piTable, context, L"s"));
    const std::vector<std::wstring> held = {L"<s>", L"DISTINCT"};
    ExpectRefused(piTable, context, pszKeys, [&] { return ReadZero(piTable, context); }, kNotNamedExactly, held);
    SetItem(piTable, context, L"w", L"8", false);
    ExpectRefused(piTable, context, pszKeys, [&] { return Modify(piTable, context); }, kNotNamedExactly, held);
    ExpectRows("cd", "HEX(s), tag, w", {"3F|1|0", "E6BCA2|1|0"});

    ASSERT_EQ(1, piTable->bHLitxxx(&context, L"s", NADirection::kLast, 1, kLock, &eLock, 0))
        << ErrorOf(piTable, context);
    EXPECT_EQ(1, ReadZero(piTable, context)) << ErrorOf(piTable, context);
    SetItem(piTable, context, L"w", L"8", false);
    EXPECT_EQ(1, Modify(piTable, context)) << ErrorOf(piTable, context);
    ExpectRows("cd", "HEX(s), tag, w", {"3F|1|0", "E6BCA2|1|8"});

    // A query's own SELECT DISTINCT alike (its writes are refused anyway).
    StandinContext& query = Context(8, 4);
    INATable* piQuery = Open("cd", L"SELECT DISTINCT s, tag, w FROM <t>", vxtest::RecordRoad{16}, query, pszKeys);
    ASSERT_NE(nullptr, piQuery);
    ASSERT_EQ(1, piQuery->bHLitxxx(&query, L"s", NADirection::kLast, 1, kLock, &eLock, 0)) << ErrorOf(piQuery, query);
    ExpectRefused(piQuery, query, pszKeys, [&] { return ReadZero(piQuery, query); }, kNotNamedExactly, held);
}

}  // namespace
