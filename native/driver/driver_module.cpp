// The module's start and end, the factory hook of the concrete driver, and
// the module-wide state of the driver.
//
// The end (TermLibrary) comes whatever the host still holds: a table it never
// released, a description, the SQL-functions object, the driver itself.
// Before the concrete driver unloads its client library, every result the
// library handed out is freed and every server session closed, on every live
// object of the module (live_objects.h). What the host holds then stays
// whole, without a session: the host may still release it until the module
// is unloaded, and nothing else of it. The unload gives back every
// reference the host never gave back, as its own releases would have done,
// since no code could free those objects afterwards.
#include "common/system/main_commun.h"
#include "native/access/statement_sql.h"
#include "native/access/table.h"
#include "native/driver/connection_description.h"
#include "native/driver/driver.h"
#include "native/driver/driver_entry_guard.h"
#include "native/driver/driver_sql.h"
#include "native/driver/thread_error_records.h"
#include "native/model/data_source_description.h"

void* CNADriver::s_hDllHandle = nullptr;
uint32_t CNADriver::s_nID_VXQF = 0;
uint32_t CNADriver::s_nID_VXSQL = 0;
pthread_mutex_t CNADriver::m_gstDriverCriticalSection;
CNADriver* CNADriver::s_pclDriver = nullptr;
CNADriver* CNADriver::s_pclNewestDriver = nullptr;
int32_t CNADriver::s_bGPFCatched = 0;

namespace {

// Constant-initialised: the concrete driver may register from a static
// constructor of its own, before or after this file's.
CNADriver::stFactory gstFactory = {nullptr, nullptr};
// The mutex exists between the module start and its end; ending twice must
// not destroy it twice.
bool gbCriticalSectionReady = false;
bool gbTermLibraryDone = false;

// Every external reference the host still holds on the object, released
// as the host would; the last release may destroy it.
template <class T>
void ReleaseExternalRefs(T* p)
{
    for (unsigned n = p->nGetExternalRef(); n > 0; --n)
        p->nExternalRelease();
}

// The host's references on the live objects of a class, until none is
// left: each release may destroy other objects of the class with it.
template <class T>
void ReleaseHostHeld()
{
    while (T* p = CNALiveObject<T>::g_pclFind([](T* pclLive) { return pclLive->nGetExternalRef() > 0; }))
        ReleaseExternalRefs(p);
}

// At the unload of the module (the process's end, for a program that links
// it), once the module has ended.
struct CReleaseAtUnload
{
    ~CReleaseAtUnload() { CNADriver::g_ReleaseHostHeld(); }
};

}  // namespace

void CNADriver::g_NAInitModule(void* hModule)
{
    s_hDllHandle = hModule;
    CMainCommun::bInitLibraryCommon(hModule);
    s_nID_VXQF = 0;
    s_nID_VXSQL = 0;
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&m_gstDriverCriticalSection, &attr);
    pthread_mutexattr_destroy(&attr);
    gbCriticalSectionReady = true;
    CNAThreadErrorRecords::g_Start();
}

int CNADriver::g_NATermModule()
{
    if (gbCriticalSectionReady) {
        gbCriticalSectionReady = false;
        pthread_mutex_destroy(&m_gstDriverCriticalSection);
        CNAThreadErrorRecords::g_End();
    }
    return CMainCommun::bTermLibraryCommon();
}

CNADriver::stFactory CNADriver::g_SetFactory(const stFactory& stNew)
{
    const stFactory stFormer = gstFactory;
    gstFactory = stNew;
    return stFormer;
}

bool CNADriver::g_bModuleStarted()
{
    return gbCriticalSectionReady;
}

CNADriver* CNADriver::g_pclQueryInterface()
{
    // Without the mutex there is no driver to hand out: the host asked before
    // bInitLibrary or after TermLibrary.
    if (!gbCriticalSectionReady)
        return nullptr;
    CNAEntryGuard guard(CNAEntryGuard::NoReset);
    if (gstFactory.pfnNewDriver == nullptr)
        return nullptr;
    CNADriver* pclDriver = gstFactory.pfnNewDriver();
    if (pclDriver == nullptr)
        return nullptr;
    s_pclDriver = pclDriver;
    // The tables' lookups now go through this driver's contexts: a data
    // access cached from another driver's would be worked on while the host
    // reads the error of this driver's context.
    CNATable::g_ForgetLastDataAccess();
    pclDriver->ExternalAddRef();
    pclDriver->AllocError();
    return pclDriver;
}

void CNADriver::g_TermLibrary()
{
    if (gbTermLibraryDone)
        return;
    gbTermLibraryDone = true;
    g_EndSessions();
    if (gstFactory.pfnTermModule != nullptr)
        gstFactory.pfnTermModule();
    else
        g_NATermModule();
    // Made now, it is destroyed at the unload before every static of the
    // module made earlier, which the releases may still need.
    static CReleaseAtUnload s_clReleaseAtUnload;
}

void CNADriver::g_EndSessions()
{
    if (!gbCriticalSectionReady)
        return;
    CNAEntryGuard guard(CNAEntryGuard::NoReset);
    // The results first: an unbuffered one is read to its end on its
    // session.
    CNALiveObject<CNAStatementSQL>::g_ForEach([](CNAStatementSQL* pclStatement) { pclStatement->_bCloseParse(); });
    CNALiveObject<CNAConnectionDescription>::g_ForEach(
        [](CNAConnectionDescription* pclConnection) { pclConnection->bClose(nullptr); });
}

void CNADriver::g_ReleaseHostHeld()
{
    // Holders before what they hold: the drivers hold everything, the
    // SQL-functions objects their statements, the tables their
    // descriptions, the descriptions their items.
    for (;;) {
        CNADriver* pclDriver = s_pclNewestDriver;
        while (pclDriver != nullptr && pclDriver->nGetExternalRef() == 0)
            pclDriver = pclDriver->m_pclOlderDriver;
        if (pclDriver == nullptr)
            break;
        ReleaseExternalRefs(pclDriver);
    }
    ReleaseHostHeld<CNADriverSQL>();
    ReleaseHostHeld<CNATable>();
    ReleaseHostHeld<CNADataSourceDescription>();
    ReleaseHostHeld<CNAItemDescription>();
}
