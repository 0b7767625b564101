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

struct stLOST
{
    const CNAQFRecord* pclRecord;
    uint32_t nPhysical;
    uint64_t nSlotHash;
    std::wstring sText;
};

std::mutex g_lock;
std::vector<stLOST> g_lost;
// The entries' count, read without the lock: 0 is the usual answer.
std::atomic<size_t> g_nLost{0};

// FNV-1a over the slot.
uint64_t nHash(const unsigned char* pby, uint32_t n)
{
    uint64_t nValue = 0xCBF29CE484222325ull;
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
    g_nLost.store(g_lost.size(), std::memory_order_relaxed);
}

}  // namespace

void NA_MarkLostText(const CNAQFRecord* pclRecord, uint32_t nPhysical, const unsigned char* pbySlot, uint32_t nWidth,
                     const wchar_t* pszText, size_t nChars)
{
    std::lock_guard<std::mutex> guard(g_lock);
    EraseIf([&](const stLOST& e) { return e.pclRecord == pclRecord && e.nPhysical == nPhysical; });
    try {
        g_lost.push_back({pclRecord, nPhysical, nHash(pbySlot, nWidth),
                          std::wstring(pszText != nullptr ? pszText : L"", std::min(nChars, kKeptChars))});
    } catch (...) {
        // Without memory the mark is lost, and the '?' with it goes out as
        // before; nothing else is harmed.
    }
    g_nLost.store(g_lost.size(), std::memory_order_relaxed);
}

void NA_ForgetLostText(const CNAQFRecord* pclRecord, uint32_t nPhysical)
{
    if (g_nLost.load(std::memory_order_relaxed) == 0)
        return;
    std::lock_guard<std::mutex> guard(g_lock);
    EraseIf([&](const stLOST& e) { return e.pclRecord == pclRecord && e.nPhysical == nPhysical; });
}

void NA_ForgetRecordLostText(const CNAQFRecord* pclRecord)
{
    if (g_nLost.load(std::memory_order_relaxed) == 0)
        return;
    std::lock_guard<std::mutex> guard(g_lock);
    EraseIf([&](const stLOST& e) { return e.pclRecord == pclRecord; });
}

void NA_CopyLostText(const CNAQFRecord* pclSource, const CNAQFRecord* pclTarget)
{
    if (g_nLost.load(std::memory_order_relaxed) == 0 || pclSource == pclTarget)
        return;
    std::lock_guard<std::mutex> guard(g_lock);
    EraseIf([&](const stLOST& e) { return e.pclRecord == pclTarget; });
    const size_t n = g_lost.size();
    try {
        for (size_t i = 0; i < n; ++i) {
            if (g_lost[i].pclRecord != pclSource)
                continue;
            stLOST copy = g_lost[i];
            copy.pclRecord = pclTarget;
            g_lost.push_back(std::move(copy));
        }
    } catch (...) {
    }
    g_nLost.store(g_lost.size(), std::memory_order_relaxed);
}

bool NA_bLostText(const CNAQFRecord* pclRecord, uint32_t nPhysical, const unsigned char* pbySlot, uint32_t nWidth,
                  std::wstring* psText)
{
    if (g_nLost.load(std::memory_order_relaxed) == 0)
        return false;
    std::lock_guard<std::mutex> guard(g_lock);
    for (const stLOST& e : g_lost) {
        if (e.pclRecord != pclRecord || e.nPhysical != nPhysical || e.nSlotHash != nHash(pbySlot, nWidth))
            continue;
        try {
            *psText = e.sText;
        } catch (...) {
            psText->clear();
        }
        return true;
    }
    return false;
}
