// The host's loops on the run's private server, against what the server
// says on another connection: "read the first record by a key; while not
// out: act on it; read the next" and "search; while found: act on it; read
// the next", by each kind of key (primary, with ties, a text in a case- and
// accent-insensitive collation with trailing blanks, composite, nullable
// number with 0 and NULL, nullable text with '' and NULL; exact searches,
// and a generic one on the text), acting not at all, deleting the record,
// modifying another item or adding a copy behind the browse, forwards and
// backwards, in blocks of 1, 2 and 7 rows and the default. Each browse
// shows every row once in the server's ORDER BY (NULL first ascending),
// each search finds exactly the rows of the server's WHERE in the column's
// collation, no deleted row comes back, and the record count is the
// server's.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "native/access/data_access.h"
#include "native/driver/wide_text_value.h"
#include "tests/native/access/statement_server_fixture.h"
#include "tests/native/sql/key_value_bytes.h"

namespace {

constexpr eNA_LOCKTYPE kLock = static_cast<eNA_LOCKTYPE>(1);
constexpr unsigned kCountRecords = 0x10;

// Ids by tens, so that a copy fits right behind a row (one less forwards,
// one more backwards); ties on v, on the collation of s, on (a, c), and
// several 0, '' and NULL.
constexpr const char* kRows =
    "INSERT INTO b (id, v, s, a, c, nv, nt) VALUES "
    "(10, 1, 'b', 1, 0, NULL, NULL), (20, 2, 'B', 0, 1, 0, ''), (30, 1, 'c', 1, 0, 1, 'a'), "
    "(40, 2, 'b ', 1, 1, NULL, ' '), (50, 2, '\xC3\xA9', 1, 0, 0, NULL), (60, 3, 'a', 2, 0, 5, ''), "
    "(70, 2, 'B ', 1, 0, 0, 'b'), (80, 1, 'E', 0, 0, NULL, ''), (90, 2, 'b', 1, 0, 2, NULL), "
    "(100, 3, 'e ', 2, 1, 0, 'a'), (110, 2, 'ba', 1, 0, NULL, ''), (120, 1, 'B', 1, 1, 0, ' ')";

enum class Act
{
    kNone,
    kDelete,
    kModifyOther,
    kAddBehind,
};

struct Key
{
    const char* pszName;
    const wchar_t* pszItem;
    const char* pszOrder;  // the server's ORDER BY of the item's browse
    CAny value;            // searched for
    const char* pszWhere;  // the server's WHERE of that search
    int bExact = 1;        // else generic: the value is a prefix
};

class HostLoops : public vxtest::StatementOnServer
{
protected:
    static CAny Wide(const wchar_t* psz)
    {
        CAny value;
        EXPECT_TRUE(NA_bSetWideText(&value, ZLTYPE_DSTRW, psz));
        return value;
    }
    std::vector<std::string> Ids(const std::string& sWhereOrder)
    {
        return FirstColumn("SELECT id FROM b " + sWhereOrder);
    }
    std::string ServerCount() { return m_client.Value("SELECT COUNT(*) FROM b").value_or("(none)"); }

    bool bOut(CNADataAccess* pclAccess, const wchar_t* pszItem)
    {
        int bOut = 1;
        EXPECT_EQ(1, pclAccess->bHEndehors(pszItem, &bOut)) << Utf8(m_pclError->pszGetError());
        return bOut != 0;
    }
    bool bFound(CNADataAccess* pclAccess, const wchar_t* pszItem)
    {
        int bFoundOut = 0;
        int bInside = 0;
        EXPECT_EQ(1, pclAccess->bEvalHTrouve(pszItem, &bFoundOut, &bInside)) << Utf8(m_pclError->pszGetError());
        return bFoundOut != 0 && bInside != 0;
    }
    static std::string CurrentId(CNADataAccess* pclAccess)
    {
        CAny value;
        if (!Column(pclAccess, L"id")->bGetCurrentValue(&value, 0))
            return "(unreadable)";
        return Utf8(vxtest::TextOf(value).c_str());
    }
    void SetInt(CNADataAccess* pclAccess, const wchar_t* pszItem, int n)
    {
        const CAny value = Int(n);
        EXPECT_EQ(1, Column(pclAccess, pszItem)->bSetValue(&value, 0));
    }
    // What the loop does with the record it stands on.
    void Do(CNADataAccess* pclAccess, Act eAct, bool bForward)
    {
        m_pclError->Reset();
        int bDone = 1;
        switch (eAct) {
        case Act::kNone:
            return;
        case Act::kDelete:
            bDone = pclAccess->bHSupprime(0, kLock);
            break;
        case Act::kModifyOther:
            SetInt(pclAccess, L"x", std::stoi(CurrentId(pclAccess)) + 1000);
            bDone = pclAccess->bHModifie(0, 0, kLock);
            break;
        case Act::kAddBehind:
            SetInt(pclAccess, L"id", std::stoi(CurrentId(pclAccess)) + (bForward ? -1 : 1));
            bDone = pclAccess->bHAjoute(0, kLock);
            break;
        }
        EXPECT_EQ(1, bDone) << Utf8(m_pclError->pszGetError());
    }
    // The ids the loop acted on: while not out (or, for a search, while
    // found). The search's loop also tells where it stopped.
    std::vector<std::string> Loop(CNADataAccess* pclAccess, const Key& key, bool bSearch, bool bForward, Act eAct,
                                  std::string* psStop)
    {
        std::vector<std::string> ids;
        eNA_LOCKTYPE eOut = kLock;
        m_pclError->Reset();
        const int bStarted =
            bSearch ? pclAccess->bHRecherche(key.pszItem, &key.value, key.bExact, 1, kLock, &eOut, bForward ? 1 : 0, 0)
                    : pclAccess->bHLitxxx(key.pszItem, bForward ? NADirection::kFirst : NADirection::kLast, 1, kLock,
                                          &eOut, 0);
        EXPECT_EQ(1, bStarted) << Utf8(m_pclError->pszGetError());
        while (bStarted && ids.size() < 40 && !bOut(pclAccess, key.pszItem) &&
               (!bSearch || bFound(pclAccess, key.pszItem))) {
            ids.push_back(CurrentId(pclAccess));
            Do(pclAccess, eAct, bForward);
            m_pclError->Reset();
            if (pclAccess->bHLitxxx(key.pszItem, bForward ? NADirection::kNext : NADirection::kPrevious, 1, kLock,
                                    &eOut, 0) != 1) {
                ADD_FAILURE() << "after " << ids.back() << ": " << Utf8(m_pclError->pszGetError());
                break;
            }
        }
        *psStop = bOut(pclAccess, key.pszItem) ? "out" : CurrentId(pclAccess);
        return ids;
    }
};

TEST_F(HostLoops, EachKeyEachLoopBothWaysInEveryBlockSize)
{
    ASSERT_TRUE(m_client.bExecute("CREATE TABLE b (id INT PRIMARY KEY, v INT, "
                                  "s VARCHAR(10) CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci, a INT, c INT, "
                                  "nv INT NULL, nt VARCHAR(10) NULL, x INT NOT NULL DEFAULT 0, "
                                  "KEY kv (v), KEY ks (s), KEY kac (a, c), KEY knv (nv), KEY knt (nt))"))
        << m_client.sError();
    const Key keys[] = {
        {"primary", L"id", "id", Int(50), "id = 50"},
        {"ties", L"v", "v, id", Int(2), "v = 2"},
        {"text, case and blanks", L"s", "s, id", Wide(L"b"), "s = 'b'"},
        {"text, accents", L"s", "s, id", Wide(L"\u00C9"), "s = '\xC3\x89'"},
        {"text, generic", L"s", "s, id", Wide(L"B"), "s LIKE 'B%'", 0},
        {"composite", L"kac", "a, c, id", vxtest::Key(vxtest::Bytes(int32_t{1}) + vxtest::Bytes(int32_t{0})),
         "a = 1 AND c = 0"},
        {"nullable number", L"nv", "nv, id", Int(0), "nv = 0"},
        {"nullable text", L"nt", "nt, id", Wide(L""), "nt = ''"},
    };
    struct Blocks
    {
        const char* pszName;
        const wchar_t* pszKeys;
    };
    const Blocks blocks[] = {{"blocks of 1", L"VX Cache Size=1"},
                             {"blocks of 2", L"VX Cache Size=2"},
                             {"blocks of 7", L"VX Cache Size=7"},
                             {"default blocks", L""}};
    const struct
    {
        const char* pszName;
        Act eAct;
    } acts[] = {{"reads", Act::kNone},
                {"deletes", Act::kDelete},
                {"modifies another item", Act::kModifyOther},
                {"adds behind", Act::kAddBehind}};

    for (const Blocks& block : blocks) {
        CNADataAccess* pclAccess = OpenAccess("b", OpenServerConnection(m_db.Name(), block.pszKeys));
        for (const Key& key : keys) {
            for (const auto& act : acts) {
                for (const bool bForward : {true, false}) {
                    for (const bool bSearch : {false, true}) {
                        SCOPED_TRACE(std::string(block.pszName) + ", " + key.pszName + ", " + act.pszName + ", " +
                                     (bForward ? "forwards" : "backwards") + (bSearch ? ", search" : ", browse"));
                        ASSERT_TRUE(m_client.bExecute("DELETE FROM b") && m_client.bExecute(kRows))
                            << m_client.sError();
                        const std::string sOrder = std::string("ORDER BY ") + key.pszOrder;
                        std::string sDescending;
                        for (const char* p = key.pszOrder; *p != 0; ++p) {
                            if (*p == ',')
                                sDescending += " DESC";
                            sDescending += *p;
                        }
                        const std::string sWhere = bSearch ? std::string("WHERE ") + key.pszWhere + " " : "";
                        const std::vector<std::string> expected =
                            Ids(sWhere + (bForward ? sOrder : "ORDER BY " + sDescending + " DESC"));
                        const std::string sRows = ServerCount();

                        std::string sStop;
                        const std::vector<std::string> ids = Loop(pclAccess, key, bSearch, bForward, act.eAct, &sStop);
                        EXPECT_EQ(expected, ids);
                        if (bSearch) {
                            // Stopped out of the table, or on a row the WHERE
                            // does not give.
                            const std::vector<std::string> all = Ids("WHERE " + std::string(key.pszWhere));
                            const std::set<std::string> found(all.begin(), all.end());
                            EXPECT_TRUE(sStop == "out" || found.count(sStop) == 0) << "stopped on " << sStop;
                        }
                        const long nActed = static_cast<long>(ids.size());
                        const long nBefore = std::stol(sRows);
                        long nAfter = nBefore;
                        if (act.eAct == Act::kDelete) {
                            nAfter -= nActed;
                            for (const std::string& id : ids)
                                EXPECT_TRUE(Ids("WHERE id = " + id).empty()) << id << " deleted";
                        } else if (act.eAct == Act::kAddBehind) {
                            nAfter += nActed;
                        } else if (act.eAct == Act::kModifyOther) {
                            EXPECT_EQ(std::to_string(nActed),
                                      m_client.Value("SELECT COUNT(*) FROM b WHERE x = id + 1000").value_or("(none)"));
                        }
                        EXPECT_EQ(std::to_string(nAfter), ServerCount());
                        long nCount = -1;
                        m_pclError->Reset();
                        EXPECT_EQ(1, pclAccess->bHNbEnr(&nCount, kCountRecords, 0)) << Utf8(m_pclError->pszGetError());
                        EXPECT_EQ(nAfter, nCount) << "the driver's count";
                    }
                }
            }
        }
    }
}

}  // namespace
