// A text the host writes reaches its column as the host wrote it, or the
// write is refused: through the table object on the run's server, a row
// modified (or added) beside a row holding the same values that must not
// change, the table read back by the raw client byte for byte.
// - A memo of a single-byte character set (an 8-bit item) holds the host's
//   text whole: on a Unicode connection a cp1251 'ё' or 'е' reaches the
//   cp1251 column, over a letter the item showed as '?'.
//   So does it after the write: the record added next as another row, or
//   another item modified next (a table without key names the row by the
//   memo's text), after the host read the memo back.
// - A text the value cannot pass whole is refused with user error 53 naming
//   the item, nothing sent: a letter a CHAR or VARCHAR's 8-bit item holds as
//   '?' (the record's slot is the host's), and without "VX Unicode Support"
//   a letter latin1 lacks, in any item. The host reads the row again, and
//   its next write goes through.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/native/access/table_server_fixture.h"

namespace {

using vxtest::FromUtf8;

constexpr unsigned kConversionError = 53;

enum class Act
{
    kModify,
    kAdd,
    // Written by a modify, then the record added as another row (the memo
    // not written again): both rows hold the host's text.
    kModifyThenAdd,
    // Written by a modify, then another item modified: the text stays.
    kModifyThenModifyOther,
};

struct Case
{
    const char* pszName;
    const wchar_t* pszKeys;
    const char* pszType;     // c's type
    const char* pszStored;   // both rows' c, as the admin writes it
    const wchar_t* pszText;  // what the host writes into c
    Act eAct;
    // c's bytes in its own character set after the write; null: refused.
    const char* pszAfter;
    // The host marks c defined after writing it, as a host that keeps its
    // own null flags does: the value is unchanged, so is the refusal.
    bool bMarkedDefined = false;
    // The table has no key: its rows are named by their values.
    bool bNoKey = false;
};

const std::vector<Case>& Cases()
{
    static const std::vector<Case> cases = {
        {"cp1251 TEXT holding 'е', 'ё' written, Unicode", L"", "TEXT CHARACTER SET cp1251", "_cp1251 X'E5'",
         L"\u0451", Act::kModify, "B8"},
        {"cp1251 TEXT holding 'ё', 'е' written, Unicode", L"", "TEXT CHARACTER SET cp1251", "_cp1251 X'B8'",
         L"\u0435", Act::kModify, "E5"},
        {"cp1251 TEXT, 'ё' added, Unicode", L"", "TEXT CHARACTER SET cp1251", "_cp1251 X'E5'", L"a\u0451",
         Act::kAdd, "61B8"},
        {"cp1251 TEXT, 'е' written, then added, Unicode", L"", "TEXT CHARACTER SET cp1251", "_cp1251 X'B8'",
         L"\u0435", Act::kModifyThenAdd, "E5"},
        {"cp1251 TEXT of a table without key, 'е' written, then added, Unicode", L"", "TEXT CHARACTER SET cp1251",
         "_cp1251 X'B8'", L"\u0435", Act::kModifyThenAdd, "E5", false, true},
        {"cp1251 TEXT, 'е' written, then another item modified, Unicode", L"", "TEXT CHARACTER SET cp1251",
         "_cp1251 X'B8'", L"\u0435", Act::kModifyThenModifyOther, "E5"},
        {"cp1251 TEXT of a table without key, 'е' written, then another item modified, Unicode", L"",
         "TEXT CHARACTER SET cp1251", "_cp1251 X'B8'", L"\u0435", Act::kModifyThenModifyOther, "E5", false, true},
        {"latin1 TEXT, a letter of code page 1252 written, Unicode", L"", "TEXT CHARACTER SET latin1",
         "_latin1 X'61'", L"\u00e9", Act::kModify, "E9"},
        {"cp1251 VARCHAR holding 'е', 'ё' written, Unicode", L"", "VARCHAR(8) CHARACTER SET cp1251",
         "_cp1251 X'E5'", L"\u0451", Act::kModify, nullptr},
        {"cp1251 CHAR, 'ё' added, Unicode", L"", "CHAR(4) CHARACTER SET cp1251", "_cp1251 X'E5'", L"\u0451",
         Act::kAdd, nullptr},
        {"cp1251 VARCHAR, 'ё' added then marked defined, Unicode", L"", "VARCHAR(8) CHARACTER SET cp1251",
         "_cp1251 X'E5'", L"\u0451", Act::kAdd, nullptr, true},
        {"cp1251 VARCHAR holding 'е', 'ё' written then marked defined, Unicode", L"",
         "VARCHAR(8) CHARACTER SET cp1251", "_cp1251 X'E5'", L"\u0451", Act::kModify, nullptr, true},
        {"cp1251 TEXT holding 'е', 'ё' written, without Unicode", L"VX Unicode Support=0",
         "TEXT CHARACTER SET cp1251", "_cp1251 X'E5'", L"\u0451", Act::kModify, nullptr},
        {"utf8mb4 VARCHAR, a letter latin1 lacks written, without Unicode", L"VX Unicode Support=0",
         "VARCHAR(8) CHARACTER SET utf8mb4", "'a'", L"\u6F22", Act::kModify, nullptr},
        {"utf8mb4 TEXT, a letter latin1 lacks added, without Unicode", L"VX Unicode Support=0",
         "TEXT CHARACTER SET utf8mb4", "'a'", L"\u6F22", Act::kAdd, nullptr},
    };
    return cases;
}

class TextWritten : public vxtest::TableOnServer
{
protected:
    // The host's write of c on its record: a memo by its memo index, any
    // other item in the record buffer.
    void SetText(INATable* piTable, StandinContext& context, INADataSourceDescription* piSource, const wchar_t* psz)
    {
        CAny value;
        ASSERT_TRUE(NA_bSetWideText(&value, ZLTYPE_DSTRW, psz));
        INAItemDescription* piItem = piSource->piNAGetItem(L"c");
        ASSERT_NE(nullptr, piItem);
        const bool bMemo = piItem->bMemo() != 0;
        piItem->nExternalRelease();
        if (bMemo) {
            ASSERT_EQ(1u, piSource->nGetNumMemos());
            ASSERT_EQ(1, piTable->bSetBLOB(&context, 0, &value)) << ErrorOf(piTable, context);
            return;
        }
        SetItem(piTable, context, piSource, L"c", value);
    }
    void SetItem(INATable* piTable, StandinContext& context, INADataSourceDescription* piSource, const wchar_t* pszItem,
                 const CAny& value)
    {
        CNAQFRecord* pclRecord = nullptr;
        ASSERT_EQ(1, piTable->bGetRecord(&context, &pclRecord));
        INAItemDescription* piItem = piSource->piNAGetItem(pszItem);
        ASSERT_NE(nullptr, piItem);
        pclRecord->vSetItemValue(piItem, &value, 0);
        piItem->nExternalRelease();
        ASSERT_EQ(1, piTable->bSetRecord(&context, pclRecord));
    }
    void MarkDefined(INATable* piTable, StandinContext& context, INADataSourceDescription* piSource,
                     const wchar_t* pszItem)
    {
        CNAQFRecord* pclRecord = nullptr;
        ASSERT_EQ(1, piTable->bGetRecord(&context, &pclRecord));
        INAItemDescription* piItem = piSource->piNAGetItem(pszItem);
        ASSERT_NE(nullptr, piItem);
        pclRecord->vSetItemValueDefined(piItem, 1, 0);
        piItem->nExternalRelease();
        ASSERT_EQ(1, piTable->bSetRecord(&context, pclRecord));
    }
    int Write(INATable* piTable, StandinContext& context, Act eAct)
    {
        return eAct == Act::kAdd ? piTable->bHAjoute(&context, 0, kLock) : piTable->bHModifie(&context, 0, 0, kLock);
    }
    vxtest::RawRows Rows(const std::string& sTable)
    {
        auto rows = m_client.Query("SELECT id, HEX(c), w FROM " + sTable + " ORDER BY id");
        EXPECT_TRUE(rows.has_value()) << m_client.sError();
        return rows.value_or(vxtest::RawRows{});
    }
};

TEST_F(TextWritten, ReachesItsColumnAsWrittenOrIsRefusedNamingTheItem)
{
    int nTable = 0;
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.pszName);
        const std::string sTable = "tw" + std::to_string(++nTable);
        ASSERT_TRUE(m_client.bExecute("CREATE TABLE " + sTable + " (id INT NOT NULL" + (c.bNoKey ? "" : " PRIMARY KEY") + ", c " + c.pszType +
                                      " NULL, w INT)"))
            << m_client.sError();
        ASSERT_TRUE(m_client.bExecute("INSERT INTO " + sTable + " VALUES (1, " + c.pszStored + ", 0), (2, " +
                                      c.pszStored + ", 0)"))
            << m_client.sError();
        const vxtest::RawRows before = Rows(sTable);
        vxtest::ServerHost server(c.pszKeys, vxtest::MariadbRoute::Socket, nullptr, m_db.Name());
        INADataSourceDescription* piSource = m_piDriver->piGetTableDesc(FromUtf8(sTable).c_str(), &server.Host());
        ASSERT_NE(nullptr, piSource) << DriverError()->pszGetError();
        m_descriptions.push_back(piSource);
        CNATable* pclTable = Table(piSource, &server.Host());
        ASSERT_NE(nullptr, pclTable);
        StandinContext& context = Context(static_cast<unsigned long>(nTable));
        ASSERT_EQ(1, pclTable->bHOuvre(&context, kAccess, nullptr)) << ErrorOf(pclTable, context);
        ASSERT_EQ(1, ReadFirst(pclTable, &context, L"id")) << ErrorOf(pclTable, context);

        if (c.eAct == Act::kAdd) {
            CAny id;
            (void)id.SetI4(3);
            SetItem(pclTable, context, piSource, L"id", id);
        }
        SetText(pclTable, context, piSource, c.pszText);
        if (c.bMarkedDefined)
            MarkDefined(pclTable, context, piSource, L"c");
        int bWritten = Write(pclTable, context, c.eAct == Act::kAdd ? Act::kAdd : Act::kModify);
        if (bWritten && c.eAct != Act::kAdd && c.eAct != Act::kModify) {
            // The host reads the memo back, as it does after each write.
            CAny read;
            EXPECT_EQ(1, pclTable->bGetBLOB(&context, 0, &read)) << ErrorOf(pclTable, context);
        }
        if (bWritten && c.eAct == Act::kModifyThenAdd) {
            CAny id;
            (void)id.SetI4(3);
            SetItem(pclTable, context, piSource, L"id", id);
            bWritten = Write(pclTable, context, Act::kAdd);
        } else if (bWritten && c.eAct == Act::kModifyThenModifyOther) {
            CAny w;
            (void)w.SetI4(5);
            SetItem(pclTable, context, piSource, L"w", w);
            bWritten = Write(pclTable, context, Act::kModify);
        }
        vxtest::RawRows expected = before;
        if (c.pszAfter == nullptr) {
            EXPECT_EQ(0, bWritten);
            INAError* piError = pclTable->piGetLastError(&context);
            ASSERT_NE(nullptr, piError);
            EXPECT_EQ(kConversionError, piError->dwGetErrorId()) << ErrorOf(pclTable, context);
            const wchar_t* pszItem = piError->pszGetItemName();
            EXPECT_EQ(std::wstring(L"c"), pszItem != nullptr ? pszItem : L"(none)") << ErrorOf(pclTable, context);
            EXPECT_EQ(expected, Rows(sTable)) << "nothing sent";
            // Read again, the record's next write goes through, the text
            // left as the server holds it.
            ASSERT_EQ(1, ReadFirst(pclTable, &context, L"id")) << ErrorOf(pclTable, context);
            CAny w;
            (void)w.SetI4(5);
            SetItem(pclTable, context, piSource, L"w", w);
            EXPECT_EQ(1, Write(pclTable, context, Act::kModify)) << ErrorOf(pclTable, context);
            expected[0][2] = "5";
        } else {
            EXPECT_EQ(1, bWritten) << ErrorOf(pclTable, context);
            if (c.eAct != Act::kAdd)
                expected[0][1] = c.pszAfter;
            if (c.eAct == Act::kAdd || c.eAct == Act::kModifyThenAdd)
                expected.push_back({"3", c.pszAfter, "0"});
            if (c.eAct == Act::kModifyThenModifyOther)
                expected[0][2] = "5";
        }
        EXPECT_EQ(expected, Rows(sTable));
        EXPECT_EQ(1, pclTable->bHFerme(&context));
    }
}

}  // namespace
