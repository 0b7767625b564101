#include "native/driver/driver_entry_guard.h"

#include "native/driver/driver.h"
#include "native/driver/error_object.h"

// The mutex exists from the module's start to its end: what the host still
// releases after the end (its objects live until the module is unloaded)
// runs without it, as nothing else of the module runs any more.
CNAEntryGuard::CNAEntryGuard(CNAError* pclResetError) : CNAEntryGuard(IfModuleStarted)
{
    // A delegating constructor: should the reset throw, the destructor
    // unlocks.
    if (pclResetError != nullptr)
        pclResetError->Reset();
}

CNAEntryGuard::CNAEntryGuard(eNoReset) : CNAEntryGuard(IfModuleStarted) {}

CNAEntryGuard::CNAEntryGuard(eIfStarted) : m_bLocked(CNADriver::g_bModuleStarted())
{
    if (m_bLocked)
        pthread_mutex_lock(&CNADriver::m_gstDriverCriticalSection);
}

CNAEntryGuard::~CNAEntryGuard()
{
    if (m_bLocked)
        pthread_mutex_unlock(&CNADriver::m_gstDriverCriticalSection);
}
