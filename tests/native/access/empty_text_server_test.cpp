// The empty text under the session's sql_mode EMPTY_STRING_IS_NULL, which
// reads the literal '' as NULL: a table's search for it (a Unicode item,
// whose value goes as a parameter's literal, and an 8-bit one, whose empty
// text the condition writes itself), both ways, finds the rows that hold it
// as the server's = finds them in the server's default mode; a modify and an
// add that write it leave it, never NULL, read back by the admin client.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "native/driver/wide_text_value.h"
#include "tests/native/access/table_server_fixture.h"

namespace {

class EmptyText : public vxtest::TableOnServer
{
protected:
    // The item set to the text in the host's record buffer.
    static void SetItem(INATable* piTable, StandinContext& context, const wchar_t* pszItem, const wchar_t* pszText)
    {
        CNAQFRecord* pclRecord = nullptr;
        ASSERT_EQ(1, piTable->bGetRecord(&context, &pclRecord));
        INADataSourceDescription* piSource = piTable->piGetDataSourceDescription();
        ASSERT_NE(nullptr, piSource);
        INAItemDescription* piItem = piSource->piNAGetItem(pszItem);
        ASSERT_NE(nullptr, piItem);
        CAny value;
        ASSERT_TRUE(NA_bSetWideText(&value, ZLTYPE_DSTRW, pszText));
        pclRecord->vSetItemValue(piItem, &value, 0);
        pclRecord->vSetItemValueDefined(piItem, 1, 0);
        piItem->nExternalRelease();
        piSource->nExternalRelease();
        ASSERT_EQ(1, piTable->bSetRecord(&context, pclRecord));
    }
};

TEST_F(EmptyText, UnderEmptyStringIsNullItIsFoundAndWrittenAsTheEmptyText)
{
    CNATable* pclTable = TableOf("qz", "CREATE TABLE qz (id INT PRIMARY KEY, s VARCHAR(8) CHARACTER SET utf8mb4 NULL, "
                                       "l VARCHAR(8) CHARACTER SET latin1 NULL)");
    ASSERT_NE(nullptr, pclTable);
    ASSERT_TRUE(m_client.bExecute("INSERT INTO qz VALUES (1, '', ''), (2, NULL, NULL), (3, 'x', 'x'), (4, '', ''), "
                                  "(5, ' ', ' ')"))
        << m_client.sError();
    StandinContext& context = Context(1);
    ASSERT_EQ(1, m_piDriver->bOpenConnection(&Host())) << vxtest::ToUtf8(DriverError()->pszGetError());
    {
        CNAConnectionDescription* pclConnection = Driver()->_pclGetConnection(&Host());
        ASSERT_NE(nullptr, pclConnection);
        CNAError clError;
        EXPECT_EQ(1, pclConnection->bExecuteQueryNoResult(
                         &clError, L"SET SESSION sql_mode = CONCAT(@@sql_mode, ',EMPTY_STRING_IS_NULL')"))
            << vxtest::ToUtf8(clError.pszGetError());
        Driver()->nReleaseConnection(pclConnection);
    }
    ASSERT_EQ(1, pclTable->bHOuvre(&context, kAccess, nullptr)) << ErrorOf(pclTable, context);
    CAny empty;
    ASSERT_TRUE(NA_bSetWideText(&empty, ZLTYPE_DSTRW, L""));
    for (const char* pszItem : {"s", "l"}) {
        const std::string sItem = pszItem;
        auto rows = m_client.Query("SELECT id FROM qz WHERE " + sItem + " = ''");
        ASSERT_TRUE(rows.has_value()) << m_client.sError();
        std::vector<std::string> expected;
        for (const auto& row : *rows)
            expected.push_back(row[0].value_or("NULL"));
        std::sort(expected.begin(), expected.end());
        ASSERT_EQ((std::vector<std::string>{"1", "4", "5"}), expected);
        for (const bool bForward : {true, false}) {
            SCOPED_TRACE(sItem + (bForward ? ", forwards" : ", backwards"));
            std::vector<std::string> found =
                HostLoop(pclTable, context, vxtest::FromUtf8(sItem).c_str(), bForward, &empty, 1);
            std::sort(found.begin(), found.end());
            EXPECT_EQ(expected, found);
        }
    }

    // Stand on row 3, empty both texts and modify it, then add a copy of it.
    CAny three;
    three.SetI8(3);
    eNA_LOCKTYPE eLock = kLock;
    ASSERT_EQ(1, pclTable->bHRecherche(&context, L"id", &three, 1, 1, kLock, &eLock, 1, 0)) << ErrorOf(pclTable, context);
    ASSERT_TRUE(bFound(pclTable, context, L"id"));
    SetItem(pclTable, context, L"s", L"");
    SetItem(pclTable, context, L"l", L"");
    ASSERT_EQ(1, pclTable->bHModifie(&context, 0, 0, kLock)) << ErrorOf(pclTable, context);
    SetItem(pclTable, context, L"id", L"9");
    ASSERT_EQ(1, pclTable->bHAjoute(&context, 0, kLock)) << ErrorOf(pclTable, context);
    auto written = m_client.Query("SELECT id, HEX(s), HEX(l) FROM qz WHERE id IN (3, 9) ORDER BY id");
    ASSERT_TRUE(written.has_value()) << m_client.sError();
    ASSERT_EQ(2u, written->size());
    for (const auto& row : *written) {
        SCOPED_TRACE("row " + row[0].value_or("NULL"));
        EXPECT_EQ(std::optional<std::string>(""), row[1]);
        EXPECT_EQ(std::optional<std::string>(""), row[2]);
    }
}

}  // namespace
