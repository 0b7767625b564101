#pragma once

// How the in-memory indexes of a result held whole order and search one
// column's values as the server does (cache_index.h): NULL before every
// value; numbers, dates and times by their sortable key (CConvertKey);
// binary data by its bytes, a shorter value before a longer one it begins;
// texts by their weights in the column's collation (collation.h).
//
// Texts and binary data are keyed by records of variable length:
//   byte 0     the kind of record: NULL, a lower bound, a value, an upper bound
//   byte 1     the bytes of one weight (1 to 3)
//   bytes 2-5  the weight the end pads with (32 bits, little-endian): a blank's
//              for PAD SPACE, -1 for none (binary, NO PAD, a lower bound),
//              INT32_MAX for an upper bound
//   bytes 6-9  the count of weights (32 bits, little-endian)
//   then the weights, most significant byte first.
// A lower bound of a prefix sorts before, an upper bound after, every value
// that begins with it; equal weights make equal values (the server's =).
// Other types are keyed by a flag byte (0 NULL, 1 a value) and their
// sortable key, compared by bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CAny;
class CNACollation;
class CNAColumn;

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
    static constexpr size_t kHeader = 10;

    // The kind of the column's values; a text's collation (the server's
    // default one when none is given).
    void Init(const CNAColumn* pclColumn, const CNACollation* pclCollation);
    eKind eGetKind() const { return m_eKind; }
    const CNACollation* pclGetCollation() const { return m_pclCollation; }

    // The record of a value (text and binary kinds): of the value, or, for a
    // text, a bound of the prefix it is. 0 when the value has no text or
    // bytes.
    int bRecord(const CAny& clValue, uint8_t nKind, std::string* psOut) const;
    // The order of two records: -1, 0 or 1.
    static int s_nCompareRecords(const uint8_t* pbyA, const uint8_t* pbyB);
    // The size of a record.
    static size_t s_nRecordSize(const uint8_t* pbyRecord);

    // Whether a row's value is found by a search of the value: equal as the
    // server's = compares, or, generic on a text, beginning with it as LIKE
    // compares; NULL is found by NULL only. A generic search on other than a
    // text is an exact one.
    int bMatches(const CAny& clRow, const CAny& clSearch, int bGeneric) const;
    // The fixed kind's keys: their size (the flag byte included), and the
    // key of a value into a buffer of that size.
    unsigned long nFixedKeySize() const { return m_nFixedKeySize; }
    void FixedKey(const CAny& clValue, unsigned char* pbyKey) const;

private:
    // A text's characters (NULL or without text: false).
    static bool s_bText(const CAny& clValue, std::wstring* psOut);
    static bool s_bBytes(const CAny& clValue, std::string* psOut);

    eKind m_eKind = kFixed;
    const CNACollation* m_pclCollation = nullptr;
    unsigned short m_nZLType = 0;
    int m_nIntegerPart = 0;
    int m_nDecimalPart = 0;
    unsigned long m_nFixedKeySize = 1;
};
