#pragma once

// Texts a record's 8-bit item could not hold. The host sets a text item of a
// single-byte character set with a wide text; the item keeps it in the
// runtime's code page, where a character that page lacks becomes '?' (a
// cp1251 'ё'). Which items of which record lost characters so is kept here,
// beside the record, whose layout the host pins: with the slot's bytes as
// that set left them and the host's text, until the item is set again, read
// into, or the record's buffer is replaced. A write finds the item here and
// is refused, naming it, rather than send the '?'.
//
// Process-wide, under a lock of its own (the host sets items outside the
// driver's calls); a record never marked costs one atomic read.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

class CNAQFRecord;

// The count of marks, read without the lock: 0 nearly always, and then the
// questions below answer at the caller without a call (they run per item of
// every write and read).
extern std::atomic<size_t> g_nNALostTexts;

void NA_ForgetLostTextMarked(const CNAQFRecord* pclRecord, uint32_t nPhysical);
void NA_ForgetRecordLostTextMarked(const CNAQFRecord* pclRecord);
void NA_CopyLostTextMarked(const CNAQFRecord* pclSource, const CNAQFRecord* pclTarget);
bool NA_bLostTextMarked(const CNAQFRecord* pclRecord, uint32_t nPhysical, const unsigned char* pbySlot, uint32_t nWidth,
                        std::wstring* psText);

inline bool NA_bAnyLostText()
{
    return g_nNALostTexts.load(std::memory_order_relaxed) != 0;
}

// The item of physical index nPhysical lost characters of the host's text
// (nChars characters, the first of which are kept for the message); the
// slot holds what was stored of it.
void NA_MarkLostText(const CNAQFRecord* pclRecord, uint32_t nPhysical, const unsigned char* pbySlot, uint32_t nWidth,
                     const wchar_t* pszText, size_t nChars);
// The item was set again or read into.
inline void NA_ForgetLostText(const CNAQFRecord* pclRecord, uint32_t nPhysical)
{
    if (NA_bAnyLostText())
        NA_ForgetLostTextMarked(pclRecord, nPhysical);
}
// Every item of the record (its buffer replaced, or the record gone).
inline void NA_ForgetRecordLostText(const CNAQFRecord* pclRecord)
{
    if (NA_bAnyLostText())
        NA_ForgetRecordLostTextMarked(pclRecord);
}
// The marks of the source, in place of the target's (a buffer copied whole).
inline void NA_CopyLostText(const CNAQFRecord* pclSource, const CNAQFRecord* pclTarget)
{
    if (NA_bAnyLostText())
        NA_CopyLostTextMarked(pclSource, pclTarget);
}
// Whether the item lost characters and its slot still holds what that set
// left; then *psText is the host's text (its start).
inline bool NA_bLostText(const CNAQFRecord* pclRecord, uint32_t nPhysical, const unsigned char* pbySlot,
                         uint32_t nWidth, std::wstring* psText)
{
    return NA_bAnyLostText() && NA_bLostTextMarked(pclRecord, nPhysical, pbySlot, nWidth, psText);
}
