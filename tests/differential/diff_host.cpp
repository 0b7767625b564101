// The differential test's host: the driver's start-up in the host's order,
// a session's connection, context and data source, and the host's calls on
// it, each by slot (the numbers of tests/host/road/road_slots.h and the few
// the road does not call).
#include "tests/differential/diff_host.h"

#include <dlfcn.h>

#include <clocale>

#include "common/system/information.h"
#include "common/text/any.h"
#include "common/text/ct_string.h"
#include "common/text/utf8_convert.h"
#include "common/text/vm_binding.h"
#include "common/text/vm_calc_binding.h"
#include "tests/host/db/standin_query_execution.h"
#include "tests/host/db/standin_slot_call.h"
#include "tests/host/db/standin_sql_parse.h"
#include "tests/host/kit/standin_info_locale.h"
#include "tests/host/kit/standin_str_mem_alloc.h"
#include "tests/host/road/road_slots.h"

namespace diff {
namespace {

using vxstandin::CallSlot;
using InitVMFn = int (*)(void*, int, int);

// Passed as both version arguments to all four VM-binding calls in bStart, this program's pair and
// the driver's pair.
constexpr int kVMVersion = 2;
// Access mode given to the table-open slot in bOpenTableHere for every table this host opens.
constexpr eNA_ACCESS kAccess = static_cast<eNA_ACCESS>(0);
// Lock kind passed to the read, search, add, modify, write, delete and record-read calls. Read,
// Search and ReadRecord also pass a copy in eLock as an out argument, which is never looked at
// afterwards.
constexpr eNA_LOCKTYPE kLock = static_cast<eNA_LOCKTYPE>(1);
// Option word passed to the table's count slot in Count.
constexpr unsigned kCountOption = 0x10;
// Query option for the as-written way, used in RunText and in bRunQuery. bRunQuery passes
// kToModify for Modify8 and zero for every other way except Execution.
constexpr unsigned kAsWritten = 4;
constexpr unsigned kToModify = 8;
// The slots the road does not call.
constexpr long kDriverExecuteQuery = 16;    // bHExecuteRequeteSQL
constexpr long kDriverExecuteQueryEx = 33;  // bHExecuteRequeteSQLEx
constexpr long kDriverFreeDataSource = 34;  // bFreeDataSource
// The same number as kDriverExecuteQuery. Slot numbers apply to the object they are called on:
// this one is called on data-source descriptions, and slot 16 above is called on the driver.
constexpr long kDescriptionItemByName = 16; // piNAGetItem(const wchar_t*)
constexpr long kTableReadRecord = 25;       // bHLit(ctx, record, lock, lock*)
constexpr long kTableRecordNumber = 35;     // llGetRecNum(ctx)
constexpr long kTableSetMemo = 49;          // bSetBLOB(ctx, memo, value)
constexpr long kDescriptionMemoCount = 14;  // nGetNumMemos()
// nMemoIndex and bSet release each memo description fetched through this slot as soon as its name
// has been compared.
constexpr long kDescriptionMemo = 19;       // piNAGetMemo(unsigned), one reference
constexpr long kItemIsMemo = 15;            // bMemo()
constexpr long kTableGetMemo = 48;          // bGetBLOB(ctx, memo, value)
// Every RunText statement runs under this one name in the text context. Close frees the data
// source by this name once, however many texts ran.
const wchar_t* const kTextName = L"S";

// Casts a copy, so the caller's value keeps its flags and type. A null value reads "(null)" and a
// cast result above 99 reads "(no text)".
std::wstring TextOf(const CAny& value)
{
    if (value.bIsNull())
        return L"(null)";
    CAny copy(value);
    copy.ClearFlags();
    if (copy.__nCastTo(ZLTYPE_PSTRW, nullptr, 1) > 99)
        return L"(no text)";
    const wchar_t* psz = nullptr;
    (void)copy.Objet().nGetPCWSTR(&psz);
    // A null pointer from the value becomes an empty string rather than a null wide string.
    return psz != nullptr ? psz : L"";
}

// A value as the host reads it: binary values in hexadecimal.
std::string ValueText(const CAny& value)
{
    if (value.bIsNull())
        return "NULL";
    const unsigned short nCode = value.nGetTypeCode();
    // Binary and buffer values come out as two upper-case hex digits per byte, high nibble first:
    // the bytes 0x0A and 0xFF give "0AFF". Every other type goes through TextOf and then to UTF-8.
    if (nCode == ZLTYPE_BIN || nCode == ZLTYPE_BUFFER) {
        CAny copy(value);
        unsigned long nSize = 0;
        void* pv = nullptr;
        if (copy.Objet().nGetDataSize(&nSize) > 99 || copy.Objet().nGetDataAdr(&pv) > 99)
            return "(no bytes)";
        // The size is checked before the address, so a zero-size value reads as empty even when it
        // has no data address.
        if (nSize == 0)
            return "";
        if (pv == nullptr)
            return "(no bytes)";
        static constexpr char kDigits[] = "0123456789ABCDEF";
        std::string s;
        for (unsigned long i = 0; i < nSize; ++i) {
            const unsigned char c = static_cast<const unsigned char*>(pv)[i];
            s += kDigits[c >> 4];
            s += kDigits[c & 15];
        }
        return s;
    }
    return Utf8(TextOf(value));
}

}  // namespace

// Converts through CTString using code page 65001 (UTF-8), passing the byte count. A null result
// from the string gives an empty wide string.
std::wstring Wide(const std::string& sUtf8)
{
    CTString cs;
    cs.SetANSIEx(sUtf8.c_str(), static_cast<int>(sUtf8.size()), 65001);
    const wchar_t* psz = cs.pszGet();
    return psz != nullptr ? psz : L"";
}

// Each wchar_t is encoded on its own as one code point by UTF32ToUTF8, and only the byte count it
// returns is appended from the five-byte buffer.
std::string Utf8(const std::wstring& s)
{
    std::string out;
    char sz[5];
    for (wchar_t wc : s)
        out.append(sz, static_cast<size_t>(UTF32ToUTF8(static_cast<unsigned>(wc), sz)));
    return out;
}

// The steps must run in this order. First the host module loads and its allocator and locale go
// into this program's library. Then this program's values bind to the host's machine. Then the
// driver loads, starts its module, binds its own values, starts its library, checks versions and
// hands out its driver object. A failing step names itself in psWhy and returns false, leaving the
// finished steps for End to undo.
bool Host::bStart(const ServerSettings& settings, std::string* psWhy)
{
    // Kept for bOpen, which reads the user, password, database, port and socket from here.
    m_settings = settings;
    std::setlocale(LC_CTYPE, "C.UTF-8");
    m_host = std::make_unique<StandinHostModule>(settings.sHostPath.c_str());
    if (!m_host->IsLoaded()) {
        *psWhy = "load the stand-in host module: " + m_host->Error();
        return false;
    }
    m_host->Reset();
    // This program's copy of the common library makes values the driver's
    // copy reads and frees: both take the host module's allocator.
    CInformationModule::ms_piStrMemAlloc = m_host->Allocator();
    CInformationDLL::ms_piInfoLocale = m_host->Locale();
    // Each binding must return exactly 1; any other value stops start-up.
    if (bInitZLConvFromVM(m_host->Handle(), kVMVersion, kVMVersion) != 1 ||
        bInitZLCalcFromVM(m_host->Handle(), kVMVersion, kVMVersion) != 1) {
        *psWhy = "bind this program's values to the stand-in machine";
        return false;
    }
    m_hDriver = dlopen(settings.sDriverPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (m_hDriver == nullptr) {
        const char* pszWhy = dlerror();
        *psWhy = std::string("dlopen the driver: ") + (pszWhy != nullptr ? pszWhy : "?");
        return false;
    }
    // The two VM-binding functions are looked up by name on their own because they are called
    // through plain pointers here, not through the caller.
    const StandinDriverEntryPoints entries = StandinDriverEntryPoints::FromModule(m_hDriver);
    auto pfnInitConv = reinterpret_cast<InitVMFn>(dlsym(m_hDriver, "bInitZLConvFromVM"));
    auto pfnInitCalc = reinterpret_cast<InitVMFn>(dlsym(m_hDriver, "bInitZLCalcFromVM"));
    if (!entries.bComplete() || pfnInitConv == nullptr || pfnInitCalc == nullptr) {
        *psWhy = "the driver lacks entry points";
        return false;
    }
    m_caller = std::make_unique<StandinDriverCaller>(entries);
    // m_bStarted is set only after the module start-up succeeds. End therefore ends the library
    // and module only for a started module, even when the library start-up below fails.
    if (m_caller->nStartModule(m_host->Handle()) != 1) {
        *psWhy = "the driver's module start-up";
        return false;
    }
    m_bStarted = true;
    if (pfnInitConv(m_host->Handle(), kVMVersion, kVMVersion) != 1 ||
        pfnInitCalc(m_host->Handle(), kVMVersion, kVMVersion) != 1 || m_caller->bInitLibrary(m_hDriver) != 1) {
        *psWhy = "the driver's library start-up";
        return false;
    }
    const StandinDriverCaller::Handshake handshake = m_caller->stHandshake();
    // Both the engine flag and the SQL flag must be exactly 1.
    if (handshake.bEngine != 1 || handshake.bSQL != 1) {
        *psWhy = "the version handshake";
        return false;
    }
    m_piDriver = m_caller->piOpenDriver();
    // m_piDriver can be set while start-up still fails because services were not accepted; End
    // releases it in that case too.
    if (m_piDriver == nullptr || m_caller->bServicesAccepted() != 1) {
        *psWhy = "no driver object";
        return false;
    }
    return true;
}

// Closes the session first, because connection and contexts are closed through the driver object.
// Then it releases that object, ends the library and module if started, drops the caller and
// unloads the driver. Each step is guarded by its own flag or pointer and clears it, so a partial
// bStart is undone only as far as it went.
void Host::End()
{
    Close();
    if (m_piDriver != nullptr) {
        (void)m_caller->nReleaseDriver();
        m_piDriver = nullptr;
    }
    if (m_bStarted) {
        m_caller->TermLibrary();
        (void)m_caller->nEndModule();
        m_bStarted = false;
    }
    // The caller is built on the driver's entry points, so it goes before the driver is unloaded.
    m_caller.reset();
    if (m_hDriver != nullptr) {
        dlclose(m_hDriver);
        m_hDriver = nullptr;
    }
}

// Builds a fresh connection description and context from the stored settings and this connection's
// options, then asks the driver to open the connection.
bool Host::bOpen(const Connection& connection, std::string* psWhy)
{
    m_host->Reset();
    m_connection = std::make_unique<StandinConnectionDescription>();
    // Held in members so the c_str pointers handed to the description below stay valid after this
    // call returns.
    m_sUser = Wide(m_settings.sUser);
    m_sPassword = Wide(m_settings.sPassword);
    m_sDatabase = Wide(m_settings.sDatabase);
    // TCP uses the loopback address with a port; otherwise the connection uses localhost with a
    // socket path. Port 3306, cache 64 and no Unicode give "Server Port=3306;VX Cache Size=64;VX
    // Unicode Support=0".
    if (connection.tcp) {
        m_connection->SetDataBase(L"127.0.0.1");
        m_sExtended = L"Server Port=" + std::to_wstring(m_settings.nPort);
    } else {
        m_connection->SetDataBase(L"localhost");
        m_sExtended = L"Unix Socket=" + Wide(m_settings.sSocket);
    }
    if (connection.cacheSize > 0)
        m_sExtended += L";VX Cache Size=" + std::to_wstring(connection.cacheSize);
    if (!connection.unicode)
        m_sExtended += L";VX Unicode Support=0";
    m_connection->SetUserName(m_sUser.c_str());
    m_connection->SetPassword(m_sPassword.c_str());
    m_connection->SetDefaultDataBase(m_sDatabase.c_str());
    m_connection->SetExtendedInfo(m_sExtended.c_str());
    m_connection->SetConnectionName(L"differential");
    ++m_nContexts;
    // Each context takes the next number from m_nContexts plus that number plus 1000. The third
    // context of the host's life gets 3 and 1003, whichever access or text it serves.
    m_context = std::make_unique<StandinContext>(m_nContexts, 1000 + m_nContexts);
    if (CallSlot<int>(m_piDriver, road::kDriverOpenConnection,
                      static_cast<INAConnectionDescription*>(m_connection.get())) != 1) {
        // The driver's error text goes to psWhy, prefixed with the name of the failing slot.
        unsigned nId = 0;
        (void)bError(&nId, psWhy);
        *psWhy = "bOpenConnection: " + *psWhy;
        return false;
    }
    // Close closes the connection in the driver only when this is set.
    m_bConnectionOpen = true;
    return true;
}

// Returns the session's description of a table, asking the driver once per name and caching only
// successes. A missing table is asked for again each time. Close releases every cached
// description.
INADataSourceDescription* Host::piDescribe(const std::wstring& sTable)
{
    for (const auto& [sName, piSource] : m_descriptions)
        if (sName == sTable)
            return piSource;
    INADataSourceDescription* piSource = CallSlot<INADataSourceDescription*>(
        m_piDriver, road::kDriverGetTableDesc, sTable.c_str(), static_cast<INAConnectionDescription*>(m_connection.get()));
    if (piSource != nullptr)
        m_descriptions.emplace_back(sTable, piSource);
    return piSource;
}

bool Host::bOpenTable(const std::string& sTable, std::string* psWhy)
{
    // Opens in whichever access is current; bOpenSecondTable reaches the same code after swapping
    // to the second access.
    return bOpenTableHere(sTable, psWhy);
}

// Describes the table, gets a table object from the driver, opens it in the current context with
// no extra text, then takes the open table's own description into m_piSource.
bool Host::bOpenTableHere(const std::string& sTable, std::string* psWhy)
{
    INADataSourceDescription* piSource = piDescribe(Wide(sTable));
    unsigned nId = 0;
    if (piSource == nullptr) {
        (void)bError(&nId, psWhy);
        *psWhy = "piGetTableDesc: " + *psWhy;
        return false;
    }
    m_piTable = CallSlot<INATable*>(m_piDriver, road::kDriverGetTable,
                                    static_cast<INAConnectionDescription*>(m_connection.get()), piSource);
    if (m_piTable == nullptr) {
        (void)bError(&nId, psWhy);
        *psWhy = "piGetTable: " + *psWhy;
        return false;
    }
    // m_piTable is already held when the open is tried, so CloseAccess releases it even if the
    // open fails. Only a successful open sets m_bTableOpen, so only such a table is closed.
    if (CallSlot<int>(m_piTable, road::kTableOpen, static_cast<INAContext*>(m_context.get()), kAccess,
                      static_cast<const wchar_t*>(nullptr)) != 1) {
        (void)bError(&nId, psWhy);
        *psWhy = "bHOuvre: " + *psWhy;
        return false;
    }
    m_bTableOpen = true;
    m_piSource = CallSlot<INADataSourceDescription*>(m_piTable, road::kTableDescription);
    // On success the comma expression is skipped. On failure it sets psWhy and yields false, and
    // the table stays open.
    return m_piSource != nullptr || (*psWhy = "the table has no description", false);
}

// Exchanges every piece of per-access state with the second access's, so the other methods act on
// whichever access is current. The connection, the table descriptions, the catalog items and the
// text context stay shared.
void Host::SwapAccess()
{
    std::swap(m_context, m_other.context);
    std::swap(m_piTable, m_other.piTable);
    std::swap(m_bTableOpen, m_other.bTableOpen);
    std::swap(m_bQuery, m_other.bQuery);
    std::swap(m_piSource, m_other.piSource);
    std::swap(m_items, m_other.items);
    std::swap(m_memoIndexes, m_other.memoIndexes);
    std::swap(m_sQueryName, m_other.sQueryName);
}

void Host::UseSecond(bool bSecond)
{
    // Swaps only when the side changes, so repeated calls do nothing and m_bSecond tells which
    // access the members hold.
    if (bSecond != m_bSecond) {
        SwapAccess();
        m_bSecond = bSecond;
    }
}

// Closes any earlier second access, switches to it, gives it a new context, opens the table there
// and switches back. The first access is current again on return, whether or not the open worked.
bool Host::bOpenSecondTable(const std::string& sTable, std::string* psWhy)
{
    CloseSecond();
    UseSecond(true);
    ++m_nContexts;
    m_context = std::make_unique<StandinContext>(m_nContexts, 1000 + m_nContexts);
    const bool bOpened = bOpenTableHere(sTable, psWhy);
    UseSecond(false);
    return bOpened;
}

// Like bOpenSecondTable, but for a query. It runs with no parameters under the name Q2, which the
// swap keeps apart from the first access's query name.
bool Host::bRunSecondQuery(const std::string& sText, QuerySpec::Way way, std::string* psWhy)
{
    CloseSecond();
    UseSecond(true);
    ++m_nContexts;
    m_context = std::make_unique<StandinContext>(m_nContexts, 1000 + m_nContexts);
    m_sQueryName = L"Q2";
    const bool bRun = bRunQuery(sText, way, {}, psWhy);
    UseSecond(false);
    return bRun;
}

// Closes the second access only if it has a context, then resets its query name to Q2. Whichever
// side was current on entry, the first access is current on return.
void Host::CloseSecond()
{
    UseSecond(true);
    if (m_context != nullptr)
        CloseAccess();
    m_sQueryName = L"Q2";
    UseSecond(false);
}

// Runs a statement as written in a context kept for texts alone, created on first use. Every
// parsed query and every returned table is kept until Close frees and releases them. Returns the
// driver's result. On failure pnId and psError come from the returned table's error or, when there
// is none, from the driver's.
int Host::RunText(const std::string& sText, unsigned* pnId, std::string* psError)
{
    *pnId = 0;
    psError->clear();
    if (m_textContext == nullptr) {
        ++m_nContexts;
        m_textContext = std::make_unique<StandinContext>(m_nContexts, 1000 + m_nContexts);
    }
    vxstandin::ParsedQuerySpec spec;
    spec.text = Wide(sText);
    spec.eType = TYPEREQUETE_NONE;
    // Kept in m_textParsed because the driver is handed its pointer. No statement type is set.
    m_textParsed.push_back(std::make_unique<StandinParsedQuery>(spec));
    INATable* piText = nullptr;
    auto* piContext = static_cast<INAContext*>(m_textContext.get());
    const int bDone = CallSlot<int>(m_piDriver, kDriverExecuteQuery, &piText, piContext, kTextName,
                                    static_cast<INAConnectionDescription*>(m_connection.get()),
                                    static_cast<ISQLParserInformation*>(m_textParsed.back().get()), kAsWritten);
    // A table can come back even from a failed run; it is kept so Close releases it.
    if (piText != nullptr)
        m_textTables.push_back(piText);
    if (bDone != 1) {
        INAError* piError =
            piText != nullptr ? CallSlot<INAError*>(piText, road::kTableLastError, piContext) : nullptr;
        if (piError == nullptr)
            piError = CallSlot<INAError*>(m_piDriver, road::kDriverLastError);
        if (piError != nullptr) {
            *pnId = CallSlot<unsigned>(piError, road::kErrorId);
            const wchar_t* psz = CallSlot<const wchar_t*>(piError, road::kErrorText);
            *psError = psz != nullptr ? Utf8(psz) : "";
        }
    }
    return bDone;
}

// Parses the SELECT against a catalog that resolves names through this host and binds integer
// parameters. It then runs the query in the chosen way under m_sQueryName, releases the former
// run's table and items, and takes the new result's description.
bool Host::bRunQuery(const std::string& sText, QuerySpec::Way way,
                     const std::vector<std::pair<std::string, long long>>& parameters, std::string* psWhy)
{
    // Items found through the catalog go to m_catalogItems for Close to release; tables go through
    // the shared piDescribe cache.
    const vxstandin::SqlCatalog catalog{
        [this](const std::wstring& sTable) -> INADataSourceDescription* { return piDescribe(sTable); },
        [this](const std::wstring& sTable, const std::wstring& sItem) -> INAItemDescription* {
            INADataSourceDescription* piSource = piDescribe(sTable);
            if (piSource == nullptr)
                return nullptr;
            INAItemDescription* piItem =
                CallSlot<INAItemDescription*>(piSource, kDescriptionItemByName, sItem.c_str());
            if (piItem != nullptr)
                m_catalogItems.push_back(piItem);
            return piItem;
        }};
    std::vector<vxstandin::SqlParameter> bound;
    for (const auto& [sName, nValue] : parameters) {
        // Each parameter becomes a shared CAny set with SetI8 from its value.
        auto value = std::make_shared<CAny>();
        value->SetI8(nValue);
        bound.push_back({Wide(sName), value});
    }
    const std::wstring sWide = Wide(sText);
    // The former parsed query and clause list are kept until Close rather than freed here. Nothing
    // handed to the driver for an earlier run is destroyed while the session lasts.
    if (m_parsed != nullptr)
        m_formerParsed.push_back(std::move(m_parsed));
    if (m_clauses != nullptr)
        m_formerClauses.push_back(std::move(m_clauses));
    try {
        vxstandin::ParsedQuerySpec spec = vxstandin::ParseSelect(sWide, catalog, bound);
        // Sent as written, the text reaches the driver as it stands: the
        // host's module hands it the parameters' values and places.
        if (way == QuerySpec::AsWritten) {
            m_clauses = std::make_unique<StandinTabValParser>();
            // For each place, the name starts one character after the place's start and is matched
            // against the bound names; each match adds the value at the place. A place from 10 to
            // 12 holding ":id" gives substr(11, 2) = "id" and a length of 3.
            for (const SQLPosition& place : vxstandin::ParameterPlaces(sWide)) {
                const std::wstring sName =
                    sWide.substr(static_cast<size_t>(place.nStart) + 1, static_cast<size_t>(place.nStop - place.nStart));
                for (const vxstandin::SqlParameter& parameter : bound)
                    if (parameter.name == sName)
                        m_clauses->Add(*parameter.value, static_cast<int>(place.nStart),
                                       static_cast<int>(place.nStop - place.nStart + 1));
            }
            // The clause list is attached only when parameters were bound; otherwise the spec
            // keeps what ParseSelect set.
            if (!bound.empty())
                spec.clauseList = m_clauses->pstGet();
        }
        m_parsed = std::make_unique<StandinParsedQuery>(spec);
    } catch (const std::exception& e) {
        *psWhy = std::string("the stand-in parser refuses the query: ") + e.what();
        // A parse failure returns before the current table or its items are touched.
        return false;
    }
    // Run again, the query's table is the driver's to hand out anew: the
    // reference and items the host held of its former run are given back
    // once it has run.
    INATable* piFormer = m_piTable;
    // m_piTable serves as the driver's out argument for the new table.
    m_piTable = nullptr;
    auto* piConnection = static_cast<INAConnectionDescription*>(m_connection.get());
    auto* piContext = static_cast<INAContext*>(m_context.get());
    auto* piQuery = static_cast<ISQLParserInformation*>(m_parsed.get());
    StandinQueryExecution execution(0, L"");
    int bDone = 0;
    // Set whether or not the run succeeds; CloseAccess frees the query's data source only when a
    // table is also held.
    m_bQuery = true;
    // Execution uses the extended slot with option 0 and the execution object. AsWritten passes 4,
    // Modify8 passes 8, and any other way passes 0.
    if (way == QuerySpec::Execution)
        bDone = CallSlot<int>(m_piDriver, kDriverExecuteQueryEx, &m_piTable, piContext, m_sQueryName.c_str(), piConnection,
                              piQuery, 0u, static_cast<const INAQueryExecution*>(&execution));
    else
        bDone = CallSlot<int>(m_piDriver, kDriverExecuteQuery, &m_piTable, piContext, m_sQueryName.c_str(), piConnection,
                              piQuery, way == QuerySpec::AsWritten ? kAsWritten : way == QuerySpec::Modify8 ? kToModify : 0u);
    // Items, memo indexes and description all belong to the former result and are dropped with it;
    // on a first run there is nothing to drop.
    if (piFormer != nullptr) {
        for (auto& [sName, piItem] : m_items)
            (void)CallSlot<unsigned>(piItem, road::kItemExternalRelease);
        m_items.clear();
        m_memoIndexes.clear();
        if (m_piSource != nullptr)
            (void)CallSlot<unsigned>(m_piSource, road::kDescriptionExternalRelease);
        m_piSource = nullptr;
        (void)CallSlot<int>(piFormer, road::kTableExternalRelease);
    }
    unsigned nId = 0;
    m_nRunError = 0;
    // The error id is kept in m_nRunError. bError reads the new table's error when the driver
    // handed a table back, otherwise the driver's error.
    if (bDone != 1 || m_piTable == nullptr) {
        (void)bError(&nId, psWhy);
        m_nRunError = nId;
        *psWhy = "the query's execution: " + *psWhy;
        return false;
    }
    m_piSource = CallSlot<INADataSourceDescription*>(m_piTable, road::kTableDescription);
    return m_piSource != nullptr || (*psWhy = "the query has no description", false);
}

// Undoes the current access in this order: close an opened table, free a query's data source by
// its name, release items, description and table, close the context in the driver, then drop the
// context. Each flag and pointer is cleared, so a second call does nothing.
void Host::CloseAccess()
{
    auto* piContext = static_cast<INAContext*>(m_context.get());
    auto* piConnection = static_cast<INAConnectionDescription*>(m_connection.get());
    if (m_bTableOpen)
        (void)CallSlot<int>(m_piTable, road::kTableClose, piContext);
    m_bTableOpen = false;
    // Only a query that produced a table has a data source to free.
    if (m_bQuery && m_piTable != nullptr)
        (void)CallSlot<int>(m_piDriver, kDriverFreeDataSource, piContext, m_sQueryName.c_str(), piConnection);
    m_bQuery = false;
    for (auto& [sName, piItem] : m_items)
        (void)CallSlot<unsigned>(piItem, road::kItemExternalRelease);
    m_items.clear();
    if (m_piSource != nullptr)
        (void)CallSlot<unsigned>(m_piSource, road::kDescriptionExternalRelease);
    m_piSource = nullptr;
    if (m_piTable != nullptr)
        (void)CallSlot<int>(m_piTable, road::kTableExternalRelease);
    m_piTable = nullptr;
    // The context is closed in the driver only while a driver object exists.
    if (m_context != nullptr && m_piDriver != nullptr)
        (void)CallSlot<int>(m_piDriver, road::kDriverCloseContext, piContext);
    m_memoIndexes.clear();
    m_context.reset();
}

// Ends the whole session: the second access, the text context with its tables, the first access,
// the catalog items and table descriptions, then the connection. Parsed queries and clause lists
// are freed only after the driver's objects built from them are released, and the connection
// description goes last.
void Host::Close()
{
    // Taken before m_connection is reset at the end; it is null when no connection was made.
    auto* piConnection = static_cast<INAConnectionDescription*>(m_connection.get());
    UseSecond(false);
    CloseSecond();
    if (m_textContext != nullptr) {
        auto* piText = static_cast<INAContext*>(m_textContext.get());
        if (!m_textTables.empty())
            (void)CallSlot<int>(m_piDriver, kDriverFreeDataSource, piText, kTextName, piConnection);
        for (INATable* piTable : m_textTables)
            (void)CallSlot<int>(piTable, road::kTableExternalRelease);
        if (m_piDriver != nullptr)
            (void)CallSlot<int>(m_piDriver, road::kDriverCloseContext, piText);
    }
    m_textTables.clear();
    m_textParsed.clear();
    m_textContext.reset();
    CloseAccess();
    for (INAItemDescription* piItem : m_catalogItems)
        (void)CallSlot<unsigned>(piItem, road::kItemExternalRelease);
    m_catalogItems.clear();
    for (auto& [sName, piSource] : m_descriptions)
        (void)CallSlot<unsigned>(piSource, road::kDescriptionExternalRelease);
    m_descriptions.clear();
    if (m_bConnectionOpen)
        (void)CallSlot<int>(m_piDriver, road::kDriverCloseConnection, piConnection);
    m_bConnectionOpen = false;
    m_parsed.reset();
    m_formerParsed.clear();
    m_clauses.reset();
    m_formerClauses.clear();
    m_connection.reset();
}

// Returns the current access's item description by name, asking the description once and caching
// only hits. Cached items are released by CloseAccess or by the next run of a query.
INAItemDescription* Host::piItem(const std::string& sItem)
{
    for (auto& [sName, piItem] : m_items)
        if (sName == sItem)
            return piItem;
    if (m_piSource == nullptr)
        return nullptr;
    INAItemDescription* piItem =
        CallSlot<INAItemDescription*>(m_piSource, kDescriptionItemByName, Wide(sItem).c_str());
    if (piItem != nullptr)
        m_items.emplace_back(sItem, piItem);
    return piItem;
}

bool Host::bHasItem(const std::string& sItem)
{
    return piItem(sItem) != nullptr;
}

// The direction comes as an int and is cast to the driver's direction type.
int Host::Read(const std::string& sItem, int nDirection)
{
    eNA_LOCKTYPE eLock = kLock;
    return CallSlot<int>(m_piTable, road::kTableRead, static_cast<INAContext*>(m_context.get()),
                         Wide(sItem).c_str(), static_cast<eNA_PARSEDIRECTION>(nDirection), 1, kLock, &eLock, 0u);
}

int Host::Search(const std::string& sItem, const std::string& sValue, bool bExact, bool bForward)
{
    // HostValue turns the text into the value searched for. bExact and bForward are passed as 1 or
    // 0.
    const CAny value = HostValue(sValue);
    eNA_LOCKTYPE eLock = kLock;
    return CallSlot<int>(m_piTable, road::kTableSearch, static_cast<INAContext*>(m_context.get()),
                         Wide(sItem).c_str(), &value, bExact ? 1 : 0, 1, kLock, &eLock, bForward ? 1 : 0, 0u);
}

int Host::Filter(const std::string& sItem, const std::string& sLow, const std::string& sHigh)
{
    const CAny low = HostValue(sLow), high = HostValue(sHigh);
    // Filters the item between low and high, passing 1 after each bound and no parsed query.
    return CallSlot<int>(m_piTable, road::kTableFilter, static_cast<INAContext*>(m_context.get()),
                         Wide(sItem).c_str(), &low, 1, &high, 1, static_cast<ISQLParserInformation*>(nullptr));
}

int Host::FilterOff(const std::string& sItem)
{
    return CallSlot<int>(m_piTable, road::kTableFilterOff, static_cast<INAContext*>(m_context.get()),
                         Wide(sItem).c_str(), 0u);
}

int Host::Count(long* pnCount)
{
    return CallSlot<int>(m_piTable, road::kTableCount, static_cast<INAContext*>(m_context.get()), pnCount,
                         kCountOption, 0u);
}

bool Host::bOut(const std::string& sItem, bool* pbOut)
{
    // Starts at -1, so an item the slot does not write reads as out.
    int bOutside = -1;
    const int bDone = CallSlot<int>(m_piTable, road::kTableOut, static_cast<INAContext*>(m_context.get()),
                                    Wide(sItem).c_str(), &bOutside);
    *pbOut = bOutside != 0;
    return bDone == 1;
}

bool Host::bFound(const std::string& sItem, bool* pbFound)
{
    // Found only when the slot writes 1 to the first flag and a non-zero validity. An unwritten
    // first flag stays -1 and reads as not found.
    int bFoundHere = -1, bValid = -1;
    const int bDone = CallSlot<int>(m_piTable, road::kTableFound, static_cast<INAContext*>(m_context.get()),
                                    Wide(sItem).c_str(), &bFoundHere, &bValid);
    *pbFound = bFoundHere == 1 && bValid != 0;
    return bDone == 1;
}


// An item's value in the host's record: NULL where the record holds none.
static CAny RecordValue(CNAQFRecord* pclRecord, INAItemDescription* piDescription)
{
    CAny value;
    const auto* piConst = static_cast<const INAItemDescription*>(piDescription);
    // The value is read only when the record marks the item defined; otherwise it is NULL, which
    // ValueText prints as "NULL" and TextOf as "(null)".
    if (CallSlot<int>(pclRecord, road::kRecordDefined, piConst, 0u))
        CallSlot<void>(pclRecord, road::kRecordGetValue, &value, piConst, 0);
    else
        value.SetNull();
    return value;
}
// Takes the current record, reads one item as text and gives the record back. The return is
// whether giving the record back worked, so psText can be filled while the result is false.
bool Host::bText(const std::string& sItem, std::string* psText)
{
    INAItemDescription* piDescription = piItem(sItem);
    if (piDescription == nullptr)
        return false;
    auto* piContext = static_cast<INAContext*>(m_context.get());
    CNAQFRecord* pclRecord = nullptr;
    if (CallSlot<int>(m_piTable, road::kTableGetRecord, piContext, &pclRecord) != 1 || pclRecord == nullptr)
        return false;
    *psText = Utf8(TextOf(RecordValue(pclRecord, piDescription)));
    return CallSlot<int>(m_piTable, road::kTableSetRecord, piContext, pclRecord) == 1;
}

// Caches the item's index among the source's memos, or -1 for an item that is not a memo or has no
// matching memo. -1 is cached too, so each name is looked up once per access.
int Host::nMemoIndex(const std::string& sItem)
{
    for (const auto& [sName, nMemo] : m_memoIndexes)
        if (sName == sItem)
            return nMemo;
    int nFound = -1;
    INAItemDescription* piDescription = piItem(sItem);
    if (piDescription != nullptr && CallSlot<int>(piDescription, kItemIsMemo) != 0) {
        const unsigned nMemos = CallSlot<unsigned>(m_piSource, kDescriptionMemoCount);
        // Stops at the first memo whose name matches.
        for (unsigned n = 0; n < nMemos && nFound < 0; ++n) {
            INAItemDescription* piMemo = CallSlot<INAItemDescription*>(m_piSource, kDescriptionMemo, n);
            if (piMemo == nullptr)
                continue;
            if (Utf8(CallSlot<const wchar_t*>(piMemo, road::kItemName)) == sItem)
                nFound = static_cast<int>(n);
            (void)CallSlot<unsigned>(piMemo, road::kItemExternalRelease);
        }
    }
    m_memoIndexes.emplace_back(sItem, nFound);
    return nFound;
}

// Reads every item while holding one record. Unknown items give "(no item)". Memos get a
// placeholder and are filled through the memo slot by saved position: with items {id, note, name}
// and note as memo 0, the record gives "5", "" and "Ann", then memo 0 fills position 1. The result
// reflects only giving the record back.
bool Host::bValues(const std::vector<std::string>& items, std::vector<std::string>* pValues)
{
    pValues->clear();
    auto* piContext = static_cast<INAContext*>(m_context.get());
    CNAQFRecord* pclRecord = nullptr;
    if (CallSlot<int>(m_piTable, road::kTableGetRecord, piContext, &pclRecord) != 1 || pclRecord == nullptr)
        return false;
    bool bAll = true;
    std::vector<std::pair<size_t, int>> memos;
    for (const std::string& sItem : items) {
        INAItemDescription* piDescription = piItem(sItem);
        if (piDescription == nullptr) {
            pValues->push_back("(no item)");
            continue;
        }
        const int nMemo = nMemoIndex(sItem);
        if (nMemo >= 0) {
            // Read after the record is given back.
            memos.emplace_back(pValues->size(), nMemo);
            pValues->emplace_back();
            continue;
        }
        pValues->push_back(ValueText(RecordValue(pclRecord, piDescription)));
    }
    bAll = CallSlot<int>(m_piTable, road::kTableSetRecord, piContext, pclRecord) == 1;
    for (const auto& [nAt, nMemo] : memos) {
        CAny value;
        if (CallSlot<int>(m_piTable, kTableGetMemo, piContext, static_cast<unsigned>(nMemo), &value) != 1) {
            (*pValues)[nAt] = "(the memo cannot be read)";
            continue;
        }
        (*pValues)[nAt] = ValueText(value);
    }
    return bAll;
}

bool Host::bRid(int* pnRid)
{
    std::string s;
    // "(null)", an empty text, or any character other than a digit or '-' gives -1; otherwise the
    // text goes through std::stoi. "42" gives 42 and "4.2" gives -1.
    if (!bText("rid", &s))
        return false;
    *pnRid = s == "(null)" || s.empty() || s.find_first_not_of("-0123456789") != std::string::npos ? -1 : std::stoi(s);
    return true;
}

// Writes plain items into the record, gives the record back, then writes each memo by its index.
// An unknown item, an unmatched memo or a failed slot makes the result false, but the remaining
// values are still written.
bool Host::bSet(const std::vector<std::pair<std::string, std::string>>& values)
{
    // The host writes a memo (a text or binary of any length) by its memo
    // index, not through the record buffer, whose slot only marks it.
    auto* piContext = static_cast<INAContext*>(m_context.get());
    std::vector<std::pair<unsigned, std::string>> memos;
    CNAQFRecord* pclRecord = nullptr;
    if (CallSlot<int>(m_piTable, road::kTableGetRecord, piContext, &pclRecord) != 1 || pclRecord == nullptr)
        return false;
    bool bAll = true;
    for (const auto& [sItem, sValue] : values) {
        INAItemDescription* piDescription = piItem(sItem);
        if (piDescription == nullptr) {
            bAll = false;
            continue;
        }
        if (CallSlot<int>(piDescription, kItemIsMemo) != 0) {
            const unsigned nMemos = CallSlot<unsigned>(m_piSource, kDescriptionMemoCount);
            // nMemos marks "not found": with 3 memos, nMemo stays 3 unless a name matches at 0, 1
            // or 2, and the loop stops at the first match.
            unsigned nMemo = nMemos;
            for (unsigned n = 0; n < nMemos && nMemo == nMemos; ++n) {
                INAItemDescription* piMemo = CallSlot<INAItemDescription*>(m_piSource, kDescriptionMemo, n);
                if (piMemo == nullptr)
                    continue;
                if (Utf8(CallSlot<const wchar_t*>(piMemo, road::kItemName)) == sItem)
                    nMemo = n;
                (void)CallSlot<unsigned>(piMemo, road::kItemExternalRelease);
            }
            if (nMemo == nMemos)
                bAll = false;
            else
                memos.emplace_back(nMemo, sValue);
            continue;
        }
        const CAny value = HostValue(sValue);
        CallSlot<void>(pclRecord, road::kRecordSetValue, piDescription, &value, 0u);
    }
    // The slot comes before "&& bAll" so it is called even after an earlier failure; the same
    // holds for each memo below.
    bAll = CallSlot<int>(m_piTable, road::kTableSetRecord, piContext, pclRecord) == 1 && bAll;
    for (const auto& [nMemo, sValue] : memos) {
        const CAny value = HostValue(sValue);
        bAll = CallSlot<int>(m_piTable, kTableSetMemo, piContext, nMemo, &value) == 1 && bAll;
    }
    return bAll;
}

int Host::Add()
{
    // Add, modify, write and delete pass zero for their other options and the fixed lock.
    return CallSlot<int>(m_piTable, road::kTableAdd, static_cast<INAContext*>(m_context.get()), 0u, kLock);
}

int Host::Modify()
{
    return CallSlot<int>(m_piTable, road::kTableModify, static_cast<INAContext*>(m_context.get()), 0L, 0u, kLock);
}

int Host::Write()
{
    return CallSlot<int>(m_piTable, road::kTableWrite, static_cast<INAContext*>(m_context.get()), 0L, 0u, kLock);
}

int Host::Delete()
{
    return CallSlot<int>(m_piTable, road::kTableDelete, static_cast<INAContext*>(m_context.get()), 0L, kLock);
}

long Host::RecordNumber()
{
    return CallSlot<long>(m_piTable, kTableRecordNumber, static_cast<INAContext*>(m_context.get()));
}

int Host::ReadRecord(long nRecord)
{
    // Reads the record numbered nRecord under the fixed lock, in the current context.
    eNA_LOCKTYPE eLock = kLock;
    return CallSlot<int>(m_piTable, kTableReadRecord, static_cast<INAContext*>(m_context.get()), nRecord, kLock,
                         &eLock);
}

// Reads only the driver's last error, unlike bError, which asks the current table first. It
// returns true only for a non-empty text, and with no error object the id is 0.
bool Host::bDriverError(unsigned* pnId, std::string* psText)
{
    INAError* piError = m_piDriver != nullptr ? CallSlot<INAError*>(m_piDriver, road::kDriverLastError) : nullptr;
    if (piError == nullptr) {
        *pnId = 0;
        *psText = "(no error object)";
        return false;
    }
    *pnId = CallSlot<unsigned>(piError, road::kErrorId);
    const wchar_t* psz = CallSlot<const wchar_t*>(piError, road::kErrorText);
    *psText = psz != nullptr ? Utf8(psz) : "";
    return !psText->empty();
}

// Reads the current table's last error in the current context, then the driver's. The result tells
// whether any text came back, while psText always holds either the text or "(no error object)".
bool Host::bError(unsigned* pnId, std::string* psText)
{
    INAError* piError = nullptr;
    if (m_piTable != nullptr && m_context != nullptr)
        piError = CallSlot<INAError*>(m_piTable, road::kTableLastError, static_cast<INAContext*>(m_context.get()));
    if (piError == nullptr && m_piDriver != nullptr)
        piError = CallSlot<INAError*>(m_piDriver, road::kDriverLastError);
    if (piError == nullptr) {
        *pnId = 0;
        *psText = "(no error object)";
        return false;
    }
    *pnId = CallSlot<unsigned>(piError, road::kErrorId);
    const wchar_t* psz = CallSlot<const wchar_t*>(piError, road::kErrorText);
    *psText = psz != nullptr ? Utf8(psz) : "";
    return !psText->empty();
}

}  // namespace diff
