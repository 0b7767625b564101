/*
 * Runs the shared generated-block checks against this module's resource block, then checks the
 * module's own data directly. The error-table test walks every row of gstErrorDef32, testing each
 * row's detail id and level and collecting the distinct codes. The argument test looks each listed
 * text id up in gstResourceCatalog32 and compares its declared argument string. Both tests read
 * the generated tables only; nothing is changed between tests, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <set>

#include "tests/resources/generated_block_checks.h"

namespace {

TEST(VxmysqlResources, EveryTextIsFoundAndUnpacksToItself)
{
    vxtest::ExpectEveryTextFoundAndUnpacked();
}

TEST(VxmysqlResources, ModuleDescriptor)
{
    vxtest::ExpectDescriptor();
}

TEST(VxmysqlResources, MarkersAndMissingIds)
{
    vxtest::ExpectMarkersAndMisses();
}

TEST(VxmysqlResources, CompareFunctionOverTheIndex)
{
    vxtest::ExpectCompareOverTheIndex();
}

TEST(VxmysqlResources, ErrorTable)
{
    vxtest::ExpectTableMessagesPresent(101, 32, L"vxmysql.so", L"20.0.10.0");
    // Codes 1 to 91, 93 to 96, 99 to 103 but 3 and 36, with 29 twice,
    // and the two packet codes.
    std::set<uint32_t> codes;
    // Each row gets two rules: its detail id is its message id for codes 17 to 20 and the code
    // itself otherwise, and its level is 2 for codes 21 and 73 and 3 for every other code.
    for (size_t i = 0; i < gnNbErrorDef32; ++i) {
        const _stErrorDef32& row = gstErrorDef32[i];
        codes.insert(row.dwCode);
        const bool detailIsMessage = row.dwCode >= 17 && row.dwCode <= 20;
        EXPECT_EQ(detailIsMessage ? row.dwMessageId : row.dwCode, row.dwDetailId) << row.dwCode;
        EXPECT_EQ(row.dwCode == 21 || row.dwCode == 73 ? 2 : 3, row.nLevel) << row.dwCode;
    }
    // The set drops the repeated 29. From 1 to 91 less 3 and 36 there are 89 codes, 93 to 96 add
    // 4, 99 to 103 add 5, and the packet codes add 2, which makes 100 distinct codes from 101
    // rows.
    EXPECT_EQ(100u, codes.size());
    EXPECT_EQ(1u, codes.count(99));
    EXPECT_EQ(1u, codes.count(100));
    EXPECT_EQ(1u, codes.count(101));
    EXPECT_EQ(1u, codes.count(102));
    EXPECT_EQ(1u, codes.count(103));
    EXPECT_EQ(0u, codes.count(3));
    EXPECT_EQ(0u, codes.count(36));
    EXPECT_EQ(1u, codes.count(320101));
    EXPECT_EQ(1u, codes.count(320102));
    // The repeated code sits at indexes 40 and 43, with other rows between its two entries.
    EXPECT_EQ(29u, gstErrorDef32[40].dwCode);
    EXPECT_EQ(29u, gstErrorDef32[43].dwCode);
}

// Texts whose arguments the error sites fix.
TEST(VxmysqlResources, DeclaredArguments)
{
    // An empty args string means the text is declared to take no arguments.
    struct Case { uint32_t id; const char* args; };
    const Case cases[] = {
        {25193, ""}, {28145, "s,lld,lld"}, {28146, "s,lld,lld"}, {28125, "s,s"}, {28124, "s,s"},
        {28130, "d,s"}, {25852, "u,u,s"}, {28134, "s,s"}, {28555, "s,s"}, {28542, "s"},
        {28537, "s,s"}, {28543, "s,s"}, {28585, "s,u"}, {28590, "s,s,d"}, {25868, "s,s,s"},
        {25873, "s,d,s,s,s"}, {3221, "s,u,d,d,s"}, {3355, "s,s"}, {28588, "s,s,s"}, {28576, "s,s"},
        {28437, ""}, {25843, ""}, {25878, "d"}, {25884, "s,u,s"}, {25885, "s,u,s"}, {25901, "s,s"}, {25899, "s,s"},
        {25900, "s,s"}, {25902, "s,s,llu,d"}, {25909, "s,s"}, {25199, "s,s"}, {25903, ""}, {25904, ""}, {25905, ""}, {25906, ""},
        {25907, ""}, {25908, ""},
    };
    // A linear search over the catalog that keeps the last entry with that id. ASSERT_NE ends the
    // test at the first id the catalog lacks, so the comparison never reads through a null
    // pointer.
    for (const Case& c : cases) {
        const _stResourceCatalog32* found = nullptr;
        for (size_t i = 0; i < gnNbResourceCatalog32; ++i)
            if (gstResourceCatalog32[i].dwId == c.id)
                found = &gstResourceCatalog32[i];
        ASSERT_NE(nullptr, found) << c.id;
        EXPECT_STREQ(c.args, found->pszArgs) << c.id;
    }
}

}  // namespace
