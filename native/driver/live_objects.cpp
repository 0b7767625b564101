/*
 * Keeps one mutex-guarded doubly linked list of live objects per class, with links stored
 * bit-inverted: Link pushes at the newest end, Unlink splices out and moves the head, and nCount
 * walks the list. The macro defines each class's list.
 */
#include "native/driver/live_objects.h"

void CNALiveList::Link(CNALiveLink* pclLink)
{
    pthread_mutex_lock(&m_mutex);
    pclLink->m_nOlder = m_nNewest;
    pclLink->m_nNewer = _nOf(nullptr);
    // On an empty list m_nNewest is all ones, whose inversion is 0, so there is no neighbour to
    // update.
    CNALiveLink* pclNewest = _pclOf(m_nNewest);
    if (pclNewest != nullptr)
        pclNewest->m_nNewer = _nOf(pclLink);
    m_nNewest = _nOf(pclLink);
    pthread_mutex_unlock(&m_mutex);
}

void CNALiveList::Unlink(CNALiveLink* pclLink)
{
    pthread_mutex_lock(&m_mutex);
    CNALiveLink* pclOlder = _pclOf(pclLink->m_nOlder);
    CNALiveLink* pclNewer = _pclOf(pclLink->m_nNewer);
    if (pclOlder != nullptr)
        pclOlder->m_nNewer = pclLink->m_nNewer;
    if (pclNewer != nullptr)
        pclNewer->m_nOlder = pclLink->m_nOlder;
    else
        m_nNewest = pclLink->m_nOlder;
    pthread_mutex_unlock(&m_mutex);
}

unsigned CNALiveList::nCount()
{
    unsigned n = 0;
    ForEach([&](CNALiveLink*) { ++n; });
    return n;
}

// One list per class, constant-initialised, never destroyed.
#define NA_LIVE_LIST(T)                        \
    template <>                                \
    CNALiveList& NA_LiveListOf<T>()            \
    {                                          \
        static CNALiveList s_clList;           \
        return s_clList;                       \
    }

NA_LIVE_LIST(CNAConnectionDescription)
NA_LIVE_LIST(CNAStatementSQL)
NA_LIVE_LIST(CNADriverSQL)
NA_LIVE_LIST(CNATable)
NA_LIVE_LIST(CNADataSourceDescription)
NA_LIVE_LIST(CNAItemDescription)
