// The server's values of a row: each column's entry found as added (a NULL,
// an empty text, a companion), a dropped column names nothing, a copy and
// the stored form give the same entries, a row marked as naming no row keeps
// the mark in its stored form, and stored bytes whose lengths run
// past their end, or a length beyond what a row keeps, are refused without
// anything read past them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "native/model/server_values.h"

namespace {

const unsigned char* Bytes(const char* psz)
{
    return reinterpret_cast<const unsigned char*>(psz);
}

std::string Text(const unsigned char* p, uint32_t n)
{
    return std::string(reinterpret_cast<const char*>(p), n);
}

void ExpectEntries(const CNAServerValues& values)
{
    CNAServerValues::stVALUE value;
    ASSERT_TRUE(values.bFind(3, &value));
    EXPECT_EQ(NA_SF_QUOTED, value.eForm);
    EXPECT_FALSE(value.bNull);
    EXPECT_EQ("gg", Text(value.pbyGuard, value.nGuard));
    EXPECT_EQ("2020-01-01", Text(value.pbyText, value.nText));
    EXPECT_EQ(0u, value.nCompanion);
    ASSERT_TRUE(values.bFind(7, &value));
    EXPECT_TRUE(value.bNull);
    ASSERT_TRUE(values.bFind(9, &value));
    EXPECT_EQ(NA_SF_COMPANION_REAL, value.eForm);
    EXPECT_EQ("", Text(value.pbyText, value.nText));
    EXPECT_EQ("0.1e0", Text(value.pbyCompanion, value.nCompanion));
    EXPECT_FALSE(values.bFind(4, &value));
}

TEST(ServerValues, EntriesCopiesAndStoredForm)
{
    CNAServerValues values;
    EXPECT_TRUE(values.bEmpty());
    ASSERT_EQ(1, values.bAdd(3, NA_SF_QUOTED, false, Bytes("gg"), 2, Bytes("2020-01-01"), 10, nullptr, 0));
    ASSERT_EQ(1, values.bAdd(7, NA_SF_TEXT, true, nullptr, 0, nullptr, 0, nullptr, 0));
    ASSERT_EQ(1, values.bAdd(9, NA_SF_COMPANION_REAL, false, nullptr, 0, Bytes(""), 0, Bytes("0.1e0"), 5));
    ExpectEntries(values);

    CNAServerValues copy;
    ASSERT_EQ(1, copy.bCopy(&values));
    ExpectEntries(copy);
    std::vector<unsigned char> stored(values.nGetSerializedSize());
    EXPECT_EQ(0, values.Serialize(stored.data(), static_cast<unsigned long>(stored.size() - 1)));
    ASSERT_EQ(1, values.Serialize(stored.data(), static_cast<unsigned long>(stored.size())));
    CNAServerValues loaded;
    ASSERT_EQ(1, loaded.DeSerialize(stored.data(), static_cast<unsigned long>(stored.size())));
    ExpectEntries(loaded);

    copy.DropColumn(3);
    CNAServerValues::stVALUE value;
    ASSERT_TRUE(copy.bFind(3, &value));
    EXPECT_EQ(NA_SF_NONE, value.eForm);
    ASSERT_TRUE(copy.bFind(9, &value));
    EXPECT_EQ(NA_SF_COMPANION_REAL, value.eForm);
    ASSERT_EQ(1, copy.bCopy(nullptr));
    EXPECT_TRUE(copy.bEmpty());

    // A row that names no row: its values go, the mark and its cause stay
    // through the stored form, and a column's value is not found. Marked
    // again, the latest cause is the one kept.
    EXPECT_FALSE(values.bNamesNoRow());
    ASSERT_TRUE(values.bMarkNamesNoRow(NA_NOROW_STORED_OTHERWISE));
    for (const eNA_NOROWCAUSE eCause : {NA_NOROW_READ_UNDONE, NA_NOROW_WRITE_UNDONE, NA_NOROW_WRITE_UNFOLLOWED,
                                        NA_NOROW_STORED_OTHERWISE}) {
        ASSERT_TRUE(values.bMarkNamesNoRow(eCause));
        EXPECT_TRUE(values.bNamesNoRow());
        EXPECT_EQ(eCause, values.eGetNoRowCause());
        EXPECT_FALSE(values.bFind(3, &value));
        std::vector<unsigned char> marked(values.nGetSerializedSize());
        ASSERT_EQ(1, values.Serialize(marked.data(), static_cast<unsigned long>(marked.size())));
        ASSERT_EQ(1, loaded.DeSerialize(marked.data(), static_cast<unsigned long>(marked.size())));
        EXPECT_TRUE(loaded.bNamesNoRow());
        EXPECT_EQ(eCause, loaded.eGetNoRowCause());
    }
    values.Reset();
    EXPECT_FALSE(values.bNamesNoRow());
}

TEST(ServerValues, MalformedStoredFormAndLengthsRefused)
{
    CNAServerValues values;
    ASSERT_EQ(1, values.bAdd(1, NA_SF_NUMBER, false, nullptr, 0, Bytes("12345"), 5, nullptr, 0));
    std::vector<unsigned char> stored(values.nGetSerializedSize());
    ASSERT_EQ(1, values.Serialize(stored.data(), static_cast<unsigned long>(stored.size())));

    CNAServerValues loaded;
    ASSERT_EQ(1, loaded.bAdd(2, NA_SF_NUMBER, false, nullptr, 0, Bytes("7"), 1, nullptr, 0));
    // Cut anywhere inside the entry: refused, and the values stay as they were.
    for (size_t n = 1; n < stored.size(); ++n) {
        std::vector<unsigned char> cut(stored.begin(), stored.begin() + static_cast<long>(n));
        EXPECT_EQ(0, loaded.DeSerialize(cut.data(), static_cast<unsigned long>(cut.size()))) << n;
    }
    CNAServerValues::stVALUE value;
    EXPECT_TRUE(loaded.bFind(2, &value));
    // A text length past the end.
    std::vector<unsigned char> longer = stored;
    const uint32_t nHuge = 0xFFFFFFF0u;
    std::memcpy(longer.data() + 8, &nHuge, sizeof nHuge);
    EXPECT_EQ(0, loaded.DeSerialize(longer.data(), static_cast<unsigned long>(longer.size())));
    EXPECT_EQ(1, loaded.DeSerialize(nullptr, 0));
    EXPECT_TRUE(loaded.bEmpty());

    // Lengths beyond what a row keeps, and a column beyond the index range,
    // leave no partial row.
    EXPECT_EQ(0, values.bAdd(2, NA_SF_TEXT, false, nullptr, 0, Bytes("x"), CNAServerValues::kMaxSize + 1, nullptr, 0));
    EXPECT_TRUE(values.bEmpty());
    ASSERT_EQ(1, values.bAdd(1, NA_SF_NUMBER, false, nullptr, 0, Bytes("1"), 1, nullptr, 0));
    EXPECT_EQ(0, values.bAdd(0x10000, NA_SF_NUMBER, false, nullptr, 0, Bytes("1"), 1, nullptr, 0));
    EXPECT_TRUE(values.bEmpty());
}

}  // namespace
