// The record's part in naming rows by the server's own values: the forms of
// its columns, whether a unique key names every row, and the guard that ties
// a kept value to the buffer it was read with.
#include <cstring>

#include "native/model/column.h"
#include "native/model/na_item_description.h"
#include "native/model/qf_record.h"
#include "native/model/record.h"
#include "native/model/server_values.h"

void CNARecord::SetServerForms(CNAServerForm* pForms, int nCount)
{
    m_pWritePlan.reset();
    delete[] m_pServerForms;
    m_pServerForms = pForms;
    m_nServerForms = pForms != nullptr && nCount > 0 ? nCount : 0;
}

const CNAServerForm* CNARecord::pclGetServerForm(int nPhysical) const
{
    return nPhysical >= 0 && nPhysical < m_nServerForms ? m_pServerForms + nPhysical : nullptr;
}

int CNARecord::bUniqueKeyNotNullable() const
{
    for (int i = 0; i < m_tabColumns.nGetNbElement(); ++i) {
        const CNAColumn* pclColumn = m_tabColumns[i];
        if (pclColumn != nullptr && !pclColumn->bIsComposedKey() && pclColumn->bUniqueNotNull())
            return 1;
    }
    for (int i = 0; i < m_tabComposedKeyUnique.nGetNbElement(); ++i) {
        const CNAColumn* pclKey = m_tabComposedKeyUnique[i];
        const CColumnArray* pclComponents = pclKey != nullptr ? pclKey->pclGetTabComponent() : nullptr;
        if (pclComponents == nullptr || pclComponents->nGetNbElement() == 0)
            continue;
        bool bNotNull = true;
        for (int n = 0; n < pclComponents->nGetNbElement() && bNotNull; ++n)
            bNotNull = (*pclComponents)[n] != nullptr && !(*pclComponents)[n]->bIsNullable();
        if (bNotNull)
            return 1;
    }
    return 0;
}

bool CNARecord::s_bServerGuard(const CNAColumn* pclColumn, const CNAQFRecord* pclBuffer, unsigned char abyGuard[9])
{
    if (pclColumn == nullptr || pclBuffer == nullptr || pclColumn->bIsMemo() || pclColumn->bIsComposedKey())
        return false;
    uint32_t nWidth = 0;
    int bDefined = 0;
    const unsigned char* pbySlot = pclBuffer->pbyGetSlot(pclColumn->piGetItemNoRef(), -1, &nWidth, &bDefined);
    // A hash of the slot: a host that changed the item changed its bytes.
    // Eight bytes a step (every row read keeps one per column, over the
    // slot's whole width); the last step takes the bytes left, zero-padded,
    // and the width is hashed first.
    uint64_t nHash = 0xCBF29CE484222325ull ^ nWidth;
    const auto Mix = [&nHash](uint64_t nWord) {
        nHash = (nHash ^ nWord) * 0x9E3779B97F4A7C15ull;
        nHash ^= nHash >> 29;
    };
    uint32_t i = 0;
    for (; pbySlot != nullptr && nWidth - i >= 8; i += 8) {
        uint64_t nWord;
        std::memcpy(&nWord, pbySlot + i, sizeof nWord);
        Mix(nWord);
    }
    if (pbySlot != nullptr && i < nWidth) {
        uint64_t nWord = 0;
        std::memcpy(&nWord, pbySlot + i, nWidth - i);
        Mix(nWord);
    }
    abyGuard[0] = static_cast<unsigned char>(bDefined ? 1 : 0);
    std::memcpy(abyGuard + 1, &nHash, sizeof nHash);
    return true;
}
