// The data accesses a transaction level's writes name (write_span.h), and
// the end of the level told to them.
#include "native/access/write_span.h"

#include <algorithm>
#include <new>

#include "native/access/data_access.h"

CNAWriteSpan::~CNAWriteSpan()
{
    Keep();
}

bool CNAWriteSpan::bAdd(CNADataAccess* pclDataAccess)
{
    CNAWriteSpan* pclFormer = pclDataAccess->pclGetWriteSpanNoRef();
    if (pclFormer == this)
        return true;
    if (pclFormer != nullptr)
        pclFormer->Remove(pclDataAccess);
    try {
        m_dataAccesses.push_back(pclDataAccess);
    } catch (const std::bad_alloc&) {
        // Unlisted, it would never learn of a roll-back.
        pclDataAccess->OnWritesUndone();
        return false;
    }
    pclDataAccess->_SetWriteSpan(this);
    return true;
}

void CNAWriteSpan::Remove(CNADataAccess* pclDataAccess)
{
    const auto at = std::find(m_dataAccesses.begin(), m_dataAccesses.end(), pclDataAccess);
    if (at != m_dataAccesses.end())
        m_dataAccesses.erase(at);
    if (pclDataAccess->pclGetWriteSpanNoRef() == this)
        pclDataAccess->_SetWriteSpan(nullptr);
}

void CNAWriteSpan::Keep()
{
    std::vector<CNADataAccess*> listed;
    listed.swap(m_dataAccesses);
    for (CNADataAccess* pclDataAccess : listed)
        pclDataAccess->_SetWriteSpan(nullptr);
}

void CNAWriteSpan::Undo()
{
    // Taken first: a data access told leaves the list.
    std::vector<CNADataAccess*> listed;
    listed.swap(m_dataAccesses);
    for (CNADataAccess* pclDataAccess : listed) {
        pclDataAccess->_SetWriteSpan(nullptr);
        pclDataAccess->OnWritesUndone();
    }
}

void CNAWriteSpan::JoinTo(CNAWriteSpan* pclOuter)
{
    if (pclOuter == nullptr || pclOuter == this) {
        Undo();
        return;
    }
    std::vector<CNADataAccess*> listed;
    listed.swap(m_dataAccesses);
    for (CNADataAccess* pclDataAccess : listed) {
        pclDataAccess->_SetWriteSpan(nullptr);
        (void)pclOuter->bAdd(pclDataAccess);
    }
}
