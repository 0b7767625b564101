#pragma once

// How the in-memory indexes of a result held whole order and search one
// column's values as the server does (cache_index.h): NULL before every
// value; numbers, dates and times by their sortable key (CConvertKey);
// binary data by its bytes, a shorter value before a longer one it begins;
// texts by their weights in the column's collation: the driver's own tables
// (collation.h), or the server's weights of each value (server_collation.h),
// which the index asks for and hands in as records already made.
//
// Texts and binary data are keyed by records of variable length:
//   byte 0     the kind of record: NULL, a lower bound, a value, an upper bound
//   byte 1     the count of levels (1 to kMaxLevels); then for each level:
//     byte 0     the length of the pad unit: 0 for none (binary, NO PAD, a
//                lower bound), 1 to 4, or kHighPad for an upper bound
//     bytes 1-4  the pad unit: the bytes a blank weighs, repeated past the end
//     bytes 5-8  the length of the weights in bytes (32 bits, little-endian)
//     then the weights, most significant byte first.
// Levels compare one after the other; within one the common bytes compare
// as they are and the longer goes on against the shorter one's padding.
// A lower bound of a prefix sorts before, an upper bound after, every value
// that begins with it (its first level only); equal weights make equal
// values (the server's =).
// Other types are keyed by a flag byte (0 NULL, 1 a value) and their
// sortable key, compared by bytes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CAny;
class CNACollation;
class CNAColumn;
class CNAColumnMembers;
class CNAServerCollation;

class CNASortKey
{
public:
    enum eKind
    {
        kFixed,
        kText,
        kBinary,
    };
    // Kinds of record.
    static constexpr uint8_t kNullRecord = 0;
    static constexpr uint8_t kLowBound = 1;
    static constexpr uint8_t kValueRecord = 2;
    static constexpr uint8_t kHighBound = 3;
    static constexpr size_t kHeader = 2;
    static constexpr size_t kLevelHeader = 9;
    static constexpr unsigned kMaxLevels = 8;
    static constexpr uint8_t kHighPad = 0xFF;

    // The pad unit of a level: what the end of a text compares as.
    struct stPad
    {
        uint8_t nLength = 0;  // 0: none; kHighPad: above everything
        uint8_t abyUnit[4] = {};
        static stPad s_Of(const std::string& sUnit);
    };

    // The kind of the column's values; a text's collation: the driver's own
    // one (the server's default when none is given), or the server's whose
    // weights the index asks for.
    // An ENUM's or a SET's texts are keyed by their member's number (one
    // level of 8 bytes, no pad), as the server orders them; the bounds of
    // a prefix of them take in every value.
    void Init(const CNAColumn* pclColumn, const CNACollation* pclCollation,
              std::shared_ptr<const CNAServerCollation> pServer = {},
              std::shared_ptr<const CNAColumnMembers> pMembers = {});
    eKind eGetKind() const { return m_eKind; }
    const CNACollation* pclGetCollation() const { return m_pclCollation; }
    // The server's collation of a text column weighed by the server; null
    // otherwise.
    const CNAServerCollation* pclGetServerCollation() const
    {
        return m_eKind == kText ? m_pServer.get() : nullptr;
    }
    const std::shared_ptr<const CNAServerCollation>& pGetServerCollation() const { return m_pServer; }

    // The record of a value (text and binary kinds; a text of the driver's
    // own collations): of the value, or, for a text, a bound of the prefix
    // it is. 0 when the value has no text or bytes.
    int bRecord(const CAny& clValue, uint8_t nKind, std::string* psOut) const;
    // The order of two records: -1, 0 or 1.
    static int s_nCompareRecords(const uint8_t* pbyA, const uint8_t* pbyB);
    // The same with the pads of each level taken from the list (an empty
    // unit: none) instead of the records' own, over the first nLevels
    // levels at most.
    static int s_nCompareRecordsPadded(const uint8_t* pbyA, const uint8_t* pbyB, const std::vector<std::string>& pads,
                                       unsigned nLevels = kMaxLevels);
    // The size of a record.
    static size_t s_nRecordSize(const uint8_t* pbyRecord);
    // A record's start and its levels appended, one by one.
    static void s_BeginRecord(std::string* psOut, uint8_t nKind, unsigned nLevels);
    static void s_AddLevel(std::string* psOut, const uint8_t* pbyWeights, size_t nBytes, const stPad& pad);

    // Whether a row's value is found by a search of the value: equal as the
    // server's = compares, or, generic on a text, beginning with it as LIKE
    // compares; NULL is found by NULL only. A generic search on other than a
    // text is an exact one. Texts of the server's collations are judged by
    // the index (cache_index.h), not here.
    int bMatches(const CAny& clRow, const CAny& clSearch, int bGeneric) const;
    // The fixed kind's keys: their size (the flag byte included), and the
    // key of a value into a buffer of that size.
    unsigned long nFixedKeySize() const { return m_nFixedKeySize; }
    void FixedKey(const CAny& clValue, unsigned char* pbyKey) const;

    // A text's characters (NULL or without text: false).
    static bool s_bText(const CAny& clValue, std::wstring* psOut);
    static bool s_bIsNull(const CAny& clValue);

private:
    static bool s_bBytes(const CAny& clValue, std::string* psOut);
    // The level's pad and length written at the end of a record of one
    // level begun by bRecord.
    static int _bCloseRecord(std::string* psOut, uint8_t nKind, stPad pad);

    eKind m_eKind = kFixed;
    const CNACollation* m_pclCollation = nullptr;
    std::shared_ptr<const CNAServerCollation> m_pServer;
    std::shared_ptr<const CNAColumnMembers> m_pMembers;
    unsigned short m_nZLType = 0;
    int m_nIntegerPart = 0;
    int m_nDecimalPart = 0;
    unsigned long m_nFixedKeySize = 1;
};
