#pragma once

// The client library's field type numbers (the type of a MYSQL_FIELD) and
// the character set number of binary data, as the driver reads them from a
// result's field records.
namespace MySQLField {

enum : int
{
    kDecimal = 0,
    kTiny = 1,
    kShort = 2,
    kLong = 3,
    kFloat = 4,
    kDouble = 5,
    kNull = 6,
    kTimestamp = 7,
    kLongLong = 8,
    kInt24 = 9,
    kDate = 10,
    kTime = 11,
    kDateTime = 12,
    kYear = 13,
    kNewDate = 14,
    kBit = 16,
    kNewDecimal = 246,
    kEnum = 247,
    kSet = 248,
    kTinyBlob = 249,
    kMediumBlob = 250,
    kLongBlob = 251,
    kBlob = 252,
};

// The flag of a field that never holds NULL (a NOT NULL column, not on the
// open side of an outer join).
inline constexpr unsigned kNotNullFlag = 1;

// The flags of a field that is a column of an ENUM or a SET (its type is
// then that of a text).
inline constexpr unsigned kEnumFlag = 256;
inline constexpr unsigned kSetFlag = 2048;

// The character set of binary strings and BLOBs.
inline constexpr unsigned kBinaryCharset = 63;

}  // namespace MySQLField
