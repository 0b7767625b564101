#pragma once

#include <pthread.h>

#include <cstdint>

#include "native/driver/na_forward.h"

// The objects of one class that the module made and that still live, so that
// the module's end reaches what nothing of the driver holds any more but the
// host still does (a table it never released, a description, the
// SQL-functions object): TermLibrary closes every server session and frees
// every result of the client library before the library goes, and the
// module's unload gives back what the host never gave back
// (driver_module.cpp).
//
// A class joins by deriving from CNALiveObject<T>, whose constructor links the
// object into the list of its class and whose destructor unlinks it. The base
// has no virtual slot and comes after the host's interface, so the object's
// slots, and every field the host reads, stay where they were.
//
// The links are kept inverted: to the leak checker of the tests a list is no
// holder, and an object that nothing else holds is still reported as leaked.
//
// Each list has a small mutex of its own, held for the list work only (the
// host releases its objects from any thread, and after the module's end
// without the driver-wide lock). A walk holds it: what a walk calls must
// neither make nor destroy an object of that class.
class CNALiveLink;

class CNALiveList
{
public:
    CNALiveList() = default;
    CNALiveList(const CNALiveList&) = delete;
    CNALiveList& operator=(const CNALiveList&) = delete;

    void Link(CNALiveLink* pclLink);
    void Unlink(CNALiveLink* pclLink);
    // f on every object, newest first, under the list's mutex.
    template <class F>
    void ForEach(F f);
    // The newest object for which f answers true, or null; f runs under the
    // list's mutex, the caller works on the object after it.
    template <class F>
    CNALiveLink* pclFind(F f);
    unsigned nCount();

private:
    static CNALiveLink* _pclOf(uintptr_t nLink) { return reinterpret_cast<CNALiveLink*>(~nLink); }
    static uintptr_t _nOf(CNALiveLink* pclLink) { return ~reinterpret_cast<uintptr_t>(pclLink); }

    // A plain mutex and an inverted pointer: constant-initialised and with
    // nothing to destroy, so that no end of the process or the module runs
    // before a last unlink.
    pthread_mutex_t m_mutex = PTHREAD_MUTEX_INITIALIZER;
    uintptr_t m_nNewest = ~uintptr_t{0};

    friend class CNALiveLink;
};

class CNALiveLink
{
protected:
    explicit CNALiveLink(CNALiveList* pclList) : m_pclList(pclList) { pclList->Link(this); }
    ~CNALiveLink() { m_pclList->Unlink(this); }
    CNALiveLink(const CNALiveLink&) = delete;
    CNALiveLink& operator=(const CNALiveLink&) = delete;

private:
    friend class CNALiveList;
    CNALiveList* m_pclList;
    uintptr_t m_nOlder = ~uintptr_t{0};
    uintptr_t m_nNewer = ~uintptr_t{0};
};

// The list of the live objects of class T; one per class, defined in
// live_objects.cpp for the classes below.
template <class T>
CNALiveList& NA_LiveListOf();
template <>
CNALiveList& NA_LiveListOf<CNAConnectionDescription>();
template <>
CNALiveList& NA_LiveListOf<CNAStatementSQL>();
template <>
CNALiveList& NA_LiveListOf<CNADriverSQL>();
template <>
CNALiveList& NA_LiveListOf<CNATable>();
template <>
CNALiveList& NA_LiveListOf<CNADataSourceDescription>();
template <>
CNALiveList& NA_LiveListOf<CNAItemDescription>();

template <class T>
class CNALiveObject : public CNALiveLink
{
public:
    // f(T*) on every live object of the class, newest first (see the walk
    // above).
    template <class F>
    static void g_ForEach(F f)
    {
        NA_LiveListOf<T>().ForEach([&](CNALiveLink* pclLink) { f(_pclOwner(pclLink)); });
    }
    // The newest live object for which f(T*) answers true, or null.
    template <class F>
    static T* g_pclFind(F f)
    {
        CNALiveLink* pclLink =
            NA_LiveListOf<T>().pclFind([&](CNALiveLink* pclCandidate) { return f(_pclOwner(pclCandidate)); });
        return pclLink != nullptr ? _pclOwner(pclLink) : nullptr;
    }
    static unsigned g_nLive() { return NA_LiveListOf<T>().nCount(); }

protected:
    CNALiveObject() : CNALiveLink(&NA_LiveListOf<T>()) {}
    ~CNALiveObject() = default;

private:
    static T* _pclOwner(CNALiveLink* pclLink) { return static_cast<T*>(static_cast<CNALiveObject*>(pclLink)); }
};

template <class F>
void CNALiveList::ForEach(F f)
{
    pthread_mutex_lock(&m_mutex);
    for (CNALiveLink* pclLink = _pclOf(m_nNewest); pclLink != nullptr; pclLink = _pclOf(pclLink->m_nOlder))
        f(pclLink);
    pthread_mutex_unlock(&m_mutex);
}

template <class F>
CNALiveLink* CNALiveList::pclFind(F f)
{
    pthread_mutex_lock(&m_mutex);
    CNALiveLink* pclLink = _pclOf(m_nNewest);
    while (pclLink != nullptr && !f(pclLink))
        pclLink = _pclOf(pclLink->m_nOlder);
    pthread_mutex_unlock(&m_mutex);
    return pclLink;
}
