#include "tests/host/db/standin_driver_caller.h"

#include <dlfcn.h>

#include "common/system/execution_startup_record.h"

namespace {

// Resolves the name in the module and casts the result to the function type the caller asks for; a
// null module gives a null pointer without calling dlsym.
template <class Fn>
Fn Symbol(void* hModule, const char* name)
{
    return reinterpret_cast<Fn>(hModule != nullptr ? dlsym(hModule, name) : nullptr);
}

// The driver's slots the host calls to hand over its services and to let go.
constexpr long kSlotExternalRelease = 6;
constexpr long kSlotSetVMAndLibShop = 30;
constexpr long kSlotSetQF = 36;

}  // namespace

StandinDriverEntryPoints StandinDriverEntryPoints::FromModule(void* hModule)
{
    StandinDriverEntryPoints entries;
    entries.pfnExecution = Symbol<decltype(entries.pfnExecution)>(hModule, "Execution");
    entries.pfnInitLibrary = Symbol<decltype(entries.pfnInitLibrary)>(hModule, "bInitLibrary");
    entries.pfnDLLCompatible = Symbol<decltype(entries.pfnDLLCompatible)>(hModule, "bDLLCompatible");
    entries.pfnQueryInterface = Symbol<decltype(entries.pfnQueryInterface)>(hModule, "piQueryInterface");
    entries.pfnTermLibrary = Symbol<decltype(entries.pfnTermLibrary)>(hModule, "TermLibrary");
    return entries;
}

bool StandinDriverEntryPoints::bComplete() const
{
    return pfnInitLibrary != nullptr && pfnDLLCompatible != nullptr && pfnQueryInterface != nullptr &&
           pfnTermLibrary != nullptr;
}

// The entry points and both binding functions are checked before any is called, so a module that
// lacks one is refused with nothing run.
std::unique_ptr<StandinDriverCaller> StandinDriverCaller::s_Start(void* hModule, void* hHostModule, std::string* psWhy)
{
    const StandinDriverEntryPoints entries = StandinDriverEntryPoints::FromModule(hModule);
    using InitVMFn = int (*)(void*, int, int);
    auto pfnInitConv = Symbol<InitVMFn>(hModule, "bInitZLConvFromVM");
    auto pfnInitCalc = Symbol<InitVMFn>(hModule, "bInitZLCalcFromVM");
    if (!entries.bComplete() || pfnInitConv == nullptr || pfnInitCalc == nullptr) {
        *psWhy = "the driver lacks entry points";
        return nullptr;
    }
    auto caller = std::make_unique<StandinDriverCaller>(entries);
    // Only an answer of 1 counts as success. On any failure the caller made here is destroyed; no
    // driver has been opened yet, so its destructor's release returns 0 at once.
    if (caller->nStartModule(hHostModule) != 1) {
        *psWhy = "the module start-up";
        return nullptr;
    }
    // Both bindings get the host module with 2 and 2 and must answer 1; the calculation binding is
    // not tried when the conversion binding fails, because || stops at the first failure.
    if (pfnInitConv(hHostModule, 2, 2) != 1 || pfnInitCalc(hHostModule, 2, 2) != 1) {
        *psWhy = "the binding to the host's machine";
        return nullptr;
    }
    if (caller->bInitLibrary(hModule) != 1) {
        *psWhy = "bInitLibrary";
        return nullptr;
    }
    return caller;
}

StandinDriverCaller::~StandinDriverCaller()
{
    nReleaseDriver();
}

int StandinDriverCaller::nStartModule(void* hHostModule)
{
    if (m_entries.pfnExecution == nullptr)
        return 0;
    // The record starts with its own size and carries the host module's handle.
    stExecutionStartup record{sizeof record, hHostModule, 1, 0, nullptr};
    return m_entries.pfnExecution(3985, &record);
}

int StandinDriverCaller::nEndModule()
{
    return m_entries.pfnExecution != nullptr ? m_entries.pfnExecution(4875, nullptr) : 0;
}

int StandinDriverCaller::bInitLibrary(void* hModule)
{
    return m_entries.pfnInitLibrary(hModule);
}

StandinDriverCaller::Handshake StandinDriverCaller::stHandshake(unsigned nHostVersion)
{
    // Both written versions start at 0, so a driver that writes nothing back leaves 0 in the
    // result.
    Handshake result{0, 0, 0, 0};
    result.bEngine = m_entries.pfnDLLCompatible(kEngineModule, nHostVersion, &result.nEngineVersion);
    result.bSQL = m_entries.pfnDLLCompatible(kSQLModule, nHostVersion, &result.nSQLVersion);
    return result;
}

INADriver* StandinDriverCaller::piOpenDriver()
{
    m_piDriver = m_entries.pfnQueryInterface(0);
    // The flag is reset on every open, so it reads 0 when no driver comes; because of &&, slot 36
    // is called only when slot 30 answers nonzero.
    m_bServicesAccepted = 0;
    if (m_piDriver != nullptr)
        m_bServicesAccepted = Call<int>(kSlotSetVMAndLibShop, piLibShop(), piVMData()) &&
                              Call<int>(kSlotSetQF, piQF());
    return m_piDriver;
}

unsigned StandinDriverCaller::nReleaseDriver()
{
    if (m_piDriver == nullptr)
        return 0;
    const unsigned n = Call<unsigned>(kSlotExternalRelease);
    // Any answer other than 0 keeps m_piDriver, so a later call, or the destructor, releases the
    // driver again.
    if (n == 0)
        m_piDriver = nullptr;
    return n;
}

void StandinDriverCaller::TermLibrary()
{
    m_entries.pfnTermLibrary();
}
