#pragma once

// Blocks of memory the in-memory indexes keep their records in (sort_key.h):
// records are appended and stay where they are until the blocks go, so that
// an index may key its entries by their addresses. A record larger than a
// block gets a block of its own.
#include <cstddef>
#include <memory>
#include <new>
#include <vector>

class CNARecordBlocks
{
public:
    // Room for a record; null without memory.
    unsigned char* pbyKeep(size_t nSize)
    {
        if (nSize > m_nFree) {
            const size_t nBlock = nSize > kBlockBytes ? nSize : kBlockBytes;
            std::unique_ptr<unsigned char[]> block(new (std::nothrow) unsigned char[nBlock]);
            if (block == nullptr)
                return nullptr;
            m_pbyFree = block.get();
            m_nFree = nBlock;
            m_blocks.push_back(std::move(block));
        }
        unsigned char* pby = m_pbyFree;
        m_pbyFree += nSize;
        m_nFree -= nSize;
        return pby;
    }

private:
    static constexpr size_t kBlockBytes = size_t{1} << 20;

    std::vector<std::unique_ptr<unsigned char[]>> m_blocks;
    unsigned char* m_pbyFree = nullptr;
    size_t m_nFree = 0;
};
