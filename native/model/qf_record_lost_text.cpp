// The marks of 8-bit items that lost characters of the host's text: a short
// list under a lock, empty nearly always.
#include "native/model/qf_record_lost_text.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace {

// The start of the host's text kept for the message.
constexpr size_t kKeptChars = 64;

// A single mark: the record and physical index it belongs to, a hash of the slot's bytes when it
// was marked, and the start of the host's text.
struct stLOST
{
    const CNAQFRecord* pclRecord;
    uint32_t nPhysical;
    uint64_t nSlotHash;
    std::wstring sText;
};

std::mutex g_lock;
std::vector<stLOST> g_lost;

// FNV-1a over the slot.
uint64_t nHash(const unsigned char* pby, uint32_t n)
{
    uint64_t nValue = 0xCBF29CE484222325ull;
    // A null slot or a zero width leaves the hash at its starting value.
    for (uint32_t i = 0; pby != nullptr && i < n; ++i) {
        nValue ^= pby[i];
        nValue *= 0x100000001B3ull;
    }
    return nValue;
}

template <class F>
void EraseIf(F f)
{
    g_lost.erase(std::remove_if(g_lost.begin(), g_lost.end(), f), g_lost.end());
    // The count is republished after every removal, so NA_bAnyLostText reads 0 once the list is
    // empty.
    g_nNALostTexts.store(g_lost.size(), std::memory_order_relaxed);
}

}  // namespace

std::atomic<size_t> g_nNALostTexts{0};

void NA_MarkLostText(const CNAQFRecord* pclRecord, uint32_t nPhysical, const unsigned char* pbySlot, uint32_t nWidth,
                     const wchar_t* pszText, size_t nChars)
{
    std::lock_guard<std::mutex> guard(g_lock);
    // Keeps at most one mark per record and index: the old mark goes before the new one is added.
    EraseIf([&](const stLOST& e) { return e.pclRecord == pclRecord && e.nPhysical == nPhysical; });
    try {
        // Only the first kKeptChars characters are kept: a 100-character text keeps its first 64.
        g_lost.push_back({pclRecord, nPhysical, nHash(pbySlot, nWidth),
                          std::wstring(pszText != nullptr ? pszText : L"", std::min(nChars, kKeptChars))});
    } catch (...) {
        // Without memory the mark is lost, and the '?' with it goes out as
        // before; nothing else is harmed.
    }
    g_nNALostTexts.store(g_lost.size(), std::memory_order_relaxed);
}

void NA_ForgetLostTextMarked(const CNAQFRecord* pclRecord, uint32_t nPhysical)
{
    std::lock_guard<std::mutex> guard(g_lock);
    EraseIf([&](const stLOST& e) { return e.pclRecord == pclRecord && e.nPhysical == nPhysical; });
}

void NA_ForgetRecordLostTextMarked(const CNAQFRecord* pclRecord)
{
    std::lock_guard<std::mutex> guard(g_lock);
    EraseIf([&](const stLOST& e) { return e.pclRecord == pclRecord; });
}

void NA_CopyLostTextMarked(const CNAQFRecord* pclSource, const CNAQFRecord* pclTarget)
{
    if (pclSource == pclTarget)
        return;
    std::lock_guard<std::mutex> guard(g_lock);
    // Drops the target's own marks first. Without the early return for the same record, this would
    // erase the source's marks before they could be copied.
    EraseIf([&](const stLOST& e) { return e.pclRecord == pclTarget; });
    // The size is taken before appending, so the copies just added are not visited again. Indexing
    // stays valid when push_back reallocates, where an iterator would not.
    const size_t n = g_lost.size();
    try {
        for (size_t i = 0; i < n; ++i) {
            if (g_lost[i].pclRecord != pclSource)
                continue;
            // The entry is copied out first because push_back may reallocate and move g_lost[i].
            stLOST copy = g_lost[i];
            copy.pclRecord = pclTarget;
            g_lost.push_back(std::move(copy));
        }
    } catch (...) {
    }
    g_nNALostTexts.store(g_lost.size(), std::memory_order_relaxed);
}

bool NA_bLostTextMarked(const CNAQFRecord* pclRecord, uint32_t nPhysical, const unsigned char* pbySlot,
                        uint32_t nWidth, std::wstring* psText)
{
    std::lock_guard<std::mutex> guard(g_lock);
    for (const stLOST& e : g_lost) {
        // A different hash means the slot was rewritten since it was marked, so the mark no longer
        // applies.
        if (e.pclRecord != pclRecord || e.nPhysical != nPhysical || e.nSlotHash != nHash(pbySlot, nWidth))
            continue;
        try {
            *psText = e.sText;
        } catch (...) {
            // If the text cannot be copied it is cleared, but the item still counts as marked.
            psText->clear();
        }
        return true;
    }
    return false;
}
